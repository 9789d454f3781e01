// An idle screen costs nearly nothing: a frame that would show what the window shows already
// is neither drawn nor presented; whatever changes the picture, or loses it, is shown.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/View.h"
#include "tests/support/TestDevice.h"

namespace {

uint64_t Shown(TestDevice& d) {
    return d.P().Render().Presented();
}

std::vector<uint8_t> Screen(TestDevice& d) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    d.P().Render().ReadScreen(px, w, h);
    return px;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IdleScreen, AnUntouchedRoomIsShownThenNotAgain) {
    struct Case {
        const char* room;
        void (*reach)(TestDevice&);
        rt::RoomId id;
    };
    const Case cases[] = {
        {"title", [](TestDevice& d) { ASSERT_TRUE(d.RunUntilRoom(RoomTitle)); }, RoomTitle},
        {"table with the first-run panels", [](TestDevice& d) { d.GoToTable(); }, RoomTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        TestDevice d;
        const uint64_t before = Shown(d);
        c.reach(d);
        d.Frames(3);
        ASSERT_EQ(d.G().Room(), c.id);
        const uint64_t shown = Shown(d);
        EXPECT_GT(shown, before);
        d.Frames(120);
        EXPECT_EQ(Shown(d), shown);
        EXPECT_EQ(d.G().Room(), c.id);
    }
}

TEST(IdleScreen, ATapOnTheTitleIsShownWhenItMovesOn) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(3);
    const uint64_t shown = Shown(d);
    d.Press(300, 500);  // a finger down changes nothing on the title
    d.Frames(2);
    EXPECT_EQ(Shown(d), shown);
    d.Release();
    ASSERT_TRUE(d.RunUntilRoom(RoomTable, 5));
    d.Frames(2);
    EXPECT_GT(Shown(d), shown);
}

// A mark under pointer 0 while it is down, drawn last over everything.
struct ObjFingerMark : rt::Instance {
    void DrawTop(Game& g) override {
        const rt::PointerState p = g.P.Pointer(0);
        if (p.down) g.P.Render().FillRect(p.x - 10, p.y - 10, 20, 20, rt::White, 1);
    }
};

// A returning player's table, without the first-run panels, which hide what lies under them.
TestDeviceOptions Returning() {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 4}};
    return o;
}

TEST(IdleScreen, AFingerMovingWhatIsDrawnIsShownAndHoldingStillIsNot) {
    TestDevice d;
    d.GoToTable();
    d.G().Create<ObjFingerMark>(0, 0).depth = -20000;  // over the first-run panels too
    d.Frames(3);
    uint64_t shown = Shown(d);
    d.Press(200, 600);
    EXPECT_EQ(Shown(d), shown + 1);
    EXPECT_EQ(d.Pixel(200, 600) & 0xffffff, 0xffffffu);
    for (int i = 1; i <= 10; ++i) d.Move(200 + 3 * i, 600);  // every frame a move
    EXPECT_EQ(Shown(d), shown + 11);
    EXPECT_EQ(d.Pixel(230, 600) & 0xffffff, 0xffffffu);
    shown = Shown(d);
    d.Frames(30);  // held still
    EXPECT_EQ(Shown(d), shown);
    d.Release();
    EXPECT_EQ(Shown(d), shown + 1);
    EXPECT_NE(d.Pixel(230, 600) & 0xffffff, 0xffffffu);
}

TEST(IdleScreen, WhatChangesOrLosesThePictureIsShown) {
    struct Case {
        const char* what;
        void (*act)(TestDevice&);
        bool sameLook;  // the picture afterwards is the one before
    };
    const Case cases[] = {
        {"turned to landscape", [](TestDevice& d) { d.Turn(0, 1280, 720); }, false},
        {"window resized", [](TestDevice& d) { d.P().SetWindow(700, 1240); }, false},
        {"back from a pause", [](TestDevice& d) { d.P().PauseAndResume(); }, true},
        {"render targets lost", [](TestDevice& d) { d.P().LoseSurfaces(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice d;
        d.GoToTable();
        d.Frames(3);
        const std::vector<uint8_t> before = Screen(d);
        const uint64_t shown = Shown(d);
        c.act(d);
        d.Frames(3);
        EXPECT_GT(Shown(d), shown);
        if (c.sameLook) {
            EXPECT_TRUE(Screen(d) == before);
        }
        d.Frames(3);
        const uint64_t settled = Shown(d);
        d.Frames(60);
        EXPECT_EQ(Shown(d), settled);
    }
}

// A card on the table layer in a colour the test chooses; asking for a redraw of the table
// image draws it again.
struct ObjPaintedCard : rt::Instance {
    rt::Colour colour{220, 30, 30};
    void DrawTable(Game& g) override {
        g.DrawSprite(g.SpriteIndex("SprCardFaceBg"), 4, x, y, 1, 1, 0, colour, 1);
    }
};

TEST(IdleScreen, ARedrawIsShownOnlyWhenItsPixelsChange) {
    TestDevice d(Returning());
    d.GoToTable();
    Game& g = d.G();
    ObjPaintedCard& card = g.Create<ObjPaintedCard>(g.TableView.CentreX(), g.TableView.CentreY());
    g.TableRedraw = true;
    d.Frames(3);
    const auto at = ScrGetWinPos(g, card.x, card.y);
    const int cx = static_cast<int>(at[0]), cy = static_cast<int>(at[1]);
    const uint32_t red = d.Pixel(cx, cy);
    uint64_t shown = Shown(d);

    struct Step {
        const char* what;
        rt::Colour colour;
        bool screenLayer;  // a redraw of the screen-layer image, else of the table image
        bool shows;
    };
    const Step steps[] = {
        {"table image, same card", {220, 30, 30}, false, false},
        {"screen layer, nothing new", {220, 30, 30}, true, false},
        {"table image, card turned blue", {30, 30, 220}, false, true},
        {"table image, blue again", {30, 30, 220}, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        card.colour = s.colour;
        if (s.screenLayer)
            ScrGuiDrawEnable(g, 1);
        else
            g.TableRedraw = true;
        d.Frames(2);
        EXPECT_EQ(Shown(d), shown + (s.shows ? 1 : 0));
        shown = Shown(d);
    }
    EXPECT_NE(d.Pixel(cx, cy), red);
    const uint32_t blue = d.Pixel(cx, cy);
    EXPECT_GT(blue & 0xff, (blue >> 16) & 0xff);
}

TEST(IdleScreen, AScreenshotAfterIdleFramesIsTheFrameLastDrawn) {
    TestDevice d;
    d.GoToTable();
    d.Frames(3);
    const std::string drawn = d.Folder() + "/drawn.png", idle = d.Folder() + "/idle.png";
    // A frame that is drawn and shown (a resume shows its frame whatever it holds).
    d.P().PauseAndResume();
    const uint64_t shown = Shown(d);
    d.G().ScreenshotPath = drawn;
    d.Frames(1);
    ASSERT_EQ(Shown(d), shown + 1);
    d.Frames(30);
    ASSERT_EQ(Shown(d), shown + 1);
    d.G().ScreenshotPath = idle;  // taken in a frame that is not drawn
    d.Frames(1);
    ASSERT_EQ(Shown(d), shown + 1);
    const std::string a = ReadFile(drawn), b = ReadFile(idle);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b);
    ASSERT_TRUE(d.Screenshot(idle));  // and between frames
    EXPECT_TRUE(ReadFile(idle) == a);
}

}  // namespace
