// Seating several players around one device through the menus, as a group passing a phone
// around does: the hand button's branches, "Share Screen" with a name and a PIN, the players
// menu with its rows for players who share the device, and the manage menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Hit.h"
#include "game/PlayerTable.h"
#include "table/Hands.h"
#include "table/NameLabel.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

namespace {

// A player at the table who has seen every tutorial panel, with a name or without.
class Seats : public ::testing::Test {
  protected:
    Seats() : d(Options("Kim")) {
        // The title screen's start would show the first-run panels to a fresh install.
        EXPECT_TRUE(d.RunUntilRoom(RoomTitle));
        g().SetSetting("Tutorial", 4);
        d.GoToTable();
    }
    static TestDeviceOptions Options(const std::string& name) {
        TestDeviceOptions o;
        o.settings = {{"MyName", name}};
        return o;
    }
    Game& g() { return d.G(); }

    void OpenMenu() { m.OpenMenu(); }
    template <class T>
    void Tap() {
        m.Tap<T>();
    }
    void TapLabelled(const std::string& label) { m.TapLabelled(label); }
    std::vector<std::string> Labels() { return m.Labels(); }
    std::string Asked() { return m.Asked(); }
    void Type(const std::string& text) { m.Type(text); }
    std::vector<std::string> HandNames() {
        std::vector<std::string> out;
        for (ObjHand* h : g().All<ObjHand>()) out.push_back(h->HandName);
        return out;
    }
    ObjHand* HandNamed(const std::string& name) {
        for (ObjHand* h : g().All<ObjHand>())
            if (h->HandName == name) return h;
        return nullptr;
    }
    // Kim's hand, then Lee sits down through "Share Screen" with the PIN 1234, and Kim is
    // asked for a PIN of hers.
    void SeatKimAndLee() {
        OpenMenu();
        Tap<ObjButtonHand>();
        OpenMenu();
        Tap<ObjButtonHand>();
        TapLabelled(ShareScreen);
        Type("Lee");
        Type("1234");
        Type("4321");
    }
    std::string Question() { return m.Shown(); }

    TestDevice d;
    MenuDriver m{d};
};

}  // namespace

TEST_F(Seats, TheFirstHandIsAddedAtOnceAndTheNextOpensTheHandMenu) {
    OpenMenu();
    Tap<ObjButtonHand>();
    EXPECT_FALSE(ScrMenuIsOpen(g())) << "the menu closes";
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Kim"});
    EXPECT_EQ(g().PGrid.Get(PCol::Hand, 0).Number(), 1);
    EXPECT_EQ(g().MyHand, 1);

    OpenMenu();
    // With a hand, the main menu offers to reveal the hands, and to manage the players.
    EXPECT_NE(g().First<ObjButtonRevealHands>(), nullptr);
    EXPECT_NE(g().First<ObjButtonManage>(), nullptr);
    Tap<ObjButtonHand>();
    ASSERT_TRUE(ScrMenuIsOpen(g()));
    EXPECT_EQ(Labels(), std::vector<std::string>{ShareScreen});
    EXPECT_EQ(HandNames().size(), 1u) << "nothing added yet";
    // The label is written across the button's face, which leaves room for it.
    d.Frames(Game::Frames(1));  // the button has slid up to its place
    ObjButtonPHand* b = g().First<ObjButtonPHand>();
    const double w = b->DrawnW(g()), h = b->DrawnH(g());
    // Inside the face, clear of its dark rim.
    const InkBox ink =
        FindInk(d, static_cast<int>(b->x - 0.45 * w), static_cast<int>(b->y - 0.35 * h),
                static_cast<int>(b->x + 0.45 * w), static_cast<int>(b->y + 0.35 * h));
    ASSERT_FALSE(ink.Empty());
    EXPECT_LT(ink.count, 0.3 * (0.9 * w) * (0.7 * h)) << "letters on a light face";
    EXPECT_NEAR(ink.CentreX(), b->x, 0.05 * w);
    EXPECT_NEAR(ink.CentreY(), b->y, 0.15 * h);
    EXPECT_GT(ink.Width(), 0.4 * w);
}

