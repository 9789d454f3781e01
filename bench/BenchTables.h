#pragma once
// Tables laid out for the benchmarks.

#include <memory>

#include "tests/support/TestDevice.h"

// A table room holding `cards` cards: half in decks of up to 54, half loose, spread around
// the middle of the view (ten packs of 54 make 540).
std::unique_ptr<TestDevice> BenchTableOf(int cards);
