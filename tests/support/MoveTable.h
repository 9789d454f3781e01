#pragma once
// A small table to apply moves to: a deck of six cards, an empty deck, three loose cards and
// two seats holding cards, laid out the same way on every device it is built on (no random
// numbers), so that two devices built with it hold the same table with the same ids.

#include <array>

#include "runtime/Instance.h"
#include "tests/support/TestDevice.h"

struct MoveTable {
    rt::InstId Deck = rt::None, Empty = rt::None;
    std::array<rt::InstId, 3> Card{};
    std::array<rt::InstId, 2> Hand{};

    // Builds it on an empty table of the device (walked there first).
    static MoveTable Build(TestDevice& d);
};
