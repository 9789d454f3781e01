// The main menu over a full table of 540 cards: opening it and closing it again, and the
// frames of a finger scrolling it. The buttons are drawn in the final pass, so a scroll moves
// them without rendering the table image or the screen-layer image again; probes on both
// layers count every render. An open and a close render what they change: the backdrop
// enters and leaves the screen layer, and each button's slide starts and ends there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/BenchTables.h"
#include "tests/support/TestDevice.h"
#include "ui/Menus.h"

namespace {

constexpr double SlideInFrames = 2 * 60, SlideOutFrames = 40;

void BM_MenuOpenAndClose540(benchmark::State& state) {
    std::unique_ptr<TestDevice> d = BenchTableOf(540);
    Game& g = d->G();
    d->Frames(60);
    ObjLayerCount& probe = g.Create<ObjLayerCount>(0, 0);
    int64_t cycles = 0;
    for (auto _ : state) {
        d->Key(rt::KeyMenu);
        d->Frames(static_cast<int>(SlideInFrames));
        if (!ScrMenuIsOpen(g)) state.SkipWithError("the menu did not open");
        d->Key(rt::KeyMenu);
        d->Frames(static_cast<int>(SlideOutFrames));
        ++cycles;
    }
    state.counters["table_renders_per_cycle"] = static_cast<double>(probe.table) / cycles;
    state.counters["screen_renders_per_cycle"] = static_cast<double>(probe.screen) / cycles;
    state.counters["frames_per_cycle"] = SlideInFrames + SlideOutFrames + 2;
}
BENCHMARK(BM_MenuOpenAndClose540)->Unit(benchmark::kMillisecond)->Iterations(5);

// A wide, low window: the main menu is taller than the screen and scrolls.
void BM_MenuScrollFrame540(benchmark::State& state) {
    std::unique_ptr<TestDevice> d = BenchTableOf(540);
    Game& g = d->G();
    d->Turn(0, 1280, 300);
    d->Frames(30);
    d->Key(rt::KeyMenu);
    d->Frames(static_cast<int>(SlideInFrames));
    const std::vector<ObjMenuParent*> buttons = ScrMenuButtons(g);
    if (buttons.empty()) {
        state.SkipWithError("the menu did not open");
        return;
    }
    const float x = static_cast<float>(buttons.front()->x);
    const float y = static_cast<float>(buttons.front()->y);
    d->Press(x, y);
    d->MoveTo(x, y - 40, 4);
    ObjLayerCount& probe = g.Create<ObjLayerCount>(0, 0);
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Up and down within the menu's limits, a frame each.
        const float dy = (frame++ / 10) % 2 == 0 ? -3.f : 3.f;
        const auto t0 = std::chrono::steady_clock::now();
        d->Move(x, y - 40 + dy * static_cast<float>(frame % 10));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_frame"] = seconds / frame * 1000;
    state.counters["table_renders"] = static_cast<double>(probe.table);
    state.counters["screen_renders"] = static_cast<double>(probe.screen);
    if (probe.table + probe.screen != 0)
        state.SkipWithError("a cached layer was rendered again while the menu scrolled");
    if (g.First<ObjMenuBg>()->State != MenuScrolling)
        state.SkipWithError("the drag did not scroll the menu");
    d->Release();
}
BENCHMARK(BM_MenuScrollFrame540)->Unit(benchmark::kMillisecond);

}  // namespace
