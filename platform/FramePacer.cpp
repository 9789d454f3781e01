#include "platform/FramePacer.h"

#include <algorithm>

namespace plat {

int FramePacer::StepsDue(uint64_t now, uint64_t freq, int fps) {
    const uint64_t period = fps > 0 ? freq / static_cast<uint64_t>(fps) : 0;
    if (period == 0) return 1;
    if (!started_ || now < next_) {
        // The first frame, or one that started early: one step, the next one period on.
        started_ = true;
        next_ = std::max(next_, now) + period;
        return 1;
    }
    const uint64_t late = (now - next_) / period;
    if (late + 1 > static_cast<uint64_t>(MaxCatchUp)) {
        next_ = now + period;  // the rest of the lag is dropped
        return MaxCatchUp;
    }
    next_ += (late + 1) * period;
    return static_cast<int>(late + 1);
}

uint64_t FramePacer::TicksToWait(uint64_t now) const {
    return started_ && next_ > now ? next_ - now : 0;
}

bool FramePacer::FrameDue(uint64_t now, uint64_t freq, int fps) const {
    const uint64_t period = fps > 0 ? freq / static_cast<uint64_t>(fps) : 0;
    return TicksToWait(now) * 10 < period * 4;
}

}  // namespace plat
