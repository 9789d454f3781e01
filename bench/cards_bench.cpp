// Frames of a table with cards: idle (both cached images reused), with a redraw of both
// images, and with twenty moves playing. An idle frame must cost the same whatever number of
// cards lies on the table: BM_IdleFrameRatio times a table of 52 and one of 540 cards in
// turn and reports the ratio of their frame times.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/Tween.h"
#include "game/View.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

void BM_IdleFrame(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    for (auto _ : state) d->Frames(1);
}
BENCHMARK(BM_IdleFrame)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_RedrawFrame(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        d->G().TableRedraw = true;
        ScrGuiDrawEnable(d->G(), 1);
        d->Frames(1);
    }
}
BENCHMARK(BM_RedrawFrame)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

// Both tables in one run, frame for frame in turn, so that both see the same machine load.
void BM_IdleFrameRatio(benchmark::State& state) {
    auto small = BenchTableOf(52), large = BenchTableOf(540);
    const SideBySide t = TimeSideBySide(
        state, [&] { small->Frames(1); }, [&] { large->Frames(1); });
    const double us52 = t.small * 1e6, us540 = t.large * 1e6;
    state.counters["us_52"] = us52;
    state.counters["us_540"] = us540;
    state.counters["ratio_540_to_52"] = us540 / us52;
}
BENCHMARK(BM_IdleFrameRatio)->Unit(benchmark::kMicrosecond);

// Twenty cards moving at once across the screen (the later ones staggered, as every batch
// of moves is), started again whenever they have all landed.
void BM_TwentyProxiesPlaying(benchmark::State& state) {
    auto d = BenchTableOf(52);
    Game& g = d->G();
    std::vector<ObjCard*> movers;
    for (int i = 0; i < 20; ++i) {
        ObjCard& c = g.Create<ObjCard>(g.TableView.CentreX() - 100 + 10 * i, g.TableView.y + 60);
        c.ImgNum = i;
        c.Facing = i % 2;
        movers.push_back(&c);
    }
    const int back = ScrCardSprites(g).SprCardBackBg;
    const int duration = g.Frames(2);
    auto start = [&] {
        for (ObjCard* c : movers) {
            const auto from = ScrGetWinPos(g, c->x, c->y);
            ScrSetTween(g, *c, back, rt::EaseKind::QuartIn, duration,
                        {{TweenProp::X, from[0], from[0] + 200},
                         {TweenProp::Y, from[1], from[1] + 800},
                         {TweenProp::Angle, 0, 90}});
        }
    };
    start();
    int64_t proxyFrames = 0;
    for (auto _ : state) {
        if (g.Count<ObjTween>() == 0) start();
        proxyFrames += g.Count<ObjTween>();
        d->Frames(1);
    }
    state.counters["proxies"] =
        static_cast<double>(proxyFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TwentyProxiesPlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
