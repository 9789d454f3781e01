// A first game as a newcomer plays it: what the app tells and asks before something cannot
// be undone, what a tap on the title and on the deck's icons does, how a PIN shows while it
// is typed. Every step is a touch or a key; the pictures go to build-test/artefacts/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "input/Icons.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Input.h"
#include "ui/LayoutMenu.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

[[maybe_unused]] std::string Artefact(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The deck's middle on the screen.
std::array<float, 2> DeckOnScreen(TestDevice& d) {
    const ObjDeck* deck = d.G().First<ObjDeck>();
    return deck ? d.OnScreen(deck->x, deck->y) : std::array<float, 2>{0, 0};
}

// ---- the title ----

// A returning player's app shows the title for six seconds over the table it left. A tap
// made just as the title ends by itself was meant for the title: it does not select the
// deck that shows where it landed. A tap a moment later does.
TEST(FirstGame, TheTapThatEndsTheTitleDoesNotSelectTheDeckBelowIt) {
    TestDevice first(TableOptions());
    WalkToTable(first);
    const auto at = DeckOnScreen(first);
    first.Frames(5);

    TestDeviceOptions again = TableOptions();
    again.seedFolder = first.Folder();
    TestDevice d(again);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    ASSERT_TRUE(d.RunUntilRoom(RoomTable, Game::Frames(7)));
    d.Frames(2);
    d.Tap(at[0], at[1]);
    d.Frames(Game::Frames(0.5));
    const ObjDeck* deck = d.G().First<ObjDeck>();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->State, CardState::Idle);
    EXPECT_EQ(d.G().Count<ObjIconParent>(), 0) << "the deck's icons show: the tap went through";

    d.Tap(at[0], at[1]);
    d.Frames(Game::Frames(0.5));
    EXPECT_NE(d.G().First<ObjDeck>()->State, CardState::Idle) << "a later tap selects the deck";
    EXPECT_GT(d.G().Count<ObjIconParent>(), 0);
}

// ---- typing a PIN ----

// The ink of the typed field of the text-entry dialog: the dialog's box is centred at 0.3 of
// the window's height, its field in its lower half.
InkBox FieldInk(TestDevice& d) {
    Game& g = d.G();
    const int box = g.SpriteIndex("SprPopup");
    const double s = 0.9 * g.WinW / g.SpriteW(box);
    const double bh = g.SpriteH(box) * s, cy = 0.3 * g.WinH;
    return FindInk(d, static_cast<int>(0.1 * g.WinW), static_cast<int>(cy + 0.1 * bh),
                   static_cast<int>(0.9 * g.WinW), static_cast<int>(cy + 0.45 * bh));
}

// A PIN typed on a screen others can see shows as dots; the digit typed last shows for a
// second, then becomes a dot too. An empty answer is said to leave the seat open.
TEST(FirstGame, APinShowsAsDotsWhileTypedAndAnEmptyOneIsSaidToLeaveTheSeatOpen) {
    TestDeviceOptions o = TableOptions();
    o.settings.push_back({"MyName", "Kim"});
    TestDevice d(o);
    WalkToTable(d);
    Game& g = d.G();
    g.SetSetting("Tutorial", 4);  // a player who has seen every panel
    MenuDriver m(d);
    // A seat of the player's own, then one for a friend on this screen, who makes a PIN.
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    d.Frames(3);
    auto shareScreen = [&](const std::string& name) {
        m.OpenMenu();
        m.Tap<ObjButtonHand>();
        d.Frames(3);
        ASSERT_TRUE(m.TapLabelled(ShareScreen));
        d.Frames(3);
        m.Type(name);
        d.Frames(3);
    };
    shareScreen("Lee");
    ASSERT_EQ(m.Asked(), "Lee,#please create a PIN for your hand");
    d.P().TypeText("1");
    d.Frames(2);
    d.P().TypeText("2");
    d.Frames(2);
    const InkBox typing = FieldInk(d);
    d.Screenshot(Artefact("pin_typing_last_digit.png"));
    d.Frames(Game::Frames(1.2));
    const InkBox hidden = FieldInk(d);
    d.Screenshot(Artefact("pin_typing_dots.png"));
    ASSERT_FALSE(typing.Empty());
    ASSERT_FALSE(hidden.Empty());
    // A digit's ink is much more than a dot's (the field's cursor stands in both).
    EXPECT_GT(2 * typing.count, 3 * hidden.count)
        << "typing " << typing.count << " hidden " << hidden.count;
    d.P().TypeText("34");
    d.Frames(Game::Frames(1.2));
    EXPECT_LT(FieldInk(d).count, typing.count) << "a digit shows after its second";
    d.P().PressReturn();
    d.Frames(3);
    const ObjHand* lee = nullptr;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->HandName == "Lee") lee = h;
    ASSERT_NE(lee, nullptr);
    EXPECT_EQ(lee->Pin, 1234) << "the dots hid the digits, not what was typed";
    EXPECT_FALSE(ScrNoticeShown(g, "Lee has no PIN:"));

    // Kim's own seat is asked for a PIN next; she leaves it empty and is told the seat is open.
    ASSERT_EQ(m.Asked(), "Kim,#please create a PIN for your hand");
    d.P().PressReturn();
    d.Frames(3);
    EXPECT_TRUE(ScrNoticeShown(g, "Kim has no PIN:")) << "nothing said of the open seat";
}

