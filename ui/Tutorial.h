#pragma once
// The tutorial panels shown on the first run.

#include "game/Game.h"
#include "runtime/Instance.h"

// One tutorial panel on the screen layer. Its steps and taps are still to be built; it is
// placed, re-placed on a turn of the device, and drawn.
struct ObjTutorial : rt::Instance {
    int Image = 0;  // which panel
    void DrawTop(Game& g) override;
    // Landscape: the pair side by side; portrait: one above the other.
    void Reorient(Game& g, int w, int h) override;
};

void ScrCreateTutorial(Game& g, double x, double y, int image);
