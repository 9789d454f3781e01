#pragma once
// Device facts the real platform works out for a desktop window, kept free of SDL calls so
// that tests can drive them: the orientation code from the window's sides and the keys that
// turn the "device", the menu and back keys, the window's first size, and the frame pacing.

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/FramePacer.h"

namespace plat {

// Orientation codes: 0 landscape, 1 portrait, 2 landscape flipped, 3 portrait flipped. The
// window's sides give landscape (wider than high) or portrait; the flipped bit is remembered
// from the last turn. Each code is a quarter turn clockwise from the one before it (3 wraps
// to 0).
class DeviceTurn {
  public:
    // Turns to a code. Returns true when the window must swap its sides for it (only when it
    // can be resized); until it has, the new code is reported, so the app waits for the window
    // instead of turning twice.
    bool TurnTo(int code, int w, int h, bool canResize);
    // Once a frame with the window's present size: a pending turn ends when the sides agree
    // with it, or after kPatience frames if the window never turned.
    void Tick(int w, int h);
    int Code(int w, int h) const;

    static constexpr int kPatience = 60;

  private:
    bool flipped_ = false;
    int pending_ = -1;
    int waited_ = 0;
};

// The code a turn key asks for, or none: Ctrl (or Cmd) + 1, 2, 3, 4 choose codes 0 to 3;
// Ctrl + Right turns a quarter clockwise, Ctrl + Left a quarter anticlockwise.
std::optional<int> TurnKeyCode(SDL_Scancode key, bool ctrl, int current);

// rt::KeyMenu, rt::KeyBack or 0. While text is being typed, the letter M and Backspace keep
// their typing meaning.
int SystemKeyCode(SDL_Scancode key, bool typing);

// rt::KeyUndo for Ctrl (or Cmd) + Z, rt::KeyRedo for Ctrl + Shift + Z and Ctrl + Y, else 0.
// The letter is the one the keyboard's layout prints on the key. While text is being typed
// they do nothing: the typing has no undo of its own.
int EditKeyCode(SDL_Keycode key, bool ctrl, bool shift, bool typing);

struct WindowSize {
    int w = 0, h = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The first window: portrait 9:16 at 85% of the usable height, narrowed to 85% of the usable
// width when the display is narrower than that. Unknown bounds give 450 x 800.
WindowSize ChooseWindowSize(int usableW, int usableH);

// The window after the device turns to landscape or portrait: the sides swap (a square one
// becomes 16:9 or 9:16 of the same longer side), shrunk, keeping its shape, to fit the bounds
// (bounds of 0 are not enforced).
WindowSize TurnedWindowSize(int w, int h, bool landscape, int maxW, int maxH);

}  // namespace plat
