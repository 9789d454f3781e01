#pragma once
// The tutorial panels shown on the first run.

#include "runtime/Instance.h"
#include "shell/Game.h"

// One tutorial panel on the screen layer. Its steps and taps are still to be built; it is
// placed, re-placed on a turn of the device, and drawn.
struct ObjTutorial : rt::Instance {
    int Image = 0;  // which panel
    void DrawTop(Game& g) override;
};

void ScrCreateTutorial(Game& g, double x, double y, int image);
// Puts the panels where they belong for a landscape or portrait window of w x h.
void ScrTutorialPlace(Game& g, double w, double h, bool landscape);
