// Back walks back through whatever is open, one thing a press, in a fixed order: a tutorial
// panel, the text input, a hand's full view, a pop-up, the title screen, the menu, the
// waiting card, and then the table itself for the title screen.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/Hit.h"
#include "input/Icons.h"
#include "net/Network.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

// Runs a table of cases through one set of steps. Each case gets its own device, which is brought
// to the title screen and then to the table; its open step puts something on the screen, Back is
// pressed once, and its check step looks at what went and what stayed. Both steps work on the same
// Scene, so what open stores in cardYs is still there for check. Scene only refers to the device
// and the driver, which the loop body owns. Back on the title screen has a test of its own, since
// there is no table to walk back from.
struct Scene {
    TestDevice& d;
    MenuDriver& m;
    std::vector<double> cardYs;  // where the hand's cards lay, for a case to compare
    // Takes the cards of all hands in the order All gives them, so two results can be compared
    // index by index only while the same cards are out.
    std::vector<double> CardYs() {
        std::vector<double> out;
        for (ObjHandCard* c : g().All<ObjHandCard>()) out.push_back(c->y);
        return out;
    }
    Game& g() { return d.G(); }
    // Kim's own hand, added from the menu.
    void Hand() {
        m.OpenMenu();
        m.Tap<ObjButtonHand>();
        d.Frames(30);
    }
    // Cards dealt into the hands from the pack, one a tap of its deal icon.
    void Deal(int cards) {
        for (int i = 0; i < cards; ++i) {
            // The pack is tapped only when no deal icon is showing; an icon left from the round
            // before is used again.
            if (!g().First<ObjIconDeal>()) {
                ObjDeck* pack = g().First<ObjDeck>();
                // A failed ASSERT leaves only Deal, not the open step that called it; the loop
                // finds out through HasFatalFailure.
                ASSERT_NE(pack, nullptr);
                d.TapTable(pack->x, pack->y);
                d.Frames(10);
            }
            ObjIconDeal* deal = g().First<ObjIconDeal>();
            ASSERT_NE(deal, nullptr);
            d.Tap(static_cast<float>(deal->x), static_cast<float>(deal->y));
            d.Frames(30);
        }
    }
};

struct Case {
    const char* what;
    int tutorial;  // the setting "Tutorial" the device starts with
    bool hasId;    // the rendezvous server gave this device its id on an earlier day
    std::function<void(Scene&)> open;
    std::function<void(Scene&)> check;  // after one press of Back
};

}  // namespace

