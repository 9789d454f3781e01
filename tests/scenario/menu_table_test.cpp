// The main menu's buttons that change the table, used as a player does: a new deck, clearing
// the table, fitting the view to it, and the hand-view pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Hit.h"
#include "game/View.h"
#include "input/Icons.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

// The largest difference of one colour channel between two pixels.
int ColourGap(uint32_t a, uint32_t b) {
    int most = 0;
    // Shifts of 0, 8 and 16 pick the three low bytes, so the top byte plays no part. For 0x102030
    // and 0x152040 the gaps are 16, 0 and 5, and the result is 16.
    for (int shift : {0, 8, 16}) {
        const int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        most = std::max(most, std::abs(ca - cb));
    }
    return most;
}

// Kim at the table with the fresh pack in the middle.
class TableButtons : public ::testing::Test {
  protected:
    TableButtons() : d(Options()) {
        EXPECT_TRUE(d.RunUntilRoom(RoomTitle));
        // Written between the title room and the table, so that the value is in place when the
        // table opens.
        g().SetSetting("Tutorial", 4);
        d.GoToTable();
    }
    static TestDeviceOptions Options() {
        TestDeviceOptions o;
        o.settings = {{"MyName", "Kim"}};
        return o;
    }
    Game& g() { return d.G(); }
    // Gives the first deck that holds cards, or null when there is none, so callers assert on the
    // result before using it.
    ObjDeck* Pack() {
        for (ObjDeck* deck : g().All<ObjDeck>())
            if (deck->Size() > 0) return deck;
        return nullptr;
    }
    ObjDeck* EmptyDeck() {
        for (ObjDeck* deck : g().All<ObjDeck>())
            if (deck->Size() == 0) return deck;
        return nullptr;
    }
    // Kim's hand, and one card dealt into it with the pack's deal icon.
    void HandWithACard() {
        // Returns void because the ASSERT macros below return from the function they stand in.
        m.OpenMenu();
        m.Tap<ObjButtonHand>();
        d.Frames(30);
        ObjDeck* pack = Pack();
        ASSERT_NE(pack, nullptr);
        // The pack is tapped by its table position, the deal icon further down by its window
        // position. The icon is looked up after this tap and some frames.
        d.TapTable(pack->x, pack->y);
        d.Frames(30);
        ObjIconDeal* deal = g().First<ObjIconDeal>();
        ASSERT_NE(deal, nullptr);
        d.Tap(static_cast<float>(deal->x), static_cast<float>(deal->y));
        d.Frames(60);
        ASSERT_EQ(g().Count<ObjHandCard>(), 1);
    }

    TestDevice d;
    MenuDriver m{d};
};

}  // namespace

TEST_F(TableButtons, ANewDeckLandsUnderTheScreenCentreClearOfThePackAndUpright) {
    struct Case {
        const char* what;
        double turn;  // the table turned by two fingers first, degrees
    };
    // Both cases run on one device, so the second starts with the deck that the first one made.
    for (const Case c : {Case{"table as it starts", 0}, Case{"table turned", 90}}) {
        SCOPED_TRACE(c.what);
        if (c.turn != 0) d.TwoFingerTurn(g().WinW / 2.f, g().WinH / 2.f, 150, c.turn);
        d.Frames(30);
        // Removes empty decks left by the pass before; otherwise EmptyDeck() could return an old
        // deck instead of the new one.
        for (ObjDeck* deck : g().All<ObjDeck>())
            if (deck->Size() == 0) g().Destroy(*deck);
        d.Frames(1);
        // The table point under the middle of the window is taken after the turn, because it
        // depends on the view.
        const auto centre = ScrGetViewPos(g(), g().WinW / 2.0, g().WinH / 2.0);
        m.OpenMenu();
        m.Tap<ObjButtonDeck>();
        d.Frames(40);
        EXPECT_FALSE(ScrMenuIsOpen(g()));
        ObjDeck* made = EmptyDeck();
        ObjDeck* pack = Pack();
        ASSERT_NE(made, nullptr);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(made->State, CardState::Idle) << "it lies on the table";
        EXPECT_FALSE(
            ScrOutlinesOverlap(ScrOutlineOf(g(), *made, 1, 1), ScrOutlineOf(g(), *pack, 1, 1)))
            << "nudged clear of the pack";
        // The pack may occupy the centre, so the new deck is allowed to lie up to two card heights
        // away from it.
        const double card = ScrOutlineOf(g(), *pack, 1, 1).Height();
        EXPECT_LT(std::hypot(made->x - centre[0], made->y - centre[1]), 2 * card);
        // Upright as the screen shows it.
        const double onScreen = std::fmod(made->angle + g().TableView.angle + 720, 360);
        // Rounding can leave an upright deck just under 360 instead of at 0, so both ends pass. A
        // deck at 270 on a view at 90 gives 1080 with the added 720, and fmod makes that 0.
        EXPECT_TRUE(onScreen < 1e-6 || onScreen > 360 - 1e-6) << onScreen;
    }
}

