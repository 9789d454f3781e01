#pragma once
// Pressing menu buttons as a user does: wait until the open menu's buttons have slid up, then
// tap the one that shows an image.

#include <string>

#include "tests/support/TestDevice.h"

// Taps the nth button (from 0, in the order the menu made them) of the open menu that shows
// `image` ("SprButtonHand"), after the buttons' slide up, and runs the two frames in which the
// tap is taken. False (and a test failure) when the open menu has no such button.
bool TapMenuButton(TestDevice& d, const std::string& image, int nth = 0);
