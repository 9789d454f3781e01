// The runtime visits only what has something to do in a frame: instances that step, have
// timers running or draw on the screen. What lies still costs nothing, yet wakes at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/HeadlessPlatform.h"
#include "tests/support/TestDevice.h"

namespace {

struct Log {
    std::vector<std::string> lines;
};

// A kind with timers only: it does not step and draws nothing of its own.
struct ObjTimer : rt::Instance {
    Log* log;
    std::string name;
    ObjTimer(Log* l, std::string n) : log(l), name(std::move(n)) {}
    void Alarm(Game&, int n) override { log->lines.push_back(name + " alarm" + std::to_string(n)); }
};

// Steps every frame and sets the timer of another instance in its first step.
struct ObjSetter : rt::Instance {
    Log* log;
    rt::InstId target = rt::None;
    int delay = 1;
    explicit ObjSetter(Log* l) : log(l) {}
    void Step(Game& g) override {
        log->lines.push_back("setter step");
        if (rt::Instance* t = g.Find(target)) t->alarm[0] = delay;
        target = rt::None;
    }
};

// Draws on the screen layer only while `active`.
struct ObjSometimes : rt::Instance {
    bool active = false;
    int draws = 0;
    void DrawScreen(Game&) override {
        if (!active) {
            LeavePass(rt::PassScreen);
            return;
        }
        ++draws;
    }
};

class Passes : public ::testing::Test {
  protected:
    Passes()
        : p(64, 64, TAVLIO_ASSET_DIR), g(p, LoopbackConfig("/nonexistent-tavlio-test-root", 1)) {}
    plat::HeadlessPlatform p;
    Game g;
    Log log;
};

TEST_F(Passes, TimerSetDuringAFrameFiresAsIfEveryInstanceWereVisited) {
    // The setter comes first: the later timer set to 1 counts down in this same frame.
    auto& setter = g.Create<ObjSetter>(0, 0, &log);
    auto& later = g.Create<ObjTimer>(0, 0, &log, "later");
    for (int i = 0; i < 5; ++i) g.RunFrame();  // both have settled; the timer kind lies still
    log.lines.clear();
    setter.target = later.id;
    g.RunFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"setter step", "later alarm0"}));

    // Set on an instance that came before the setter, it counts down from the next frame.
    auto& earlier = g.Create<ObjTimer>(0, 0, &log, "earlier");
    auto& setter2 = g.Create<ObjSetter>(0, 0, &log);
    g.RunFrame();
    log.lines.clear();
    g.Destroy(setter);
    setter2.target = earlier.id;
    setter2.delay = 1;
    g.RunFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"setter step"}));
    log.lines.clear();
    g.RunFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"earlier alarm0", "setter step"}));
}

TEST_F(Passes, StillInstanceWakesWhenItsTimerIsSetBetweenFrames) {
    auto& t = g.Create<ObjTimer>(0, 0, &log, "t");
    for (int i = 0; i < 10; ++i) g.RunFrame();
    t.alarm[4] = 3;
    t.alarm[7] = 1;
    g.RunFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t alarm7"}));
    g.RunFrame();
    g.RunFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t alarm7", "t alarm4"}));
    for (int i = 0; i < 5; ++i) g.RunFrame();
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(t.alarm[4], -1);
}

TEST_F(Passes, KindListsFollowEveryCreationAndDestructionAtOnce) {
    EXPECT_EQ(g.Count<ObjTimer>(), 0);
    EXPECT_EQ(g.First<ObjTimer>(), nullptr);
    auto& a = g.Create<ObjTimer>(0, 0, &log, "a");
    EXPECT_EQ(g.Count<ObjTimer>(), 1);
    auto& b = g.Create<ObjTimer>(0, 0, &log, "b");
    EXPECT_EQ(g.All<ObjTimer>(), (std::vector<ObjTimer*>{&a, &b}));
    g.Destroy(a);
    EXPECT_EQ(g.First<ObjTimer>(), &b);
    EXPECT_EQ(g.Count<ObjTimer>(), 1);
    EXPECT_EQ(g.Count<rt::Instance>(), 1);
    g.RunFrame();
    EXPECT_EQ(g.All<ObjTimer>(), (std::vector<ObjTimer*>{&b}));
}

TEST_F(Passes, InstanceOutOfTheScreenPassIsDrawnAgainOnceItJoins) {
    auto& s = g.Create<ObjSometimes>(0, 0);
    for (int i = 0; i < 3; ++i) g.RunFrame();
    EXPECT_FALSE(s.InPass(rt::PassScreen));
    EXPECT_EQ(s.draws, 0);
    s.active = true;
    g.RunFrame();
    EXPECT_EQ(s.draws, 0) << "out of the pass until it joins";
    s.JoinPass(rt::PassScreen);
    g.RunFrame();
    g.RunFrame();
    EXPECT_EQ(s.draws, 2);
}

}  // namespace

// Steps, notes the keys it saw pressed, and counts its screen draws.
struct ObjStepper : rt::Instance {
    Log* log;
    int draws = 0;
    explicit ObjStepper(Log* l) : log(l) {}
    void Step(Game& g) override {
        log->lines.push_back(g.P.KeyPressed(rt::KeyBack) ? "step back" : "step");
    }
    void DrawScreen(Game&) override { ++draws; }
};

TEST_F(Passes, AFrameThatFellBehindRunsTheMissedStepsAndDrawsOnce) {
    auto& stepper = g.Create<ObjStepper>(0, 0, &log);
    auto& timer = g.Create<ObjTimer>(0, 0, &log, "timer");
    g.RunFrame();
    log.lines.clear();
    const uint64_t steps0 = g.FrameCount(), shown0 = p.Render().Presented();
    const int draws0 = stepper.draws;
    timer.alarm[0] = 3;
    p.PressKey(rt::KeyBack);
    p.SetStepsPerFrame(3);
    g.RunFrame();
    // The timer counts steps, not pictures; a key press is seen by one step only.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"step back", "step", "step", "timer alarm0"}));
    EXPECT_EQ(g.FrameCount() - steps0, 3u);
    EXPECT_EQ(stepper.draws - draws0, 1);
    EXPECT_LE(p.Render().Presented() - shown0, 1u);
}
