#pragma once
// Instances of object kinds: the runtime's built-in properties and the events it calls.
// Kinds are classes; group kinds are base classes, so `g.All<Parent>()` visits every kind
// derived from it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Platform.h"

struct Game;

namespace rt {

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
    std::array<int, 12> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    // Events. Draw events run only for visible instances.
    virtual void Create(Game&) {}
    virtual void Alarm(Game&, int /*n*/) {}
    virtual void Step(Game&) {}
    virtual void DrawTable(Game&) {}   // the table layer, in table units through the view
    virtual void DrawScreen(Game&) {}  // the screen layer, in window pixels
    virtual void DrawTop(Game&) {}     // the final pass over everything, in window pixels
    virtual void Destroy(Game&) {}
    virtual void RoomStart(Game&) {}
    virtual void GameEnd(Game&) {}
    // The device turned or the window changed size: an instance that lives in window
    // pixels, or depends on the window's shape, re-places itself for a window of w x h.
    virtual void Reorient(Game&, int /*w*/, int /*h*/) {}
    virtual void Network(Game&, const NetEvent&) {}
    // Appends what a state dump should show of this kind beyond the built-in properties,
    // as " name=value" fields (a kind with nothing of its own adds nothing).
    virtual void Describe(std::string& /*out*/) const {}

    bool Alive() const { return !dead_; }

  private:
    friend class Runtime;
    bool dead_ = false;
    uint64_t order_ = 0;  // creation order, for stable iteration and drawing
};

}  // namespace rt
