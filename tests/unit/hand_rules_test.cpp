// Pure rules of hands: where each seat goes along the screen's edges, where each card of a
// fan goes, and the grid of the full view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

// The edge a placement puts a seat on, as a user sees it.
std::string Edge(const HandPlace& p, double W, double H) {
    if (!p.visible) return p.x < 0 ? "hidden-left" : "hidden-right";
    if (p.y == H && p.angle == 0) return "bottom";
    if (p.x == 0 && p.angle == 270) return "left";
    if (p.y == 0 && p.angle == 180) return "top";
    if (p.x == W && p.angle == 90) return "right";
    return "?";
}

std::vector<std::string> Edges(int N, double W, double H, double S, int& HandsPos) {
    std::vector<std::string> out;
    for (int r = 1; r <= N; ++r)
        out.push_back(Edge(ScrHandPlaceFor(r, N, W, H, S, HandsPos), W, H));
    return out;
}

TEST(HandPlaces, OneToFourHandsTakeTheEdgesInTurn) {
    const double W = 720, H = 1280;
    int pos = 3;
    using V = std::vector<std::string>;
    EXPECT_EQ(Edges(1, W, H, 250, pos), (V{"bottom"}));
    EXPECT_EQ(Edges(2, W, H, 250, pos), (V{"bottom", "top"}));
    EXPECT_EQ(Edges(3, W, H, 250, pos), (V{"bottom", "left", "top"}));
    EXPECT_EQ(Edges(4, W, H, 250, pos), (V{"bottom", "left", "top", "right"}));
    // Centred on their edges.
    EXPECT_EQ(ScrHandPlaceFor(1, 4, W, H, 250, pos).x, W / 2);
    EXPECT_EQ(ScrHandPlaceFor(2, 4, W, H, 250, pos).y, H / 2);
    EXPECT_EQ(ScrHandPlaceFor(3, 4, W, H, 250, pos).x, W / 2);
    EXPECT_EQ(ScrHandPlaceFor(4, 4, W, H, 250, pos).y, H / 2);
}

TEST(HandPlaces, SevenHandsScrollAWindowOfSeatsThatWraps) {
    // 720 / (1.2 x 250) = 2.4: the top edge holds two hands (E = 1).
    const double W = 720, H = 1280, S = 250;
    struct Case {
        int handsPos, wantPos;
        std::vector<std::string> edges;  // relative seats 1 to 7
    };
    const Case cases[] = {
        {3, 3, {"bottom", "left", "top", "top", "right", "hidden-right", "hidden-right"}},
        {5, 5, {"bottom", "hidden-left", "hidden-left", "left", "top", "top", "right"}},
        {6, 3, {"bottom", "left", "top", "top", "right", "hidden-right", "hidden-right"}},
        {2, 5, {"bottom", "hidden-left", "hidden-left", "left", "top", "top", "right"}},
    };
    for (const Case& c : cases) {
        int pos = c.handsPos;
        EXPECT_EQ(Edges(7, W, H, S, pos), c.edges) << "HandsPos " << c.handsPos;
        EXPECT_EQ(pos, c.wantPos) << "HandsPos " << c.handsPos;
    }
    // The two top hands stand S apart about the middle, the first one on the left.
    int pos = 3;
    const double left = (W - S) / 2;
    EXPECT_DOUBLE_EQ(ScrHandPlaceFor(3, 7, W, H, S, pos).x, left);
    EXPECT_DOUBLE_EQ(ScrHandPlaceFor(4, 7, W, H, S, pos).x, left + S);
}

TEST(HandPlaces, TheTopEdgeHoldsAsManyAsFitButLeavesTheSidesTheirSeats) {
    int pos = 3;
    // A wide screen would fit eight on top; with five hands only two go there.
    const auto five = Edges(5, 2400, 1000, 250, pos);
    EXPECT_EQ(five, (std::vector<std::string>{"bottom", "left", "top", "top", "right"}));
    // A narrow screen still shows one hand on top.
    const auto narrow = Edges(6, 200, 1000, 250, pos);
    EXPECT_EQ(narrow, (std::vector<std::string>{"bottom", "left", "top", "right", "hidden-right",
                                                "hidden-right"}));
}

// A bottom hand (angle 0) with step d = 5: LenDir = (2d, 0, 0, -d); older rows of six
// stand a further 42 pixels in from the edge.
const std::array<double, 4> Bottom{10, 0, 0, -5};
constexpr double Rise = 42;

