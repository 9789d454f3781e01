/*
 * Steps a tween player by hand, one Step per frame, and checks which values reach a property and
 * when the finish callback fires. Play writes the start value through a setter at once; later
 * Steps write eased values until the tween ends, is stopped, or its setter returns false because
 * the target is gone. The fixture shares one player, one property that logs its writes and one
 * count of finishes. The first log entry comes from Play, so n steps of a running tween leave n +
 * 1 entries. The easing curves are checked apart from the player, against a table.
 */
#include "runtime/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::EaseKind;
using rt::TweenId;
using rt::TweenMode;
using rt::Tweens;

// ---------------------------------------------------------------- easing curves

struct EaseCase {
    EaseKind kind;
    const char* name;
    // Progress through the curve, from 0 at the start to 1 at the end.
    double t;
    // May lie outside 0 to 1 between the ends: BackIn dips below zero before it rises.
    double expected;
};

// Values worked out by hand from each curve's closed form.
const EaseCase kEaseCases[] = {
    {EaseKind::Linear, "Linear", 0.0, 0.0},
    {EaseKind::Linear, "Linear", 0.5, 0.5},
    {EaseKind::Linear, "Linear", 1.0, 1.0},
    {EaseKind::Linear, "Linear", 0.25, 0.25},
    {EaseKind::QuadIn, "QuadIn", 0.0, 0.0},
    {EaseKind::QuadIn, "QuadIn", 0.5, 0.25},
    {EaseKind::QuadIn, "QuadIn", 1.0, 1.0},
    {EaseKind::QuadIn, "QuadIn", 0.25, 0.0625},
    {EaseKind::CubicInOut, "CubicInOut", 0.0, 0.0},
    {EaseKind::CubicInOut, "CubicInOut", 0.5, 0.5},
    {EaseKind::CubicInOut, "CubicInOut", 1.0, 1.0},
    {EaseKind::CubicInOut, "CubicInOut", 0.25, 0.0625},  // 4 t^3
    {EaseKind::CubicInOut, "CubicInOut", 0.75, 0.9375},  // 1 - (2 - 2t)^3 / 2
    {EaseKind::QuartIn, "QuartIn", 0.0, 0.0},
    {EaseKind::QuartIn, "QuartIn", 0.5, 0.0625},
    {EaseKind::QuartIn, "QuartIn", 1.0, 1.0},
    {EaseKind::QuartIn, "QuartIn", 0.25, 0.00390625},
    {EaseKind::CircIn, "CircIn", 0.0, 0.0},
    {EaseKind::CircIn, "CircIn", 0.5, 0.1339745962155614},  // 1 - sqrt(3/4)
    {EaseKind::CircIn, "CircIn", 1.0, 1.0},
    {EaseKind::CircIn, "CircIn", 0.6, 0.2},  // 1 - sqrt(0.64)
    {EaseKind::BackIn, "BackIn", 0.0, 0.0},
    {EaseKind::BackIn, "BackIn", 0.5, -0.0876975},  // 0.25 (2.70158 / 2 - 1.70158)
    {EaseKind::BackIn, "BackIn", 1.0, 1.0},
    {EaseKind::BackIn, "BackIn", 0.25, -0.0641365625},
    {EaseKind::ExpoIn, "ExpoIn", 0.0, 0.0},  // not 2^-10
    {EaseKind::ExpoIn, "ExpoIn", 0.5, 0.03125},
    {EaseKind::ExpoIn, "ExpoIn", 1.0, 1.0},
    {EaseKind::ExpoIn, "ExpoIn", 0.9, 0.5},
};

TEST(Ease, KnownValues) {
    for (const EaseCase& c : kEaseCases) {
        SCOPED_TRACE(std::string(c.name) + " at t = " + std::to_string(c.t));
        // Comparing doubles with == is sound here because the table holds the literals 0.0 and 1.0
        // themselves.
        if (c.t == 0.0 || c.t == 1.0) {
            EXPECT_EQ(rt::Ease(c.kind, c.t), c.expected);  // the ends are exact
        } else {
            // Inner points need a tolerance, since values such as 1 - sqrt(3/4) are rounded both
            // in the table and in the calculation.
            EXPECT_NEAR(rt::Ease(c.kind, c.t), c.expected, 1e-12);
        }
    }
}

// ---------------------------------------------------------------- playing

// A property and a log of every value written into it.
struct Prop {
    // A value no test writes, so a property that was never set stands out.
    double value = -999.0;
    // Cleared by a test to play a target that has been destroyed; the setter then refuses the
    // write.
    bool exists = true;
    std::vector<double> log;

    // The setter keeps a pointer to this Prop, so the Prop must stay in place and outlive any
    // tween that may still call it. Its result tells the player whether the target still exists.
    Tweens::Apply Setter() {
        return [this](double v) {
            // Returns before touching value or log, so a refused write leaves no trace in either.
            if (!exists) return false;
            value = v;
            log.push_back(v);
            return true;
        };
    }
};

