// What one change to the table costs, on the software renderer, for 52 and 540 cards side by
// side in one run: the frame that lays one card elsewhere, and a full table-room frame (both
// cached images redrawn, the window drawn) in which one card is flipped. A change should cost
// what it changes, not what lies on the table.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/View.h"
#include "platform/SdlRenderer.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

// A loose card in the thick of the table, moved back and forth by 40 units.
struct OneCard {
    std::unique_ptr<TestDevice> d;
    rt::InstId card = rt::None;
    int n = 0;
    explicit OneCard(int cards) : d(BenchTableOf(cards)) {
        const std::vector<ObjCard*> all = d->G().All<ObjCard>();
        card = all[all.size() / 2]->id;
    }
    ObjCard& Card() { return *d->G().Find<ObjCard>(card); }
    void Drop() {
        Card().x += (n++ % 2 == 0) ? 40 : -40;
        d->G().TableRedraw = true;
        d->Frames(1);
    }
    void FlipFullFrame() {
        Card().Facing = 1 - Card().Facing;
        d->G().TableRedraw = true;
        ScrGuiDrawEnable(d->G(), 1);
        d->P().Render().ForceRedraw();
        d->Frames(1);
    }
};

void Counters(benchmark::State& state, const SideBySide& t) {
    state.counters["ms_52"] = t.small * 1000;
    state.counters["ms_540"] = t.large * 1000;
    state.counters["ratio_540_to_52"] = t.large / t.small;
    state.counters["fps_540"] = 1 / t.large;
}

void BM_OneCardDropSideBySide(benchmark::State& state) {
    OneCard small(52), large(540);
    Counters(state, TimeSideBySide(
                        state, [&] { small.Drop(); }, [&] { large.Drop(); }));
}
BENCHMARK(BM_OneCardDropSideBySide)->Unit(benchmark::kMillisecond);

void BM_FlipFullFrameSideBySide(benchmark::State& state) {
    OneCard small(52), large(540);
    Counters(state, TimeSideBySide(
                        state, [&] { small.FlipFullFrame(); }, [&] { large.FlipFullFrame(); }));
}
BENCHMARK(BM_FlipFullFrameSideBySide)->Unit(benchmark::kMillisecond);

// The whole table image drawn again (a zoom, a turn), with the kept turned copies of the
// software renderer and without them.
void BM_WholeRedraw540(benchmark::State& state) {
    auto d = BenchTableOf(540);
    auto* r = dynamic_cast<plat::SdlRenderer*>(&d->P().Render());
    if (r) r->UseTurnedCopies(state.range(0) == 1);
    for (auto _ : state) {
        d->G().TableRedrawWhole = true;
        d->G().TableRedraw = true;
        d->Frames(1);
    }
    state.counters["turned_copies"] = r && r->UsesTurnedCopies() ? 1 : 0;
}
BENCHMARK(BM_WholeRedraw540)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