// ---- the deck's sort icon ----

template <class T>
std::array<float, 2> IconAt(Game& g) {
    const T* i = g.First<T>();
    return i ? std::array<float, 2>{static_cast<float>(i->x), static_cast<float>(i->y)}
             : std::array<float, 2>{-1, -1};
}

// A tap on the sort icon opens its three choices and leaves them open; a tap on one
// chooses. A tap elsewhere closes them and changes nothing.
TEST(FirstGame, ATapOnTheSortIconOpensItsChoicesAndATapChooses) {
    TestDevice d(TableOptions());
    WalkToTable(d);
    Game& g = d.G();
    const auto deck = DeckOnScreen(d);
    const std::vector<double> before = g.First<ObjDeck>()->CardList.Items();
    // The deck is tapped unless it is still selected with its icons about it.
    auto openChoices = [&] {
        if (!g.First<ObjIconSort>()) {
            d.Tap(deck[0], deck[1]);
            d.Frames(Game::Frames(0.5));
        }
        const auto sort = IconAt<ObjIconSort>(g);
        ASSERT_GE(sort[0], 0) << "the deck shows no sort icon";
        d.Tap(sort[0], sort[1]);
        d.Frames(Game::Frames(0.5));
    };

    openChoices();
    EXPECT_EQ(g.Count<ObjIconShuffle>(), 1);
    EXPECT_EQ(g.Count<ObjIconSuit>(), 1);
    EXPECT_EQ(g.Count<ObjIconNumber>(), 1);
    d.Screenshot(Artefact("sort_choices_after_tap.png"));
    // A tap on the bare table, away from the deck: the choices go, the deck is as it was.
    d.Tap(20, static_cast<float>(g.WinH - 200));
    d.Frames(Game::Frames(0.5));
    EXPECT_EQ(g.Count<ObjIconShuffle>(), 0);
    EXPECT_EQ(g.First<ObjDeck>()->CardList.Items(), before);

    openChoices();
    const auto shuffle = IconAt<ObjIconShuffle>(g);
    ASSERT_GE(shuffle[0], 0);
    d.Tap(shuffle[0], shuffle[1]);
    d.Frames(Game::Frames(1));
    EXPECT_NE(g.First<ObjDeck>()->CardList.Items(), before) << "the shuffle did nothing";
    EXPECT_EQ(g.Count<ObjIconShuffle>(), 0) << "the choices stay after one was chosen";

    openChoices();
    const auto number = IconAt<ObjIconNumber>(g);
    ASSERT_GE(number[0], 0);
    d.Tap(number[0], number[1]);
    d.Frames(Game::Frames(1));
    // By number: the ranks run in order, whatever the suits.
    std::vector<int> sorted;
    for (double n : g.First<ObjDeck>()->CardList.Items())
        sorted.push_back(static_cast<int>(n) % 13);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()) ||
                std::is_sorted(sorted.rbegin(), sorted.rend()))
        << "not in order after the sort by number";
}

// ---- questions before what cannot be undone ----

