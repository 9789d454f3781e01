// Saved layouts on a table of 52 and one of 540 cards: saving (the map built, encoded,
// written whole and flushed; and the frame's part of it alone, the map built and handed to
// the writer thread), loading (the file read, checked, the table replaced and dealt
// anew) and the dealing anew alone.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchTables.h"
#include "runtime/MapFile.h"
#include "storage/Layouts.h"
#include "storage/TableMap.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr const char* Name = "Bench";

// What a save leaves waiting for the next frame (its answer) is dropped: no frame runs here.
void DropAnswers(Game& g) {
    g.Saves.TakeOutcomes();
    g.SaveAnswers.clear();
}

// The whole save: the frame's part and the writer thread's.
void BM_LayoutSave(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) {
        ScrSaveSetup(g, Name);
        g.FlushSaves();
        state.PauseTiming();
        DropAnswers(g);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(rt::EncodeMapFile(ScrLayoutToMap(g)).size());
}
BENCHMARK(BM_LayoutSave)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// The frame's part of a save alone: the map built and handed to the writer thread, which
// encodes, writes and flushes it while the frames go on.
void BM_LayoutSaveOnTheFrame(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) {
        ScrSaveSetup(g, Name);
        state.PauseTiming();
        g.FlushSaves();
        DropAnswers(g);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutSaveOnTheFrame)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_LayoutLoad(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    ScrSaveSetup(g, Name);
    for (auto _ : state) {
        ScrLoadSetup(g, Name);
        // The replaced cards are freed at the end of a frame, as in the app; the frame
        // (drawing the new table) is not the load's.
        state.PauseTiming();
        d->Frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutLoad)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_LayoutRandomCards(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    SavedTable t;
    ScrReadTableMap(ScrLayoutToMap(g), TableKind::Layout, t);
    MoveLayout m = ScrLayoutMove(g, t.Cards, t.Decks, t.TableW, t.TableH, t.ViewW, t.ViewH);
    for (auto _ : state) {
        ScrRandomCards(g, m);
        benchmark::DoNotOptimize(m.Cards.data());
    }
}
BENCHMARK(BM_LayoutRandomCards)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

}  // namespace
