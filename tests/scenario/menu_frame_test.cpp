// The menus' frame as a player meets it: the menu key and the menu button open and close the
// main menu, the buttons slide up over a dimmed table, a drag scrolls a long menu within its
// limits and presses nothing, a short drag still presses, and a turn of the device closes it.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "game/Hit.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Buttons.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"

namespace {

// The kinds of the open menu's buttons, in order, by their images.
std::vector<std::string> MenuImages(Game& g) {
    std::vector<std::string> out;
    for (ObjMenuParent* b : ScrMenuButtons(g)) out.push_back(b->Image());
    return out;
}

class MenuFrame : public ::testing::Test {
  protected:
    explicit MenuFrame(TestDeviceOptions o = TableOptions()) : d(o) { WalkToTable(d); }
    Game& g() { return d.G(); }
    // Long enough for every button to slide in, staggered as they are.
    void Settle() { d.Frames(Game::Frames(2)); }
    void OpenByKey() {
        d.Key(rt::KeyMenu);
        Settle();
    }
    // A tap in the middle of the menu button, where the player sees it.
    void TapMenuButton() {
        ObjOptions* o = g().First<ObjOptions>();
        ASSERT_NE(o, nullptr);
        const auto box = ScrOutlineBox(g(), *o, 0);
        d.Tap(static_cast<float>((box[0] + box[2]) / 2), static_cast<float>((box[1] + box[3]) / 2));
    }
    std::vector<double> ButtonYs() {
        std::vector<double> out;
        for (ObjMenuParent* b : ScrMenuButtons(g())) out.push_back(b->y);
        return out;
    }

    TestDevice d;
};

}  // namespace

TEST_F(MenuFrame, MenuButtonOpensTheMenuAndTheMenuKeyClosesIt) {
    const size_t sounds = d.P().SoundsPlayed().size();
    TapMenuButton();
    Settle();
    ASSERT_TRUE(ScrMenuIsOpen(g()));
    EXPECT_EQ(g().First<ObjOptions>(), nullptr) << "the menu button steps aside";
    // Alone, without a name or a hand: no manage and no hand-view button.
    EXPECT_EQ(MenuImages(g()),
              (std::vector<std::string>{"SprButtonDeck", "SprButtonHand", "SprButtonHost",
                                        "SprButtonJoin", "SprButtonClear", "SprButtonResize",
                                        "SprButtonSaveLayout"}));
    const std::vector<std::string> played(d.P().SoundsPlayed().begin() + sounds,
                                          d.P().SoundsPlayed().end());
    EXPECT_NE(std::find(played.begin(), played.end(), "SndMenu"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "SndButton"), played.end());

    // Each button rests in its slot: one column in portrait, half a slot below the top.
    const MenuSlots s = ScrMenuSlots(g());
    const std::vector<ObjMenuParent*> buttons = ScrMenuButtons(g());
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_DOUBLE_EQ(buttons[i]->x, g().WinW / 2.0);
        EXPECT_DOUBLE_EQ(buttons[i]->y, s.FirstY + i * s.SlotH);
        EXPECT_NEAR(buttons[i]->DrawnW(g()), 0.8 * g().WinW, 1e-6);
    }

    d.Key(rt::KeyMenu);
    d.Frames(1);
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_TRUE(ScrMenuButtons(g()).empty());
    EXPECT_NE(g().First<ObjOptions>(), nullptr) << "the menu button comes back";
}

TEST_F(MenuFrame, TheTableIsDimmedUnderAnOpenMenuAndNotOnceItCloses) {
    // A spot of the table below the last button.
    const int x = g().WinW / 2, y = g().WinH - 40;
    d.Frames(2);
    const uint32_t before = d.Pixel(x, y);
    OpenByKey();
    ASSERT_LT(ScrMenuButtons(g()).back()->y + ScrMenuSlots(g()).SlotH, y);
    const uint32_t dimmed = d.Pixel(x, y);
    auto level = [](uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); };
    EXPECT_LT(level(dimmed), 0.7 * level(before));
    d.Key(rt::KeyMenu);
    d.Frames(Game::Frames(MenuSlideOutSeconds) + 2);
    EXPECT_EQ(d.Pixel(x, y), before);
}

TEST_F(MenuFrame, ButtonsSlideUpFromBelowTheScreen) {
    d.Key(rt::KeyMenu);
    d.Frames(2);
    // The first button is still on its way up: the window's bottom half is dimmed but no
    // button face shows at its slot yet.
    ObjMenuParent* first = ScrMenuButtons(g()).front();
    const double home = first->y;
    d.Frames(1);
    const uint32_t early = d.Pixel(g().WinW / 2, static_cast<int>(home));
    Settle();
    const uint32_t late = d.Pixel(g().WinW / 2, static_cast<int>(home));
    EXPECT_NE(early, late) << "the button arrives at its slot";
}

TEST_F(MenuFrame, AShortMenuDoesNotMoveWhenDragged) {
    OpenByKey();
    const std::vector<double> before = ButtonYs();
    ObjMenuParent* b = ScrMenuButtons(g())[2];
    for (const float dy : {200.f, -200.f}) {
        SCOPED_TRACE(dy);
        d.Drag(b->x, static_cast<float>(b->y), b->x, static_cast<float>(b->y + dy));
        EXPECT_EQ(ButtonYs(), before);
        EXPECT_TRUE(ScrMenuIsOpen(g())) << "a scroll presses nothing";
    }
}

namespace {

// A wide, low window: two columns of buttons that do not all fit above one another.
class LongMenu : public MenuFrame {
  protected:
    LongMenu() : MenuFrame(Wide()) {}
    static TestDeviceOptions Wide() {
        TestDeviceOptions o = TableOptions(1280, 300);
        return o;
    }
};

}  // namespace

