// The menus of a network game, worked by touch on devices that really host and join over
// loopback through the real rendezvous server: the host's and the client's main menus, the
// lock pair, the join menu, seating a connected player, the dealer right and Back's question
// before ending the game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "table/Hands.h"
#include "table/NameLabel.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/MenuNet.h"
#include "tests/support/TestDevice.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

namespace {

// Ann hosts through the menu and Bo has joined her through his.
class MenuNetJoined : public MenuNet {
  protected:
    void SetUp() override {
        MenuNet::SetUp();
        ann = &Player("Ann", 1);
        ASSERT_NO_FATAL_FAILURE(HostByMenu(*ann));
        bo = &Player("Bo", 2);
        ASSERT_NO_FATAL_FAILURE(JoinByMenu(*ann, *bo));
    }
    TestDevice* ann = nullptr;
    TestDevice* bo = nullptr;
};

}  // namespace

TEST_F(MenuNetJoined, TheHostsMenuOffersTheLockPairAndEachPressTogglesEveryTable) {
    MenuDriver& m = M(*ann);
    Game& g = ann->G();
    // The table starts locked for the players without the dealer right.
    ASSERT_EQ(g.Setting("TableLock"), 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(bo->G().Setting("TableLock"), 1);
    m.OpenMenu();
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{
                              "SprButtonHost", "SprButtonSendMsg", "SprButtonInvite",
                              "SprButtonDeck", "SprButtonHand", "SprButtonClear", "SprButtonManage",
                              "SprButtonLockTable", "SprButtonResize", "SprButtonSaveLayout"}));
    EXPECT_EQ(g.SpriteIndex("SprButtonRenew"), g.First<ObjButtonHost>()->sprite)
        << "hosting already: the host button renews";
    struct Step {
        bool offersLock;
        int after;
    };
    for (const Step s : {Step{true, 0}, Step{false, 1}}) {
        SCOPED_TRACE(s.after);
        if (!ScrMenuIsOpen(g)) m.OpenMenu();
        EXPECT_EQ(g.First<ObjButtonLockTable>() != nullptr, s.offersLock);
        EXPECT_EQ(g.First<ObjButtonUnlockTable>() != nullptr, !s.offersLock);
        if (s.offersLock)
            m.Tap<ObjButtonLockTable>();
        else
            m.Tap<ObjButtonUnlockTable>();
        EXPECT_FALSE(ScrMenuIsOpen(g));
        EXPECT_EQ(g.Setting("TableLock"), s.after);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(bo->G().Setting("TableLock"), s.after) << "the clients get the whole table";
    }
}

TEST_F(MenuNet, AClientJoinsThroughTheJoinMenuAndGetsTheClientsMenu) {
    TestDevice& host = Player("Ann", 1);
    HostByMenu(host);
    TestDevice& client = Player("Bo", 2);
    MenuDriver& m = M(client);
    Game& c = client.G();

    m.OpenMenu();
    m.Tap<ObjButtonJoin>();
    ASSERT_TRUE(RunUntil([&] { return c.First<ObjButtonConnectNow>() != nullptr; }, 3));
    // Its fixed places in portrait: own name on top, the host's name below, connect at the foot.
    const double s = ScrMenuSlots(c).SlotH / 2;
    EXPECT_DOUBLE_EQ(c.First<ObjButtonName>()->y, s);
    EXPECT_DOUBLE_EQ(c.First<ObjButtonHostName>()->y, 3 * s);
    EXPECT_DOUBLE_EQ(c.First<ObjButtonConnectNow>()->y, c.WinH - s);
    for (ObjMenuParent* b : ScrMenuButtons(c)) EXPECT_DOUBLE_EQ(b->x, c.WinW / 2.0) << b->Image();
    EXPECT_EQ(c.First<ObjButtonName>()->MyName, "Bo");
    ASSERT_TRUE(RunUntil([&] { return ScrNetConnectNowEnabled(c); }, 3));
    Run(0.7);
    EXPECT_EQ(c.First<ObjButtonConnectNow>()->blend, rt::White) << "a host is known";
    // The join menu stands still under a drag on its backdrop.
    const double y = c.First<ObjButtonHostName>()->y;
    client.Drag(c.WinW / 2.f, c.WinH / 2.f, c.WinW / 2.f, c.WinH / 2.f - 200);
    ASSERT_TRUE(ScrMenuIsOpen(c));
    EXPECT_DOUBLE_EQ(c.First<ObjButtonHostName>()->y, y);
    m.Tap<ObjButtonConnectNow>();
    EXPECT_FALSE(ScrMenuIsOpen(c));
    EXPECT_FALSE(c.JoinMenuOpen) << "the discovery casts stop with the join menu";
    AcceptThroughBadge(host);
    ASSERT_TRUE(RunUntil(
        [&] { return c.NetType == NetRole::Client && c.ServerWait == NetWait::Nothing; }, 3));

    m.OpenMenu();
    EXPECT_EQ(m.Labels(),
              (std::vector<std::string>{"SprButtonSendMsg", "SprButtonHand", "SprButtonJoin"}));
    EXPECT_EQ(c.SpriteIndex("SprButtonRenew"), c.First<ObjButtonJoin>()->sprite);
}