TEST(MenuBack, EachPressTakesTheFirstThingOpenInItsOrder) {
    const Case cases[] = {
        {"a table panel of the first run: one panel goes, the setting stays", 0, false,
         [](Scene&) {},
         [](Scene& s) {
             // One panel must still stand and the setting must still be 0, so a press that ended
             // the whole first run would fail here.
             EXPECT_EQ(s.g().Count<ObjTutorial>(), 1);
             EXPECT_EQ(s.g().Setting("Tutorial"), 0);
             EXPECT_EQ(s.g().Room(), RoomTable);
         }},
        {"the text input over a menu: cancelled, and the menu closes with the empty answer", 4,
         false,
         [](Scene& s) {
             // Kim needs a hand first: the second press of the hand button then leads to the
             // ShareScreen entry, which opens the text input.
             s.Hand();
             s.m.OpenMenu();
             s.m.Tap<ObjButtonHand>();
             s.m.TapLabelled(ShareScreen);
             ASSERT_NE(s.g().First<ObjInput>(), nullptr);
         },
         [](Scene& s) {
             s.d.Frames(2);
             EXPECT_EQ(s.g().First<ObjInput>(), nullptr);
             EXPECT_FALSE(ScrMenuIsOpen(s.g()));
             // The one hand is the one from the open step; the cancelled input added no second.
             EXPECT_EQ(s.g().Count<ObjHand>(), 1);
         }},
        {"a hand in full view: back to its edge", 4, false,
         [](Scene& s) {
             s.Hand();
             s.Deal(7);
             s.d.Frames(30);
             // Taken while the hand is still at its edge, as the check compares against these
             // places.
             s.cardYs = s.CardYs();
             ObjHand* h = s.g().First<ObjHand>();
             ObjHandCard* c = s.g().Find<ObjHandCard>(h->CardList.Get(0, rt::None));
             ASSERT_NE(c, nullptr);
             s.d.Tap(static_cast<float>(c->x), static_cast<float>(c->y));
             s.d.Frames(10);
             ObjIconViewAll* all = s.g().First<ObjIconViewAll>();
             ASSERT_NE(all, nullptr);
             s.d.Tap(static_cast<float>(all->x), static_cast<float>(all->y));
             s.d.Frames(30);
             ASSERT_EQ(s.g().First<ObjHand>()->depth, 0);
             // Without this the check could pass on cards that had never moved.
             ASSERT_NE(s.CardYs(), s.cardYs) << "the cards are spread out";
         },
         [](Scene& s) {
             // The depth is back right after the press, but the cards get 30 more frames before
             // their places are compared, to within 1.
             EXPECT_EQ(s.g().First<ObjHand>()->depth, HandDepthNormal);
             s.d.Frames(30);
             const std::vector<double> now = s.CardYs();
             ASSERT_EQ(now.size(), s.cardYs.size());
             for (size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], s.cardYs[i], 1);
             EXPECT_EQ(s.g().Room(), RoomTable);
         }},
        {"the end-game question: answered No", 4, false,
         [](Scene& s) {
             s.Hand();
             s.m.OpenMenu();
             s.m.Tap<ObjButtonManage>();
             s.m.TapLabelled(AllPlayers);
             s.m.Tap<ObjButtonDisconnect>();
             s.d.Frames(40);
             ASSERT_EQ(s.m.Shown(), "This will end the game.#Are you sure?");
         },
         [](Scene& s) {
             s.d.Frames(2);
             EXPECT_EQ(s.m.Shown(), "");
             EXPECT_EQ(s.g().Count<ObjHand>(), 1) << "the game goes on";
             EXPECT_EQ(s.g().Room(), RoomTable);
         }},
        {"the main menu: closed", 4, false, [](Scene& s) { s.m.OpenMenu(); },
         [](Scene& s) {
             EXPECT_FALSE(ScrMenuIsOpen(s.g()));
             // The menu button is absent while the menu is open, so finding it again shows that
             // the menu has closed fully.
             EXPECT_NE(s.g().First<ObjOptions>(), nullptr);
             EXPECT_EQ(s.g().Room(), RoomTable);
         }},
        {"the waiting card of a registration nobody answers: it goes, with every timer", 4, true,
         [](Scene& s) {
             s.m.OpenMenu();
             s.m.Tap<ObjButtonHost>();
             s.d.Frames(5);
             // The name is typed only if the input comes up; either way the waiting card must be
             // open afterwards.
             if (s.g().First<ObjInput>()) s.m.Type("Kim");
             s.d.Frames(5);
             ASSERT_NE(s.g().First<ObjOnline>(), nullptr);
             // Meanwhile only Back can be touched: not the menu button.
             ObjOptions* o = s.g().First<ObjOptions>();
             ASSERT_NE(o, nullptr);
             const auto box = ScrOutlineBox(s.g(), *o, 0);
             s.d.Tap(static_cast<float>((box[0] + box[2]) / 2),
                     static_cast<float>((box[1] + box[3]) / 2));
             ASSERT_FALSE(ScrMenuIsOpen(s.g()));
         },
         [](Scene& s) {
             s.d.Frames(Game::Frames(0.6));
             EXPECT_EQ(s.g().First<ObjOnline>(), nullptr);
             EXPECT_EQ(s.g().NetType, NetRole::Alone);
             EXPECT_EQ(s.g().ServerWait, NetWait::Nothing);
             // Here -1 means that the timer is not running, so neither can fire after the wait was
             // given up.
             EXPECT_EQ(ScrUdpServTimerLeft(s.g(), NetTimer::Hosting), -1);
             EXPECT_EQ(ScrUdpServTimerLeft(s.g(), NetTimer::Timeout), -1);
             EXPECT_EQ(s.g().Room(), RoomTable);
         }},
        {"nothing open: to the title screen, the socket closed", 4, false,
         [](Scene& s) {
             // The host button opened the socket; the wait is given up again.
             s.m.OpenMenu();
             s.m.Tap<ObjButtonHost>();
             s.d.Frames(5);
             if (s.g().First<ObjInput>()) s.m.Type("");
             s.d.Frames(40);
             // A card still open would take the press itself, and Back would not reach the table.
             ASSERT_EQ(s.g().First<ObjOnline>(), nullptr);
         },
         [](Scene& s) {
             s.d.Frames(3);
             EXPECT_EQ(s.g().Room(), RoomTitle);
             EXPECT_EQ(s.g().UdpServ, -1);
             // Leaving the table must not quit the game; that takes a Back on the title screen.
             EXPECT_FALSE(s.g().Ended());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDeviceOptions o;
        o.settings = {{"MyName", "Kim"}};
        if (c.hasId)
            o.settings.insert(o.settings.end(), {{"MyId", 77}, {"TempId", 77}, {"GotId", 1}});
        TestDevice d(o);
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        // Set before the table is entered, so that the table starts with the case's value: 0
        // brings the first-run panels, 4 keeps them out of the way of the other cases.
        d.G().SetSetting("Tutorial", c.tutorial);
        d.GoToTable();
        MenuDriver m(d);
        Scene s{d, m, {}};
        c.open(s);
        // A failed ASSERT in open returns only from that lambda, so Back and the check are skipped
        // here instead of running on a half-built scene.
        if (::testing::Test::HasFatalFailure()) continue;
        d.Key(rt::KeyBack);
        c.check(s);
    }
}

TEST(MenuBack, OnTheTitleScreenBackQuits) {
    TestDevice d;
    // The title screen has to be reached first, because the same key on the table only leads back
    // to it.
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Key(rt::KeyBack);
    EXPECT_TRUE(d.G().Ended());
}
