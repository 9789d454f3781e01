// The autosave that ends every release, and the restore at start-up, on a table of 52 and
// one of 540 cards. The frame's part of a save is the snapshot handed to the writer thread;
// the writer's part (a whole new file, flushed to disk) is mostly the disk's. The restore
// rebuilds every card, deck and hand.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchTables.h"
#include "runtime/MapFile.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"

namespace {

// The benchmark table with two hands of seven cards.
std::unique_ptr<TestDevice> TableWithHands(int cards) {
    std::unique_ptr<TestDevice> d = BenchTableOf(cards);
    Game& g = d->G();
    for (int64_t player : {static_cast<int64_t>(g.Setting("TempId")), int64_t{22}}) {
        ObjHand& h = ScrAddHand(g, player, "P");
        for (int i = 0; i < 7; ++i) {
            ObjCard& c = g.Create<ObjCard>(100, 100);
            c.ImgNum = i;
            ScrCard2Hand(g, c, h);
        }
    }
    d->Frames(3);
    return d;
}

// What one release's save costs the frame: the snapshot of the table handed to the writer.
void BM_AutosaveSave(benchmark::State& state) {
    auto d = TableWithHands(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) ScrSaveTable(g);
    g.FlushSaves();
    state.counters["bytes"] = static_cast<double>(rt::EncodeMapFile(ScrTableToMap(g)).size());
}
BENCHMARK(BM_AutosaveSave)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// The whole save, the writer's part included: encoded, written, flushed to disk and renamed.
void BM_AutosaveSaveWritten(benchmark::State& state) {
    auto d = TableWithHands(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) {
        ScrSaveTable(g);
        g.FlushSaves();
    }
}
BENCHMARK(BM_AutosaveSaveWritten)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// The same without the disk: building and encoding the map.
void BM_AutosaveEncode(benchmark::State& state) {
    auto d = TableWithHands(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) benchmark::DoNotOptimize(rt::EncodeMapFile(ScrTableToMap(g)));
}
BENCHMARK(BM_AutosaveEncode)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// The restore: the file read, checked and the table rebuilt from it.
void BM_AutosaveLoad(benchmark::State& state) {
    auto d = TableWithHands(static_cast<int>(state.range(0)));
    Game& g = d->G();
    ScrSaveTable(g);
    for (auto _ : state) ScrLoadTable(g);
}
BENCHMARK(BM_AutosaveLoad)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

}  // namespace
