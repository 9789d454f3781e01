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

namespace {

// The release of what only reacts on release: an overlay is dismissed, a pop-up answered,
// the badge opens its newest message. False when the gesture's object is none of them.
bool OverlayRelease(Game& g, double x, double y) {
    if (ScrTutorialRelease(g, g.MouseSelect)) {
        g.MouseSelect = rt::None;
        return true;
    }
    if (ObjPopupParent* p = g.Find<ObjPopupParent>(g.MouseSelect)) {
        g.MouseSelect = rt::None;
        ScrPopupRelease(g, *p, x, y);
        return true;
    }
    if (ObjMsg* b = g.Find<ObjMsg>(g.MouseSelect)) {
        g.MouseSelect = rt::None;
        ScrMsgBadgeRelease(g, *b, x, y);
        return true;
    }
    if (ObjBack* b = g.Find<ObjBack>(g.MouseSelect)) {
        g.MouseSelect = rt::None;
        b->State = BackAtRest;
        if (ScrInstanceContains(g, *b, x, y, 1, 0)) ScrPressBack(g);
        return true;
    }
    return false;
}

// While the text input is open only the back button can be touched: its press and release
// cancel the input. Every other pointer event is ignored.
void InputOpenEvent(Game& g, int Code) {
    const rt::PointerState p0 = g.P.Pointer(0);
    if (Code == 2) {
        auto* back = dynamic_cast<ObjBack*>(ScrInsPos<ObjGuiParent>(g, p0.x, p0.y, 1, rt::None, 0));
        if (!back) return;
        g.MouseSelect = back->id;
        back->State = BackPressed;
    } else if ((Code == -1 || Code == 7) && g.Find<ObjBack>(g.MouseSelect)) {
        OverlayRelease(g, p0.x, p0.y);
        ScrMouseReleaseEnd(g, 1);
    }
}

void MouseRelease(Game& g, std::array<double, 2> pos, double x, double y) {
    // A release on an overlay ends as every release does: what an answer changed (a deal,
    // a deletion, cards put back) is settled, the icons follow the new selection and the
    // table is saved.
    if (OverlayRelease(g, x, y))
        ScrMouseReleaseEnd(g, 1);
    else
        ScrMouseRelease(g, pos, x, y);
}

}  // namespace

void ScrMouseEvent(Game& g, int Code) {
    g.MouseEventCode = Code;
    if (g.First<ObjInput>()) {
        InputOpenEvent(g, Code);
        return;
    }
    const rt::PointerState p0 = g.P.Pointer(0);
    const rt::PointerState p1 = g.P.Pointer(1);
    const std::array<double, 2> pos = ScrGetViewPos(g, p0.x, p0.y);
    const std::array<double, 2> pos2 = ScrGetViewPos(g, p1.x, p1.y);
    switch (Code) {
        case 2:
            ScrMousePress(g, pos, p0.x, p0.y);
            break;
        case 1:
            ScrMouseHold(g, pos, p0.x, p0.y);
            break;
        case -1:
        case 7:
            MouseRelease(g, pos, p0.x, p0.y);
            break;
        case 10:
        case 9:
        case 6:
            ScrMousePress2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        case 5:
            ScrMouseHold2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        case 3:
        case -2:
        case -3:
        case -4:
        case -5:
            // Either finger lifts: the two-finger gesture ends here, also when pointer 0 is
            // the one going up (3 and -5). The finger still down does nothing until it lifts.
            ScrMouseRelease2(g, p0.x, p0.y, p1.x, p1.y);
            break;
        default:
            break;  // 0, and 8 and 4: the second finger alone does nothing
    }
}
