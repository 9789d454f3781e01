// A first game as a newcomer plays it: what the app tells and asks before something cannot
// be undone, what a tap on the title and on the deck's icons does, how a PIN shows while it
// is typed. Every step is a touch or a key; the pictures go to build-test/artefacts/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/Icons.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"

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
    // A digit stands as tall as the line; dots sit low and small.
    EXPECT_GT(typing.Height(), 2 * hidden.Height())
        << "typing " << typing.Height() << " hidden " << hidden.Height();
    d.P().TypeText("34");
    d.Frames(Game::Frames(1.2));
    EXPECT_LT(FieldInk(d).Height(), typing.Height() / 2) << "a digit shows after its second";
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

}  // namespace
