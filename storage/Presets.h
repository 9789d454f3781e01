#pragma once

#include "game/Game.h"

// Writes the three preset layouts on the first run. Still to be built: layouts need cards
// and decks.
void ScrPresetLayouts(Game& g);
