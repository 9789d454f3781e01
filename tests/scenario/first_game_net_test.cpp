// A first game with a friend, two devices in one process over loopback: the join request
// that the host cannot miss, the friend at a locked table who is told why nothing moves, the
// wait that lasts while the host is asked, and the "Yes" that comes after the friend gave
// up. Players act by touches and keys; the pictures go to build-test/artefacts/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "net/Network.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/NetSession.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"

namespace {

std::string Artefact(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class FirstNetGame : public NetSessionTest {
  protected:
    // A returning player named `name` at the table the app lays out (a pack in the middle),
    // with the table lock as a new install has it.
    TestDevice& Player(const std::string& name, uint64_t seed) {
        TestDeviceOptions o;
        o.seed = seed;
        o.portBase = base_;
        o.portServ = server_.Port();
        o.w = 360;
        o.h = 640;
        o.settings = {{"Tutorial", 4}, {"MyName", name}};
        devices_.push_back(std::make_unique<TestDevice>(o));
        devices_.back()->GoToTable();
        return *devices_.back();
    }
    // The badge's middle, where the host's finger goes.
    static std::array<float, 2> Badge(Game& g) {
        const ObjMsg* b = g.First<ObjMsg>();
        if (!b) return {0, 0};
        const double w = g.SpriteW(b->sprite) * b->xscale, h = g.SpriteH(b->sprite) * b->xscale;
        return {static_cast<float>(b->x + w / 2), static_cast<float>(b->y - h / 2)};
    }
    // Taps the badge, waits for the question to slide in, and taps its Yes (or No).
    void TapBadgeAndAnswer(TestDevice& host, bool yes) {
        Game& g = host.G();
        Run(1);  // the badge has grown in
        ASSERT_NE(g.First<ObjMsg>(), nullptr) << "no badge";
        const auto at = Badge(g);
        host.Tap(at[0], at[1]);
        Run(0.6);
        ObjPopupParent* q = ScrPopupShown(g);
        ASSERT_NE(q, nullptr) << "the badge's tap showed nothing";
        TapAnswer(host, yes);
    }
    void TapAnswer(TestDevice& d, bool yes) {
        ObjPopupParent* q = ScrPopupShown(d.G());
        ASSERT_NE(q, nullptr);
        double l = 0, t = 0, r = 0, b = 0;
        q->Bounds(d.G(), l, t, r, b);
        d.Tap(static_cast<float>(l + (yes ? 0.75 : 0.25) * (r - l)),
              static_cast<float>(t + 0.8 * (b - t)));
        Run(0.1);
    }
    std::array<float, 2> DeckOnScreen(TestDevice& d) {
        const ObjDeck* deck = d.G().First<ObjDeck>();
        return deck ? d.OnScreen(deck->x, deck->y) : std::array<float, 2>{0, 0};
    }
};

TEST_F(FirstNetGame, TheHostSeesTheRequestAndTheFriendIsToldWhyTheLockedTableDoesNotMove) {
    TestDevice& host = Player("Ann", 1);
    HostOnline(host);
    TestDevice& bo = Player("Bo", 2);
    Game& h = host.G();
    const size_t soundsBefore = host.P().SoundsPlayed().size();
    ConnectByCasts(bo);
    ASSERT_TRUE(RunUntil([&] { return h.First<ObjMsg>() != nullptr; }, 3));

    // The badge calls for a look: a sound, and a pulse that grows it beyond its size.
    EXPECT_TRUE(std::count(host.P().SoundsPlayed().begin() + static_cast<long>(soundsBefore),
                           host.P().SoundsPlayed().end(), std::string("SndMsg")) > 0);
    const ObjMsg* badge = h.First<ObjMsg>();
    const double bw = h.SpriteW(badge->sprite) * 2 * h.GuiScale;
    const double bh = h.SpriteH(badge->sprite) * 2 * h.GuiScale;
    // Just outside its top-right corner at its own size: the pulse covers it at its height.
    const int px = static_cast<int>(badge->x + 1.1 * bw),
              py = static_cast<int>(badge->y - 1.1 * bh);
    double widest = 0;
    uint32_t during = 0;
    for (int i = 0; i < Game::Frames(2.5); ++i) {
        Frame();
        if (h.First<ObjMsg>()->Pulse > widest) {
            widest = h.First<ObjMsg>()->Pulse;
            if (widest > 1.5) {
                during = host.Pixel(px, py);
                host.Screenshot(Artefact("join_badge_pulse.png"));
            }
        }
    }
    Run(0.5);
    const uint32_t after = host.Pixel(px, py);
    EXPECT_GT(widest, 1.5);
    EXPECT_NE(during, after) << "the pulse drew nothing beyond the badge's own corner";

    TapBadgeAndAnswer(host, true);
    ASSERT_TRUE(RunUntil(
        [&] { return bo.G().NetType == NetRole::Client && bo.G().ServerWait == NetWait::Nothing; },
        5));
    // The host is told how the friend gets to play.
    ASSERT_TRUE(
        RunUntil([&] { return NetNotices(h).find("The table is locked") != std::string::npos; }, 5))
        << NetNotices(h);
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjDeck>() != nullptr; }, 5));
    Run(1);

    // The friend drags the pack: the lock holds it, the drag pans the table, and the friend
    // reads why.
    Game& b = bo.G();
    const double deckX = b.First<ObjDeck>()->x, deckY = b.First<ObjDeck>()->y;
    const auto at = DeckOnScreen(bo);
    bo.Drag(at[0], at[1], at[0] + 80, at[1] + 60, 10);
    Run(0.3);
    EXPECT_EQ(b.Count<ObjCard>(), 0);
    EXPECT_EQ(b.First<ObjDeck>()->x, deckX);
    EXPECT_EQ(b.First<ObjDeck>()->y, deckY);
    EXPECT_NE(NetNotices(b).find("The dealer has locked the table"), std::string::npos)
        << NetNotices(b);
    // It shows once the notices before it have had their time.
    ASSERT_TRUE(RunUntil(
        [&] {
            const ObjNotify* shown = b.First<ObjNotify>();
            return shown && !shown->DrawText.empty() &&
                   shown->DrawText[0] == "The dealer has locked the table";
        },
        6));
    Run(0.5);
    bo.Screenshot(Artefact("locked_table_notice.png"));
    // Once is enough: the next refused press says nothing new.
    ASSERT_TRUE(RunUntil([&] { return b.Count<ObjNotify>() == 0; }, 8));
    const auto again = DeckOnScreen(bo);
    bo.Tap(again[0], again[1]);
    Run(0.2);
    EXPECT_EQ(b.Count<ObjNotify>(), 0);

    // The host unlocks the table: the friend's drag takes a card off the pack on both.
    MenuDriver m(host);
    m.OpenMenu();
    m.Tap<ObjButtonLockTable>();
    ASSERT_TRUE(RunUntil([&] { return b.Setting("TableLock") == 0; }, 5));
    const auto from = DeckOnScreen(bo);
    bo.Drag(from[0], from[1], from[0] + 90, from[1] + 90, 12);
    ASSERT_TRUE(RunUntil([&] { return h.Count<ObjCard>() == 1 && b.Count<ObjCard>() == 1; }, 5));
    EXPECT_EQ(b.Count<ObjNotify>(), 0) << "an unlocked table says nothing";
}

