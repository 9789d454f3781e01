// Watching a network game and handing a seat to somebody else, worked through the menus by
// touch on devices that really host and join over loopback: the join menu's watch button, a
// watcher's screen that moves nothing and still sends messages, the host's players menu that
// shows who watches and seats a watcher, and a seat handed over with its cards and PIN.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "input/Icons.h"
#include "net/Hosting.h"
#include "net/SendHands.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/MenuNet.h"
#include "tests/support/NetSession.h"
#include "tests/support/NetTable.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

namespace {

constexpr const char* WatchingNotice = "You are watching the game#Only the players move cards";

class Watching : public MenuNet {
  protected:
    // Ann hosts through her menu and takes a seat of her own.
    void SetUp() override {
        MenuNet::SetUp();
        ann = &Player("Ann", 1);
        ASSERT_NO_FATAL_FAILURE(HostByMenu(*ann));
        M(*ann).OpenMenu();
        M(*ann).Tap<ObjButtonHand>();
        Run(0.5);
        ASSERT_EQ(A().Count<ObjHand>(), 1);
    }
    Game& A() { return ann->G(); }

    // Ann deals from her pack with its deal icon: a card into every seat, `rounds` times.
    void Deal(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (!A().First<ObjIconDeal>()) {
                ObjDeck* pack = A().First<ObjDeck>();
                ASSERT_NE(pack, nullptr);
                ann->TapTable(pack->x, pack->y);
                Run(0.2);
            }
            ObjIconDeal* deal = A().First<ObjIconDeal>();
            ASSERT_NE(deal, nullptr);
            ann->Tap(static_cast<float>(deal->x), static_cast<float>(deal->y));
            Run(0.5);
        }
        ASSERT_TRUE(Settle());
    }

    // The card numbers of a seat as a device holds them.
    static std::vector<double> Cards(Game& g, int seat) {
        const ObjHand* h = ScrFindHand(g, seat);
        return h ? ScrHandCardNumbers(g, *h) : std::vector<double>{};
    }

    TestDevice* ann = nullptr;
};

}  // namespace

