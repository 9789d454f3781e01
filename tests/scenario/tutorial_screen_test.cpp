// The two full-screen tutorial panels, met as a user meets them from the main menu: the
// network panel in front of the first join, and the hand panel in front of the hand button. A tap
// ends each and writes what was seen into the setting "Tutorial" at once; the back key ends one
// without touching it; a turn of the device moves a panel to the new centre; the join waits while
// the network panel is shown, and the hand button acts once the hand panel has gone, however it
// went.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/Hands.h"
#include "tests/support/MenuTaps.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Tutorial.h"

namespace {

// The white veil at 0.9 over the table: every channel close to white.
bool Veiled(uint32_t argb) {
    const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return r > 215 && g > 215 && b > 215;
}

double SettingOnDisk(TestDevice& d) {
    rt::MapFileLoad load = d.G().Files.LoadMap("favicon.ico");
    EXPECT_EQ(load.status, rt::MapFileStatus::Ok);
    return load.map.Real("Tutorial", -1);
}

int Sounds(TestDevice& d, const std::string& name) {
    int n = 0;
    for (const std::string& s : d.P().SoundsPlayed()) n += s == name;
    return n;
}

TEST(TutorialSetting, EachPanelSeenMovesTheSettingOnAsItsTableSays) {
    struct Case {
        int from, afterNet, afterPin;
    };
    for (const Case c :
         {Case{0, 2, 3}, Case{1, 2, 3}, Case{2, 2, 4}, Case{3, 4, 3}, Case{4, 4, 4}}) {
        EXPECT_EQ(ScrTutorialAfterNet(c.from), c.afterNet) << "from " << c.from;
        EXPECT_EQ(ScrTutorialAfterPin(c.from), c.afterPin) << "from " << c.from;
    }
}

// The first-run table panels put away by the back key, one a press: the setting stays 0.
void PutAwayTablePanels(TestDevice& d) {
    for (int i = 0; i < 2; ++i) {
        d.Key(rt::KeyBack);
        d.Frames(1);
    }
    ASSERT_EQ(d.G().First<ObjTutorial>(), nullptr);
}

TestDeviceOptions WithTutorial(int seen, const std::string& name = "") {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", seen}};
    if (!name.empty()) o.settings.push_back({"MyName", name});
    return o;
}

// Labels of the open menu's hand buttons ("Share Screen" and the players').
std::vector<std::string> HandMenu(Game& g) {
    std::vector<std::string> out;
    for (ObjMenuParent* b : ScrMenuButtons(g))
        if (auto* p = dynamic_cast<ObjButtonPHand*>(b)) out.push_back(p->HandName);
    return out;
}

// Ann, named already, adds her hand, then presses Add Hand again: the hand panel stands in
// front of the hand menu.
class HandPanel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        d = std::make_unique<TestDevice>(WithTutorial(GetParam(), "Ann"));
        d->GoToTable();
        if (GetParam() == 0) PutAwayTablePanels(*d);
        d->Key(rt::KeyMenu);
        TapMenuButton(*d, "SprButtonHand");  // her hand, at once
        ASSERT_EQ(g().Count<ObjHand>(), 1);
        d->Frames(30);
        d->Key(rt::KeyMenu);
        TapMenuButton(*d, "SprButtonHand");
        d->Frames(1);
        ASSERT_NE(g().First<ObjTutorialPin>(), nullptr);
        ASSERT_TRUE(HandMenu(g()).empty()) << "the hand menu waits behind the panel";
        selectsBefore = Sounds(*d, "SndSelect");
    }
    Game& g() { return d->G(); }
    std::unique_ptr<TestDevice> d;
    int selectsBefore = 0;
};

TEST_P(HandPanel, ATapAnywhereEndsItSavesWhatWasSeenAndTheHandMenuOpens) {
    // Over the whole screen: corners and edges veiled, the picture in the middle.
    for (auto [x, y] : {std::pair{5, 5}, {715, 5}, {5, 1275}, {715, 1275}, {360, 100}})
        EXPECT_TRUE(Veiled(d->Pixel(x, y))) << x << "," << y;
    EXPECT_FALSE(Veiled(d->Pixel(360, 640)));

    d->Tap(600, 1200);  // far from the picture: the panel takes every tap
    d->Frames(1);
    EXPECT_EQ(g().First<ObjTutorialPin>(), nullptr);
    EXPECT_EQ(g().Setting("Tutorial"), ScrTutorialAfterPin(GetParam()));
    EXPECT_EQ(SettingOnDisk(*d), ScrTutorialAfterPin(GetParam()));  // saved at once
    EXPECT_EQ(Sounds(*d, "SndSelect"), selectsBefore + 1);
    EXPECT_EQ(HandMenu(g()), std::vector<std::string>{"Share Screen"});
    d->Frames(45);
    EXPECT_FALSE(Veiled(d->Pixel(5, 1275)));
}

