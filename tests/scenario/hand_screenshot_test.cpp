// A table as a person sees it: the player's own hand of eight cards along the bottom edge,
// kept as a screenshot under the build folder, with pixels that prove the fan's layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "input/Carry.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

// Screenshots are kept beside the generated assets, in the build folder.
std::string ArtefactPath(const std::string& name) {
    const fs::path dir = fs::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    fs::create_directories(dir);
    return (dir / name).string();
}

struct Rgb {
    int r, g, b;
};
Rgb Split(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
            static_cast<int>(argb & 255)};
}
bool IsTable(uint32_t p) {
    const Rgb c = Split(p);
    return c.r < 90 && c.b > c.r + 40;
}
bool IsCardWhite(uint32_t p) {
    const Rgb c = Split(p);
    return c.r > 200 && c.g > 200 && c.b > 195;
}

// A drawn card: its centre, angle and half sides in window pixels.
struct Drawn {
    double x, y, angle, hw, hh;
    // A point given in the card's own frame (x right, y down from its centre).
    std::array<double, 2> At(double lx, double ly) const {
        const double a = angle * M_PI / 180;
        return {x + lx * std::cos(a) + ly * std::sin(a), y - lx * std::sin(a) + ly * std::cos(a)};
    }
    // Whether a window point lies on the card, a margin inside its rounded edge.
    bool Covers(double px, double py, double margin = 4) const {
        const double a = angle * M_PI / 180, dx = px - x, dy = py - y;
        const double lx = dx * std::cos(a) - dy * std::sin(a);
        const double ly = dx * std::sin(a) + dy * std::cos(a);
        return std::abs(lx) < hw - margin && std::abs(ly) < hh - std::min(margin, 3.0);
    }
};

TEST(HandScreenshot, EightCardsFanAlongTheBottomLegibleAndUnclipped) {
    TestDeviceOptions o;
    o.dpi = 320;  // a phone: hands and cards at full scale
    TestDevice d(o);
    d.GoToTable();
    d.DismissTutorial();
    Game& g = d.G();
    ObjHand& h = ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me");
    d.Frames(2);
    // Dealt in this order: the ace and two of the older row, then 3 to 8 alternating in colour.
    const std::vector<int> nums{0, 14, 28, 42, 4, 18, 32, 46};
    for (int n : nums) {
        ObjCard& c = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
        c.ImgNum = n;
        ScrCard2Hand(g, c, h);
    }
    ScrHandLayout(g, h);
    d.Frames(60);
    ASSERT_TRUE(d.Screenshot(ArtefactPath("bottom_hand_of_8.png")));

    const int W = g.WinW, H = g.WinH;
    // Where the fan puts each card, by index (0 = the newest, drawn on top): rows of six,
    // 2 d apart along the bottom edge with d = 5 pixels, the newest on the right, tilted
    // 10 degrees a step, dropping d a step away from c = 1; the older row 1.5 d plus 0.3 of
    // a card's height (42 pixels) higher, so that its corner indices show.
    std::vector<Drawn> cards;
    for (int i = 0; i < 8; ++i) {
        const double c = (i % 6) - 2.5, k = i / 6;
        cards.push_back(
            {W / 2.0 - 10 * c, H - (7.5 + 42) * k + 5 * std::abs(c - 1), 10 * c, 50, 70});
    }
    ASSERT_EQ(cards.size(), 8u);
    ASSERT_DOUBLE_EQ(g.GuiScale, 1);  // cards drawn 100 x 140 on a phone
    // Whether a window point shows card i, not one drawn over it.
    auto showsCard = [&](size_t i, double px, double py) {
        for (size_t j = 0; j < i; ++j)
            if (cards[j].Covers(px, py, 0)) return false;
        return cards[i].Covers(px, py);
    };

    // Each card of the front row shows its corner index, where no newer card lies over it:
    // red and black in turn, as they were dealt (diamond, club, heart, spade, ...).
    for (size_t i = 0; i < 6; ++i) {
        int red = 0, black = 0, seen = 0;
        for (double lx = -46; lx <= -28; lx += 1)
            for (double ly = -66; ly <= -34; ly += 1) {
                const auto p = cards[i].At(lx, ly);
                if (!showsCard(i, p[0], p[1])) continue;
                ++seen;
                const uint32_t px = d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1]));
                const Rgb c = Split(px);
                red += c.r > 150 && c.g < 100 && c.b < 110;
                black += std::max({c.r, c.g, c.b}) < 90;
            }
        EXPECT_GT(seen, 40) << "corner of card " << i << " hidden";
        const bool redSuit = i % 2 == 0;
        const int mine = redSuit ? red : black, other = redSuit ? black : red;
        EXPECT_GT(mine, 8) << "card " << i;
        EXPECT_GT(mine, 3 * other) << "card " << i;
    }
    // The newest card lies on top: white paper across its top.
    for (double lx : {-20.0, 0.0, 20.0}) {
        const auto p = cards[0].At(lx, -60);
        EXPECT_TRUE(IsCardWhite(d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1])))) << lx;
    }
    // The older row peeks out above the front row: a strip of white paper along its top.
    int peek = 0;
    for (size_t i = 6; i < 8; ++i)
        for (double lx = -40; lx <= 40; lx += 2) {
            const auto p = cards[i].At(lx, -65);
            if (showsCard(i, p[0], p[1]) &&
                IsCardWhite(d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1]))))
                ++peek;
        }
    EXPECT_GT(peek, 3);
    // Nothing spills: the table shows above the fan and on both sides of it, and every card's
    // top corners lie inside the window.
    EXPECT_TRUE(IsTable(d.Pixel(W / 2, H - 200)));
    EXPECT_TRUE(IsTable(d.Pixel(W / 2 - 180, H - 20)));
    EXPECT_TRUE(IsTable(d.Pixel(W / 2 + 180, H - 20)));
    for (const Drawn& c : cards)
        for (double lx : {-50.0, 50.0}) {
            const auto p = c.At(lx, -70);
            EXPECT_GT(p[0], 0);
            EXPECT_LT(p[0], W);
            EXPECT_GT(p[1], H - 140);
            EXPECT_LT(p[1], H);
        }
}

