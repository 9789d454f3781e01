#include "ui/Screen.h"

#include "game/Hit.h"
#include "input/Pointer.h"
#include "input/Release.h"
#include "net/Status.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/Menus.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

// ---- the releases of what only reacts on release ----
// An overlay is dismissed, a pop-up answered, the badge opens its newest message, the back
// button goes back; then the release ends as every release does, so that what an answer
// changed (a deal, a deletion, cards put back) is settled, the icons follow the new
// selection and the table is saved.

bool ObjTutorial::Release(Game& g, const rt::PointerAt&, int&) {
    g.MouseSelect = rt::None;
    ScrTutorialRelease(g, id);
    return true;
}

bool ObjPopupParent::Release(Game& g, const rt::PointerAt& p, int&) {
    g.MouseSelect = rt::None;
    ScrPopupRelease(g, *this, p.x, p.y);
    return true;
}

bool ObjMsg::Release(Game& g, const rt::PointerAt& p, int&) {
    g.MouseSelect = rt::None;
    ScrMsgBadgeRelease(g, *this, p.x, p.y);
    return true;
}

bool ObjOptions::Release(Game& g, const rt::PointerAt& p, int&) {
    g.MouseSelect = rt::None;
    if (ScrInstanceContains(g, *this, p.x, p.y, 1, 0)) ScrPressMenu(g);
    return true;
}

bool ObjBack::Release(Game& g, const rt::PointerAt& p, int&) {
    g.MouseSelect = rt::None;
    State = BackAtRest;
    if (ScrInstanceContains(g, *this, p.x, p.y, 1, 0)) ScrPressBack(g);
    return true;
}

bool ObjBack::Press(Game& g, const rt::PointerAt& p, rt::InstId&) {
    // It acts on its own release and looks pressed till then.
    State = BackPressed;
    g.InitX = p.x;
    g.InitY = p.y;
    return true;
}

bool ScrTypingEvent(Game& g, int Code, double TableX, double TableY, double x, double y) {
    if (!g.First<ObjInput>()) return false;
    if (Code == PointerPress) {
        ObjBack* back = ScrInsPos<ObjBack>(g, x, y, 1, rt::None, 0);
        if (!back) return true;
        g.MouseSelect = back->id;
        back->State = BackPressed;
    } else if ((Code == PointerLift || Code == PointerLiftBothDown) &&
               g.Find<ObjBack>(g.MouseSelect)) {
        ScrMouseRelease(g, {TableX, TableY}, x, y);
    }
    return true;
}

bool ScrScreenPress(Game& g, double RawX, double RawY) {
    ObjGuiParent* b = ScrInsPos<ObjGuiParent>(g, RawX, RawY, 1, rt::None, 0);
    if (b) {
        g.MouseSelect = b->id;
        // The back button can be pressed whatever is open.
        if (b->AlwaysTouchable()) return true;
    }

    // Nothing below an open menu can be touched: a press lands on a screen button, else on
    // a menu button, else on the bare backdrop, which scrolls the menu.
    if (ObjMenuBg* bg = ScrMenuBg(g)) {
        g.MouseSelect = b ? b->id : rt::None;
        if (ObjMenuParent* m = ScrInsPos<ObjMenuParent>(g, RawX, RawY, 1, rt::None, 0))
            g.MouseSelect = m->id;
        else if (!b)
            g.MouseSelect = bg->id;
    }

    // While a pop-up or the waiting card is shown nothing under it can be touched (Back
    // still can, above).
    if (g.First<ObjPopupParent>() || g.First<ObjOnline>()) {
        g.MouseSelect = rt::None;
        if (ObjPopupParent* p = ScrInsPos<ObjPopupParent>(g, RawX, RawY, 1, rt::None, 0))
            g.MouseSelect = p->id;
    }
    return false;
}
