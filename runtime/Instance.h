#pragma once
// Instances of object kinds: the runtime's built-in properties and the events it calls.
// Kinds are classes; group kinds are base classes, so `g.All<Parent>()` visits every kind
// derived from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Platform.h"

struct Game;

namespace rt {

class Runtime;
struct Instance;

// Pointer 0 during a gesture: on the table (table units through the view) and in the window
// (pixels).
struct PointerAt {
    std::array<double, 2> table{};
    double x = 0, y = 0;
};
// Both pointers during a two-finger gesture.
struct TwoPointers {
    PointerAt first, second;
};

// The per-frame passes of the runtime. An instance is visited only by the passes it is in,
// so that things lying still (a table full of cards) cost an idle frame nothing.
enum Pass : uint8_t { PassStep = 1, PassScreen = 2, PassTop = 4, AllPasses = 7 };

// An instance's twelve countdown timers. Writing one (any non-const access) tells the
// runtime to look at this instance's timers in the coming frames.
class Alarms {
  public:
    Alarms() { t_.fill(-1); }
    Alarms(const Alarms&) = delete;
    Alarms& operator=(const Alarms&) = delete;
    int& operator[](size_t n) {
        if (!listed_) Touch();
        return t_[n];
    }
    int operator[](size_t n) const { return t_[n]; }
    static constexpr size_t size() { return 12; }

  private:
    friend class Runtime;
    void Touch();
    std::array<int, 12> t_;
    Runtime* rt_ = nullptr;
    Instance* owner_ = nullptr;
    bool listed_ = false;
};

using InstId = int64_t;
// The value of an instance reference that refers to nothing.
constexpr InstId None = -4;

// One datagram that arrived on a socket, as the network event hands it to instances.
struct NetEvent {
    int socket = -1;
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::string addr;
    int port = 0;
};

struct Instance {
    virtual ~Instance() = default;

    InstId id = None;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double angle = 0;  // degrees, counter-clockwise, y grows downwards
    Colour blend = White;
    double alpha = 1;
    int depth = 0;  // lower = drawn later, on top
    bool visible = true;
    bool persistent = false;  // survives a change of room
    int sprite = -1;
    double frame = 0;
    Alarms alarm;

    // Events. Draw events run only for visible instances. A kind that does not override
    // Step, DrawScreen or DrawTop leaves that pass the first time the runtime calls it.
    virtual void Create(Game&) {}
    virtual void Alarm(Game&, int /*n*/) {}
    virtual void Step(Game&) { LeavePass(PassStep); }
    virtual void DrawTable(Game&) {}  // the table layer, in table units through the view
    // the screen layer, in window pixels
    virtual void DrawScreen(Game&) { LeavePass(PassScreen); }
    // the final pass over everything, in window pixels
    virtual void DrawTop(Game&) { LeavePass(PassTop); }
    virtual void Destroy(Game&) {}
    virtual void RoomStart(Game&) {}
    virtual void GameEnd(Game&) {}
    // The device turned or the window changed size: an instance that lives in window
    // pixels, or depends on the window's shape, re-places itself for a window of w x h.
    virtual void Reorient(Game&, int /*w*/, int /*h*/) {}
    virtual void Network(Game&, const NetEvent&) {}
    // The gesture of pointer 0 on the instance that owns it (the press selected it). Press
    // and Release answer false for a kind that does nothing of its own, and the caller does
    // what such kinds do; Press names the hand that stays active in Kept, and Release may
    // keep a hand's full view open (HandleHand 0).
    virtual bool Press(Game&, const PointerAt&, InstId& /*Kept*/) { return false; }
    virtual void Hold(Game&, const PointerAt&) {}
    virtual bool Release(Game&, const PointerAt&, int& /*HandleHand*/) { return false; }
    // The two-finger gesture on the instance that owns it; a kind without answers ignores
    // the second finger until it lifts. Release2 gets the window positions only.
    virtual void Press2(Game&, const TwoPointers&) {}
    virtual void Hold2(Game&, const TwoPointers&) {}
    virtual void Release2(Game&, const TwoPointers&) {}
    // Its last animation ended: true when the kind stays for a while of its own (the caller
    // removes any other kind at once).
    virtual bool TweenEnded(Game&) { return false; }
    // Whether (px, py) lies on it, for a kind touched by the bounds it is drawn in rather
    // than by its image's outline: 1 yes, 0 no; -1 (every other kind) = use the outline.
    virtual int BoundsContain(const Game&, double /*px*/, double /*py*/) const { return -1; }
    // Appends what a state dump should show of this kind beyond the built-in properties,
    // as " name=value" fields (a kind with nothing of its own adds nothing).
    virtual void Describe(std::string& /*out*/) const {}

    bool Alive() const { return !dead_; }
    // Its place in the creation order (what Runtime::CreateAs takes to make it again).
    uint64_t CreationOrder() const { return order_; }

    // An instance with nothing to do in a pass for a while leaves it, and joins it again
    // when it has (a card drawn on the screen layer only while it is carried).
    void LeavePass(Pass p);
    void JoinPass(Pass p);
    bool InPass(Pass p) const { return (passes_ & p) != 0; }

  private:
    friend class Runtime;
    Runtime* rt_ = nullptr;
    uint8_t passes_ = AllPasses;
    uint64_t queuedFrame_ = ~0ull;  // the frame it was last queued for the step pass
    bool dead_ = false;
    uint64_t order_ = 0;  // creation order, for stable iteration and drawing
};

}  // namespace rt
