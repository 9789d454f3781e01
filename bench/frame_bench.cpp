// One headless frame of the table room: with the cached images reused, and with both the
// table image and the screen-layer image redrawn.

#include <benchmark/benchmark.h>

#include "game/View.h"
#include "shell/Orient.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

void BM_TableFrameCached(benchmark::State& state) {
    TestDevice d;
    d.GoToTable();
    for (auto _ : state) d.Frames(1);
}
BENCHMARK(BM_TableFrameCached)->Unit(benchmark::kMicrosecond);

void BM_TableFrameRedrawn(benchmark::State& state) {
    TestDevice d;
    d.GoToTable();
    for (auto _ : state) {
        d.G().TableRedraw = true;
        ScrGuiDrawEnable(d.G(), 1);
        d.Frames(1);
    }
}
BENCHMARK(BM_TableFrameRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
