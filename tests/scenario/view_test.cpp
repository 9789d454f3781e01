// The screen and the view: orientation turns, the screen-layer modes, the trash target, and
// what the table room shows.

#include <gtest/gtest.h>

#include <cmath>

#include "game/View.h"
#include "input/Delete.h"
#include "shell/Orient.h"
#include "shell/Start.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

struct Rgb {
    int r, g, b;
};
Rgb Split(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
            static_cast<int>(argb & 255)};
}
int Distance(Rgb a, rt::Colour c) {
    return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
}

class TableRoom : public ::testing::Test {
  protected:
    TableRoom() { d.GoToTable(); }
    Game& g() { return d.G(); }
    TestDevice d;
};

TEST_F(TableRoom, StartsPortraitWithAnUnturnedViewOfTheWindowsAspect) {
    EXPECT_EQ(g().Orient, 1);
    EXPECT_EQ(g().TableView.angle, 0);
    EXPECT_NEAR(g().TableView.w / g().TableView.h, 720.0 / 1280.0, 1e-9);
    EXPECT_NEAR(g().TableView.CentreX(), g().TableW / 2, 1e-9);
    EXPECT_NEAR(g().TableView.CentreY(), g().TableH / 2, 1e-9);
}

TEST_F(TableRoom, TurningToLandscapeTurnsTheViewAndSwapsItsSides) {
    const double cx = g().TableView.CentreX(), cy = g().TableView.CentreY();
    d.Turn(0, 1280, 720);
    d.Frames(1);
    EXPECT_EQ(g().Orient, 0);
    EXPECT_EQ(g().TableView.angle, -90);
    EXPECT_GT(g().TableView.w, g().TableView.h);
    EXPECT_NEAR(g().TableView.w / g().TableView.h, 1280.0 / 720.0, 1e-9);
    EXPECT_NEAR(g().TableView.CentreX(), cx, 1e-9);
    EXPECT_NEAR(g().TableView.CentreY(), cy, 1e-9);
    EXPECT_EQ(g().WinW, 1280);

    const double w = g().TableView.w, h = g().TableView.h;
    d.Turn(2, 1280, 720);
    d.Frames(1);
    EXPECT_EQ(g().TableView.angle, -90 + 180);
    EXPECT_DOUBLE_EQ(g().TableView.w, w);
    EXPECT_DOUBLE_EQ(g().TableView.h, h);
}

TEST_F(TableRoom, TurnWaitsUntilTheWindowHasTurned) {
    d.P().SetOrientation(0);  // the device says landscape, the window is still portrait
    d.Frames(3);
    EXPECT_EQ(g().Orient, 1);
    EXPECT_EQ(g().TableView.angle, 0);
    d.P().SetWindow(1280, 720);
    d.Frames(1);
    EXPECT_EQ(g().Orient, 0);
    EXPECT_EQ(g().TableView.angle, -90);
}

TEST_F(TableRoom, ResizedDesktopWindowKeepsTheViewsAspect) {
    d.P().SetWindow(900, 1280);  // still portrait, another shape
    d.Frames(2);
    EXPECT_NEAR(g().TableView.w / g().TableView.h, 900.0 / 1280.0, 1e-9);
    EXPECT_EQ(g().WinW, 900);
}

TEST_F(TableRoom, ScreenLayerModes) {
    struct Case {
        int guiDraw, handsOnSurface, mode, want;
    };
    const Case cases[] = {
        {-1, 0, 1, -1}, {1, 1, 1, -1},  {0, 0, 1, 1},   {-1, 1, 2, 1},
        {1, 0, 0, 0},   {1, 0, -1, -1}, {0, 0, -7, -1}, {0, 0, 5, 1},
    };
    for (const auto& c : cases) {
        g().GuiDraw = c.guiDraw;
        g().HandsOnSurface = c.handsOnSurface;
        ScrGuiDrawEnable(g(), c.mode);
        EXPECT_EQ(g().GuiDraw, c.want)
            << c.guiDraw << "," << c.handsOnSurface << " mode " << c.mode;
    }
}