TEST(HandScreenshot, OthersSeeBacksAndAnEmptySeatShowsItsPlaceHolder) {
    TestDeviceOptions o;
    o.dpi = 320;
    TestDevice d(o);
    d.GoToTable();
    d.DismissTutorial();
    Game& g = d.G();
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) g.Destroy(*c);
    const int row = g.PGrid.AddRow();  // two players joined
    g.PGrid.Set(PCol::Id, row, 22);
    g.PGrid.Set(PCol::Id, g.PGrid.AddRow(), 33);
    ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me");
    ObjHand& left = ScrAddHand(g, 22, "Bo");
    ObjHand& top = ScrAddHand(g, 33, "Cy");
    d.Frames(2);
    for (int n : {1, 2, 3}) {
        ObjCard& c = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
        c.ImgNum = n;
        ScrCard2Hand(g, c, top);
    }
    ScrHandLayout(g, top);
    d.Frames(60);
    ASSERT_TRUE(d.Screenshot(ArtefactPath("hands_backs_and_place_holder.png")));
    ASSERT_EQ(left.CardList.Size(), 0);
    const int W = g.WinW, H = g.WinH;
    // The top seat's cards show their backs (the blue pattern) hanging down from the edge.
    int blue = 0;
    for (int x = W / 2 - 30; x <= W / 2 + 30; ++x)
        for (int y = 20; y <= 50; y += 5) {
            const Rgb c = Split(d.Pixel(x, y));
            blue += c.b > 120 && c.r < 90 && c.b > c.g + 30;
        }
    EXPECT_GT(blue, 50);
    int paper = 0;  // no face anywhere along the top
    for (int x = W / 2 - 60; x <= W / 2 + 60; x += 3) paper += IsCardWhite(d.Pixel(x, 30));
    EXPECT_LT(paper, 10);
    // The empty seat on the left shows two dark outlines where its cards would be.
    const Rgb table = Split(d.Pixel(200, H / 2));
    const Rgb mark = Split(d.Pixel(20, H / 2));
    EXPECT_LT(mark.r + mark.g + mark.b, table.r + table.g + table.b - 60);
    // So does this player's own empty seat along the bottom, either side of the middle.
    for (int x : {W / 2 - 40, W / 2 + 40}) {
        const Rgb own = Split(d.Pixel(x, H - 30));
        EXPECT_LT(own.r + own.g + own.b, table.r + table.g + table.b - 60) << x;
    }
}

TEST(HandScreenshot, WhileACardIsCarriedTheHandsStayWhereTheyAre) {
    TestDeviceOptions o;
    o.dpi = 320;
    TestDevice d(o);
    d.GoToTable();
    d.DismissTutorial();
    Game& g = d.G();
    ObjHand& h = ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me");
    d.Frames(2);
    for (int n : {1, 2, 3}) {
        ObjCard& c = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
        c.ImgNum = n;
        ScrCard2Hand(g, c, h);
    }
    ScrHandLayout(g, h);
    d.Frames(40);
    const int W = g.WinW, H = g.WinH;
    // The middle card's paper, just below its top edge.
    const int px = W / 2, py = H - 60;
    ASSERT_TRUE(IsCardWhite(d.Pixel(px, py)));
    ASSERT_TRUE(IsTable(d.Pixel(px + 200, py)));

    // A card pulled off the deck is carried; the finger then moves 250 pixels right.
    ObjDeck* deck = g.First<ObjDeck>();
    ASSERT_NE(deck, nullptr);
    deck->State = CardState::Pressed;
    ScrGetCardsFromDeck(g, *deck);
    d.Frames(1);
    g.ZoomX = 250;
    d.Frames(2);
    EXPECT_EQ(g.HandsOnSurface, 1);
    EXPECT_TRUE(IsCardWhite(d.Pixel(px, py))) << "the hand went with the finger";
    EXPECT_TRUE(IsTable(d.Pixel(px + 200, py))) << "a copy of the hand went with the finger";
}