// On a desktop Escape sits beside keys typed all the time: on the title it asks before the
// app ends, and a second Escape answers "No". A phone's back key ends the app at once.
TEST(FirstGame, EscapeOnADesktopsTitleAsksBeforeQuittingAndAPhonesBackKeyQuits) {
    {
        TestDevice phone(TableOptions());
        ASSERT_TRUE(phone.RunUntilRoom(RoomTitle));
        phone.Key(rt::KeyBack);
        phone.Frames(2);
        EXPECT_TRUE(phone.G().Ended()) << "a phone's back key on the title ends the app";
    }
    TestDevice d(TableOptions());
    d.P().SetTouchScreen(false);
    Game& g = d.G();
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Key(rt::KeyBack);
    d.Frames(Game::Frames(0.6));
    ASSERT_NE(ScrPopupShown(g), nullptr) << "Escape on the title asked nothing";
    EXPECT_EQ(ScrPopupShown(g)->MyText, std::vector<std::string>{"Quit Tavlio?"});
    d.Screenshot(Artefact("title_quit_question.png"));
    // The title waits for the answer, past the six seconds it shows by itself.
    d.Frames(Game::Frames(7));
    EXPECT_FALSE(g.Ended());
    EXPECT_EQ(g.Room(), RoomTitle);
    d.Key(rt::KeyBack);
    d.Frames(2);
    EXPECT_EQ(ScrPopupShown(g), nullptr);
    EXPECT_FALSE(g.Ended()) << "the second Escape quit";
    EXPECT_EQ(g.Room(), RoomTitle);
    // Asked again, a tap on "Yes" ends the app.
    d.Key(rt::KeyBack);
    d.Frames(Game::Frames(0.6));
    ObjPopupParent* q = ScrPopupShown(g);
    ASSERT_NE(q, nullptr);
    double l = 0, t = 0, r = 0, b = 0;
    q->Bounds(g, l, t, r, b);
    d.Tap(static_cast<float>(l + 0.75 * (r - l)), static_cast<float>(t + 0.8 * (b - t)));
    d.Frames(2);
    EXPECT_TRUE(g.Ended());
}

// With cards in a hand, the save of a layout says what is true, in lines that keep clear
// of its "No" and "Yes".
TEST(FirstGame, TheSaveOfALayoutSaysHandCardsAreNotSavedInLinesClearOfItsAnswers) {
    TestDeviceOptions o = TableOptions();
    o.settings.push_back({"MyName", "Kim"});
    TestDevice d(o);
    WalkToTable(d);
    Game& g = d.G();
    MenuDriver m(d);
    m.OpenMenu();
    m.Tap<ObjButtonHand>();
    d.Frames(Game::Frames(1));
    const ObjHand* hand = g.First<ObjHand>();
    ASSERT_NE(hand, nullptr);
    const auto deck = DeckOnScreen(d);
    d.Drag(deck[0], deck[1], static_cast<float>(hand->x), static_cast<float>(hand->y), 12);
    d.Frames(Game::Frames(1));
    ASSERT_EQ(g.Count<ObjHandCard>(), 1);
    m.OpenMenu();
    m.Tap<ObjButtonSaveLayout>();
    d.Frames(Game::Frames(0.6));
    EXPECT_EQ(m.Shown(), "Cards in hands are not#saved in the layout.#Save the layout?");
    d.Screenshot(Artefact("save_layout_question.png"));
    const ObjPopupParent* q = ScrPopupShown(g);
    ASSERT_NE(q, nullptr);
    double l = 0, t = 0, r = 0, b = 0;
    q->Bounds(g, l, t, r, b);
    // Rows of ink down the middle of the box: the answer line is the last block of them, and
    // blank rows part it from the words above.
    std::vector<int> rows;
    for (int y = static_cast<int>(t + 0.08 * (b - t)); y < static_cast<int>(b - 0.05 * (b - t));
         ++y)
        if (!FindInk(d, static_cast<int>(l + 0.1 * (r - l)), y, static_cast<int>(r - 0.1 * (r - l)),
                     y)
                 .Empty())
            rows.push_back(y);
    ASSERT_FALSE(rows.empty());
    int blocks = 1, gapBeforeLast = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i] - rows[i - 1] > 1) {
            ++blocks;
            gapBeforeLast = rows[i] - rows[i - 1] - 1;
        }
    EXPECT_EQ(blocks, 4) << "three lines of words and the answer line";
    EXPECT_GE(gapBeforeLast, 0.02 * (b - t)) << "the words touch No and Yes";
}

// ---- the first-run panels ----

// The panels over the table of a first run hide it: the pack in the middle of the table,
// between the two panels, does not show through above the lower panel's heading.
TEST(FirstGame, TheFirstRunPanelsHideTheDeckBehindThem) {
    TestDevice d;
    d.GoToTable();
    d.Frames(Game::Frames(1));
    ASSERT_GT(d.G().Count<ObjTutorial>(), 0) << "no first-run panels";
    const auto deck = DeckOnScreen(d);
    const int x = static_cast<int>(deck[0]), y = static_cast<int>(deck[1]);
    d.Screenshot(Artefact("first_run_panels.png"));
    // The bare veil beside the panels, at the deck's height.
    EXPECT_EQ(d.Pixel(x, y), d.Pixel(10, y)) << "the deck shows through the veil";
    EXPECT_EQ(d.Pixel(x + 30, y + 40), d.Pixel(10, y + 40));
}

}  // namespace
