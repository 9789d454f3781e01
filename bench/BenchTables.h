#pragma once
// Tables laid out for the benchmarks.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "game/Game.h"
#include "runtime/Instance.h"
#include "tests/support/TestDevice.h"

// A table room holding `cards` cards: half in decks of up to 54, half loose, spread around
// the middle of the view (ten packs of 54 make 540).
std::unique_ptr<TestDevice> BenchTableOf(int cards);
// The same cards and decks laid on the empty table of any game, in the table room.
void LayBenchTable(Game& g, int cards);

// The mean wall time, in seconds, of one step of each of two tables, stepped in turn once per
// iteration of `state`, so that both see the same machine load; and the slowest step of each.
struct SideBySide {
    double small = 0, large = 0;
    double worstSmall = 0, worstLarge = 0;
};
SideBySide TimeSideBySide(benchmark::State& state, const std::function<void()>& small,
                          const std::function<void()>& large);

// Counts the renders of the table layer and of the screen-layer image (screen-layer objects
// draw only while that image is being redrawn).
struct ObjLayerCount : rt::Instance {
    int64_t table = 0, screen = 0;
    void DrawTable(Game&) override { ++table; }
    void DrawScreen(Game& g) override {
        if (g.GuiDraw != 0) ++screen;
    }
};