// The hand card as it is drawn: its pose and half sides in window pixels.
Drawn DrawnCard(Game& g, const ObjHandCard& c) {
    const int blank = ScrHandSprites(g).SprCardBlank;
    return {c.x, c.y, c.angle, g.SpriteW(blank) * std::abs(c.xscale) / 2,
            g.SpriteH(blank) * std::abs(c.yscale) / 2};
}

// Four players' hands of 7 to 12 cards, one on each edge, upright and turned: the older row
// is red and the front row black, so red ink in an older card's top-left corner can only be
// that card's own index showing past the front row.
TEST(HandScreenshot, OlderRowsShowTheirCornerIndicesOnEveryEdge) {
    struct Screen {
        int w, h;
        const char* name;
    };
    for (const Screen sc : {Screen{720, 1280, "upright"}, Screen{1280, 720, "turned"}})
        for (int n = 7; n <= 12; ++n) {
            SCOPED_TRACE(std::string(sc.name) + ", " + std::to_string(n) + " cards");
            TestDeviceOptions o;
            o.dpi = 320;
            o.w = sc.w;
            o.h = sc.h;
            o.settings = {{"HandView", 1}};  // every hand shows its faces on this device
            TestDevice d(o);
            d.GoToTable();
            d.DismissTutorial();
            Game& g = d.G();
            for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) g.Destroy(*c);
            for (int id : {22, 33, 44}) g.PGrid.Set(PCol::Id, g.PGrid.AddRow(), id);
            std::vector<rt::InstId> hands{
                ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me").id,
                ScrAddHand(g, 22, "Bo").id, ScrAddHand(g, 33, "Cy").id, ScrAddHand(g, 44, "Di").id};
            d.Frames(40);  // the hands slide into their places
            for (rt::InstId hid : hands) {
                ObjHand* h = g.Find<ObjHand>(hid);
                ASSERT_NE(h, nullptr);
                // Dealt first, so oldest: red twos to fours (suits 1 and 3); then six black
                // twos to fours (suits 0 and 2).
                for (int j = 0; j < n; ++j) {
                    const int older = n - 6;
                    const int num = j < older ? (j % 2 ? 39 : 13) + 1 + j / 2
                                              : (j % 2 ? 26 : 0) + 1 + (j - older) / 2;
                    ObjCard& c = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
                    c.ImgNum = num;
                    ScrCard2Hand(g, c, *h);
                }
                ScrHandLayout(g, *h);
            }
            d.Frames(180);  // the cards fly into the hands, one after another
            if (n == 12) {
                ASSERT_TRUE(
                    d.Screenshot(ArtefactPath(std::string("hands_of_12_") + sc.name + ".png")));
            }
            const int W = g.WinW, H = g.WinH;
            ASSERT_EQ(W, sc.w);
            for (rt::InstId hid : hands) {
                ObjHand* h = g.Find<ObjHand>(hid);
                ASSERT_NE(h, nullptr);
                ASSERT_EQ(h->CardList.Size(), n);
                SCOPED_TRACE("hand at angle " + std::to_string(h->angle));
                std::vector<Drawn> cards;
                for (int i = 0; i < n; ++i) {
                    const ObjHandCard* c = g.Find<ObjHandCard>(h->CardList.Get(i, rt::None));
                    ASSERT_NE(c, nullptr);
                    cards.push_back(DrawnCard(g, *c));
                }
                // The corner index (rank over suit), in the card's own frame: 3 to 21
                // pixels in from its left edge, 8 to 38 down from its top (100 x 140 card).
                for (int i = 0; i < n; ++i) {
                    const Drawn& me = cards[i];
                    const bool olderRow = i >= 6;
                    int seen = 0, mine = 0, other = 0;
                    for (double fx = 0.03; fx <= 0.21; fx += 0.01)
                        for (double fy = 0.06; fy <= 0.27; fy += 0.01) {
                            const auto p = me.At(-me.hw + fx * 2 * me.hw, -me.hh + fy * 2 * me.hh);
                            // Nothing of the index leaves the window.
                            ASSERT_TRUE(p[0] >= 0 && p[0] < W && p[1] >= 0 && p[1] < H)
                                << "card " << i << " at " << p[0] << "," << p[1];
                            // Newer cards of the card's own row lie over part of its corner as
                            // they do in the front row; only the rest must show the card.
                            bool hidden = false;
                            for (int j = olderRow ? 6 : 0; j < i && !hidden; ++j)
                                hidden = cards[j].Covers(p[0], p[1], 0);
                            if (hidden) continue;
                            ++seen;
                            const Rgb c =
                                Split(d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1])));
                            const bool red = c.r > 150 && c.g < 100 && c.b < 110;
                            const bool black = std::max({c.r, c.g, c.b}) < 90;
                            mine += olderRow ? red : black;
                            other += olderRow ? black : red;
                        }
                    EXPECT_GT(seen, 150) << "card " << i;
                    EXPECT_GT(mine, 30) << "card " << i << "'s index does not show";
                    EXPECT_GT(mine, 2 * other) << "card " << i;
                }
            }
        }
}

}  // namespace
