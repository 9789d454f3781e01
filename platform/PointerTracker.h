#pragma once
// Pointer bookkeeping of the real platform, kept free of SDL calls so that tests can drive it:
// which finger is pointer 0 and which is pointer 1, how the mouse and the keyboard stand in
// for a second finger, and how the events of one frame become one state per pointer.

#include <cstdint>
#include <deque>

#include "runtime/Platform.h"

namespace plat {

// Gives touch fingers stable pointer numbers: the first finger down is pointer 0, the second
// pointer 1. A number stays with its finger until that finger lifts; the next finger down then
// takes the lowest free number. A third finger is ignored.
class FingerTracker {
  public:
    // Each returns the pointer number the finger drives, or -1 when it drives none.
    int Down(int64_t device, int64_t finger, float x, float y);
    int Move(int64_t device, int64_t finger, float x, float y);
    int Up(int64_t device, int64_t finger, float x, float y);
    // Every finger lifts (the window lost the touch device or the focus).
    void Clear();
    bool AnyDown() const { return slots_[0].down || slots_[1].down; }
    rt::PointerState Pointer(int index) const;

  private:
    struct Slot {
        bool down = false;
        int64_t device = 0, finger = 0;
        float x = 0, y = 0;
    };
    int Find(int64_t device, int64_t finger) const;
    Slot slots_[2];
};

// The mouse as pointer 0, with a second pointer made from the mouse and the keyboard so that a
// desktop user can make every two-finger gesture:
//   - Ctrl, or the right button, mirrors: pointer 1 is the mouse mirrored about a fixed centre,
//     so moving away from or towards the centre pinches, and circling it turns.
//   - Shift follows: pointer 1 keeps a fixed offset from the mouse, so both move together.
// Pointer 1 first comes down 2 x Reach() (Ctrl) or 2 x FollowReach() (Shift) to the side of the
// mouse, towards the middle of the window (so a gesture never starts with both pointers on one
// spot). Switching between the two modes keeps pointer 1 where it is. Letting go of the modifier
// lifts pointer 1; letting go of the buttons lifts both.
class MouseGesture {
  public:
    enum class Mode { One, Mirror, Follow };

    // The window size in pixels, used to place pointer 1 on the window side.
    void SetWindow(int w, int h);
    void Move(float x, float y);
    void Button(bool right, bool down, float x, float y);
    void Modifiers(bool ctrl, bool shift);
    // Buttons and modifiers up (the window lost the focus).
    void ReleaseAll();

    rt::PointerState Pointer(int index) const {
        return index == 0 ? p0_ : index == 1 ? p1_ : rt::PointerState{};
    }
    Mode CurrentMode() const { return mode_; }
    // The mirror centre (meaningful in Mirror mode).
    float CentreX() const { return cx_; }
    float CentreY() const { return cy_; }
    // Ctrl: how far the mirror centre first lies from the mouse (half the distance to
    // pointer 1). Far enough that a mouse move of a hundred pixels zooms or turns by an amount
    // a player can aim: in a 490 px wide window 100 px outwards zoom by about 1.6.
    float Reach() const;
    static constexpr float kMirrorReach = 0.35f;
    // Shift: half the distance at which pointer 1 first follows the mouse (it only pans, so a
    // short distance keeps both pointers on the window).
    float FollowReach() const;
    static constexpr float kFollowReach = 0.125f;

  private:
    void Update();
    Mode Wanted() const;

    int w_ = 0, h_ = 0;
    float mx_ = 0, my_ = 0;
    bool left_ = false, right_ = false, ctrl_ = false, shift_ = false;
    Mode mode_ = Mode::One;
    float cx_ = 0, cy_ = 0;  // Mirror: pointer 1 = 2 * centre - mouse
    float ox_ = 0, oy_ = 0;  // Follow: pointer 1 = mouse + offset
    rt::PointerState p0_, p1_;
};

// Turns the stream of pointer changes of one frame into one state per pointer and frame. A
// press and a release that fall into the same frame are not lost: the pointer shows down in
// that frame and up in the next, as if the press had lasted one frame (and likewise for a
// release and a new press).
class PointerLatch {
  public:
    void Set(int index, const rt::PointerState& s);
    // Called once per frame: moves every pointer one transition forward.
    void Sample();
    rt::PointerState Pointer(int index) const;

  private:
    struct Slot {
        rt::PointerState live, out;
        std::deque<rt::PointerState> pending;  // transitions not yet shown, oldest first
    };
    static constexpr size_t kMaxPending = 8;
    Slot slots_[2];
};

}  // namespace plat
