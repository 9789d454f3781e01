#pragma once
// The pointer road: the frame's pointer event code goes to the dispatcher, which selects,
// holds, drops and gestures.

#include "game/Game.h"

// Interprets the frame's pointer event code (first point + 4 x second point, -5 to 10).
// The code is kept for the frame (the title's tap-to-continue reads it). Pointer 0 alone
// presses, holds and releases; the second finger alone does nothing.
void ScrMouseEvent(Game& g, int Code);