TEST_F(Seats, AnotherPlayerSitsDownThroughShareScreenWithANameAndAPin) {
    OpenMenu();
    Tap<ObjButtonHand>();
    OpenMenu();
    Tap<ObjButtonHand>();
    TapLabelled(ShareScreen);
    EXPECT_EQ(Asked(), "Enter the new player's name");
    ASSERT_TRUE(ScrMenuIsOpen(g())) << "the menu waits for the answer";

    // A name that a player already has is asked again.
    Type("Kim");
    EXPECT_EQ(Asked(), "Enter a name that's#not already in use");
    Type("Lee");
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_EQ(Asked(), "Lee,#please create a PIN for your hand");
    EXPECT_TRUE(d.P().NumericTextInput());
    Type("12");
    EXPECT_EQ(Asked(), "Lee,#please create a PIN for your hand") << "a PIN is four digits";
    Type("1234");
    // Kim, who shares the device, has no PIN yet: she is asked next.
    EXPECT_EQ(Asked(), "Kim,#please create a PIN for your hand");
    Type("");
    EXPECT_EQ(Asked(), "");
    ObjHand* lee = HandNamed("Lee");
    ASSERT_NE(lee, nullptr);
    EXPECT_EQ(lee->Pin, 1234);
    EXPECT_EQ(HandNamed("Kim")->Pin, 0) << "no PIN typed is 0000";
    EXPECT_EQ(lee->HandNumber, 2);
    // The screen is passed on: the new hand is the one this device plays now.
    EXPECT_EQ(g().MyHand, 2);
}

TEST_F(Seats, AnEmptyAnswerClosesTheHandMenuAndAddsNobody) {
    OpenMenu();
    Tap<ObjButtonHand>();
    OpenMenu();
    Tap<ObjButtonHand>();
    TapLabelled(ShareScreen);
    Type("");
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Kim"});
}

