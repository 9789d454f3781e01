// Cost of one frame of the tween library with many tweens in flight.
#include "runtime/Tween.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr rt::EaseKind kEases[] = {rt::EaseKind::QuadIn,  rt::EaseKind::CubicInOut,
                                   rt::EaseKind::QuartIn, rt::EaseKind::CircIn,
                                   rt::EaseKind::BackIn,  rt::EaseKind::ExpoIn};

// Steps `range(0)` running tweens, a mix of every curve, none of which ends during the run.
void BM_StepRunningTweens(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> props(n, 0.0);
    rt::Tweens tweens;
    for (std::size_t i = 0; i < n; ++i) {
        double* p = &props[i];
        tweens.Play(
            [p](double v) {
                *p = v;
                return true;
            },
            0.0, 100.0, 1 << 30, kEases[i % std::size(kEases)], rt::TweenMode::Patrol);
    }
    for (auto _ : state) {
        tweens.Step();
        benchmark::DoNotOptimize(props.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRunningTweens)->Arg(1000);

// Steps tweens that keep ending and being replaced by their own finish callbacks, as proxies
// of short card moves do.
void BM_StepChainedShortTweens(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> props(n, 0.0);
    rt::Tweens tweens;
    std::vector<std::function<void()>> restart(n);
    for (std::size_t i = 0; i < n; ++i) {
        double* p = &props[i];
        restart[i] = [&tweens, &restart, p, i] {
            tweens.Play(
                [p](double v) {
                    *p = v;
                    return true;
                },
                0.0, 1.0, 24, rt::EaseKind::QuartIn, rt::TweenMode::Once, restart[i]);
        };
        restart[i]();
    }
    for (auto _ : state) {
        tweens.Step();
        benchmark::DoNotOptimize(props.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepChainedShortTweens)->Arg(1000);

}  // namespace
