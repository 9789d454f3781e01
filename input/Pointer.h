#pragma once
// The pointer road: the frame's pointer event code goes to the dispatcher, which selects,
// holds, drops and gestures.

#include "game/Game.h"

// Interprets the frame's pointer event code (first point + 4 x second point, -5 to 10).
// The selection, hold, drop and gesture rules are still to be built; until then the code
// is only kept for the frame, so the title's tap-to-continue and tests can see it.
void ScrMouseEvent(Game& g, int Code);