TEST_F(MenuNetJoined, TheHostSeatsAConnectedPlayerAndGivesHimTheDealerRight) {
    TestDevice& host = *ann;
    MenuDriver& m = M(host);
    Game& g = host.G();

    // Neither has a hand: the hand menu offers the host and the connected player, and no
    // "Share Screen".
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"Ann", "Bo"}));
    m.TapLabelled("Bo");
    EXPECT_FALSE(ScrMenuIsOpen(g));
    ASSERT_EQ(g.Count<ObjHand>(), 1);
    EXPECT_EQ(g.First<ObjHand>()->HandName, "Bo");
    const int bo = ScrGridSearch(g.PGrid, PCol::Name, "Bo");
    ASSERT_GE(bo, 0);
    EXPECT_EQ(g.PGrid.Get(PCol::Hand, bo).Number(), 1);

    // Bo's manage menu gives him the dealer right, and the host loses it.
    m.OpenMenu();
    m.Tap<ObjButtonManage>();
    m.TapLabelled("Bo");
    ASSERT_NE(g.First<ObjButtonIsDealer>(), nullptr);
    m.Tap<ObjButtonIsDealer>();
    EXPECT_FALSE(ScrMenuIsOpen(g));
    EXPECT_EQ(g.PGrid.Get(PCol::Deal, bo).Number(), 1);
    EXPECT_EQ(g.PGrid.Get(PCol::Deal, 0).Number(), 0);
    Run(0.1);
    ObjName* label = g.Find<ObjName>(g.First<ObjHand>()->MyNameObj);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->sprite, g.SpriteIndex("SprNameDeal")) << "his name label shows it";
    // A player with the dealer right is not offered it again.
    m.OpenMenu();
    m.Tap<ObjButtonManage>();
    m.TapLabelled("Bo");
    EXPECT_EQ(g.First<ObjButtonIsDealer>(), nullptr);
    EXPECT_NE(g.First<ObjButtonRemoveHand>(), nullptr);
}

TEST_F(MenuNet, BackWhileHostingAsksBeforeEndingTheGameAndASecondBackConfirms) {
    TestDevice& host = Player("Ann", 1);
    HostByMenu(host);
    Game& g = host.G();
    host.Key(rt::KeyBack);
    Run(0.7);
    EXPECT_EQ(M(host).Shown(), "Are you sure you want#to end the game?");
    EXPECT_EQ(g.NetType, NetRole::Host);
    host.Key(rt::KeyBack);
    Run(0.1);
    EXPECT_EQ(M(host).Shown(), "");
    EXPECT_EQ(g.NetType, NetRole::Alone);
    EXPECT_EQ(g.Room(), RoomTable) << "the table stays; a further Back leaves it";
}

namespace {

// Every notice's text on the device, joined by "|".
std::string Notices(Game& g) {
    std::string out;
    for (ObjNotify* n : g.All<ObjNotify>()) {
        for (size_t i = 0; i < n->DrawText.size(); ++i) out += (i ? "#" : "") + n->DrawText[i];
        out += "|";
    }
    return out;
}

}  // namespace

