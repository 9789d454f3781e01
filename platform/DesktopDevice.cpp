/*
 * Works out the orientation, special keys and window sizes of a desktop window that acts as a
 * device. A code from TurnKeyCode goes to DeviceTurn::TurnTo, which says whether the window must
 * swap its sides; TurnedWindowSize gives the new size, and Tick ends the wait. Even codes are
 * landscape and odd ones portrait, so parity alone compares a code with the window. Only
 * DeviceTurn keeps state between calls.
 */
#include "platform/DesktopDevice.h"

#include <algorithm>
#include <cmath>

#include "runtime/Platform.h"

namespace plat {

namespace {

int SidesCode(int w, int h) {
    // A square window counts as portrait.
    return w > h ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------- orientation

bool DeviceTurn::TurnTo(int code, int w, int h, bool canResize) {
    if (code < 0 || code > 3) return false;
    flipped_ = code >= 2;
    pending_ = -1;
    // Code 3 on a 450 x 800 window needs no resize: flipped_ is set and Code gives 1 + 2 = 3. A
    // window that cannot be resized takes only the flip.
    if (code % 2 == SidesCode(w, h) || !canResize) return false;
    pending_ = code;
    waited_ = 0;
    return true;
}

void DeviceTurn::Tick(int w, int h) {
    if (pending_ < 0) return;
    // When patience runs out, Code falls back to the real sides plus the flip.
    if (pending_ % 2 == SidesCode(w, h) || ++waited_ >= kPatience) pending_ = -1;
}

int DeviceTurn::Code(int w, int h) const {
    if (pending_ >= 0) return pending_;
    return SidesCode(w, h) + (flipped_ ? 2 : 0);
}

std::optional<int> TurnKeyCode(SDL_Scancode key, bool ctrl, int current) {
    if (!ctrl) return std::nullopt;
    switch (key) {
        case SDL_SCANCODE_1:
            return 0;
        case SDL_SCANCODE_2:
            return 1;
        case SDL_SCANCODE_3:
            return 2;
        case SDL_SCANCODE_4:
            return 3;
        case SDL_SCANCODE_RIGHT:
            return (current + 1) % 4;
        case SDL_SCANCODE_LEFT:
            // Adding 3 is a step back that never goes negative: 0 becomes 3.
            return (current + 3) % 4;
        default:
            return std::nullopt;
    }
}

// ---------------------------------------------------------------- keys

int SystemKeyCode(SDL_Scancode key, bool typing) {
    switch (key) {
        case SDL_SCANCODE_MENU:
        case SDL_SCANCODE_APPLICATION:
        case SDL_SCANCODE_F10:
            return rt::KeyMenu;
        case SDL_SCANCODE_M:
            return typing ? 0 : rt::KeyMenu;
        case SDL_SCANCODE_AC_BACK:
        case SDL_SCANCODE_ESCAPE:
            return rt::KeyBack;
        case SDL_SCANCODE_BACKSPACE:
            return typing ? 0 : rt::KeyBack;
        case SDL_SCANCODE_PAGEUP:
            return typing ? 0 : rt::KeyPageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return typing ? 0 : rt::KeyPageDown;
        default:
            return 0;
    }
}

int EditKeyCode(SDL_Keycode key, bool ctrl, bool shift, bool typing) {
    if (!ctrl || typing) return 0;
    if (key == SDLK_z) return shift ? rt::KeyRedo : rt::KeyUndo;
    // Ctrl + Shift + Y falls through to 0.
    if (key == SDLK_y && !shift) return rt::KeyRedo;
    return 0;
}

// ---------------------------------------------------------------- window

WindowSize ChooseWindowSize(int usableW, int usableH) {
    if (usableW <= 0 || usableH <= 0) return {450, 800};
    double h = 0.85 * usableH;
    double w = h * 9 / 16;
    // A usable area of 400 x 1000 first gives 478 x 850, wider than 340, so the width sets the
    // size: 340 x 604.
    if (w > 0.85 * usableW) {
        w = 0.85 * usableW;
        h = w * 16 / 9;
    }
    return {std::max(1, static_cast<int>(std::lround(w))),
            std::max(1, static_cast<int>(std::lround(h)))};
}

WindowSize TurnedWindowSize(int w, int h, bool landscape, int maxW, int maxH) {
    double longSide = std::max(w, h), shortSide = std::min(w, h);
    if (w == h) shortSide = longSide * 9 / 16;
    double nw = landscape ? longSide : shortSide;
    double nh = landscape ? shortSide : longSide;
    // Starting at 1 means the window is never enlarged. Turning 450 x 800 to landscape with maxW
    // 640 gives a fit of 0.8, so 640 x 360.
    double fit = 1;
    if (maxW > 0) fit = std::min(fit, maxW / nw);
    if (maxH > 0) fit = std::min(fit, maxH / nh);
    return {std::max(1, static_cast<int>(std::lround(nw * fit))),
            std::max(1, static_cast<int>(std::lround(nh * fit)))};
}

}  // namespace plat
