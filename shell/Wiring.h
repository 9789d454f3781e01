#pragma once
// Hands every call that a lower layer makes of a higher one (game/Calls.h) to the higher
// layer's own function. Run once as the device boots, before its first room.

#include "game/Game.h"

void ScrWireLayers(Game& g);