TEST_F(TableRoom, CarryHandsThingsToTheScreenLayerAndShowsTheTrashToDealersOnly) {
    struct Case {
        const char* who;
        int netType;
        int ownRow;  // -1: this device has no row
        double deal;
        bool trash;
    };
    const Case cases[] = {
        {"alone", 0, 0, 1, true},
        {"client dealer", 3, 1, 1, true},
        {"client who is not the dealer", 3, 1, 0, false},
        {"client missing from the table", 3, -1, 0, true},
    };
    for (const auto& c : cases) {
        for (ObjDelete* del : g().All<ObjDelete>()) g().Destroy(*del);
        g().NetType = c.netType;
        g().PGrid.Resize(9, 2);
        g().PGrid.Set(PCol::Id, 0, c.ownRow == 0 ? g().Setting("TempId") : 77.0);
        g().PGrid.Set(PCol::Id, 1, c.ownRow == 1 ? g().Setting("TempId") : 78.0);
        g().PGrid.Set(PCol::Deal, 1, c.deal);
        rt::Instance& card = g().Create<rt::Instance>(0, 0);
        g().GuiDraw = 1;
        ScrSelectGuiSurface(g(), card);
        ObjGuiLayerEnd* end = g().First<ObjGuiLayerEnd>();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->State, 2) << c.who;
        EXPECT_EQ(end->FocusObj, card.id) << c.who;
        EXPECT_EQ(g().MouseSelect, end->id) << c.who;
        EXPECT_EQ(g().GuiDraw, -1) << c.who;
        EXPECT_TRUE(g().TableRedraw) << c.who;
        EXPECT_EQ(g().Count<ObjDelete>(), c.trash ? 1 : 0) << c.who;
        g().Destroy(card);
    }
    // Only one trash target at a time.
    ScrCreateDelete(g());
    ScrCreateDelete(g());
    EXPECT_EQ(g().Count<ObjDelete>(), 1);
}

TEST_F(TableRoom, ShowsTheTableColourUnderTheOverlay) {
    d.Frames(1);
    const Rgb centre = Split(d.Pixel(360, 640));
    EXPECT_LT(Distance(centre, g().BgCol), 40) << centre.r << "," << centre.g << "," << centre.b;
}

TEST_F(TableRoom, WholeTableInViewShowsItsBorderAlongTheEdges) {
    // Zoom out so that the whole table and some floor around it are in view.
    rt::View& v = g().TableView;
    v.w = g().TableW * 1.25;
    v.h = v.w * 1280 / 720;
    v.x = g().TableW / 2 - v.w / 2;
    v.y = g().TableH / 2 - v.h / 2;
    g().TableRedraw = true;
    d.Frames(1);
    auto at = [&](double tx, double ty) {
        auto p = ScrGetWinPos(g(), tx, ty);
        return Split(d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1])));
    };
    // Somewhere across each edge's 15-unit border strip: the highlight colour. (Points a
    // fifth of the way along, clear of the tutorial panels.)
    struct Edge {
        double x, y, dx, dy;  // a point on the edge and the way into the table
    };
    const double W = g().TableW, H = g().TableH;
    for (const Edge e : {Edge{W / 5, 0, 0, 1}, Edge{W / 5, H, 0, -1}, Edge{0, H / 5, 1, 0},
                         Edge{W, H / 5, -1, 0}}) {
        int best = 1 << 20;
        for (double k = 0; k <= 15; k += 0.5) {
            const Rgb c = at(e.x + e.dx * k, e.y + e.dy * k);
            best = std::min(best, Distance(c, g().SelectCol));
        }
        EXPECT_LT(best, 60) << e.x << "," << e.y;
    }
    // Beyond the table and in its middle: the table colour.
    for (auto [tx, ty] : {std::pair{-40.0, g().TableH / 2}, {g().TableW / 2, g().TableH / 2}}) {
        const Rgb c = at(tx, ty);
        EXPECT_LT(Distance(c, g().BgCol), Distance(c, g().SelectCol)) << tx << "," << ty;
    }
}

TEST_F(TableRoom, LostSurfacesAreMadeAgain) {
    d.Frames(1);
    const uint32_t before = d.Pixel(360, 640);
    d.P().LoseSurfaces();
    d.Frames(1);
    EXPECT_EQ(d.Pixel(360, 640), before);
    EXPECT_TRUE(d.P().Render().SurfaceExists(g().GuiSurface));
    EXPECT_TRUE(d.P().Render().SurfaceExists(g().TableSurface()));
}

TEST(TitleRoom, TitleImageFitsPortraitAndLandscape) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(1);
    ObjTitle* t = d.G().First<ObjTitle>();
    ASSERT_NE(t, nullptr);
    const rt::View& v = d.G().TableView;
    EXPECT_NEAR(v.h, 1280 * (v.w / 720), 1e-9);
    EXPECT_EQ(t->angle, 270);
    EXPECT_NEAR(t->xscale * d.G().SpriteW(t->sprite), v.h, 1e-6);
    EXPECT_NEAR(t->yscale * d.G().SpriteH(t->sprite), v.w, 1e-6);  // turned, not mirrored
    d.Turn(0, 1280, 720);
    d.Frames(1);
    EXPECT_EQ(t->angle, 0);
    EXPECT_NEAR(t->xscale * d.G().SpriteW(t->sprite), v.w, 1e-6);
    EXPECT_NEAR(t->yscale * d.G().SpriteH(t->sprite), v.h, 1e-6);
    EXPECT_NEAR(t->y, v.h / 2, 1e-9);
    EXPECT_EQ(v.angle, 0);  // the title's view never turns
}

}  // namespace
