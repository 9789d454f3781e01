// Pure rules of the shell: the GUI scale, the table size, pointer values, the view mapping
// and the orientation turns.

#include <gtest/gtest.h>

#include <cmath>

#include "game/View.h"
#include "runtime/Runtime.h"
#include "shell/Orient.h"
#include "shell/Start.h"
#include "table/TableLayer.h"

namespace {

struct ScaleCase {
    double w, h, dpi, want;
};

TEST(GuiScale, FollowsShortSideAndPhysicalSize) {
    const ScaleCase cases[] = {
        {720, 1280, 300, 0.9375},  // 2.4 inches short side: shrunk a little
        {720, 1280, 400, 1.0},     // 1.8 inches: the plain ratio
        {1440, 2560, 640, 2.0},    // 2.25 inches exactly: the plain ratio
        {720, 1280, 80, 0.5},      // 9 inches: never below half the ratio
        {1280, 720, 300, 0.9375},  // landscape uses the same short side
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScrGuiScaleFor(c.w, c.h, c.dpi), c.want, 1e-9)
            << c.w << "x" << c.h << " @" << c.dpi;
}

TEST(TableSize, ShortSideCappedAt1200) {
    EXPECT_DOUBLE_EQ(ScrTableSideFor(720, 1280), 864);
    EXPECT_DOUBLE_EQ(ScrTableSideFor(1200, 1900), 1440);
    EXPECT_DOUBLE_EQ(ScrTableSideFor(2560, 1600), 1440);
}

TEST(PointerValue, PressHoldReleaseSequence) {
    // A finger goes down, stays, lifts, stays up; one frame each.
    const bool down[] = {true, true, false, false};
    const int want[] = {2, 1, -1, 0};
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        v = ScrPointerValue(down[i], v);
        EXPECT_EQ(v, want[i]) << "frame " << i;
    }
    // A press and release within one frame pair: 2, then -1, then 0.
    v = ScrPointerValue(true, 0);
    EXPECT_EQ(v, 2);
    v = ScrPointerValue(false, v);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(ScrPointerValue(false, v), 0);
    // A held first finger with a second one just pressed: 1 + 4 x 2.
    EXPECT_EQ(ScrPointerValue(true, 2) + 4 * ScrPointerValue(true, 0), 9);
}

TEST(TableViewSize, LongerSideIsTheWindowsShorterSide) {
    double w = 0, h = 0;
    ScrTableViewSize(720, 1280, 4000, w, h);
    EXPECT_DOUBLE_EQ(h, 720);
    EXPECT_NEAR(w, 405, 1e-9);
    ScrTableViewSize(1280, 720, 4000, w, h);
    EXPECT_DOUBLE_EQ(w, 720);
    EXPECT_NEAR(h, 405, 1e-9);
}

TEST(ViewMap, MapsAndInverts) {
    rt::ViewMap m{{100, 100, 400, 300, 0}, 800, 600};
    double x, y;
    m.ToTarget(300, 250, x, y);
    EXPECT_NEAR(x, 400, 1e-9);
    EXPECT_NEAR(y, 300, 1e-9);
    m.ToTarget(100, 100, x, y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    m.FromTarget(0, 0, x, y);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 100, 1e-9);

    // Turned by 90: one unit right of the centre lands s pixels straight above the middle.
    m.v.angle = 90;
    m.ToTarget(301, 250, x, y);
    EXPECT_NEAR(x, 400, 1e-9);
    EXPECT_NEAR(y, 300 - m.Scale(), 1e-9);
    double bx, by;
    m.FromTarget(x, y, bx, by);
    EXPECT_NEAR(bx, 301, 1e-9);
    EXPECT_NEAR(by, 250, 1e-9);
}

TEST(ViewMap, InverseHoldsForAnyAngle) {
    for (double a : {-135.0, -30.0, 17.0, 180.0, 271.5}) {
        rt::ViewMap m{{-50, 20, 640, 360, a}, 1280, 720};
        for (auto [px, py] : {std::pair{0.0, 0.0}, {123.5, -44.0}, {900.0, 700.0}}) {
            double sx, sy, tx, ty;
            m.ToTarget(px, py, sx, sy);
            m.FromTarget(sx, sy, tx, ty);
            EXPECT_NEAR(tx, px, 1e-7) << a;
            EXPECT_NEAR(ty, py, 1e-7) << a;
        }
    }
}

TEST(OrientTurn, TableOfTurns) {
    struct Case {
        int next, prev;
        double turn;
    };
    const Case cases[] = {
        {0, 1, -90}, {0, 2, -180}, {0, 3, 90},  {1, 0, 90},  {1, 2, -90},  {1, 3, 180},
        {2, 0, 180}, {2, 1, 90},   {2, 3, -90}, {3, 0, -90}, {3, 1, -180}, {3, 2, 90},
        {0, 0, 0},   {2, 2, 0},    {1, -1, 0},  {3, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrOrientTurn(c.next, c.prev), c.turn) << c.next << " from " << c.prev;
    // Every turn and its way back cancel, so a device turned round comes back unturned.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(std::fmod(ScrOrientTurn(a, b) + ScrOrientTurn(b, a) + 720, 360), 0);
}

TEST(Frames, SecondsToWholeFrames) {
    EXPECT_EQ(rt::Runtime::Frames(6), 360);
    EXPECT_EQ(rt::Runtime::Frames(0.2), 12);
    EXPECT_EQ(rt::Runtime::Frames(0.1), 6);
    EXPECT_EQ(rt::Runtime::Frames(1.0 / 120), 1);  // to the nearest whole frame
}

}  // namespace