class TweenTest : public ::testing::Test {
  protected:
    void StepTimes(int n) {
        for (int i = 0; i < n; ++i) tweens.Step();
    }

    Tweens tweens;
    Prop prop;
    int finished = 0;
    // The callback counts in the fixture, so a test that plays several tweens in turn must reset
    // the count itself.
    Tweens::Callback CountFinish() {
        return [this] { ++finished; };
    }
};

TEST_F(TweenTest, PlayAppliesStartAtOnceAndEasesEveryFrame) {
    tweens.Play(prop.Setter(), 10.0, 20.0, 4, EaseKind::QuadIn);
    // Checked before any Step: the start value is written by Play itself, so the property does not
    // show an old value for a frame.
    EXPECT_EQ(prop.log, std::vector<double>{10.0});
    StepTimes(4);
    // Frame k gives 10 + 10 (k / 4)^2: the squares 1/16, 4/16, 9/16 and 1 add 0.625, 2.5, 5.625
    // and 10.
    EXPECT_EQ(prop.log, (std::vector<double>{10.0, 10.625, 12.5, 15.625, 20.0}));
}

TEST_F(TweenTest, EndsOnItsLastFrameWithTheExactDestination) {
    // 0.7 + (0.1 - 0.7) * 1 is 0.09999999999999998, not 0.1.
    const TweenId id =
        tweens.Play(prop.Setter(), 0.7, 0.1, 3, EaseKind::Linear, TweenMode::Once, CountFinish());
    StepTimes(2);
    EXPECT_TRUE(tweens.Running(id));
    EXPECT_EQ(finished, 0);
    tweens.Step();
    // An exact comparison on purpose: the last frame must write the destination itself and not the
    // rounded result of the interpolation.
    EXPECT_EQ(prop.value, 0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tweens.Running(id));
    EXPECT_EQ(tweens.Count(), 0u);
    StepTimes(3);
    // One write from Play and three from the steps; the three further steps add none.
    EXPECT_EQ(prop.log.size(), 4u);  // nothing after the end
    EXPECT_EQ(finished, 1);
}