TEST_P(HandPanel, TheBackKeyEndsItWithoutTheSettingAndTheHandButtonShowsItAgain) {
    d->Key(rt::KeyBack);
    d->Frames(1);
    EXPECT_EQ(g().Room(), RoomTable);  // one step back only
    EXPECT_EQ(g().Setting("Tutorial"), GetParam());
    EXPECT_EQ(SettingOnDisk(*d), GetParam());
    EXPECT_EQ(g().Count<ObjTutorialPin>(), 1) << "the hand button ran again";
    EXPECT_TRUE(HandMenu(g()).empty());
}

TEST_P(HandPanel, ATurnOfTheDeviceCentresItOnTheNewShapeAndTakesTheMenuAway) {
    d->Turn(0, 1280, 720);
    d->Frames(2);
    const ObjTutorialPin* pin = g().First<ObjTutorialPin>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->x, 640);
    EXPECT_EQ(pin->y, 360);
    EXPECT_EQ(pin->xscale, 1);  // 720 / 720 on the short side
    for (auto [x, y] : {std::pair{5, 5}, {1275, 5}, {5, 715}, {1275, 715}})
        EXPECT_TRUE(Veiled(d->Pixel(x, y))) << x << "," << y;
    // The turn took the menu and its hand button: the tap ends the panel and nothing else.
    d->Tap(640, 360);
    d->Frames(2);
    EXPECT_EQ(g().Count<ObjTutorialPin>(), 0);
    EXPECT_EQ(g().Setting("Tutorial"), ScrTutorialAfterPin(GetParam()));
    EXPECT_TRUE(HandMenu(g()).empty());
    EXPECT_EQ(g().Count<ObjHand>(), 1);
}

INSTANTIATE_TEST_SUITE_P(FromEverySettingBelowThree, HandPanel, ::testing::Values(0, 1, 2));

// The join, from the main menu's join button, by a player with no name yet: the network panel
// in front, the join waiting behind it.
class NetPanel : public ::testing::TestWithParam<int> {};

TEST_P(NetPanel, TheFirstJoinWaitsForItsTapAndTheNextJoinGoesWithoutIt) {
    TestDevice d(WithTutorial(GetParam()));
    d.GoToTable();
    if (GetParam() == 0) PutAwayTablePanels(d);
    d.Key(rt::KeyMenu);
    TapMenuButton(d, "SprButtonJoin");
    d.Frames(30);
    ASSERT_NE(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().First<ObjInput>(), nullptr) << "the join went on behind the panel";
    EXPECT_TRUE(Veiled(d.Pixel(5, 5)));

    d.Tap(100, 100);
    d.Frames(3);
    EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().Setting("Tutorial"), ScrTutorialAfterNet(GetParam()));
    EXPECT_EQ(SettingOnDisk(d), ScrTutorialAfterNet(GetParam()));
    // The join's first step: the name it needs.
    const ObjInput* input = d.G().First<ObjInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->Instructions, "Enter your name");

    d.Key(rt::KeyBack);  // no name after all: the join ends
    d.Frames(3);
    ASSERT_EQ(d.G().First<ObjInput>(), nullptr);
    d.Key(rt::KeyMenu);
    TapMenuButton(d, "SprButtonJoin");
    d.Frames(3);
    EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr) << "shown once";
    EXPECT_NE(d.G().First<ObjInput>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FromEverySettingItShowsFor, NetPanel, ::testing::Values(0, 1, 3));

TEST(NetPanelSeen, BackEndsItWithoutTheSettingAndTheJoinGoesOn) {
    TestDevice d(WithTutorial(3));
    d.GoToTable();
    d.Key(rt::KeyMenu);
    TapMenuButton(d, "SprButtonJoin");
    d.Frames(2);
    ASSERT_NE(d.G().First<ObjTutorialNet>(), nullptr);
    d.Key(rt::KeyBack);
    d.Frames(3);
    EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().Setting("Tutorial"), 3);
    EXPECT_EQ(SettingOnDisk(d), 3);
    EXPECT_NE(d.G().First<ObjInput>(), nullptr);
}

}  // namespace