// The friend gives up waiting (Back, and "Yes" to ending the game); the host's "Yes" that
// comes later lets nobody in, says so, and claims nothing.
TEST_F(FirstNetGame, AYesAfterTheFriendGaveUpLetsNobodyInAndSaysSo) {
    TestDevice& host = Player("Ann", 1);
    HostOnline(host);
    TestDevice& bo = Player("Bo", 2);
    Game& h = host.G();
    ConnectByCasts(bo);
    ASSERT_TRUE(RunUntil([&] { return h.First<ObjMsg>() != nullptr; }, 3));
    bo.Key(rt::KeyBack);
    Run(0.6);
    ASSERT_NE(ScrPopupShown(bo.G()), nullptr) << "Back asked nothing";
    bo.Key(rt::KeyBack);
    ASSERT_TRUE(RunUntil([&] { return bo.G().NetType == NetRole::Alone; }, 2));
    Run(6);

    TapBadgeAndAnswer(host, true);
    Run(0.6);
    EXPECT_EQ(NetPopupText(h), "Bo#stopped asking to join.#Nobody has joined.");
    host.Screenshot(Artefact("join_question_stale.png"));
    EXPECT_EQ(h.PGrid.Height(), 1) << "a row is left for nobody";
    EXPECT_EQ(NetNotices(h).find("has joined"), std::string::npos) << NetNotices(h);
    Run(1);
    EXPECT_EQ(bo.G().NetType, NetRole::Alone);
    EXPECT_EQ(bo.G().Count<ObjHand>(), 0);

    // Asked again, the friend is asked about afresh and let in.
    TapAnswer(host, true);
    ConnectByCasts(bo);
    ASSERT_TRUE(RunUntil([&] { return h.First<ObjMsg>() != nullptr; }, 3));
    TapBadgeAndAnswer(host, true);
    EXPECT_TRUE(RunUntil(
        [&] { return bo.G().NetType == NetRole::Client && bo.G().ServerWait == NetWait::Nothing; },
        5));
}

// While the host's player has not answered, the host's device answers every request: the
// friend's wait goes on past the usual 20 s, and the waiting card says the host is asked.
TEST_F(FirstNetGame, TheFriendWaitsWhileTheHostIsAskedAndIsToldSo) {
    TestDevice& host = Player("Ann", 1);
    HostOnline(host);
    TestDevice& bo = Player("Bo", 2);
    Game& b = bo.G();
    ConnectByCasts(bo);
    Run(25);
    EXPECT_EQ(b.ServerWait, NetWait::HostAccept)
        << "the friend gave up while the host was being asked";
    ASSERT_NE(b.First<ObjOnline>(), nullptr);
    EXPECT_EQ(b.First<ObjOnline>()->Words, "The host is being asked#to let you in");
    EXPECT_EQ(NetPopupText(b), "");
    bo.Screenshot(Artefact("join_waiting_host_asked.png"));
    TapBadgeAndAnswer(host, true);
    EXPECT_TRUE(RunUntil(
        [&] { return b.NetType == NetRole::Client && b.ServerWait == NetWait::Nothing; }, 5));
    EXPECT_EQ(b.Count<ObjOnline>(), 0);
}

}  // namespace
