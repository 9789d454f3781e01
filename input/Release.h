#pragma once
// The release of pointer 0, in its minimal form: it finishes a pan or a carry, ends the
// gesture and settles the table. The taps on cards, decks, hands and hand cards, the snap
// of a drop and the trash target's question come with the full release that replaces it.

#include <array>

#include "game/Game.h"

void ScrMouseRelease(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);

// Commits a pan of the table from the press at (InitX, InitY) to (RawX, RawY) to the view,
// keeping the table point under the screen centre inside the table.
void ScrCommitPan(Game& g, double RawX, double RawY);