TEST_F(MenuNetJoined, AMessageGoesToThePlayersTrimmedAndAnEmptyOneNowhere) {
    TestDevice& host = *ann;
    TestDevice& client = *bo;
    MenuDriver& m = M(host);
    Game& g = host.G();
    Run(1);
    const int64_t sentBefore = g.MsgNumSend;

    m.OpenMenu();
    m.Tap<ObjButtonSendMsg>();
    EXPECT_EQ(m.Asked(), "Enter a message to be#sent to all players.");
    EXPECT_TRUE(ScrMenuIsOpen(g)) << "the menu waits for the answer";
    m.Type("");
    EXPECT_FALSE(ScrMenuIsOpen(g));
    EXPECT_EQ(g.MsgNumSend, sentBefore) << "nothing sent";
    EXPECT_EQ(Notices(g).find("Message sent"), std::string::npos);

    // The notices of the join have had their time: the next one shows at once.
    ASSERT_TRUE(RunUntil([&] { return g.Count<ObjNotify>() == 0; }, 15));
    m.OpenMenu();
    m.Tap<ObjButtonSendMsg>();
    m.Type("  Good luck  ");
    EXPECT_FALSE(ScrMenuIsOpen(g));
    EXPECT_NE(Notices(g).find("Message sent"), std::string::npos);
    // It drifts straight up from the screen's middle.
    rt::InstId sent = rt::None;
    for (ObjNotify* n : g.All<ObjNotify>())
        if (!n->DrawText.empty() && n->DrawText[0] == "Message sent") sent = n->id;
    ASSERT_NE(sent, rt::None);
    const double y0 = g.Find<ObjNotify>(sent)->y;
    Run(0.5);
    const ObjNotify* later = g.Find<ObjNotify>(sent);
    ASSERT_NE(later, nullptr);
    EXPECT_DOUBLE_EQ(later->x + later->BoxW / 2, g.WinW / 2.0);
    EXPECT_LT(later->y, y0);
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(client.G()) > 0; }, 3));
    ScrMsgDequeue(client.G());
    EXPECT_NE(M(client).Shown().find("Good luck"), std::string::npos) << M(client).Shown();
    EXPECT_EQ(M(client).Shown().find("  "), std::string::npos) << "sent without the spaces";
}

TEST_F(MenuNetJoined, AClientAsksTheHostForItsHandAndThenForAPlayerSharingItsScreen) {
    TestDevice& host = *ann;
    TestDevice& client = *bo;
    MenuDriver& m = M(client);
    Game& c = client.G();

    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    EXPECT_FALSE(ScrMenuIsOpen(c)) << "the request is sent and the menu closes";
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));
    ScrMsgDequeue(host.G());
    EXPECT_EQ(M(host).Shown(), "Allow Bo#to have a hand?");
    TapPopup(host, true);
    ASSERT_TRUE(RunUntil([&] { return c.Count<ObjHand>() == 1; }, 3));

    // With a hand of his own, the next press adds a player who shares his screen.
    Run(0.5);
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    EXPECT_EQ(m.Asked(), "Enter the new player's name");
    m.Type("");
    EXPECT_FALSE(ScrMenuIsOpen(c)) << "no name: nobody is added and the menu closes";
    Run(0.7);
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    EXPECT_EQ(m.Asked(), "Enter the new player's name");
    m.Type("Bo");
    EXPECT_EQ(m.Asked(), "Enter a name that's#not already in use");
    m.Type("Cy");
    EXPECT_EQ(m.Asked(), "Cy,#please create a PIN for your hand");
    m.Type("1234");
    EXPECT_FALSE(ScrMenuIsOpen(c));
    EXPECT_EQ(c.SettingText("MyName"), "Cy");
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));
    ScrMsgDequeue(host.G());
    EXPECT_EQ(M(host).Shown(), "Allow Bo#to add a hand for#Cy ?");
}

