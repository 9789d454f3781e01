#pragma once
// Hands along the screen's edges.

#include "game/Game.h"

// Places every hand along the screen's edges. Hands are still to be built: nothing to do.
void ScrHandsArrange(Game& g);

// While things are carried, draws every hand and every waiting animation proxy into the
// table image. Hands and proxies are still to be built: nothing to draw yet.
void ScrDrawHandsIntoTable(Game& g);
// Puts every carried card and deck back to its pick-up pose before the screen-layer image
// is drawn again (the gesture offsets move the whole image later). Nothing is carried yet.
void ScrCarriedToPickUpPose(Game& g);