TEST_F(TableButtons, ClearEmptiesTheTableAndTheHandsButKeepsTheHands) {
    HandWithACard();
    const uint32_t packShown = d.Pixel(g().WinW / 2, g().WinH / 2);
    const int things = g().Count<ObjCardDeckParent>();
    // It asks first: "No" (the left half of the question's lower half) keeps everything.
    for (bool yes : {false, true}) {
        m.OpenMenu();
        m.Tap<ObjButtonClear>();
        d.Frames(Game::Frames(0.6));
        EXPECT_FALSE(ScrMenuIsOpen(g()));
        ObjPopupParent* q = ScrPopupShown(g());
        ASSERT_NE(q, nullptr) << "Clear Table asked nothing";
        EXPECT_EQ(m.Shown(), "Clear the table? Every card,#deck and hand card goes.");
        double l = 0, t = 0, r = 0, b = 0;
        q->Bounds(g(), l, t, r, b);
        d.Tap(static_cast<float>(l + (yes ? 0.75 : 0.25) * (r - l)),
              static_cast<float>(t + 0.8 * (b - t)));
        d.Frames(30);
        if (!yes) {
            EXPECT_EQ(g().Count<ObjCardDeckParent>(), things);
            EXPECT_EQ(g().Count<ObjHandCard>(), 1);
        }
    }
    EXPECT_EQ(g().Count<ObjCardDeckParent>(), 0);
    EXPECT_EQ(g().Count<ObjHandCard>(), 0);
    ASSERT_EQ(g().Count<ObjHand>(), 1);
    EXPECT_EQ(g().First<ObjHand>()->CardList.Size(), 0);
    EXPECT_EQ(g().First<ObjHand>()->HandName, "Kim");
    // The bare table shows at the centre where the pack stood.
    const uint32_t centre = d.Pixel(g().WinW / 2, g().WinH / 2);
    const uint32_t aside = d.Pixel(g().WinW / 2 + 200, g().WinH / 2);
    EXPECT_NE(centre, packShown);
    EXPECT_LT(ColourGap(centre, aside), 12);
}

TEST_F(TableButtons, ResizeFitsTheViewToTheTableAndShowsTheHandle) {
    // The view is zoomed and turned first, so that the checks below cannot pass on a view the
    // button left alone.
    d.Pinch(g().WinW / 2.f, g().WinH / 2.f, 100, 300);
    d.TwoFingerTurn(g().WinW / 2.f, g().WinH / 2.f, 150, 30);
    d.Frames(30);
    // A copy, because the button changes the live view that v refers to below.
    const rt::View before = g().TableView;
    m.OpenMenu();
    m.Tap<ObjButtonResize>();
    d.Frames(2);
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    const rt::View& v = g().TableView;
    // The larger ratio keeps the view's proportions and still fits one and a half tables both
    // ways. A 1000 by 1000 table seen through 500 by 250 gives ratios 3 and 6; taking 6 makes the
    // view 3000 by 1500.
    const double factor = std::max(g().TableW * 1.5 / before.w, g().TableH * 1.5 / before.h);
    EXPECT_NEAR(v.w, before.w * factor, 1e-6);
    EXPECT_NEAR(v.h, before.h * factor, 1e-6);
    EXPECT_NEAR(v.CentreX(), g().TableW / 2, 1e-6);
    EXPECT_NEAR(v.CentreY(), g().TableH / 2, 1e-6);
    EXPECT_EQ(v.angle, 0);
    ObjIconResizer* handle = g().First<ObjIconResizer>();
    ASSERT_NE(handle, nullptr);
    // Worked out after the resize, since the window place of the table's far corner depends on the
    // new view.
    const auto corner = ScrGetWinPos(g(), g().TableW, g().TableH);
    EXPECT_NEAR(handle->x, corner[0], 1e-6);
    EXPECT_NEAR(handle->y, corner[1], 1e-6);
}

