#pragma once
// Context icons around the selection.

#include "game/Game.h"
#include "runtime/Instance.h"

// Every context icon derives from this group kind. Icons sit around the selection in
// window pixels; after a turn the selection's icons are built again, so these go.
struct ObjIconParent : rt::Instance {
    void Reorient(Game& g, int w, int h) override;
};

// The control that resizes the table while it is held. Its drag comes with the context
// icons; the border follows it on the screen while it is the pointer's object.
struct ObjIconResizer : rt::Instance {
    void Reorient(Game& g, int w, int h) override;
};
