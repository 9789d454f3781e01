// Tweens: one numeric property driven from a start to a destination value over a whole number
// of frames along an easing curve. The property is reached only through a setter, so a tween
// knows nothing of instances; the setter says when its target is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

// Easing curves, each mapping progress t in [0, 1] to eased progress with Ease(k, 0) = 0 and
// Ease(k, 1) = 1. BackIn dips below 0 before it rises (overshoot 1.70158).
enum class EaseKind { Linear, QuadIn, CubicInOut, QuartIn, CircIn, BackIn, ExpoIn };

// Eased progress for t; t outside [0, 1] is clamped to it.
double Ease(EaseKind kind, double t);

// Once: start -> dest over `frames`. Patrol: start -> dest -> start over twice the frames, the
// way back mirroring the way out, then finished.
enum class TweenMode { Once, Patrol };

using TweenId = std::int64_t;
inline constexpr TweenId NoTween = 0;  // never handed out by Play

class Tweens {
  public:
    // Sets the property; returns false once its target no longer exists.
    using Apply = std::function<bool(double)>;
    using Callback = std::function<void()>;

    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Starts a tween and applies `start` at once. The first Step applies frame 1 and the
    // frames-th Step (twice that for Patrol) applies the end value exactly and then fires
    // `onFinish`. frames <= 0 jumps to the end value on the next Step. If `apply` reports its
    // target gone (an empty `apply` counts as gone), the tween is dropped without its callback; the
    // id is still returned.
    TweenId Play(Apply apply, double start, double dest, int frames, EaseKind ease,
                 TweenMode mode = TweenMode::Once, Callback onFinish = {});
    // The same, tagged with `owner` so that FinishOwner / StopOwner reach it.
    TweenId Play(std::int64_t owner, Apply apply, double start, double dest, int frames,
                 EaseKind ease, TweenMode mode = TweenMode::Once, Callback onFinish = {});

    // Advances every unpaused tween one frame, in creation order. Tweens started during Step
    // make their first move on the next Step; callbacks may start, stop or finish any tween.
    void Step();

    // Unknown or ended ids are ignored by all of these.
    void Pause(TweenId id);
    void Resume(TweenId id);
    // Jumps to the end value of the mode (dest for Once, start for Patrol), applies it and fires
    // the callback, once; works on paused tweens too.
    void Finish(TweenId id);
    // Ends the tween where it is, without its callback.
    void Stop(TweenId id);

    // True from Play until the tween ends (finished, stopped or dropped), paused or not.
    bool Running(TweenId id) const;
    bool Paused(TweenId id) const;
    // Tweens running (paused ones included).
    std::size_t Count() const;
    // Stops every tween, no callbacks.
    void Clear();

    // Finish / Stop every tween of `owner` running when called, in creation order; tweens that
    // the callbacks start meanwhile are left running.
    void FinishOwner(std::int64_t owner);
    void StopOwner(std::int64_t owner);

  private:
    struct Tween;

    TweenId Start(bool owned, std::int64_t owner, Apply apply, double start, double dest,
                  int frames, EaseKind ease, TweenMode mode, Callback onFinish);
    Tween* Find(TweenId id) const;
    void Advance(Tween& tw);
    void Complete(Tween& tw);
    void End(Tween& tw);
    void Sweep();
    template <typename Fn>
    void ForOwner(std::int64_t owner, Fn fn);

    // Boxed so that a tween stays put while its own setter or callback starts new ones.
    std::vector<std::unique_ptr<Tween>> list_;  // creation order, so ids ascend
    TweenId nextId_ = 1;
    std::size_t live_ = 0;
    int busy_ = 0;  // depth of Step / callbacks in progress: ended tweens are erased after
};

}  // namespace rt