TEST(HandFan, ThreeCardsCentredWithTheMiddleOneHighest) {
    const double hx = 360, hy = 1280;
    struct Case {
        int i;
        double c;
    };
    for (const Case k : {Case{0, -1}, Case{1, 0}, Case{2, 1}}) {
        const HandCardPose p = ScrFanPose(k.i, 3, hx, hy, 0, Bottom, Rise);
        EXPECT_DOUBLE_EQ(p.x, hx - 10 * k.c) << k.i;
        EXPECT_DOUBLE_EQ(p.angle, 10 * k.c) << k.i;
        EXPECT_DOUBLE_EQ(p.y, hy + 5 * std::abs(k.c - 1)) << k.i;
    }
    // The newest card (index 0) is rightmost; the card at c = 1 (index 2) the highest.
    EXPECT_GT(ScrFanPose(0, 3, hx, hy, 0, Bottom, Rise).x,
              ScrFanPose(1, 3, hx, hy, 0, Bottom, Rise).x);
    EXPECT_LT(ScrFanPose(2, 3, hx, hy, 0, Bottom, Rise).y,
              ScrFanPose(1, 3, hx, hy, 0, Bottom, Rise).y);
}

TEST(HandFan, EightCardsMakeAFullFrontRowAndAnUncentredSecondRowFurtherIn) {
    const double hx = 360, hy = 1280;
    for (int i = 0; i < 8; ++i) {
        const HandCardPose p = ScrFanPose(i, 8, hx, hy, 0, Bottom, Rise);
        const double c = (i % 6) - 2.5;
        const double rowLift = i >= 6 ? 1.5 * 5 + Rise : 0;
        EXPECT_DOUBLE_EQ(p.x, hx - 10 * c) << i;
        EXPECT_DOUBLE_EQ(p.y, hy - rowLift + 5 * std::abs(c - 1)) << i;
        EXPECT_DOUBLE_EQ(p.angle, 10 * c) << i;
    }
    // The second row starts at the right end like a full row: index 6 stands over index 0.
    EXPECT_DOUBLE_EQ(ScrFanPose(6, 8, hx, hy, 0, Bottom, Rise).x,
                     ScrFanPose(0, 8, hx, hy, 0, Bottom, Rise).x);
    EXPECT_DOUBLE_EQ(
        ScrFanPose(0, 8, hx, hy, 0, Bottom, Rise).y - ScrFanPose(6, 8, hx, hy, 0, Bottom, Rise).y,
        7.5 + Rise);
}

TEST(HandFan, SideHandsFanAlongTheirEdge) {
    // The left hand (angle 270): steps run down the screen and the cards lean into it.
    const double d = 5, a = 270 * M_PI / 180, b = 360 * M_PI / 180;
    const std::array<double, 4> L{2 * d * std::cos(a), -2 * d * std::sin(a), d * std::cos(b),
                                  -d * std::sin(b)};
    const HandCardPose newest = ScrFanPose(0, 3, 0, 640, 270, L, Rise);
    const HandCardPose oldest = ScrFanPose(2, 3, 0, 640, 270, L, Rise);
    EXPECT_NEAR(newest.y - oldest.y, 2 * 2 * d, 1e-9);  // spread along the edge
    EXPECT_NEAR(oldest.x, 0, 1e-9);                     // c = 1 stands furthest in
    EXPECT_LT(newest.x, oldest.x);
    EXPECT_DOUBLE_EQ(newest.angle, 260);
    // An older row stands further in, to the right of the left edge, level with its slot.
    const HandCardPose front = ScrFanPose(0, 7, 0, 640, 270, L, Rise);
    const HandCardPose older = ScrFanPose(6, 7, 0, 640, 270, L, Rise);
    EXPECT_NEAR(older.x - front.x, 1.5 * d + Rise, 1e-9);
    EXPECT_NEAR(older.y, front.y, 1e-9);
}

TEST(FullView, TwentyCardsInRowsOfSix) {
    // 720 x 1280 with 100-pixel cards: 18 x 36 / 100 = 6.48, six a row.
    const FullViewGrid g = ScrFullViewGrid(20, 720, 1280, 100, 140, 0);
    EXPECT_EQ(g.F, 6);
    EXPECT_DOUBLE_EQ(g.X, 18 * 36 / 6.0);
    EXPECT_DOUBLE_EQ(g.Y, 15 * 64 / 4.0);  // four rows share fifteen margins
    EXPECT_DOUBLE_EQ(g.x0, g.X / 2 + 36);
    EXPECT_DOUBLE_EQ(g.y0, g.Y / 2 + 3.5 * 64);
    // A back button reaching further down pushes the first row below it.
    EXPECT_DOUBLE_EQ(ScrFullViewGrid(20, 720, 1280, 100, 140, 300).y0, 300 + 20 + 70);
    // Cards wider than the row: one a row.
    EXPECT_EQ(ScrFullViewGrid(3, 720, 1280, 1000, 1400, 0).F, 1);
}

}  // namespace
