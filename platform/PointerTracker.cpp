/*
 * Reduces finger, mouse and modifier changes to the state of two pointers. The finger tracker
 * gives each touching finger one of two slots, while the mouse gesture recomputes both its
 * pointers in Update from the stored position, buttons and keys. The latch queues presses and
 * releases, and each Sample shows at most one of them per pointer. The three share no state; the
 * platform chooses which source feeds the latch.
 */
#include "platform/PointerTracker.h"

#include <algorithm>

namespace plat {

// ---------------------------------------------------------------- fingers

int FingerTracker::Find(int64_t device, int64_t finger) const {
    for (int i = 0; i < 2; ++i) {
        const Slot& s = slots_[i];
        // A lifted slot keeps its old ids, so only a slot that is down may match.
        if (s.down && s.device == device && s.finger == finger) return i;
    }
    return -1;
}

int FingerTracker::Down(int64_t device, int64_t finger, float x, float y) {
    // A finger that already holds a slot restarts in it instead of taking the second one.
    int i = Find(device, finger);
    if (i < 0) {
        if (!slots_[0].down)
            i = 0;
        else if (!slots_[1].down)
            i = 1;
        else
            return -1;
    }
    slots_[i] = {true, device, finger, x, y};
    return i;
}

int FingerTracker::Move(int64_t device, int64_t finger, float x, float y) {
    int i = Find(device, finger);
    if (i >= 0) {
        slots_[i].x = x;
        slots_[i].y = y;
    }
    return i;
}

int FingerTracker::Up(int64_t device, int64_t finger, float x, float y) {
    // The final position must be stored first: once the slot is up, Find no longer sees the
    // finger.
    int i = Move(device, finger, x, y);
    if (i >= 0) slots_[i].down = false;
    return i;
}

void FingerTracker::Clear() {
    for (Slot& s : slots_) s.down = false;
}

rt::PointerState FingerTracker::Pointer(int index) const {
    if (index < 0 || index > 1) return {};
    const Slot& s = slots_[index];
    return {s.down, s.x, s.y};
}

// ---------------------------------------------------------------- mouse

void MouseGesture::SetWindow(int w, int h) {
    w_ = w;
    h_ = h;
}

float MouseGesture::Reach() const {
    if (w_ <= 0 || h_ <= 0) return 100;
    // A 490 by 800 window gives 0.35 * 490 = 171.5; the floor of 24 applies when the shorter side
    // is below about 69 pixels.
    return std::max(24.f, kMirrorReach * static_cast<float>(std::min(w_, h_)));
}

float MouseGesture::FollowReach() const {
    if (w_ <= 0 || h_ <= 0) return 40;
    return std::max(24.f, kFollowReach * static_cast<float>(std::min(w_, h_)));
}

void MouseGesture::Move(float x, float y) {
    mx_ = x;
    my_ = y;
    Update();
}

void MouseGesture::Button(bool right, bool down, float x, float y) {
    (right ? right_ : left_) = down;
    Move(x, y);
}

void MouseGesture::Modifiers(bool ctrl, bool shift) {
    if (ctrl == ctrl_ && shift == shift_) return;
    ctrl_ = ctrl;
    shift_ = shift;
    Update();
}

void MouseGesture::ReleaseAll() {
    left_ = right_ = ctrl_ = shift_ = false;
    Update();
}

MouseGesture::Mode MouseGesture::Wanted() const {
    // Mirroring wins when Shift is held as well.
    if (right_ || ctrl_) return Mode::Mirror;
    if (shift_) return Mode::Follow;
    return Mode::One;
}

void MouseGesture::Update() {
    p0_ = {left_ || right_, mx_, my_};
    if (!p0_.down) {
        p1_.down = false;
        // Back to One, so that the next press places pointer 1 afresh instead of reusing an old
        // centre or offset.
        mode_ = Mode::One;
        return;
    }
    const Mode want = Wanted();
    // The centre or offset is fixed only when the mode changes. Taken anew at each move, it would
    // cancel the motion and pointer 1 would stand still.
    if (want != mode_) {
        // Pointer 1 starts on the side of the mouse that faces the middle of the window, so
        // that it stays on the window while the gesture grows.
        const float side = mx_ < 0.5f * static_cast<float>(w_) ? 1.f : -1.f;
        if (want == Mode::Mirror) {
            if (p1_.down) {
                // The midpoint keeps pointer 1 in place: mouse at 100 and pointer at 300 give
                // centre 200, and 2 * 200 - 100 is 300 again.
                cx_ = 0.5f * (mx_ + p1_.x);
                cy_ = 0.5f * (my_ + p1_.y);
            } else {
                cx_ = mx_ + side * Reach();
                cy_ = my_;
            }
        } else if (want == Mode::Follow) {
            if (p1_.down) {
                ox_ = p1_.x - mx_;
                oy_ = p1_.y - my_;
            } else {
                // The offset is the whole distance, hence the doubling; the mirror formula doubles
                // by itself.
                ox_ = side * 2 * FollowReach();
                oy_ = 0;
            }
        }
        mode_ = want;
    }
    switch (mode_) {
        case Mode::One:
            p1_.down = false;
            break;
        case Mode::Mirror:
            p1_ = {true, 2 * cx_ - mx_, 2 * cy_ - my_};
            break;
        case Mode::Follow:
            p1_ = {true, mx_ + ox_, my_ + oy_};
            break;
    }
}

// ---------------------------------------------------------------- frames

void PointerLatch::Set(int index, const rt::PointerState& s) {
    if (index < 0 || index > 1) return;
    Slot& slot = slots_[index];
    // Compared with the newest state, not the shown one, so queued entries alternate. Dropping the
    // last entry along with this change keeps that: eight become seven, ending in the state that
    // is now live.
    if (s.down != slot.live.down) {
        // A pointer that flickers faster than the frames can show loses its latest pair of
        // transitions rather than growing the queue without end.
        if (slot.pending.size() >= kMaxPending)
            slot.pending.pop_back();
        else
            slot.pending.push_back(s);
    }
    // Movement while transitions wait goes to the newest of them; the older ones keep their own
    // positions.
    if (!slot.pending.empty()) {
        slot.pending.back().x = s.x;
        slot.pending.back().y = s.y;
    }
    slot.live = s;
}

void PointerLatch::Sample() {
    for (Slot& slot : slots_) {
        if (slot.pending.empty()) {
            slot.out = slot.live;
            continue;
        }
        // A tap within one frame queues two entries: this Sample shows the press, the next one the
        // release.
        slot.out = slot.pending.front();
        slot.pending.pop_front();
        if (slot.pending.empty()) slot.out = slot.live;
    }
}

rt::PointerState PointerLatch::Pointer(int index) const {
    if (index < 0 || index > 1) return {};
    // Changes only in Sample, so every reader within a frame gets the same state.
    return slots_[index].out;
}

}  // namespace plat
