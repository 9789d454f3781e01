#pragma once
// Context icons around the selection, the table's resize handle, and what a press, a hold
// and a release on them do.

#include "game/Game.h"
#include "runtime/Instance.h"

// Every context icon derives from this group kind. Icons sit around the selection in
// window pixels; after a turn the selection's icons are built again, so these go.
struct ObjIconParent : rt::Instance {
    void Reorient(Game& g, int w, int h) override;
};

// The control that resizes the table while it is held. The border follows it on the
// screen while it is the pointer's object.
struct ObjIconResizer : rt::Instance {
    void Reorient(Game& g, int w, int h) override;
};

// Removes every icon and creates those of the current selection.
void ScrIconsCardCreate(Game& g);

// The press of pointer 0 on an icon or the resize handle `sel`. Returns the hand the press
// keeps from being deselected (an icon's target hand), or rt::None.
rt::InstId ScrIconPress(Game& g, rt::Instance& sel, double RawX, double RawY);
// Every frame pointer 0 stays down on an icon or the resize handle.
void ScrIconHold(Game& g, rt::Instance& sel, double RawX, double RawY);
// The release of pointer 0 when the gesture's object `sel` is an icon, the resize handle, or
// none (the sort choices). True if it was one of them; HandleHand := 0 when a hand opened in
// full view must stay open.
bool ScrIconRelease(Game& g, rt::Instance* sel, double RawX, double RawY, int& HandleHand);
