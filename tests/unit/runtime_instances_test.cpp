// The runtime's instances, kinds, timers, rooms, drawing order and network events, on a bare
// Game (no start-up script).

#include <gtest/gtest.h>

#include <poll.h>

#include "game/Game.h"
#include "platform/HeadlessPlatform.h"
#include "runtime/Udp.h"
#include "tests/support/TestDevice.h"

namespace {

// Every event an instance gets, in order, as "id:event".
struct Journal {
    // One journal is shared by several instances, so the order of lines shows the order between
    // instances as well as within one. Tests clear it to drop the create events before the part
    // they measure.
    std::vector<std::string> lines;
    void Add(const rt::Instance& i, const std::string& what) {
        lines.push_back(std::to_string(i.id) + ":" + what);
    }
};

// Each handler only writes its name to the journal passed as the last argument of Create. Both
// child kinds inherit this, so a test tells them apart by id, not by text.
struct ObjParent : rt::Instance {
    Journal* log = nullptr;
    explicit ObjParent(Journal* j) : log(j) {}
    void Create(Game&) override { log->Add(*this, "create"); }
    void Alarm(Game&, int n) override { log->Add(*this, "alarm" + std::to_string(n)); }
    void Step(Game&) override { log->Add(*this, "step"); }
    void Destroy(Game&) override { log->Add(*this, "destroy"); }
    void RoomStart(Game&) override { log->Add(*this, "roomstart"); }
    void DrawScreen(Game&) override { log->Add(*this, "draw"); }
    void Network(Game&, const rt::NetEvent& e) override {
        // A datagram carries no terminating zero, so the text is built from pointer and size.
        log->Add(*this, "net " + std::string(reinterpret_cast<const char*>(e.data), e.size) +
                            " from " + e.addr + ":" + std::to_string(e.port));
    }
};
struct ObjChildA : ObjParent {
    using ObjParent::ObjParent;
};
struct ObjChildB : ObjParent {
    using ObjParent::ObjParent;
};
// Not derived from ObjParent and without handlers, so it must stay out of the ObjParent group and
// adds nothing to the journal.
struct ObjOther : rt::Instance {};

class Bare : public ::testing::Test {
  protected:
    // The platform is declared before the game, so it exists when the game is built from it and is
    // destroyed after it.
    Bare() : p(64, 64, TAVLIO_ASSET_DIR), g(p, Config()) {}
    static GameConfig Config() { return LoopbackConfig("/nonexistent-tavlio-test-root", 1); }
    plat::HeadlessPlatform p;
    Game g;
    Journal j;
};

TEST_F(Bare, GroupKindsVisitEveryDerivedKindInCreationOrder) {
    auto& a = g.Create<ObjChildA>(0, 0, &j);
    g.Create<ObjOther>(0, 0);
    auto& b = g.Create<ObjChildB>(0, 0, &j);
    auto& a2 = g.Create<ObjChildA>(0, 0, &j);
    std::vector<rt::InstId> ids;
    // Creation order holds across kinds: the result is A, B, A, not both A instances followed by
    // B.
    for (ObjParent* o : g.All<ObjParent>()) ids.push_back(o->id);
    EXPECT_EQ(ids, (std::vector<rt::InstId>{a.id, b.id, a2.id}));
    EXPECT_EQ(g.Count<ObjChildA>(), 2);
    EXPECT_EQ(g.First<ObjChildB>(), &b);
    EXPECT_EQ(g.Find<ObjChildB>(a.id), nullptr);  // right id, wrong kind
    EXPECT_EQ(g.Find<ObjParent>(a.id), &a);
}

TEST_F(Bare, DestroyRunsAtOnceLeavesLoopsAtOnceAndIdsAreNeverReused) {
    auto& a = g.Create<ObjChildA>(0, 0, &j);
    auto& b = g.Create<ObjChildA>(0, 0, &j);
    // The id is copied first because the reference must not be read once the instance is
    // destroyed.
    const rt::InstId aid = a.id;
    g.Destroy(aid);
    EXPECT_EQ(j.lines.back(), std::to_string(aid) + ":destroy");
    EXPECT_EQ(g.Find<rt::Instance>(aid), nullptr);
    EXPECT_EQ(g.Count<ObjChildA>(), 1);
    g.Destroy(aid);  // twice is harmless
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), std::to_string(aid) + ":destroy"), 1);
    // A frame passes before the next creation, so the id check also covers whatever the runtime
    // tidies up in a frame.
    g.RunFrame();
    auto& c = g.Create<ObjChildA>(0, 0, &j);
    EXPECT_GT(c.id, b.id);
    // None is negative and finds nothing, so a field still holding it can be handed to Find.
    EXPECT_EQ(rt::None, -4);
    EXPECT_EQ(g.Find<rt::Instance>(rt::None), nullptr);
}