TEST_F(TableButtons, TheHandViewPairTogglesAndTwiceRestores) {
    m.OpenMenu();
    EXPECT_EQ(g().First<ObjButtonRevealHands>(), nullptr) << "no hand, no hand view";
    // The menu is still open from the check above, and with no hand yet this tap adds one.
    m.Tap<ObjButtonHand>();
    struct Step {
        bool offersReveal;  // the menu offers the reveal button, else the hide button
        int after;          // "HandView" once pressed
    };
    // The steps build on each other: the second finds the setting at 1, as the first left it, and
    // brings it back to 0.
    for (const Step s : {Step{true, 1}, Step{false, 0}}) {
        SCOPED_TRACE(s.after);
        m.OpenMenu();
        EXPECT_EQ(g().First<ObjButtonRevealHands>() != nullptr, s.offersReveal);
        EXPECT_EQ(g().First<ObjButtonHideHands>() != nullptr, !s.offersReveal);
        if (s.offersReveal)
            m.Tap<ObjButtonRevealHands>();
        else
            m.Tap<ObjButtonHideHands>();
        EXPECT_FALSE(ScrMenuIsOpen(g()));
        EXPECT_EQ(g().Setting("HandView"), s.after);
        // Kept for the next start at once.
        g().FlushSaves();
        TestDeviceOptions o;
        // The second device starts from the first one's folder, so it can see the new value only
        // if the flush above has written it there.
        o.seedFolder = d.Folder();
        TestDevice again(o);
        ASSERT_TRUE(again.RunUntilRoom(RoomTitle));
        EXPECT_EQ(again.G().Setting("HandView"), s.after);
    }
}

// The join button of a player who has not seen the network panel shows it in front of the
// join, once.
TEST(JoinButton, ShowsTheNetworkPanelOnTheFirstJoinOnly) {
    TestDeviceOptions o;
    o.settings = {{"MyName", "Kim"}};
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.G().SetSetting("Tutorial", 1);
    d.GoToTable();
    MenuDriver m(d);
    struct Step {
        bool panel;
    };
    for (const Step s : {Step{true}, Step{false}}) {
        SCOPED_TRACE(s.panel);
        m.OpenMenu();
        m.Tap<ObjButtonJoin>();
        EXPECT_EQ(d.G().First<ObjTutorialNet>() != nullptr, s.panel);
        if (s.panel) {
            d.Tap(100, 100);  // seen
            d.Frames(3);
        }
        // The join menu it leads to is closed again.
        d.Frames(30);
        if (ScrMenuIsOpen(d.G())) d.Key(rt::KeyMenu);
        d.Frames(40);
    }
    EXPECT_EQ(d.G().Setting("Tutorial"), 2);
}

// The join menu's fixed places, in both shapes of the screen: own name, the host's name and
// the connect button, half a slot from the edges.
TEST(JoinMenu, StandsInItsFixedPlacesInBothShapes) {
    // Each x is a share of the screen width W, each y a multiple of half a slot s, or (-1)
    // half a slot above the bottom edge.
    struct Case {
        int w, h;
        double nameX, nameY, hostX, hostY, connectX, connectY;
    };
    const Case cases[] = {
        {1280, 720, 0.275, 1, 1 - 0.275, 1, 0.5, -1},
        {720, 1280, 0.5, 1, 0.5, 3, 0.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        TestDeviceOptions o;
        o.w = c.w;
        o.h = c.h;
        o.settings = {{"MyName", "Kim"}};
        TestDevice d(o);
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        d.G().SetSetting("Tutorial", 4);
        d.GoToTable();
        MenuDriver m(d);
        m.OpenMenu();
        m.Tap<ObjButtonJoin>();
        d.Frames(Game::Frames(2));
        Game& g = d.G();
        ASSERT_NE(g.First<ObjButtonConnectNow>(), nullptr);
        const double s = ScrMenuSlots(g).SlotH / 2, W = g.WinW, H = g.WinH;
        auto y = [&](double v) { return v < 0 ? H - s : v * s; };
        EXPECT_DOUBLE_EQ(g.First<ObjButtonName>()->x, c.nameX * W);
        EXPECT_DOUBLE_EQ(g.First<ObjButtonName>()->y, y(c.nameY));
        EXPECT_DOUBLE_EQ(g.First<ObjButtonHostName>()->x, c.hostX * W);
        EXPECT_DOUBLE_EQ(g.First<ObjButtonHostName>()->y, y(c.hostY));
        EXPECT_DOUBLE_EQ(g.First<ObjButtonConnectNow>()->x, c.connectX * W);
        EXPECT_DOUBLE_EQ(g.First<ObjButtonConnectNow>()->y, y(c.connectY));
        // Nobody hosts: the connect button is greyed and only sounds.
        EXPECT_NE(g.First<ObjButtonConnectNow>()->blend, rt::White);
        m.Tap<ObjButtonConnectNow>();
        EXPECT_TRUE(ScrMenuIsOpen(g));
        EXPECT_EQ(g.NetType, NetRole::Alone);
    }
}
