// The drop at the end of a carry, on a table of 52 and one of 540 cards: twenty carried cards
// look for a card to snap onto (every carried card against every card lying on the table),
// and the whole release that follows (snap, trash target, settling, saving).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Release.h"
#include "table/Cards.h"
#include "table/TableLayer.h"

namespace {

constexpr int Carried = 20;

// Lifts the first `Carried` loose cards as a carry led by the first.
std::vector<ObjCard*> Lift(Game& g) {
    std::vector<ObjCard*> out;
    for (ObjCard* c : g.All<ObjCard>()) {
        if (static_cast<int>(out.size()) == Carried) break;
        ScrSelectCardMove(g, *c, 0);
        out.push_back(c);
    }
    if (!out.empty()) ScrSelectGuiSurface(g, *out.front());
    return out;
}

void BM_SnapSearchOfTwentyCarriedCards(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    Lift(g);
    for (auto _ : state) {
        SnapTarget t = ScrSnapSearch(g);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_SnapSearchOfTwentyCarriedCards)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

void BM_DropOfTwentyCarriedCards(benchmark::State& state) {
    auto d = BenchTableOf(static_cast<int>(state.range(0)));
    Game& g = d->G();
    for (auto _ : state) {
        state.PauseTiming();
        Lift(g);
        g.InitX = g.InitY = 0;
        state.ResumeTiming();
        ScrMouseRelease(g, {0, 0}, 0, 0);
        state.PauseTiming();
        d->Frames(1);
        state.ResumeTiming();
    }
}
// A fixed count: the untimed frame between two drops costs far more than the drop.
BENCHMARK(BM_DropOfTwentyCarriedCards)
    ->Arg(52)
    ->Arg(540)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
