#include "runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rt {

double Ease(EaseKind kind, double t) {
    // The clamp also pins both ends exactly, which BackIn's arithmetic alone would miss by an
    // ulp, and keeps ExpoIn at 0 where its formula would give 2^-10.
    if (!(t > 0.0)) return 0.0;
    if (t >= 1.0) return 1.0;
    switch (kind) {
        case EaseKind::Linear:
            return t;
        case EaseKind::QuadIn:
            return t * t;
        case EaseKind::CubicInOut:
            if (t < 0.5) return 4.0 * t * t * t;
            return 1.0 - std::pow(2.0 - 2.0 * t, 3) / 2.0;
        case EaseKind::QuartIn:
            return t * t * t * t;
        case EaseKind::CircIn:
            return 1.0 - std::sqrt(1.0 - t * t);
        case EaseKind::BackIn: {
            constexpr double kOvershoot = 1.70158;
            return t * t * ((kOvershoot + 1.0) * t - kOvershoot);
        }
        case EaseKind::ExpoIn:
            return std::pow(2.0, 10.0 * (t - 1.0));
    }
    return t;
}

struct Tweens::Tween {
    TweenId id = NoTween;
    bool owned = false;
    std::int64_t owner = 0;
    Apply apply;
    Callback onFinish;
    double start = 0.0;
    double dest = 0.0;
    std::int64_t frames = 0;  // one way; Patrol takes twice as many
    std::int64_t frame = 0;
    EaseKind ease = EaseKind::Linear;
    TweenMode mode = TweenMode::Once;
    bool paused = false;
    bool alive = true;

    double EndValue() const { return mode == TweenMode::Once ? dest : start; }
    std::int64_t TotalFrames() const { return mode == TweenMode::Once ? frames : 2 * frames; }

    double Value() const {
        std::int64_t f = frame;
        if (f > frames) f = 2 * frames - f;  // Patrol's way back retraces the way out
        if (f == frames) return dest;        // Patrol's turn, exactly
        const double t = static_cast<double>(f) / static_cast<double>(frames);
        return start + (dest - start) * rt::Ease(ease, t);
    }
};

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

TweenId Tweens::Play(Apply apply, double start, double dest, int frames, EaseKind ease,
                     TweenMode mode, Callback onFinish) {
    return Start(false, 0, std::move(apply), start, dest, frames, ease, mode, std::move(onFinish));
}

TweenId Tweens::Play(std::int64_t owner, Apply apply, double start, double dest, int frames,
                     EaseKind ease, TweenMode mode, Callback onFinish) {
    return Start(true, owner, std::move(apply), start, dest, frames, ease, mode,
                 std::move(onFinish));
}

TweenId Tweens::Start(bool owned, std::int64_t owner, Apply apply, double start, double dest,
                      int frames, EaseKind ease, TweenMode mode, Callback onFinish) {
    auto tw = std::make_unique<Tween>();
    tw->id = nextId_++;
    tw->owned = owned;
    tw->owner = owner;
    tw->apply = std::move(apply);
    tw->onFinish = std::move(onFinish);
    tw->start = start;
    tw->dest = dest;
    tw->frames = std::max(frames, 0);
    tw->ease = ease;
    tw->mode = mode;
    const TweenId id = tw->id;
    Tween& ref = *tw;
    list_.push_back(std::move(tw));
    ++live_;

    ++busy_;
    if (!ref.apply || !ref.apply(start)) End(ref);
    --busy_;
    Sweep();  // may free `ref` if its target was already gone
    return id;
}

void Tweens::Step() {
    ++busy_;
    // Only the tweens present now move: those started by callbacks wait for the next Step.
    const std::size_t n = list_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& tw = *list_[i];
        if (tw.alive && !tw.paused) Advance(tw);
    }
    --busy_;
    Sweep();
}

void Tweens::Advance(Tween& tw) {
    if (++tw.frame >= tw.TotalFrames()) {
        Complete(tw);
        return;
    }
    if (!tw.apply(tw.Value())) End(tw);
}

void Tweens::Complete(Tween& tw) {
    // Ended before any user code runs, so a re-entrant Finish or Stop of it does nothing.
    End(tw);
    ++busy_;
    // The last value is the end value itself, not start + (dest - start), which can miss it.
    if (tw.apply(tw.EndValue())) {
        Callback done = std::move(tw.onFinish);
        if (done) done();
    }
    --busy_;
}

void Tweens::End(Tween& tw) {
    if (!tw.alive) return;
    tw.alive = false;
    --live_;
}

void Tweens::Sweep() {
    // Tweens are erased only when no Step or callback holds a reference to one.
    if (busy_ > 0 || live_ == list_.size()) return;
    std::erase_if(list_, [](const std::unique_ptr<Tween>& tw) { return !tw->alive; });
}

Tweens::Tween* Tweens::Find(TweenId id) const {
    auto it = std::lower_bound(
        list_.begin(), list_.end(), id,
        [](const std::unique_ptr<Tween>& tw, TweenId key) { return tw->id < key; });
    if (it == list_.end() || (*it)->id != id || !(*it)->alive) return nullptr;
    return it->get();
}

void Tweens::Pause(TweenId id) {
    if (Tween* tw = Find(id)) tw->paused = true;
}

void Tweens::Resume(TweenId id) {
    if (Tween* tw = Find(id)) tw->paused = false;
}

void Tweens::Finish(TweenId id) {
    if (Tween* tw = Find(id)) Complete(*tw);
    Sweep();
}

void Tweens::Stop(TweenId id) {
    if (Tween* tw = Find(id)) End(*tw);
    Sweep();
}

bool Tweens::Running(TweenId id) const {
    return Find(id) != nullptr;
}

bool Tweens::Paused(TweenId id) const {
    const Tween* tw = Find(id);
    return tw != nullptr && tw->paused;
}

std::size_t Tweens::Count() const {
    return live_;
}

void Tweens::Clear() {
    for (auto& tw : list_) End(*tw);
    Sweep();
}

template <typename Fn>
void Tweens::ForOwner(std::int64_t owner, Fn fn) {
    ++busy_;
    const std::size_t n = list_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& tw = *list_[i];
        if (tw.alive && tw.owned && tw.owner == owner) fn(tw);
    }
    --busy_;
    Sweep();
}

void Tweens::FinishOwner(std::int64_t owner) {
    ForOwner(owner, [this](Tween& tw) { Complete(tw); });
}

void Tweens::StopOwner(std::int64_t owner) {
    ForOwner(owner, [this](Tween& tw) { End(tw); });
}

}  // namespace rt