// A kind whose step creates another instance and destroys a later one.
struct ObjSpawner : rt::Instance {
    Journal* log;
    // Filled in by the test after both instances exist. From the second step on it names an
    // instance that is already dead, which Destroy tolerates.
    rt::InstId victim = rt::None;
    explicit ObjSpawner(Journal* j) : log(j) {}
    void Step(Game& g) override {
        g.Create<ObjChildA>(0, 0, log);
        g.Destroy(victim);
    }
};

TEST_F(Bare, AFrameVisitsASnapshotAndSkipsWhatDiedDuringIt) {
    // The spawner is created first so that its step comes before the victim's and destroys it
    // before its turn.
    auto& s = g.Create<ObjSpawner>(0, 0, &j);
    auto& later = g.Create<ObjChildB>(0, 0, &j);
    s.victim = later.id;
    j.lines.clear();
    g.RunFrame();
    // The new instance did not step in the frame that made it; the destroyed one did not
    // step after its destruction.
    for (const auto& l : j.lines) EXPECT_EQ(l.find(":step"), std::string::npos) << l;
    // The spawner logs no step of its own, and the journal still covers both frames. The one step
    // found belongs to the child made in the first frame; the child made in this frame waits for
    // the next.
    g.RunFrame();
    EXPECT_EQ(
        std::count_if(j.lines.begin(), j.lines.end(),
                      [](const std::string& l) { return l.find(":step") != std::string::npos; }),
        1);
}

TEST_F(Bare, TimersFireWhenTheyReachZeroThenStop) {
    auto& a = g.Create<ObjChildA>(0, 0, &j);
    // A timer set to 2 goes to 1 in the first frame, with no event, and fires in the second. A
    // value of -1 means not running.
    a.alarm[3] = 2;
    a.alarm[5] = -1;
    j.lines.clear();
    g.RunFrame();
    EXPECT_EQ(j.lines, (std::vector<std::string>{std::to_string(a.id) + ":step",
                                                 std::to_string(a.id) + ":draw"}));
    // The first frame's step and draw are still at indexes 0 and 1, so this frame's events start
    // at 2.
    g.RunFrame();
    // Timers fire before the step of the same instance.
    EXPECT_EQ(j.lines[2], std::to_string(a.id) + ":alarm3");
    EXPECT_EQ(j.lines[3], std::to_string(a.id) + ":step");
    // After firing, the timer rests at -1 and not at 0, the same value as one that was never set.
    EXPECT_EQ(a.alarm[3], -1);
    j.lines.clear();
    g.RunFrame();
    EXPECT_EQ(j.lines.size(), 2u);  // stopped: no second firing
}

TEST_F(Bare, DrawingGoesFromHighDepthToLowStableForEqualDepths) {
    auto& a = g.Create<ObjChildA>(0, 0, &j);
    auto& b = g.Create<ObjChildA>(0, 0, &j);
    auto& c = g.Create<ObjChildA>(0, 0, &j);
    auto& hidden = g.Create<ObjChildA>(0, 0, &j);
    a.depth = 0;
    b.depth = 10;
    c.depth = 0;
    hidden.visible = false;
    j.lines.clear();
    g.RunFrame();
    std::vector<std::string> draws;
    // Steps are logged in the same journal, so only the draw lines are kept for the comparison.
    for (const auto& l : j.lines)
        if (l.ends_with(":draw")) draws.push_back(l);
    EXPECT_EQ(draws, (std::vector<std::string>{std::to_string(b.id) + ":draw",
                                               std::to_string(a.id) + ":draw",
                                               std::to_string(c.id) + ":draw"}));
}

