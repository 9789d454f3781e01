/*
 * Finds a button of the open menu by its image, once the slide-in time and a few more frames have
 * passed, and taps it.
 */
#include "tests/support/MenuTaps.h"

#include <gtest/gtest.h>

#include "ui/Menus.h"

bool TapMenuButton(TestDevice& d, const std::string& image, int nth) {
    d.Frames(Game::Frames(MenuSlideInSeconds) + 9);
    // The count goes down only on a matching image, so nth 1 passes over the first match and taps
    // the second.
    for (ObjMenuParent* b : ScrMenuButtons(d.G()))
        if (b->Image() == image && nth-- == 0) {
            d.Tap(static_cast<float>(b->x), static_cast<float>(b->y));
            d.Frames(2);
            return true;
        }
    ADD_FAILURE() << "no button " << image << " in the open menu";
    return false;
}
