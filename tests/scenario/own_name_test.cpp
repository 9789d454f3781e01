// A device alone names its player through the menu, as a user does: the hand button asks for
// a name when none is set and then adds the hand at once; the change-name button of the
// manage menu renames the player and the hand. Each answer is saved in the settings at once;
// a cancelled one changes nothing and closes the menu. And the hand panel of the tutorial,
// shown by the real hand button in front of the hand menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "table/Hands.h"
#include "tests/support/MenuTaps.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Tutorial.h"

namespace {

class OwnName : public ::testing::Test {
  protected:
    OwnName() : d(Options()) { d.GoToTable(); }
    static TestDeviceOptions Options() {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 1}};
        return o;
    }
    Game& g() { return d.G(); }

    void TapButton(const std::string& image, int nth = 0) { TapMenuButton(d, image, nth); }
    void Answer(const std::string& typed) {
        d.Frames(2);
        ASSERT_NE(g().First<ObjInput>(), nullptr) << "nothing is asked";
        d.P().TypeText(typed);
        d.Frames(1);
        d.P().PressReturn();
        d.Frames(4);
    }
    void Cancel() {
        d.Frames(2);
        ASSERT_NE(g().First<ObjInput>(), nullptr) << "nothing is asked";
        d.Key(rt::KeyBack);
        d.Frames(4);
    }
    std::string Prompt() {
        const ObjInput* in = g().First<ObjInput>();
        return in ? in->Instructions : "";
    }
    std::string NameOnDisk() {
        rt::MapFileLoad load = g().Files.LoadMap("favicon.ico");
        EXPECT_EQ(load.status, rt::MapFileStatus::Ok);
        return load.map.Text("MyName", "?");
    }
    std::vector<std::string> HandNames() {
        std::vector<std::string> out;
        for (ObjHand* h : g().All<ObjHand>()) out.push_back(h->HandName);
        return out;
    }
    std::string RowName() { return g().PGrid.Get(PCol::Name, 0).Text(); }

    // Names the player through the hand button, which then adds the hand.
    void NameThroughTheHandButton(const std::string& typed) {
        d.Key(rt::KeyMenu);
        TapButton("SprButtonHand");
        EXPECT_EQ(Prompt(), "Please enter your name");
        EXPECT_EQ(g().ServerWait, NetWait::OwnNameForHand);
        Answer(typed);
    }

    TestDevice d;
};

TEST_F(OwnName, TheHandButtonAsksForANameThenAddsTheHandAtOnce) {
    NameThroughTheHandButton("  Ann  ");
    EXPECT_EQ(g().SettingText("MyName"), "Ann");
    EXPECT_EQ(NameOnDisk(), "Ann");
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Ann"});
    EXPECT_EQ(g().MyHand, 1);
    EXPECT_EQ(RowName(), "Ann");
    EXPECT_EQ(g().ServerWait, NetWait::Nothing);
    EXPECT_FALSE(ScrMenuIsOpen(g()));
}

TEST_F(OwnName, ACancelledNameAddsNoHandAndClosesTheMenu) {
    for (bool byBack : {true, false}) {
        SCOPED_TRACE(byBack ? "back" : "empty");
        d.Key(rt::KeyMenu);
        TapButton("SprButtonHand");
        if (byBack)
            Cancel();
        else
            Answer("   ");
        EXPECT_EQ(g().SettingText("MyName"), "");
        EXPECT_EQ(NameOnDisk(), "");
        EXPECT_TRUE(HandNames().empty());
        EXPECT_EQ(g().ServerWait, NetWait::Nothing);
        EXPECT_EQ(g().NetType, NetRole::Alone);
        EXPECT_FALSE(ScrMenuIsOpen(g()));
    }
}

TEST_F(OwnName, ChangeNameRenamesThePlayerAndTheHand) {
    NameThroughTheHandButton("Ann");
    d.Key(rt::KeyMenu);
    TapButton("SprButtonManage");
    TapButton("SprButtonPlayer", 1);  // after "All Players": this device's player
    TapButton("SprButtonChangeName");
    EXPECT_EQ(Prompt(), "Enter your name");
    EXPECT_FALSE(ScrMenuIsOpen(g())) << "the button closed the menu behind the question";
    Answer("\b\b\bBo Li");  // the prefilled name rubbed out
    EXPECT_EQ(g().SettingText("MyName"), "Bo Li");
    EXPECT_EQ(NameOnDisk(), "Bo Li");
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Bo Li"});
    EXPECT_EQ(RowName(), "Bo Li");
    EXPECT_EQ(g().ServerWait, NetWait::Nothing);

    d.Key(rt::KeyMenu);
    TapButton("SprButtonManage");
    TapButton("SprButtonPlayer", 1);
    TapButton("SprButtonChangeName");
    Cancel();
    EXPECT_EQ(g().SettingText("MyName"), "Bo Li");
    EXPECT_EQ(NameOnDisk(), "Bo Li");
    EXPECT_EQ(HandNames(), std::vector<std::string>{"Bo Li"});
    EXPECT_FALSE(ScrMenuIsOpen(g()));
}

// The hand panel stands in front of the hand menu of a player who has a hand, once.
TEST_F(OwnName, TheHandPanelComesOnceBeforeTheHandMenuAndBackShowsItAgain) {
    NameThroughTheHandButton("Ann");
    d.Key(rt::KeyMenu);
    TapButton("SprButtonHand");
    ASSERT_NE(g().First<ObjTutorialPin>(), nullptr);
    EXPECT_TRUE(ScrMenuIsOpen(g()));
    for (ObjMenuParent* b : ScrMenuButtons(g()))
        EXPECT_STRNE(b->Image(), "SprButtonPHand") << "the hand menu opened behind the panel";

    // Back: the panel goes without the setting, and the hand button, run again, shows it again.
    d.Key(rt::KeyBack);
    d.Frames(2);
    EXPECT_EQ(g().Setting("Tutorial"), 1);
    ASSERT_EQ(g().Count<ObjTutorialPin>(), 1);

    // A tap: the setting moves on and the hand button goes on to the hand menu.
    d.Tap(100, 100);
    d.Frames(3);
    EXPECT_EQ(g().Count<ObjTutorialPin>(), 0);
    EXPECT_EQ(g().Setting("Tutorial"), 3);
    std::vector<std::string> labels;
    for (ObjMenuParent* b : ScrMenuButtons(g()))
        if (auto* p = dynamic_cast<ObjButtonPHand*>(b)) labels.push_back(p->HandName);
    EXPECT_EQ(labels, std::vector<std::string>{"Share Screen"});

    // Seen: the next press of the hand button goes straight to the hand menu.
    d.Key(rt::KeyMenu);  // closes the hand menu
    d.Frames(40);
    ASSERT_FALSE(ScrMenuIsOpen(g()));
    d.Key(rt::KeyMenu);
    TapButton("SprButtonHand");
    EXPECT_EQ(g().Count<ObjTutorialPin>(), 0);
    bool shareScreen = false;
    for (ObjMenuParent* b : ScrMenuButtons(g()))
        shareScreen |= b->Image() == std::string("SprButtonPHand");
    EXPECT_TRUE(shareScreen);
}

}  // namespace
