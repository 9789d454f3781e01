// The screen and the view: orientation turns, the screen-layer modes, the trash target, and
// what the table room shows.

#include <gtest/gtest.h>

#include <cmath>

#include "game/View.h"
#include "input/Carry.h"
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
// The app's colours as a user knows them: the blue of the table and the gold of its border
// (written out here, so that a changed colour in the code shows).
constexpr rt::Colour TableBlue{36, 93, 136};
constexpr rt::Colour BorderGold{164, 120, 58};

int Distance(Rgb a, rt::Colour c) {
    return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
}

class TableRoom : public ::testing::Test {
  protected:
    TableRoom() {
        d.GoToTable();
        d.DismissTutorial();
    }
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

// While the device turns, the window's sides may still be those of the old way: the view
// turns only once the window agrees with the device, whichever way it turns.
TEST(Turning, WaitsUntilTheWindowHasTurned) {
    struct Case {
        int from, fromW, fromH, to, toW, toH;
    };
    const Case cases[] = {
        {1, 720, 1280, 0, 1280, 720}, {1, 720, 1280, 2, 1280, 720}, {0, 1280, 720, 1, 720, 1280},
        {0, 1280, 720, 3, 720, 1280}, {2, 1280, 720, 3, 720, 1280}, {3, 720, 1280, 0, 1280, 720},
    };
    for (const Case& c : cases) {
        TestDeviceOptions o;
        o.w = c.fromW;
        o.h = c.fromH;
        TestDevice d(o);
        d.GoToTable();
        d.Turn(c.from, c.fromW, c.fromH);
        d.Frames(2);
        const double before = d.G().TableView.angle;
        const std::string what = std::to_string(c.from) + " to " + std::to_string(c.to);
        d.P().SetOrientation(c.to);  // the device has turned, the window not yet
        d.Frames(3);
        EXPECT_EQ(d.G().Orient, c.from) << what;
        EXPECT_EQ(d.G().TableView.angle, before) << what;
        d.P().SetWindow(c.toW, c.toH);
        d.Frames(1);
        EXPECT_EQ(d.G().Orient, c.to) << what;
        EXPECT_EQ(d.G().TableView.angle, before + ScrOrientTurn(c.to, c.from)) << what;
    }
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

// What starting a carry does for each role of the device (the role and the player rows are
// set up by the test; the carry starts through ScrSelectGuiSurface itself).
TEST_F(TableRoom, CarryHandsThingsToTheScreenLayerAndShowsTheTrashToDealersOnly) {
    struct Case {
        const char* who;
        NetRole netType;
        int ownRow;  // -1: this device has no row
        double deal;
        bool trash;
    };
    const Case cases[] = {
        {"alone", NetRole::Alone, 0, 1, true},
        {"client dealer", NetRole::Client, 1, 1, true},
        {"client who is not the dealer", NetRole::Client, 1, 0, false},
        {"client missing from the table", NetRole::Client, -1, 0, true},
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
    const Rgb centre = Split(d.Pixel(360, 500));
    // Above the fresh pack at the centre: the overlay darkens the middle of the window by about a
    // twentieth.
    const rt::Colour shaded{34, 89, 130};
    EXPECT_LE(Distance(centre, shaded), 4) << centre.r << "," << centre.g << "," << centre.b;
}

TEST_F(TableRoom, WholeTableInViewShowsItsBorderAlongTheEdges) {
    // Two fingers pinch in until the whole table and some floor around it are in view.
    const rt::View& v = g().TableView;
    const float r0 = 400, r1 = static_cast<float>(r0 * v.w / (g().TableW * 1.25));
    d.TwoFingersDown(360, 640, r0, 90);
    d.TwoFingersTo(360, 640, r1, 90);
    d.Release(1);
    d.Release(0);
    d.Frames(1);
    ASSERT_NEAR(v.w, g().TableW * 1.25, 0.01);
    ASSERT_NEAR(v.CentreX(), g().TableW / 2, 0.01);
    ASSERT_NEAR(v.CentreY(), g().TableH / 2, 0.01);
    auto at = [&](double tx, double ty) {
        auto p = ScrGetWinPos(g(), tx, ty);
        return Split(d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1])));
    };
    // Somewhere across each edge's 15-unit border strip: the gold of the border, shaded by
    // the overlay as much as the floor just inside it is shaded from the table's blue.
    struct Edge {
        double x, y, dx, dy;  // a point on the edge and the way into the table
    };
    const double W = g().TableW, H = g().TableH;
    for (const Edge e : {Edge{W / 5, 0, 0, 1}, Edge{W / 5, H, 0, -1}, Edge{0, H / 5, 1, 0},
                         Edge{W, H / 5, -1, 0}}) {
        const Rgb floor = at(e.x + e.dx * 40, e.y + e.dy * 40);
        const rt::Colour gold{
            static_cast<uint8_t>(std::lround(BorderGold.r * double(floor.r) / TableBlue.r)),
            static_cast<uint8_t>(std::lround(BorderGold.g * double(floor.g) / TableBlue.g)),
            static_cast<uint8_t>(std::lround(BorderGold.b * double(floor.b) / TableBlue.b))};
        int best = 1 << 20;
        for (double k = 0; k <= 15; k += 0.5) {
            const Rgb c = at(e.x + e.dx * k, e.y + e.dy * k);
            best = std::min(best, Distance(c, gold));
        }
        EXPECT_LE(best, 8) << e.x << "," << e.y;
    }
    // And at each corner, where the corner pieces join the sides.
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {W, 0.0}, {W, H}, {0.0, H}}) {
        const double ix = cx == 0 ? 1 : -1, iy = cy == 0 ? 1 : -1;  // into the table
        const Rgb floor = at(cx + ix * 40, cy + iy * 40);
        const rt::Colour gold{
            static_cast<uint8_t>(std::lround(BorderGold.r * double(floor.r) / TableBlue.r)),
            static_cast<uint8_t>(std::lround(BorderGold.g * double(floor.g) / TableBlue.g)),
            static_cast<uint8_t>(std::lround(BorderGold.b * double(floor.b) / TableBlue.b))};
        int best = 1 << 20;
        for (double k = 0; k <= 15; k += 0.5)
            best = std::min(best, Distance(at(cx + ix * k, cy + iy * k), gold));
        EXPECT_LE(best, 8) << "corner " << cx << "," << cy;
    }
    // Beyond the table and in its middle: the table colour.
    for (auto [tx, ty] : {std::pair{-40.0, g().TableH / 2}, {g().TableW / 2, g().TableH / 2}}) {
        const Rgb c = at(tx, ty);
        EXPECT_LT(Distance(c, TableBlue), Distance(c, BorderGold)) << tx << "," << ty;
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

// The box of the pixels that differ between two devices' last frames, within the
// bottom-right corner of w x h pixels; empty (x0 > x1) when none differs.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Box DifferingCorner(TestDevice& a, TestDevice& b, int w, int h, int corner) {
    Box box;
    for (int y = h - corner; y < h; ++y)
        for (int x = w - corner; x < w; ++x) {
            const Rgb p = Split(a.Pixel(x, y)), q = Split(b.Pixel(x, y));
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 30) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

// Two devices alike but for a carry on one: the trash target is all that tells their
// screens apart, whole and 10 pixels in from the bottom-right corner, in portrait and
// after a turn while carrying. The finger pulls a card off the fresh pack and keeps it.
TEST(Trash, SitsInTheBottomRightCornerWhileCarryingAndFollowsATurn) {
    TestDevice carrying, idle;
    carrying.GoToTable();
    idle.GoToTable();
    Game& g = carrying.G();
    carrying.DismissTutorial();
    idle.DismissTutorial();
    const auto pack = carrying.OnScreen(g.TableView.CentreX(), g.TableView.CentreY());
    carrying.Press(pack[0], pack[1]);
    carrying.MoveTo(pack[0] - 150, pack[1] + 250, 6);
    ASSERT_EQ(g.First<ObjGuiLayerEnd>()->State, 2);
    ASSERT_EQ(g.Count<ObjDelete>(), 1);
    carrying.Hold(DeleteSlideSeconds);  // it slides in from below the screen
    struct Case {
        int orientation, w, h;
    };
    for (const Case c : {Case{1, 720, 1280}, Case{0, 1280, 720}, Case{2, 1000, 600}}) {
        for (TestDevice* d : {&carrying, &idle}) {
            d->Turn(c.orientation, c.w, c.h);
            d->Frames(2);
        }
        ASSERT_EQ(g.WinW, c.w);
        // The trash is 48 pixels square at one and a half times the screen layer's scale.
        const int side = static_cast<int>(std::lround(48 * DeleteScale * g.GuiScale));
        const Box b = DifferingCorner(carrying, idle, c.w, c.h, 200);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        ASSERT_LE(b.x0, b.x1) << "no trash in the corner at " << at;
        EXPECT_NEAR(b.x1, c.w - 11, 2) << at;        // 10 pixels clear of the right edge
        EXPECT_NEAR(b.y1, c.h - 11, 2) << at;        // and of the bottom edge
        EXPECT_GE(b.x1 - b.x0 + 1, side - 6) << at;  // whole, not cut by an edge
        EXPECT_GE(b.y1 - b.y0 + 1, side - 6) << at;
        // Elsewhere the two screens agree: the table stays in view under the carry.
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.1, 0.1}, {0.9, 0.2}}) {
            const int x = static_cast<int>(fx * c.w), y = static_cast<int>(fy * c.h);
            EXPECT_EQ(carrying.Pixel(x, y), idle.Pixel(x, y)) << at << " at " << x << "," << y;
        }
    }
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