// With a length of zero there is no progress to divide up, yet the end and the callback still wait
// for a Step and do not happen inside Play.
TEST_F(TweenTest, NoFramesJumpsToTheEndOnTheNextStep) {
    tweens.Play(prop.Setter(), 1.0, 5.0, 0, EaseKind::QuartIn, TweenMode::Once, CountFinish());
    EXPECT_EQ(prop.value, 1.0);
    EXPECT_EQ(finished, 0);
    tweens.Step();
    EXPECT_EQ(prop.value, 5.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, PatrolGoesOutAndRetracesItsWayBack) {
    // The length counts one leg, so 4 frames mean 4 steps out and 4 back, and the callback comes
    // on the eighth step, not at the turn.
    tweens.Play(prop.Setter(), 0.7, 0.1, 4, EaseKind::QuadIn, TweenMode::Patrol, CountFinish());
    StepTimes(7);
    EXPECT_EQ(finished, 0);
    tweens.Step();
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(prop.log.size(), 9u);
    EXPECT_EQ(prop.log[4], 0.1);  // the destination at the turn
    EXPECT_EQ(prop.log[8], 0.7);  // exactly the start at the end
    // Pairs the frames around the turn at index 4: 7 with 1, 6 with 2, 5 with 3. The way back
    // reuses the outward curve reversed instead of easing afresh from the far end.
    for (std::size_t f = 1; f < 4; ++f)
        EXPECT_DOUBLE_EQ(prop.log[8 - f], prop.log[f]) << "frame " << f;
    EXPECT_NE(prop.log[1], prop.log[3]);  // eased, so the mirror is not trivially flat
}

TEST_F(TweenTest, PauseHoldsThePositionAndResumeContinuesFromIt) {
    const TweenId id = tweens.Play(prop.Setter(), 0.0, 8.0, 4, EaseKind::Linear);
    StepTimes(2);
    tweens.Pause(id);
    EXPECT_TRUE(tweens.Paused(id));
    // A paused tween still counts as running; Running turns false only once it has ended or been
    // removed.
    EXPECT_TRUE(tweens.Running(id));
    StepTimes(5);
    // Each frame adds 8 / 4 = 2, so two steps reach 4. The five paused steps neither move it nor
    // write the same value again, hence three log entries.
    EXPECT_EQ(prop.value, 4.0);
    EXPECT_EQ(prop.log.size(), 3u);
    tweens.Resume(id);
    EXPECT_FALSE(tweens.Paused(id));
    // Paused frames do not use up the length: two of the four are left, giving 6 and then 8.
    tweens.Step();
    EXPECT_EQ(prop.value, 6.0);
    tweens.Step();
    EXPECT_EQ(prop.value, 8.0);
    EXPECT_FALSE(tweens.Running(id));
}

struct FinishCase {
    const char* name;
    TweenMode mode;
    bool paused;
    // Once ends on the destination, Patrol back on its start, so the same 3 to 9 tween finishes at
    // 9 or at 3.
    double endValue;
};

TEST_F(TweenTest, FinishJumpsToTheModesEndAndFiresOnce) {
    const FinishCase cases[] = {
        {"once", TweenMode::Once, false, 9.0},
        {"once, paused", TweenMode::Once, true, 9.0},
        {"patrol", TweenMode::Patrol, false, 3.0},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture, so the count has to start again for each.
        finished = 0;
        const TweenId id =
            tweens.Play(prop.Setter(), 3.0, 9.0, 10, EaseKind::CircIn, c.mode, CountFinish());
        // Six of ten frames leave the patrol on its outward leg, so Finish has to skip the turn
        // and the whole way back.
        StepTimes(6);  // midway
        if (c.paused) tweens.Pause(id);
        tweens.Finish(id);
        EXPECT_EQ(prop.value, c.endValue);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(tweens.Running(id));
        // An id whose tween has ended is ignored. The 20 steps after it cover even the full patrol
        // of 2 x 10 frames, so a tween left behind would show itself.
        tweens.Finish(id);
        StepTimes(20);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(prop.value, c.endValue);
    }
}

TEST_F(TweenTest, CallbackFinishingItsOwnTweenFiresOnce) {
    // Declared before Play because the callback captures it by reference and needs the id that
    // Play returns only later.
    TweenId id = rt::NoTween;
    id = tweens.Play(prop.Setter(), 0.0, 1.0, 2, EaseKind::Linear, TweenMode::Once, [&] {
        ++finished;
        // Reached from within the outer Finish. The tween must already count as ended when its
        // callback runs, or this call would fire the callback again without end.
        tweens.Finish(id);
    });
    tweens.Finish(id);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, StopEndsWithoutCallbackWhereItIs) {
    const TweenId id =
        tweens.Play(prop.Setter(), 0.0, 10.0, 5, EaseKind::Linear, TweenMode::Once, CountFinish());
    StepTimes(2);
    tweens.Stop(id);
    StepTimes(5);
    // Two of five frames over a distance of 10 give 4; Stop neither jumps to the end nor goes back
    // to the start.
    EXPECT_EQ(prop.value, 4.0);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, GoneTargetDropsTheTweenSilently) {
    const TweenId id =
        tweens.Play(prop.Setter(), 0.0, 10.0, 5, EaseKind::Linear, TweenMode::Once, CountFinish());
    tweens.Step();
    prop.exists = false;
    tweens.Step();
    EXPECT_FALSE(tweens.Running(id));
    EXPECT_EQ(tweens.Count(), 0u);
    // The target's return does not revive the tween: it was dropped at the first refused write,
    // and its id stays dead for Finish as well.
    prop.exists = true;
    StepTimes(5);
    tweens.Finish(id);
    EXPECT_EQ(finished, 0);
    // The start value and the first step; the refused write was not logged.
    EXPECT_EQ(prop.log.size(), 2u);
}

TEST_F(TweenTest, GoneTargetAtTheEndGetsNoCallback) {
    tweens.Play(prop.Setter(), 0.0, 10.0, 2, EaseKind::Linear, TweenMode::Once, CountFinish());
    tweens.Step();
    prop.exists = false;
    // This would be the finishing step. The final write is refused, so the callback does not run
    // although the length is used up.
    tweens.Step();
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenTest, GoneTargetAtPlayIsDroppedAtOnce) {
    prop.exists = false;
    const TweenId id =
        tweens.Play(prop.Setter(), 0.0, 1.0, 3, EaseKind::Linear, TweenMode::Once, CountFinish());
    // Play gives a real id even when its first write is refused, so a caller must ask Running to
    // learn whether the tween lives.
    EXPECT_NE(id, rt::NoTween);
    EXPECT_FALSE(tweens.Running(id));
    EXPECT_EQ(tweens.Count(), 0u);
    StepTimes(4);
    EXPECT_EQ(finished, 0);
}

// ---------------------------------------------------------------- callbacks and order

TEST_F(TweenTest, StepsInCreationOrder) {
    std::vector<int> order;
    for (int k = 0; k < 3; ++k) {
        tweens.Play(
            [&order, k](double) {
                // k is captured by value, as the loop changes it; order is shared by reference
                // between the three setters.
                order.push_back(k);
                return true;
            },
            0.0, 1.0, 5, EaseKind::Linear);
    }
    // Throws away the three start writes made by Play, so that only the writes of the Step remain.
    order.clear();
    tweens.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(TweenTest, TweenStartedByACallbackMovesFromTheNextStep) {
    Prop second;
    TweenId chained = rt::NoTween;
    tweens.Play(prop.Setter(), 0.0, 1.0, 1, EaseKind::Linear, TweenMode::Once, [&] {
        chained = tweens.Play(second.Setter(), 100.0, 200.0, 2, EaseKind::Linear, TweenMode::Once,
                              CountFinish());
    });
    // The first tween lasts one frame, so this Step ends it and its callback adds a tween while
    // the player is still stepping. The newcomer must not be moved in the same pass, or it would
    // lose a frame.
    tweens.Step();
    EXPECT_EQ(second.log, std::vector<double>{100.0});  // started, not yet moved
    EXPECT_TRUE(tweens.Running(chained));
    tweens.Step();
    EXPECT_EQ(second.value, 150.0);
    tweens.Step();
    EXPECT_EQ(second.value, 200.0);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, CallbackMayStopALaterTweenOrClearEverything) {
    Prop later;
    TweenId laterId = rt::NoTween;
    tweens.Play(prop.Setter(), 0.0, 1.0, 1, EaseKind::Linear, TweenMode::Once,
                [&] { tweens.Stop(laterId); });
    // The id is filled in after the first Play, which works because the callback reads it by
    // reference and first runs in Step.
    laterId = tweens.Play(later.Setter(), 0.0, 1.0, 4, EaseKind::Linear);
    tweens.Step();
    // The single entry is the start value from Play.
    EXPECT_EQ(later.log.size(), 1u);  // stopped before its turn in the same Step
    EXPECT_EQ(tweens.Count(), 0u);

    Prop other;
    tweens.Play(prop.Setter(), 0.0, 1.0, 1, EaseKind::Linear, TweenMode::Once, [&] {
        // Empties the player in the middle of its own Step and then adds to it, so Step must
        // neither go on to the cleared tweens nor lose the new one.
        tweens.Clear();
        tweens.Play(prop.Setter(), 5.0, 6.0, 1, EaseKind::Linear);
    });
    tweens.Play(other.Setter(), 0.0, 1.0, 4, EaseKind::Linear);
    tweens.Step();
    EXPECT_EQ(other.log.size(), 1u);
    EXPECT_EQ(tweens.Count(), 1u);  // only the one made after the clear
    // The new tween has written its start value but has not moved; it ends at 6 on the next Step.
    EXPECT_EQ(prop.value, 5.0);
    tweens.Step();
    EXPECT_EQ(prop.value, 6.0);
}

TEST_F(TweenTest, SetterThatStopsItsOwnTweenIsSafe) {
    TweenId id = rt::NoTween;
    int calls = 0;
    id = tweens.Play(
        [&](double) {
            // The first call comes from Play, before id is assigned, so the stop waits for the
            // second, which is the first Step. Two more steps must add no calls.
            if (++calls == 2) tweens.Stop(id);
            return true;
        },
        0.0, 1.0, 5, EaseKind::Linear);
    StepTimes(3);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(tweens.Running(id));
}

// ---------------------------------------------------------------- owners

TEST_F(TweenTest, OwnerGroupsFinishOrStopTogether) {
    Prop a, b, c;
    int aDone = 0, bDone = 0, cDone = 0;
    // A leading number tags the tween with an owner, and several tweens may share it: 7 has two
    // here, of different modes.
    tweens.Play(7, a.Setter(), 0.0, 1.0, 10, EaseKind::Linear, TweenMode::Once, [&] { ++aDone; });
    tweens.Play(8, b.Setter(), 0.0, 2.0, 10, EaseKind::Linear, TweenMode::Once, [&] { ++bDone; });
    tweens.Play(7, c.Setter(), 0.0, 3.0, 10, EaseKind::Linear, TweenMode::Patrol, [&] { ++cDone; });
    tweens.Play(prop.Setter(), 0.0, 4.0, 10, EaseKind::Linear);  // no owner
    tweens.Step();

    tweens.FinishOwner(7);
    // Each tween of the group finishes by its own mode: the once tween at its destination 1, the
    // patrol back at its start 0.
    EXPECT_EQ(a.value, 1.0);
    EXPECT_EQ(c.value, 0.0);
    EXPECT_EQ(aDone, 1);
    EXPECT_EQ(cDone, 1);
    EXPECT_EQ(tweens.Count(), 2u);

    tweens.StopOwner(8);
    EXPECT_EQ(bDone, 0);
    // One step of ten over a distance of 2 gives 0.2, which StopOwner leaves as it is.
    EXPECT_EQ(b.value, 0.2);
    EXPECT_EQ(tweens.Count(), 1u);

    tweens.StopOwner(0);  // untagged tweens belong to no owner, not to owner 0
    EXPECT_EQ(tweens.Count(), 1u);
}

}  // namespace