TEST_F(Seats, ThePlayersMenuListsSharedSeatsWithoutChangingThePlayerTable) {
    SeatKimAndLee();
    const rt::Grid before = g().PGrid;
    OpenMenu();
    Tap<ObjButtonManage>();
    // Lee holds this device's row now; Kim shares the device and has a row only in the menu.
    EXPECT_EQ(Labels(), (std::vector<std::string>{AllPlayers, "Lee", "Kim"}));
    std::vector<int> seats;
    for (ObjButtonPlayer* b : g().All<ObjButtonPlayer>()) seats.push_back(b->HandNum);
    EXPECT_EQ(seats, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(g().PGrid == before);

    // The buttons follow one another without gaps.
    const std::vector<ObjMenuParent*> buttons = ScrMenuButtons(g());
    const MenuSlots s = ScrMenuSlots(g());
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_DOUBLE_EQ(buttons[i]->y, s.FirstY + i * s.SlotH);
}

TEST_F(Seats, TheManageMenuOffersWhatFitsTheEntry) {
    SeatKimAndLee();
    struct Case {
        std::string entry;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {AllPlayers, {"SprButtonDisconnect"}},
        // This device's own seat: it holds the dealer right already.
        {"Lee", {"SprButtonDisconnect", "SprButtonRemoveHand", "SprButtonChangeName"}},
        // A player sharing the device, whose row names another.
        {"Kim", {"SprButtonDisconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        OpenMenu();
        Tap<ObjButtonManage>();
        TapLabelled(c.entry);
        EXPECT_EQ(Labels(), c.buttons);
        d.Key(rt::KeyMenu);
        d.Frames(2);
    }
}

TEST_F(Seats, EndingTheGameIsAskedFirst) {
    SeatKimAndLee();
    struct Case {
        const char* what;
        std::string entry;
        bool removeHand;  // the remove-hand button, else disconnect
    };
    const Case cases[] = {
        {"disconnect everybody", AllPlayers, false},
        {"disconnect oneself", "Lee", false},
        {"remove one's own hand", "Lee", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenMenu();
        Tap<ObjButtonManage>();
        TapLabelled(c.entry);
        if (c.removeHand)
            Tap<ObjButtonRemoveHand>();
        else
            Tap<ObjButtonDisconnect>();
        EXPECT_FALSE(ScrMenuIsOpen(g()));
        d.Frames(Game::Frames(0.6));
        EXPECT_EQ(Question(), "This will end the game.#Are you sure?");
        EXPECT_EQ(HandNames().size(), 2u) << "nothing is removed before the answer";
        // "No", on the left of the question's lower half.
        ObjPopupParent* q = ScrPopupShown(g());
        ASSERT_NE(q, nullptr);
        d.Tap(0.25f * g().WinW, static_cast<float>(q->y + 20));
        d.Frames(2);
        EXPECT_EQ(Question(), "");
        EXPECT_EQ(HandNames().size(), 2u);
    }
}

TEST_F(Seats, DisconnectingASharedSeatRemovesThatHandOnly) {
    SeatKimAndLee();
    OpenMenu();
    Tap<ObjButtonManage>();
    TapLabelled("Kim");
    Tap<ObjButtonDisconnect>();
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Lee"});
    ObjHand* lee = HandNamed("Lee");
    ASSERT_NE(lee, nullptr);
    EXPECT_EQ(lee->HandNumber, 1) << "the seats close up";
    EXPECT_EQ(g().PGrid.Height(), 1);
}

// Once Kim's own hand has gone and the device plays Lee's, no hand carries the device's own
// name; the hand button still opens the hand menu with Share Screen, and adds no hand of
// Kim's at once.
TEST_F(Seats, ShareScreenIsOfferedWhileThisDevicesHandCarriesAnotherName) {
    SeatKimAndLee();
    OpenMenu();
    Tap<ObjButtonManage>();
    TapLabelled("Kim");
    Tap<ObjButtonDisconnect>();
    ASSERT_EQ(HandNames(), std::vector<std::string>{"Lee"});
    ASSERT_EQ(g().SettingText("MyName"), "Kim");
    ASSERT_NE(g().MyHand, 0);
    OpenMenu();
    Tap<ObjButtonHand>();
    EXPECT_TRUE(ScrMenuIsOpen(g()));
    EXPECT_EQ(Labels(), std::vector<std::string>{ShareScreen});
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Lee"}) << "nothing added yet";
}

// Share Screen pops as it is tapped, like every other menu button: a copy of it grows to twice
// its size and fades. The tap opens the name input too, which dims the screen behind its box;
// near the window's sides, beyond the button's ends and beside the box, the growing copy
// lights up the dimmed backdrop for a moment.
TEST_F(Seats, ShareScreenPopsWhenTapped) {
    OpenMenu();
    Tap<ObjButtonHand>();
    OpenMenu();
    Tap<ObjButtonHand>();
    d.Frames(Game::Frames(1));  // the button has slid to its place
    ObjButtonPHand* b = g().First<ObjButtonPHand>();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->HandName, ShareScreen);
    const double w = b->DrawnW(g());
    // The copy reaches there once it is 1.3 times the button's size.
    ASSERT_LT(0.5 * w, b->x - 4) << "beyond the button's ends";
    ASSERT_GT(0.65 * w, b->x - 4);
    const int xs[] = {4, g().WinW - 5}, y = static_cast<int>(b->y);
    auto green = [&](int x) { return static_cast<int>((d.Pixel(x, y) >> 8) & 0xff); };
    d.Tap(static_cast<float>(b->x), static_cast<float>(b->y));
    ASSERT_EQ(Asked(), "Enter the new player's name");
    const int dimmed[] = {green(xs[0]), green(xs[1])};
    int lit[] = {0, 0};
    for (int f = 0; f < Game::Frames(0.5); ++f) {
        d.Frames(1);
        for (int i = 0; i < 2; ++i) lit[i] = std::max(lit[i], green(xs[i]) - dimmed[i]);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(xs[i]);
        EXPECT_GT(lit[i], 40) << "the copy showed there";
        EXPECT_EQ(green(xs[i]), dimmed[i]) << "and has gone";
    }
}
