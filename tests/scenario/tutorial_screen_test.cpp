// The two full-screen tutorial panels: the network panel in front of the first join, and the
// hand panel in front of the hand button. A tap ends each and writes what was seen into the
// setting "Tutorial" at once; the back key ends one without touching it; a turn of the device
// moves a panel to the new centre; the join waits while the network panel is shown, and the
// hand button acts once the hand panel has gone, however it went.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Hosting.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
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

// A stand-in for the menu's hand button: what matters here is that the panel releases it
// again, where the pointer is, once the panel goes.
struct StandInButton : rt::Instance {
    std::vector<std::array<double, 2>> releases;
    bool Release(Game& g, const rt::PointerAt& p, int&) override {
        g.MouseSelect = rt::None;
        releases.push_back({p.x, p.y});
        return true;
    }
};

class HandPanel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", GetParam()}, {"MyName", "Ann"}};
        d = std::make_unique<TestDevice>(o);
        d->GoToTable();
        if (GetParam() == 0) PutAwayTablePanels(*d);
        button = d->G().Create<StandInButton>(0, 0).id;
        ScrShowPinTutorial(d->G(), button);
        d->Frames(1);
    }
    Game& g() { return d->G(); }
    StandInButton* Button() { return g().Find<StandInButton>(button); }
    std::unique_ptr<TestDevice> d;
    rt::InstId button = rt::None;
};

TEST_P(HandPanel, ATapAnywhereEndsItSavesWhatWasSeenAndTheHandButtonActs) {
    ASSERT_NE(g().First<ObjTutorialPin>(), nullptr);
    // Over the whole screen: corners and edges veiled, the picture in the middle.
    for (auto [x, y] : {std::pair{5, 5}, {715, 5}, {5, 1275}, {715, 1275}, {360, 100}})
        EXPECT_TRUE(Veiled(d->Pixel(x, y))) << x << "," << y;
    EXPECT_FALSE(Veiled(d->Pixel(360, 640)));

    d->Tap(600, 1200);  // far from the picture: the panel takes every tap
    d->Frames(1);
    EXPECT_EQ(g().First<ObjTutorialPin>(), nullptr);
    EXPECT_EQ(g().Setting("Tutorial"), ScrTutorialAfterPin(GetParam()));
    EXPECT_EQ(SettingOnDisk(*d), ScrTutorialAfterPin(GetParam()));  // saved at once
    EXPECT_EQ(Sounds(*d, "SndSelect"), 1);
    ASSERT_NE(Button(), nullptr);
    ASSERT_EQ(Button()->releases.size(), 1u);
    EXPECT_EQ(Button()->releases[0][0], 600);
    EXPECT_EQ(Button()->releases[0][1], 1200);
    EXPECT_FALSE(Veiled(d->Pixel(5, 5)));
}

TEST_P(HandPanel, TheBackKeyEndsItWithoutTheSettingAndTheHandButtonStillActs) {
    d->Key(rt::KeyBack);
    d->Frames(1);
    EXPECT_EQ(g().First<ObjTutorialPin>(), nullptr);
    EXPECT_EQ(g().Room(), RoomTable);  // one step back only
    EXPECT_EQ(g().Setting("Tutorial"), GetParam());
    EXPECT_EQ(SettingOnDisk(*d), GetParam());
    ASSERT_NE(Button(), nullptr);
    EXPECT_EQ(Button()->releases.size(), 1u);
}

TEST_P(HandPanel, ATurnOfTheDeviceCentresItOnTheNewShape) {
    d->Turn(0, 1280, 720);
    d->Frames(2);
    const ObjTutorialPin* pin = g().First<ObjTutorialPin>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->x, 640);
    EXPECT_EQ(pin->y, 360);
    EXPECT_EQ(pin->xscale, 1);  // 720 / 720 on the short side
    for (auto [x, y] : {std::pair{5, 5}, {1275, 5}, {5, 715}, {1275, 715}})
        EXPECT_TRUE(Veiled(d->Pixel(x, y))) << x << "," << y;
    EXPECT_TRUE(Button()->releases.empty());
}

INSTANTIATE_TEST_SUITE_P(FromEverySettingBelowThree, HandPanel, ::testing::Values(0, 1, 2));

TEST(HandPanelAlone, AButtonGoneMeanwhileIsNotReleased) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice d(o);
    d.GoToTable();
    const rt::InstId button = d.G().Create<StandInButton>(0, 0).id;
    ScrShowPinTutorial(d.G(), button);
    d.G().Destroy(button);
    d.Tap(360, 640);
    d.Frames(2);
    EXPECT_EQ(d.G().First<ObjTutorialPin>(), nullptr);
    EXPECT_EQ(d.G().Setting("Tutorial"), 3);
}

// The join, as the join button starts it: the network panel in front, the join step waiting.
class NetPanel : public ::testing::TestWithParam<int> {};

TEST_P(NetPanel, TheJoinWaitsForItsTapThenGoesOn) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", GetParam()}};  // no name yet: the join asks for it first
    TestDevice d(o);
    d.GoToTable();
    if (GetParam() == 0) PutAwayTablePanels(d);
    const int before = static_cast<int>(d.G().Setting("Tutorial"));
    ASSERT_TRUE(ScrShowNetTutorial(d.G()));
    ScrNetJoinButton(d.G());
    d.Frames(30);
    ASSERT_NE(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().First<ObjInput>(), nullptr) << "the join went on behind the panel";
    EXPECT_TRUE(Veiled(d.Pixel(5, 5)));

    d.Tap(100, 100);
    d.Frames(3);
    EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().Setting("Tutorial"), ScrTutorialAfterNet(before));
    EXPECT_EQ(SettingOnDisk(d), ScrTutorialAfterNet(before));
    // The join's first step: the name it needs.
    const ObjInput* input = d.G().First<ObjInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->Instructions, "Enter your name");
}

INSTANTIATE_TEST_SUITE_P(FromEverySettingItShowsFor, NetPanel, ::testing::Values(0, 1, 3));

TEST(NetPanelSeen, ItIsNotShownAgainOnceSeen) {
    for (int seen : {2, 4}) {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", seen}};
        TestDevice d(o);
        d.GoToTable();
        EXPECT_FALSE(ScrShowNetTutorial(d.G())) << seen;
        EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr);
    }
}

TEST(NetPanelSeen, BackEndsItWithoutTheSettingAndTheJoinGoesOn) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 3}};
    TestDevice d(o);
    d.GoToTable();
    ScrShowNetTutorial(d.G());
    ScrNetJoinButton(d.G());
    d.Frames(2);
    d.Key(rt::KeyBack);
    d.Frames(3);
    EXPECT_EQ(d.G().First<ObjTutorialNet>(), nullptr);
    EXPECT_EQ(d.G().Setting("Tutorial"), 3);
    EXPECT_EQ(SettingOnDisk(d), 3);
    EXPECT_NE(d.G().First<ObjInput>(), nullptr);
}

}  // namespace
