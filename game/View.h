#pragma once
// The mapping between screen pixels and table units, and the requests that redraw the
// cached screen-layer image. Every subsystem maps and requests through these.

#include <array>

#include "game/Game.h"

// Table units to screen pixels through the table view (ViewNum 0), without gesture offsets.
std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y, int ViewNum = 0);
// Screen pixels to table units, the exact inverse.
std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y, int ViewNum = 0);

// Asks for the screen-layer image to be drawn again (Mode 1), kept (0), or drawn with the
// hands inside the table image while things are carried (-1).
void ScrGuiDrawEnable(Game& g, int Mode);

// Gives the table and its view the sizes a saved table or layout holds and starts the view
// afresh: centred on the table, not turned, the device's orientation applied again at the
// next frame. A view far closer than the pinch can zoom is widened about its centre.
void ScrSetTableSize(Game& g, double TableW, double TableH, double ViewW, double ViewH);
