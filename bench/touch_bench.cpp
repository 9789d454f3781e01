// Touch on a full table: the hit test of a press among 52 and 540 cards, and one frame of
// carrying a card across it. A carrying frame only moves the cached screen-layer image:
// the table image must not be rendered again, which a probe on the table layer counts.
// BM_CarryFrameRatio runs both tables in turn and reports the ratio of their frame times.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/View.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

// Counts every render of the table layer.
struct ObjRenderCount : rt::Instance {
    int64_t renders = 0;
    void DrawTable(Game&) override { ++renders; }
};

struct Carrying {
    std::unique_ptr<TestDevice> d;
    ObjRenderCount* probe = nullptr;
    float x = 0, y = 0;
    int frame = 0;
    bool carrying = false;
    // One frame with the finger one pixel further (back and forth).
    void Step() {
        ++frame;
        d->Move(x + static_cast<float>(frame % 2), y);
    }
};

// A finger has pulled the top card off the first deck and carries it over bare table.
Carrying CarryOn(int cards) {
    Carrying c;
    c.d = BenchTableOf(cards);
    Game& g = c.d->G();
    const ObjDeck* deck = g.First<ObjDeck>();
    const auto at = c.d->OnScreen(deck->x, deck->y);
    c.d->Press(at[0], at[1]);
    c.x = 60;
    c.y = g.WinH * 0.75f;
    c.d->MoveTo(c.x, c.y, 8);
    c.d->Frames(2);
    c.probe = &g.Create<ObjRenderCount>(0, 0);
    c.carrying = g.First<ObjGuiLayerEnd>()->State == 2;
    return c;
}

void BM_InsPos(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    // On the first row of loose cards, where both tables have some.
    const double x = g.TableView.CentreX() - 100, y = g.TableView.CentreY() - 150;
    rt::InstId hit = rt::None;
    for (auto _ : state) {
        ObjCardDeckParent* c = ScrInsPos<ObjCardDeckParent>(g, x, y, 1, rt::None, 1);
        hit = c ? c->id : rt::None;
        benchmark::DoNotOptimize(hit);
    }
    if (hit == rt::None) state.SkipWithError("the press point lies on no card");
}
BENCHMARK(BM_InsPos)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_CarryFrame(benchmark::State& state) {
    Carrying c = CarryOn(static_cast<int>(state.range(0)));
    if (!c.carrying) state.SkipWithError("nothing is carried");
    for (auto _ : state) c.Step();
    state.counters["table_renders"] = static_cast<double>(c.probe->renders);
    if (c.probe->renders != 0) state.SkipWithError("the table image was rendered while carrying");
}
BENCHMARK(BM_CarryFrame)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// Both tables in one run, frame for frame in turn, so that both see the same machine load.
void BM_CarryFrameRatio(benchmark::State& state) {
    Carrying small = CarryOn(52), large = CarryOn(540);
    if (!small.carrying || !large.carrying) state.SkipWithError("nothing is carried");
    const SideBySide t = TimeSideBySide(
        state, [&] { small.Step(); }, [&] { large.Step(); });
    const double us52 = t.small * 1e6, us540 = t.large * 1e6;
    state.counters["us_52"] = us52;
    state.counters["us_540"] = us540;
    state.counters["ratio_540_to_52"] = us540 / us52;
    state.counters["table_renders"] =
        static_cast<double>(small.probe->renders + large.probe->renders);
    if (small.probe->renders + large.probe->renders != 0)
        state.SkipWithError("the table image was rendered while carrying");
}
BENCHMARK(BM_CarryFrameRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