TEST_F(LongMenu, ADragScrollsWithinBothLimitsAndPressesNothing) {
    OpenByKey();
    const MenuSlots s = ScrMenuSlots(g());
    ASSERT_EQ(s.Columns, 2);
    std::vector<ObjMenuParent*> buttons = ScrMenuButtons(g());
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_DOUBLE_EQ(buttons[0]->x, std::round(0.275 * g().WinW));
    EXPECT_DOUBLE_EQ(buttons[1]->x, std::round(0.275 * 2.6364 * g().WinW));
    EXPECT_DOUBLE_EQ(buttons.back()->y, s.FirstY + 3 * s.SlotH);
    const double h = buttons.back()->DrawnH(g());
    const double home = buttons.back()->y;
    const int decks = g().Count<ObjDeck>();

    // Up by far more than the menu is long: the last button stops above the bottom edge.
    ObjMenuParent* grab = buttons[0];
    d.Press(grab->x, static_cast<float>(grab->y));
    d.MoveTo(grab->x, static_cast<float>(grab->y - 60), 6);
    const double partway = g().Find<ObjMenuParent>(buttons.back()->id)->y;
    EXPECT_NEAR(partway, home - 60, 1e-6) << "the buttons follow the finger";
    d.MoveTo(grab->x, -2000, 6);
    d.Release();
    ASSERT_TRUE(ScrMenuIsOpen(g())) << "the deck button under the finger was not pressed";
    buttons = ScrMenuButtons(g());
    EXPECT_NEAR(buttons.back()->y, g().WinH - MenuEdgeHeights * h, 1e-6);
    EXPECT_EQ(g().Count<ObjDeck>(), decks);

    // Down again past the top: the menu stops where it opened.
    d.Drag(buttons[2]->x, static_cast<float>(buttons[2]->y), buttons[2]->x, 3000, 8);
    buttons = ScrMenuButtons(g());
    EXPECT_NEAR(buttons.back()->y, home, 1e-6);
    EXPECT_EQ(g().Count<ObjDeck>(), decks);
    EXPECT_TRUE(ScrMenuIsOpen(g()));
}

TEST_F(LongMenu, TwentyPixelsStillPressTheButtonAndTwentyOneScroll) {
    struct Case {
        float dy;
        bool pressed;
    };
    for (const Case c : {Case{20, true}, Case{-20, true}, Case{21, false}, Case{-21, false}}) {
        SCOPED_TRACE(c.dy);
        OpenByKey();
        // The deck button: pressing it closes the menu and lays a new deck.
        ObjButtonDeck* deck = g().First<ObjButtonDeck>();
        ASSERT_NE(deck, nullptr);
        const int decks = g().Count<ObjDeck>();
        d.Drag(deck->x, static_cast<float>(deck->y), deck->x, static_cast<float>(deck->y + c.dy),
               4);
        d.Frames(1);
        EXPECT_EQ(!ScrMenuIsOpen(g()), c.pressed);
        EXPECT_EQ(g().Count<ObjDeck>(), decks + (c.pressed ? 1 : 0));
        if (ScrMenuIsOpen(g())) d.Key(rt::KeyMenu);
        d.Frames(2);
    }
}

TEST_F(LongMenu, TheWheelAndPageKeysScrollWithinTheSameLimits) {
    OpenByKey();
    std::vector<ObjMenuParent*> buttons = ScrMenuButtons(g());
    const double home = buttons.back()->y, h = buttons.back()->DrawnH(g());
    d.P().ScrollWheel(-1);
    d.Frames(1);
    const double oneNotch = ScrMenuButtons(g()).back()->y;
    EXPECT_LT(oneNotch, home) << "the wheel towards the user brings later buttons up";
    for (int i = 0; i < 30; ++i) d.Key(rt::KeyPageDown);
    EXPECT_NEAR(ScrMenuButtons(g()).back()->y, g().WinH - MenuEdgeHeights * h, 1e-6);
    for (int i = 0; i < 30; ++i) d.Key(rt::KeyPageUp);
    EXPECT_NEAR(ScrMenuButtons(g()).back()->y, home, 1e-6);
    d.P().ScrollWheel(3);
    d.Frames(1);
    EXPECT_NEAR(ScrMenuButtons(g()).back()->y, home, 1e-6);
}

TEST_F(MenuFrame, ATurnOfTheDeviceClosesTheMenu) {
    OpenByKey();
    ASSERT_FALSE(ScrMenuButtons(g()).empty());
    d.Turn(0, 1280, 720);
    d.Frames(1);
    EXPECT_TRUE(ScrMenuButtons(g()).empty()) << "the buttons go at once";
    d.Frames(Game::Frames(MenuTurnCloseSeconds) + 1);
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_NE(g().First<ObjOptions>(), nullptr);
    // The next menu is laid out for the new shape: two columns.
    OpenByKey();
    EXPECT_DOUBLE_EQ(ScrMenuButtons(g())[1]->x, std::round(0.275 * 2.6364 * 1280));
}

TEST_F(MenuFrame, APressBelowTheButtonsLandsOnTheBackdropAndKeepsTheMenu) {
    OpenByKey();
    const double below = ScrMenuButtons(g()).back()->y + ScrMenuSlots(g()).SlotH;
    ASSERT_LT(below, g().WinH);
    const int cards = g().Count<ObjCardDeckParent>();
    d.Press(g().WinW / 2.f, static_cast<float>(below));
    EXPECT_NE(g().Find<ObjMenuBg>(g().MouseSelect), nullptr)
        << "the table under it is out of reach";
    d.Release();
    EXPECT_TRUE(ScrMenuIsOpen(g()));
    EXPECT_EQ(g().Count<ObjCardDeckParent>(), cards);
}
