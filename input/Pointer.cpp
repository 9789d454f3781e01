#include "input/Pointer.h"

#include "ui/Tutorial.h"

namespace {

// One-pointer press: a tutorial overlay takes every press, wherever it lands.
void MousePress(Game& g) {
    const rt::InstId overlay = ScrTutorialOverlay(g);
    if (overlay != rt::None) g.MouseSelect = overlay;
}

// One-pointer release: a release on an overlay dismisses it.
void MouseRelease(Game& g) {
    if (ScrTutorialRelease(g, g.MouseSelect)) g.MouseSelect = rt::None;
}

}  // namespace

void ScrMouseEvent(Game& g, int Code) {
    g.MouseEventCode = Code;
    switch (Code) {
        case 2:
            MousePress(g);
            break;
        case -1:
        case 7:
            MouseRelease(g);
            break;
        default:
            break;
    }
}