TEST_F(Watching, AWatcherJoinsByItsButtonSeesNoHiddenFaceMovesNothingAndSendsMessages) {
    Deal(3);
    TestDevice& cy = Player("Cy", 3);
    Game& c = cy.G();
    MenuDriver& m = M(cy);

    // The watch button lies right above connect-now, and is greyed as it is while no host is
    // known.
    m.OpenMenu();
    m.Tap<ObjButtonJoin>();
    ASSERT_TRUE(RunUntil([&] { return c.First<ObjButtonWatch>() != nullptr; }, 3));
    const ObjButtonWatch* watch = c.First<ObjButtonWatch>();
    const ObjButtonConnectNow* connect = c.First<ObjButtonConnectNow>();
    ASSERT_NE(connect, nullptr);
    EXPECT_DOUBLE_EQ(watch->x, connect->x);
    EXPECT_DOUBLE_EQ(watch->y, c.WinH - 3 * ScrMenuSlots(c).SlotH / 2);
    EXPECT_NE(watch->blend, rt::White);
    ASSERT_TRUE(RunUntil([&] { return ScrNetConnectNowEnabled(c); }, 3));
    Run(0.7);
    EXPECT_EQ(c.First<ObjButtonWatch>()->blend, rt::White) << "a host is known";
    m.Tap<ObjButtonWatch>();
    ASSERT_NO_FATAL_FAILURE(AcceptThroughBadge(*ann, "Allow Cy#to watch your game?"));
    ASSERT_TRUE(RunUntil(
        [&] { return c.NetType == NetRole::Client && c.ServerWait == NetWait::Nothing; }, 3));
    ASSERT_TRUE(Settle());

    // The host marks his row and gives him no seat; everybody is told he watches.
    const int row = ScrGridSearch(A().PGrid, PCol::Name, "Cy");
    ASSERT_GE(row, 1);
    EXPECT_EQ(A().PGrid.Get(PCol::Watch, row).Number(), 1);
    EXPECT_EQ(A().PGrid.Get(PCol::Hand, row).Number(), 0);
    EXPECT_EQ(A().Count<ObjHand>(), 1);
    EXPECT_NE(NetNotices(A()).find("Cy#is watching the game."), std::string::npos)
        << NetNotices(A());
    EXPECT_TRUE(ScrWatchingHere(c));
    EXPECT_NE(NetNotices(c).find("Ann#has accepted your request#to watch the game."),
              std::string::npos)
        << NetNotices(c);

    // He sees Ann's seat and the pack, and not one of their faces.
    ASSERT_EQ(Cards(c, 1).size(), 3u);
    EXPECT_EQ(Cards(c, 1), std::vector<double>(3, HiddenFace));
    EXPECT_NE(Cards(A(), 1), std::vector<double>(3, HiddenFace));
    ObjDeck* pack = c.First<ObjDeck>();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->Size(), A().First<ObjDeck>()->Size());
    for (double n : pack->CardList.Items()) EXPECT_EQ(n, HiddenFace);

    // On a table the host has unlocked, a drag of the pack pans his view and moves nothing,
    // here or at the host; he is told why.
    M(*ann).OpenMenu();
    M(*ann).Tap<ObjButtonLockTable>();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(c.Setting("TableLock"), 0);
    // The whole table came again with the lock: the pack is found anew.
    pack = c.First<ObjDeck>();
    ASSERT_NE(pack, nullptr);
    const double px = pack->x, py = pack->y, hx = A().First<ObjDeck>()->x;
    cy.DragTable(px, py, px + 300, py + 200, 12);
    EXPECT_NE(NetNotices(c).find(WatchingNotice), std::string::npos) << NetNotices(c);
    ASSERT_TRUE(Settle());
    EXPECT_DOUBLE_EQ(c.First<ObjDeck>()->x, px);
    EXPECT_DOUBLE_EQ(c.First<ObjDeck>()->y, py);
    EXPECT_DOUBLE_EQ(A().First<ObjDeck>()->x, hx);
    // A tap on Ann's seat makes nothing of it.
    const ObjHand* seat = ScrFindHand(c, 1);
    ASSERT_NE(seat, nullptr);
    cy.Tap(static_cast<float>(seat->x), static_cast<float>(seat->y - 20));
    Run(0.3);
    EXPECT_EQ(c.First<ObjIconParent>(), nullptr);
    EXPECT_EQ(ScrFindHand(c, 1)->State, CardState::Idle);

    // His menu offers messages, not seats; a message reaches the host.
    m.OpenMenu();
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"SprButtonSendMsg", "SprButtonJoin"}));
    m.Tap<ObjButtonSendMsg>();
    m.Type("nice deal");
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(A()) > 0; }, 3));
    ScrMsgDequeue(A());
    EXPECT_EQ(M(*ann).Shown(), "Message from#Cy#nice deal");
}

TEST_F(Watching, TheHostsPlayersMenuShowsWhoWatchesAndSeatsAWatcher) {
    TestDevice& cy = Player("Cy", 3);
    ASSERT_NO_FATAL_FAILURE(JoinByMenu(*ann, cy, true));
    ASSERT_TRUE(Settle());
    MenuDriver& m = M(*ann);

    m.OpenMenu();
    m.Tap<ObjButtonManage>();
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"All Players", "Ann", "Cy#watching"}));
    m.TapLabelled("Cy#watching");
    // A watcher is removed or seated; the dealer right waits until he plays.
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"SprButtonDisconnect", "SprButtonSeat"}));
    m.Tap<ObjButtonSeat>();
    EXPECT_FALSE(ScrMenuIsOpen(A()));
    ASSERT_TRUE(Settle());

    ASSERT_EQ(A().Count<ObjHand>(), 2);
    EXPECT_EQ(ScrFindHand(A(), 2)->HandName, "Cy");
    Game& c = cy.G();
    EXPECT_FALSE(ScrWatchingHere(c));
    EXPECT_EQ(c.MyHand, 2);
    EXPECT_EQ(TableSeen(c), TableSeen(A()));
    m.OpenMenu();
    m.Tap<ObjButtonManage>();
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"All Players", "Ann", "Cy"}));
    ScrMenuClose(A());
    // He plays now: his menu asks for seats, and his own cards show their faces.
    M(cy).OpenMenu();
    EXPECT_EQ(M(cy).Labels(),
              (std::vector<std::string>{"SprButtonSendMsg", "SprButtonHand", "SprButtonJoin"}));
    ScrMenuClose(c);
    Deal(2);
    EXPECT_EQ(Cards(c, 2), Cards(A(), 2));
    EXPECT_NE(Cards(c, 2), std::vector<double>(2, HiddenFace));
}

