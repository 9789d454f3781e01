#pragma once
// The device's orientation: the table view turns with the device, the views fit the new
// window, and every instance re-places itself through its own Reorient event.

#include "game/Game.h"

// The angle the table view turns by when the device goes from orientation prev to next
// (0 for no change, and from -1).
double ScrOrientTurn(int next, int prev);

// Applies the device's orientation code (0 landscape, 1 portrait, 2 and 3 flipped) and
// returns the orientation now in force (the old one while the window's sides disagree).
int ScrOrientChange(Game& g, int Orientation);
void ScrOrientLand(Game& g, int Previous);
void ScrOrientLandFlip(Game& g, int Previous);
void ScrOrientPort(Game& g, int Previous);
void ScrOrientPortFlip(Game& g, int Previous);
void ScrOrientLandBoth(Game& g, int W, int H);
void ScrOrientPortBoth(Game& g, int W, int H);
