// The first-run panels of the table room: where they stand in portrait and in landscape,
// the white veil behind them, the taps that walk through both pairs, the back key, and the
// setting that keeps them from coming back.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestDevice.h"
#include "ui/Tutorial.h"

namespace {

struct Panel {
    int image;
    double x, y;
    bool operator==(const Panel&) const = default;
};

std::vector<Panel> Panels(Game& g) {
    std::vector<Panel> out;
    for (ObjTutorial* t : g.All<ObjTutorial>()) out.push_back({t->Image, t->x, t->y});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Panel& p) {
    return os << "{" << p.image << " at " << p.x << "," << p.y << "}";
}

// The white veil at 0.9 over the dark table: every channel close to white.
bool Veiled(uint32_t argb) {
    const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return r > 215 && g > 215 && b > 215;
}

// The bare table: dark, bluish.
bool Bare(uint32_t argb) {
    const int r = (argb >> 16) & 255, b = argb & 255;
    return r < 120 && b > r;
}

double SettingOnDisk(TestDevice& d, const char* key) {
    rt::MapFileLoad load = d.G().Files.LoadMap("favicon.ico");
    EXPECT_EQ(load.status, rt::MapFileStatus::Ok);
    return load.map.Real(key, -1);
}

TestDeviceOptions Sized(int w, int h) {
    TestDeviceOptions o;
    o.w = w;
    o.h = h;
    return o;
}

TEST(TablePanels, PortraitStacksThePairEachOverItsOwnHalfAndTwoTapsEndIt) {
    TestDevice d(Sized(720, 1280));
    d.GoToTable();
    d.Frames(1);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{0, 360, 320}, {1, 360, 960}}));
    // The veil beside each picture, in both halves (the pictures are 600 wide, centred).
    for (int y : {40, 320, 600, 680, 960, 1240}) {
        EXPECT_TRUE(Veiled(d.Pixel(20, y))) << "y " << y;
        EXPECT_TRUE(Veiled(d.Pixel(700, y))) << "y " << y;
    }

    d.Tap(100, 1100);  // anywhere: the panels take every tap
    d.Frames(1);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{2, 360, 320}, {3, 360, 960}}));
    EXPECT_EQ(d.G().Setting("Tutorial"), 1);
    EXPECT_EQ(SettingOnDisk(d, "Tutorial"), 1);  // saved at once
    EXPECT_TRUE(Veiled(d.Pixel(20, 40)));

    d.Tap(600, 200);
    d.Frames(1);
    EXPECT_TRUE(Panels(d.G()).empty());
    EXPECT_EQ(SettingOnDisk(d, "Tutorial"), 1);
    for (int y : {40, 600, 1240}) EXPECT_TRUE(Bare(d.Pixel(20, y))) << "y " << y;
    int selects = 0;
    for (const std::string& s : d.P().SoundsPlayed()) selects += s == "SndSelect";
    EXPECT_EQ(selects, 4);  // every panel as it goes
}

TEST(TablePanels, LandscapePutsThePairSideBySideFirstOnTheLeft) {
    TestDevice d(Sized(1280, 720));
    d.GoToTable();
    d.Frames(1);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{0, 320, 360}, {1, 960, 360}}));
    for (int x : {40, 600, 680, 1240}) {
        EXPECT_TRUE(Veiled(d.Pixel(x, 20))) << "x " << x;
        EXPECT_TRUE(Veiled(d.Pixel(x, 700))) << "x " << x;
    }
    d.Tap(640, 360);
    d.Frames(1);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{2, 320, 360}, {3, 960, 360}}));
}

TEST(TablePanels, ATurnOfTheDeviceMovesEachPanelToItsPlaceInTheNewShape) {
    TestDevice d(Sized(720, 1280));
    d.GoToTable();
    d.Turn(0, 1280, 720);
    d.Frames(2);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{0, 320, 360}, {1, 960, 360}}));
    // The left panel veils the left half, the right one the right half.
    EXPECT_TRUE(Veiled(d.Pixel(10, 10)));
    EXPECT_TRUE(Veiled(d.Pixel(1270, 710)));
    d.Tap(640, 360);
    d.Frames(1);
    d.Turn(1, 720, 1280);
    d.Frames(2);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{2, 360, 320}, {3, 360, 960}}));
}

TEST(TablePanels, BackRemovesOnePanelOnlyAndTheyComeBackAtTheNextStart) {
    TestDevice d(Sized(720, 1280));
    d.GoToTable();
    d.Key(rt::KeyBack);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomTable);
    EXPECT_EQ(Panels(d.G()), (std::vector<Panel>{{1, 360, 960}}));
    EXPECT_EQ(SettingOnDisk(d, "Tutorial"), 0);
    // Left alone, the panel still veils its own half and nothing else.
    EXPECT_TRUE(Veiled(d.Pixel(20, 700)));
    EXPECT_TRUE(Bare(d.Pixel(20, 40)));
    // A tap on the lone panel of the first pair ends it without the second pair.
    d.Tap(360, 960);
    d.Frames(1);
    EXPECT_TRUE(Panels(d.G()).empty());
    EXPECT_EQ(SettingOnDisk(d, "Tutorial"), 0);

    TestDeviceOptions again = Sized(720, 1280);
    again.seedFolder = d.Folder();
    TestDevice next(again);
    next.GoToTable();
    EXPECT_EQ(Panels(next.G()).size(), 2u);
}

TEST(TablePanels, AFreshStartShowsTwoPairsAndTheNextStartNone) {
    TestDevice first;
    first.GoToTable();
    first.Frames(1);
    EXPECT_EQ(Panels(first.G()).size(), 2u);
    EXPECT_TRUE(Veiled(first.Pixel(20, 40)));
    first.Tap(360, 640);
    first.Frames(1);
    EXPECT_EQ(Panels(first.G()).size(), 2u);
    first.Tap(360, 640);
    first.Frames(1);
    EXPECT_TRUE(Panels(first.G()).empty());
    EXPECT_TRUE(Bare(first.Pixel(20, 40)));

    TestDeviceOptions again;
    again.seedFolder = first.Folder();
    TestDevice second(again);
    second.GoToTable();
    second.Frames(1);
    EXPECT_TRUE(Panels(second.G()).empty());
    EXPECT_TRUE(Bare(second.Pixel(20, 40)));
    EXPECT_TRUE(Bare(second.Pixel(20, 1240)));
}

}  // namespace
