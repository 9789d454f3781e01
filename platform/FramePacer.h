#pragma once
// The fixed-step pacing of the real platforms' frames, free of any platform call so that
// tests can drive it with a counter of their own.

#include <cstdint>

namespace plat {

// Keeps the game's logic steps at a steady rate on a performance counter, whatever drawing
// costs: steps are due one period apart, and each frame runs every step that fell due since
// the last one before it draws once. A frame that ran late is followed by one that catches up
// without drawing the steps in between; past MaxCatchUp steps in one frame the rest of the lag
// is dropped (after a stall the app does not rush, and a renderer too slow for even that
// shows the app slower rather than never drawing).
class FramePacer {
  public:
    static constexpr int MaxCatchUp = 4;
    // At the start of a frame: how many steps it runs (at least one).
    int StepsDue(uint64_t now, uint64_t freq, int fps);
    // At the end of a frame: counter ticks to wait until the next step falls due.
    uint64_t TicksToWait(uint64_t now) const;
    // For a platform whose frames the display paces (a browser's animation frames): whether
    // the display's frame at `now` runs one. A display faster than the steps (120 Hz) runs
    // a frame only when a step is about due; one within 40% of a period of it runs, so that
    // the jitter of a display at the steps' rate skips none.
    bool FrameDue(uint64_t now, uint64_t freq, int fps) const;

  private:
    bool started_ = false;
    uint64_t next_ = 0;  // when the next step falls due
};

}  // namespace plat
