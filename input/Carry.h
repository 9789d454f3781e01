#pragma once
// Carried things kept across an interruption (a second finger, a peer's change): put down
// where they are shown, then picked up again so that the carry goes on afterwards.

#include <array>
#include <optional>

#include "game/Game.h"

// Puts every carried card and deck down where it is shown and remembers it in KeepList.
void ScrCardsKeep(Game& g);
// Ends the pointer action and picks the kept things up again; with the two finger positions
// (table units) they turn with the fingers afterwards.
void ScrCardsKept(Game& g, std::optional<std::array<double, 2>> MousePos = std::nullopt,
                  std::optional<std::array<double, 2>> MousePos2 = std::nullopt);