TEST_F(Bare, ARoomChangeDropsTheRoomsInstancesAndStartsTheNextRoom) {
    g.DefineRoom(1, [this](Game& g) { g.Create<ObjChildA>(0, 0, &j); });
    g.DefineRoom(2, [this](Game& g) { g.Create<ObjChildB>(0, 0, &j); });
    // Starting room 1 creates its own ObjChildA. The keeper comes after that, so the only room
    // start it can see is the one of room 2.
    g.Start(1);
    auto& keeper = g.Create<ObjChildA>(0, 0, &j);
    keeper.persistent = true;
    g.GotoRoom(2);
    EXPECT_EQ(g.Room(), 1);  // at the end of the frame
    g.RunFrame();
    EXPECT_EQ(g.Room(), 2);
    EXPECT_EQ(g.Count<ObjChildA>(), 1);  // only the persistent one
    EXPECT_EQ(g.Count<ObjChildB>(), 1);
    // Being the last line, it shows that nothing steps or draws after the new room starts in that
    // frame.
    EXPECT_EQ(j.lines.back(), std::to_string(g.First<ObjChildB>()->id) + ":roomstart");
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), std::to_string(keeper.id) + ":roomstart"),
              1);
}

TEST_F(Bare, EveryDatagramBecomesAnEventWithItsSender) {
    // Port 0 lets the system choose a free port, which is read back with LocalPort.
    rt::UdpSocket in, out;
    ASSERT_TRUE(in.Bind("127.0.0.1", 0));
    ASSERT_TRUE(out.Bind("127.0.0.1", 0));
    g.WatchSocket(7, &in);
    auto& a = g.Create<ObjChildA>(0, 0, &j);
    for (const char* m : {"one", "two", "three"})
        ASSERT_TRUE(out.SendTo("127.0.0.1", in.LocalPort(), reinterpret_cast<const uint8_t*>(m),
                               strlen(m)));
    // Waits up to two seconds for data before the frame reads the socket. The 1 counts ready
    // descriptors, not datagrams.
    pollfd pfd{in.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 2000), 1);
    j.lines.clear();
    g.RunFrame();
    const std::string from = " from 127.0.0.1:" + std::to_string(out.LocalPort());
    const std::string id = std::to_string(a.id);
    // Asserted so that the three indexes below exist. The network events come before the step and
    // draw of the frame.
    ASSERT_GE(j.lines.size(), 3u);
    EXPECT_EQ(j.lines[0], id + ":net one" + from);
    EXPECT_EQ(j.lines[1], id + ":net two" + from);
    EXPECT_EQ(j.lines[2], id + ":net three" + from);
    // The socket is a local variable while the game belongs to the fixture, so the watch ends
    // before the socket does.
    g.UnwatchSocket(7);
}

TEST_F(Bare, TweensMoveAPropertyOverFramesAndStopWithTheirInstance) {
    auto& a = g.Create<ObjOther>(0, 0);
    const rt::InstId id = a.id;
    g.Tween.Play(
        [this, id](double v) {
            // The instance is looked up by id on each call instead of being captured, so a
            // destroyed one is noticed. Returning false ends the tween.
            auto* o = g.Find<ObjOther>(id);
            if (!o) return false;
            o->x = v;
            return true;
        },
        0, 100, 10, rt::EaseKind::Linear);
    // Five of ten frames on a linear course from 0 to 100 give 50.
    for (int i = 0; i < 5; ++i) g.RunFrame();
    EXPECT_NEAR(a.x, 50, 1e-9);
    g.Destroy(a);
    // The tween had frames left; this frame's call finds no instance and returns false, which
    // removes it.
    g.RunFrame();
    EXPECT_EQ(g.Tween.Count(), 0u);
}

}  // namespace
