// Two fingers on a full table of 540 cards: a frame of a pinch, and a frame of turning 20
// carried cards. Neither may render the table image or the screen-layer image again (the
// cached images are only moved); probes on both layers count every render. Then a full
// table-room frame, both images redrawn and the window drawn, on the software renderer for
// 52 and 540 cards side by side in one run, in frames per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/View.h"
#include "input/Press.h"
#include "table/Cards.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

struct TwoFingers {
    std::unique_ptr<TestDevice> d;
    ObjLayerCount* probe = nullptr;
    float cx = 0, cy = 0, r = 0;
    double a = 0;
    int frame = 0;
    bool ready = false;
    // One frame with the fingers further apart, or turned, and back: each frame moves enough
    // not to count as a still hold.
    void Pinch() {
        ++frame;
        d->TwoFingersDown(cx, cy, r + static_cast<float>(frame % 2) * 20, a);
    }
    void Turn() {
        ++frame;
        d->TwoFingersDown(cx, cy, r, a + (frame % 2) * 3.0);
    }
    void Count() { probe = &d->G().Create<ObjLayerCount>(0, 0); }
};

// Two fingers pinch the bare table below the cards.
TwoFingers PinchOn(int cards) {
    TwoFingers t;
    t.d = BenchTableOf(cards);
    Game& g = t.d->G();
    t.cx = g.WinW / 2.0f;
    t.cy = g.WinH * 0.8f;
    t.r = 150;
    t.d->TwoFingersDown(t.cx, t.cy, t.r, 0);
    t.d->TwoFingersTo(t.cx, t.cy, t.r + 20, 0, 4);
    t.ready = g.First<ObjTable>()->State == 2;
    t.Count();
    return t;
}

// Twenty loose cards are selected (set up directly: only the frames of the turn are
// measured); a finger presses one of them and a second finger comes
// down beside it: the twenty are lifted and turn with the fingers.
TwoFingers TurnOn(int cards, int selected) {
    TwoFingers t;
    t.d = BenchTableOf(cards);
    Game& g = t.d->G();
    // The cards laid last lie on top of the others: the finger presses the topmost.
    const std::vector<ObjCard*> all = g.All<ObjCard>();
    ObjCard* first = all.back();
    for (int i = 0; i < selected; ++i)
        ScrSelectCard(g, *all[all.size() - 1 - static_cast<size_t>(i)], CardState::Selected);
    t.d->Frames(1);
    const auto at = t.d->OnScreen(first->x, first->y);
    t.r = 150;
    t.a = 180;
    t.cx = at[0] + t.r;
    t.cy = at[1];
    t.d->TwoFingersDown(t.cx, t.cy, t.r, t.a);
    t.d->TwoFingersTo(t.cx, t.cy, t.r, t.a + 10, 4);
    int carried = 0;
    for (ObjCard* c : g.All<ObjCard>()) carried += c->State == CardState::Carried;
    t.ready = carried == selected && g.First<ObjGuiLayerEnd>()->State == 2;
    // The trash target slides in when the carry starts, and the end of its slide asks for a
    // redraw: only the frames of the turn after it are counted.
    t.d->Frames(Game::Frames(1));
    t.Count();
    return t;
}

void Report(benchmark::State& state, const TwoFingers& t) {
    state.counters["table_renders"] = static_cast<double>(t.probe->table);
    state.counters["screen_renders"] = static_cast<double>(t.probe->screen);
    if (t.probe->table + t.probe->screen != 0)
        state.SkipWithError("a layer was rendered again during the gesture");
}

void BM_PinchFrame(benchmark::State& state) {
    TwoFingers t = PinchOn(static_cast<int>(state.range(0)));
    if (!t.ready) state.SkipWithError("the fingers do not pinch the table");
    for (auto _ : state) t.Pinch();
    Report(state, t);
}
BENCHMARK(BM_PinchFrame)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_TurnCarriedFrame(benchmark::State& state) {
    TwoFingers t = TurnOn(static_cast<int>(state.range(0)), 20);
    if (!t.ready) state.SkipWithError("the twenty cards are not carried");
    for (auto _ : state) t.Turn();
    Report(state, t);
}
BENCHMARK(BM_TurnCarriedFrame)->Arg(540)->Unit(benchmark::kMicrosecond);

// A table-room frame with everything drawn: the whole table image, the screen-layer image and
// the window, which is drawn even though it shows what it showed before.
void FullFrame(TestDevice& d) {
    d.G().TableRedrawWhole = true;
    d.G().TableRedraw = true;
    ScrGuiDrawEnable(d.G(), 1);
    d.P().Render().ForceRedraw();
    d.Frames(1);
}

// Both tables in one run, frame for frame in turn, so that both see the same machine load.
void BM_FullFrameFps(benchmark::State& state) {
    auto small = BenchTableOf(52), large = BenchTableOf(540);
    const uint64_t shown0 = small->P().Render().Presented() + large->P().Render().Presented();
    const SideBySide t = TimeSideBySide(
        state, [&] { FullFrame(*small); }, [&] { FullFrame(*large); });
    const double s52 = t.small, s540 = t.large;
    state.counters["fps_52"] = 1 / s52;
    state.counters["fps_540"] = 1 / s540;
    state.counters["ms_52"] = s52 * 1000;
    state.counters["ms_540"] = s540 * 1000;
    const uint64_t shown =
        small->P().Render().Presented() + large->P().Render().Presented() - shown0;
    if (shown != 2 * static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("not every frame was shown");
}
BENCHMARK(BM_FullFrameFps)->Unit(benchmark::kMillisecond);

}  // namespace
