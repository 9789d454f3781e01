// The first-run panels of the table room: where they stand in portrait and in landscape,
// the white veil behind them, the taps that walk through both pairs, the back key, and the
// setting that keeps them from coming back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/Cards.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"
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

namespace {

// The panels' words below their pictures: the rows of the lower half of each panel that hold
// dark ink, as a signature of what they say.
std::vector<uint32_t> WordsOf(TestDevice& d, const ObjTutorial& t) {
    const double half = 300 * t.xscale;  // the pictures are 600 across
    std::vector<uint32_t> out;
    for (int y = static_cast<int>(t.y + 0.5 * half); y < static_cast<int>(t.y + half); y += 2)
        for (int x = static_cast<int>(t.x - half); x < static_cast<int>(t.x + half); x += 2)
            out.push_back(d.Pixel(x, y));
    return out;
}

// On a desktop with a mouse and no touch screen the panels are told in the desktop's own
// words (the mouse, Ctrl + drag, the wheel, M and Esc): each of the four differs from what a
// touch screen shows in its words and is the same in its title and picture.
TEST(TablePanels, ADesktopWithoutATouchScreenShowsThePanelsInItsOwnWords) {
    TestDevice touch(Sized(1280, 720)), desk(Sized(1280, 720));
    desk.P().SetTouchScreen(false);
    const std::string dir = std::string(TAVLIO_ASSET_DIR) + "/../artefacts";
    for (int pair = 0; pair < 2; ++pair) {
        for (TestDevice* d : {&touch, &desk}) {
            if (pair == 0)
                d->GoToTable();
            else
                d->Tap(640, 360);
            d->Frames(2);
            d->Screenshot(dir + "/panels_" + (d == &desk ? "desktop_" : "touch_") +
                          std::to_string(pair) + ".png");
        }
        const std::vector<ObjTutorial*> a = touch.G().All<ObjTutorial>();
        const std::vector<ObjTutorial*> b = desk.G().All<ObjTutorial>();
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE("picture " + std::to_string(a[i]->Image));
            ASSERT_EQ(a[i]->Image, b[i]->Image);
            EXPECT_NE(WordsOf(touch, *a[i]), WordsOf(desk, *b[i]));
            // The title above the picture is the same.
            const int x = static_cast<int>(a[i]->x),
                      y = static_cast<int>(a[i]->y - 252 * a[i]->xscale);
            for (int dx = -100; dx <= 100; dx += 5)
                EXPECT_EQ(touch.Pixel(x + dx, y), desk.Pixel(x + dx, y));
        }
    }
}

}  // namespace

namespace {

// What the "Take and give" panel tells, done as it tells: a drag off a deck takes its top
// card; a tap selects the deck, and a drag of it then carries the whole deck.
class PanelGestures : public ZoomedEmptyTable {};

TEST_F(PanelGestures, TheTakeAndGiveWordsAreWhatTheGesturesDo) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    const rt::InstId id = deck.id;
    d.Frames(1);
    d.DragTable(Cx(), Cy(), Cx() + 100, Cy());
    d.Hold(0.6);
    ASSERT_NE(g().Find<ObjDeck>(id), nullptr);
    EXPECT_EQ(g().Find<ObjDeck>(id)->Size(), 2) << "the top card came off";
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    EXPECT_EQ(g().First<ObjCard>()->ImgNum, 3);
    EXPECT_NEAR(g().First<ObjCard>()->x, Cx() + 100, 5);

    d.TapTable(Cx(), Cy());
    d.DragTable(Cx(), Cy(), Cx(), Cy() + 120);
    d.Hold(0.6);
    ObjDeck* moved = g().Find<ObjDeck>(id);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Size(), 2) << "carried whole";
    EXPECT_NEAR(moved->y, Cy() + 120, 5);
    EXPECT_EQ(g().Count<ObjCard>(), 1);
}

}  // namespace
