#include "input/Pointer.h"

#include "ui/Input.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

// Pop-ups and the message badge. A press selects the pop-up under the finger, and nothing
// else while a pop-up exists; otherwise the badge when it is under the finger. The release
// answers the selected pop-up, or opens the newest message of the badge.
// (A part of the selection and release still to be built; they will take this over.)
void PopupPress(Game& g, double x, double y) {
    if (g.First<ObjPopupParent>()) {
        g.MouseSelect = rt::None;
        ObjPopupParent* top = nullptr;
        for (ObjPopupParent* p : g.All<ObjPopupParent>())
            if (p->Contains(g, x, y) && (!top || p->depth <= top->depth)) top = p;
        if (top) g.MouseSelect = top->id;
        return;
    }
    for (ObjMsg* b : g.All<ObjMsg>())
        if (b->Contains(g, x, y)) g.MouseSelect = b->id;
}

void PopupRelease(Game& g, double x, double y) {
    if (ObjPopupParent* p = g.Find<ObjPopupParent>(g.MouseSelect)) {
        g.MouseSelect = rt::None;
        ScrPopupRelease(g, *p, x, y);
    } else if (ObjMsg* b = g.Find<ObjMsg>(g.MouseSelect)) {
        g.MouseSelect = rt::None;
        ScrMsgBadgeRelease(g, *b, x, y);
    }
}

// One-pointer press: a tutorial overlay takes every press, wherever it lands, before
// anything else is looked at.
void MousePress(Game& g, double x, double y) {
    const rt::InstId overlay = ScrTutorialOverlay(g);
    if (overlay != rt::None) {
        g.MouseSelect = overlay;
        return;
    }
    PopupPress(g, x, y);
}

// One-pointer release: a release on an overlay dismisses it.
void MouseRelease(Game& g, double x, double y) {
    if (ScrTutorialRelease(g, g.MouseSelect)) {
        g.MouseSelect = rt::None;
        return;
    }
    PopupRelease(g, x, y);
}

}  // namespace

void ScrMouseEvent(Game& g, int Code) {
    g.MouseEventCode = Code;
    // No gesture starts, goes on or ends while the text input is open.
    if (g.First<ObjInput>()) return;
    const rt::PointerState p0 = g.P.Pointer(0);
    if (Code == 2) MousePress(g, p0.x, p0.y);
    if (Code == -1 || Code == 7) MouseRelease(g, p0.x, p0.y);
}