// Bo's phone died: the host hands his seat, with its cards, to Cy, who watched. Everybody
// sees Cy's name at the seat, and Cy's device plays it. Then the seat of Dee, who shares the
// host's screen behind a PIN, goes to Bo: his device gets the PIN with it, the others only
// learn that there is one.
TEST_F(Watching, TheHostHandsSeatsOverWithTheirCardsAndPins) {
    // Everybody at the table has a seat: Bo is given one as he joins.
    TestDevice& bo = Player("Bo", 2);
    ASSERT_NO_FATAL_FAILURE(JoinByMenu(*ann, bo));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(bo.G().MyHand, 2);
    MenuDriver& m = M(*ann);
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    m.TapLabelled("Share Screen");
    EXPECT_EQ(m.Asked(), "Enter the new player's name");
    m.Type("Dee");
    EXPECT_EQ(m.Asked(), "Dee,#please create a PIN for your hand");
    m.Type("4321");
    // Ann's own seat, which shares her screen now, is given a PIN too.
    EXPECT_EQ(m.Asked(), "Ann,#please create a PIN for your hand");
    m.Type("1111");
    ASSERT_EQ(A().Count<ObjHand>(), 3);
    Deal(2);
    TestDevice& cy = Player("Cy", 3);
    ASSERT_NO_FATAL_FAILURE(JoinByMenu(*ann, cy, true));
    ASSERT_TRUE(Settle());
    const std::vector<double> cards = Cards(A(), 2);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(Cards(cy.G(), 2), std::vector<double>(2, HiddenFace));

    // Bo's manage menu offers the hand-over; the list holds only who has no seat: Cy.
    const auto handOver = [&](const std::string& from, const std::string& to) {
        m.OpenMenu();
        m.Tap<ObjButtonManage>();
        m.TapLabelled(from);
        ASSERT_NE(A().First<ObjButtonHandOver>(), nullptr);
        m.Tap<ObjButtonHandOver>();
        EXPECT_EQ(m.Labels(), std::vector<std::string>{to});
        m.TapLabelled(to);
        EXPECT_FALSE(ScrMenuIsOpen(A()));
        ASSERT_TRUE(Settle());
    };
    ASSERT_NO_FATAL_FAILURE(handOver("Bo", "Cy#watching"));
    const int64_t cyId = NetOwnId(cy.G()), boId = NetOwnId(bo.G());
    for (TestDevice* d : {ann, &bo, &cy}) {
        SCOPED_TRACE(d->G().SettingText("MyName"));
        const ObjHand* h = ScrFindHand(d->G(), 2);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->HandName, "Cy");
        EXPECT_EQ(h->ControlId, cyId);
    }
    EXPECT_EQ(cy.G().MyHand, 2);
    EXPECT_FALSE(ScrWatchingHere(cy.G()));
    EXPECT_EQ(Cards(cy.G(), 2), cards) << "his own seat's faces";
    EXPECT_EQ(bo.G().MyHand, 0);
    EXPECT_EQ(A().PGrid.Get(PCol::Hand, ScrGridSearch(A().PGrid, PCol::Name, "Bo")).Number(), 0);
    EXPECT_EQ(TableSeen(bo.G()), TableSeen(A()));

    ASSERT_NO_FATAL_FAILURE(handOver("Dee", "Bo"));
    for (TestDevice* d : {ann, &bo, &cy}) {
        SCOPED_TRACE(d->G().SettingText("MyName"));
        const ObjHand* h = ScrFindHand(d->G(), 3);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->HandName, "Bo");
        EXPECT_EQ(h->ControlId, boId);
    }
    EXPECT_EQ(bo.G().MyHand, 3);
    EXPECT_EQ(ScrFindHand(bo.G(), 3)->Pin, 4321) << "the PIN goes with the seat";
    EXPECT_EQ(ScrFindHand(cy.G(), 3)->Pin, HiddenPin);
    EXPECT_EQ(TableSeen(cy.G()), TableSeen(A()));
}