TEST_F(MenuNet, TheJoinMenusNameButtonsAskForTheOwnAndTheHostsName) {
    TestDevice& client = Player("Bo", 2);
    MenuDriver& m = M(client);
    Game& c = client.G();
    struct Case {
        const char* what;
        bool own;  // the own-name button, else the host-name button
        std::string asked, filled;
        NetWait wait;
    };
    const Case cases[] = {
        {"own name", true, "Enter your name", "Bo", NetWait::OwnNameToJoin},
        {"the host's name", false, "Ask the host for their host name", "", NetWait::JoinHostName},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m.OpenMenu();
        m.Tap<ObjButtonJoin>();
        ASSERT_TRUE(RunUntil([&] { return c.First<ObjButtonName>() != nullptr; }, 3));
        Run(1.5);
        if (k.own)
            m.Tap<ObjButtonName>();
        else
            m.Tap<ObjButtonHostName>();
        EXPECT_FALSE(ScrMenuIsOpen(c));
        EXPECT_EQ(m.Asked(), k.asked);
        EXPECT_EQ(c.Dialog.Text(), k.filled);
        EXPECT_EQ(c.ServerWait, k.wait);
        // Cancelled: the join flow ends.
        client.Key(rt::KeyBack);
        Run(0.2);
        EXPECT_EQ(c.First<ObjInput>(), nullptr);
        if (ScrMenuIsOpen(c)) client.Key(rt::KeyMenu);
        Run(0.7);
    }
}

TEST_F(MenuNetJoined, BackWithTheMenuOpenClosesItOnTheHostAndTheClient) {
    for (TestDevice* d : {ann, bo}) {
        SCOPED_TRACE(d == ann ? "the host" : "the client");
        const NetRole role = d->G().NetType;
        M(*d).OpenMenu();
        ASSERT_TRUE(ScrMenuIsOpen(d->G()));
        d->Key(rt::KeyBack);
        Run(0.7);
        EXPECT_FALSE(ScrMenuIsOpen(d->G()));
        EXPECT_EQ(M(*d).Shown(), "") << "nothing is asked";
        EXPECT_EQ(d->G().NetType, role);
        // The next Back asks about ending the game.
        d->Key(rt::KeyBack);
        Run(0.7);
        EXPECT_EQ(M(*d).Shown(), "Are you sure you want#to end the game?");
        TapPopup(*d, false);
        EXPECT_EQ(d->G().NetType, role);
    }
}

// The host button (renew, while hosting) and the join button (rejoin, while joined) are
// offered only while no waiting card is open.
TEST_F(MenuNetJoined, RenewIsOfferedOnlyWhileNoWaitingCardIsOpen) {
    // Bo rejoins while Ann's device is not stepped: he waits for her behind the card.
    MenuDriver& m = M(*bo);
    m.OpenMenu();
    ObjButtonJoin* rejoin = bo->G().First<ObjButtonJoin>();
    ASSERT_NE(rejoin, nullptr);
    EXPECT_TRUE(rejoin->Renew);
    m.TapButton(*rejoin);
    bo->Frames(10);
    ASSERT_NE(bo->G().First<ObjOnline>(), nullptr);
    ASSERT_EQ(bo->G().NetType, NetRole::Client);
    m.OpenMenu();
    ASSERT_TRUE(ScrMenuIsOpen(bo->G()));
    EXPECT_EQ(m.Labels(), (std::vector<std::string>{"SprButtonSendMsg", "SprButtonHand"}));
    bo->Key(rt::KeyMenu);
    ASSERT_TRUE(RunUntil([&] { return !bo->G().First<ObjOnline>(); }, 5)) << "Bo is back in";

    // Ann renews: her waiting card is up while she is asked for the name. The input keeps
    // the menu closed then, so the menu she would get is built directly.
    MenuDriver& h = M(*ann);
    h.OpenMenu();
    ObjButtonHost* renew = ann->G().First<ObjButtonHost>();
    ASSERT_NE(renew, nullptr);
    EXPECT_TRUE(renew->Renew);
    h.TapButton(*renew);
    ASSERT_TRUE(RunUntil([&] { return ann->G().First<ObjOnline>() != nullptr; }, 2));
    ASSERT_EQ(ann->G().NetType, NetRole::Host);
    ScrMenuCreate(ann->G());
    EXPECT_NE(ann->G().First<ObjButtonSendMsg>(), nullptr) << "the host's menu";
    EXPECT_EQ(ann->G().First<ObjButtonHost>(), nullptr);
    ScrMenuClose(ann->G());
}
