#include "input/Pointer.h"

#include <array>

#include "game/View.h"
#include "input/Press.h"
#include "input/Release.h"
#include "input/Select.h"
#include "input/TwoFinger.h"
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

namespace {

// While the text input is open only the back button can be touched: its press and release
// cancel the input. Every other pointer event is ignored.
void InputOpenEvent(Game& g, int Code, std::array<double, 2> pos, double x, double y) {
    if (Code == PointerPress) {
        ObjBack* back = ScrInsPos<ObjBack>(g, x, y, 1, rt::None, 0);
        if (!back) return;
        g.MouseSelect = back->id;
        back->State = BackPressed;
    } else if ((Code == PointerLift || Code == PointerLiftBothDown) &&
               g.Find<ObjBack>(g.MouseSelect)) {
        ScrMouseRelease(g, pos, x, y);
    }
}

}  // namespace

void ScrMouseEvent(Game& g, int Code) {
    g.MouseEventCode = Code;
    const rt::PointerState p0 = g.P.Pointer(0);
    const rt::PointerState p1 = g.P.Pointer(1);
    const std::array<double, 2> pos = ScrGetViewPos(g, p0.x, p0.y);
    const std::array<double, 2> pos2 = ScrGetViewPos(g, p1.x, p1.y);
    if (g.First<ObjInput>()) {
        InputOpenEvent(g, Code, pos, p0.x, p0.y);
        return;
    }
    constexpr int Down = PointerWentDown, Stays = PointerStaysDown, Lifts = PointerWentUp,
                  Up = PointerIsUp;
    switch (Code) {
        case PointerPress:
            ScrMousePress(g, pos, p0.x, p0.y);
            break;
        case PointerCode(Stays, Up):
            ScrMouseHold(g, pos, p0.x, p0.y);
            break;
        case PointerLift:
        case PointerLiftBothDown:
            ScrMouseRelease(g, pos, p0.x, p0.y);
            break;
        case PointerCode(Down, Down):
        case PointerCode(Stays, Down):
        case PointerCode(Down, Stays):
            ScrMousePress2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        case PointerCode(Stays, Stays):
            ScrMouseHold2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        case PointerCode(Lifts, Stays):
        case PointerCode(Down, Lifts):
        case PointerCode(Stays, Lifts):
        case PointerCode(Up, Lifts):
        case PointerCode(Lifts, Lifts):
            // Either finger lifts: the two-finger gesture ends here, also when pointer 0 is
            // the one going up. The finger still down does nothing until it lifts.
            ScrMouseRelease2(g, p0.x, p0.y, p1.x, p1.y);
            break;
        default:
            break;  // nothing down, and the second finger alone does nothing
    }
}
