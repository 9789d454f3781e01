// The table image brought up to date by region: after any sequence of changes it shows, pixel
// for pixel, what a whole redraw shows. Two devices get the same table and the same random
// changes, one redrawing by region, the other always whole, and their windows are compared
// after every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr int W = 360, H = 640;

TestDeviceOptions Small() {
    TestDeviceOptions o;
    o.w = W;
    o.h = H;
    return o;
}

class RegionRedraw : public ::testing::Test {
  protected:
    RegionRedraw() : byRegion(Small()), whole(Small()) {
        for (TestDevice* d : {&byRegion, &whole}) {
            d->GoToEmptyTable();
            Game& g = d->G();
            // 0.6 pixels a unit: every card is a scaled copy.
            d->ViewTable(g.TableW / 2, g.TableH / 2, W / 0.6);
        }
        whole.G().TableByRegion = false;
    }

    // Runs the same change on both devices.
    void Both(const std::function<void(TestDevice&)>& change) {
        change(byRegion);
        change(whole);
    }
    // One frame on both, then their windows must match.
    void FrameAndCompare(const std::string& what) {
        byRegion.Frames(1);
        whole.Frames(1);
        std::vector<uint8_t> a, b;
        int aw = 0, ah = 0, bw = 0, bh = 0;
        ASSERT_TRUE(byRegion.P().Render().ReadScreen(a, aw, ah));
        ASSERT_TRUE(whole.P().Render().ReadScreen(b, bw, bh));
        ASSERT_EQ(aw, bw);
        ASSERT_EQ(ah, bh);
        if (a == b) return;
        int n = 0, most = 0, x0 = aw, y0 = ah, x1 = -1, y1 = -1;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int px = static_cast<int>(i / 4);
            if (i % 4 == 0 || (i > 0 && a[i - 1] == b[i - 1])) ++n;
            most = std::max(most, std::abs(a[i] - b[i]));
            x0 = std::min(x0, px % aw);
            x1 = std::max(x1, px % aw);
            y0 = std::min(y0, px / aw);
            y1 = std::max(y1, px / aw);
        }
        ADD_FAILURE() << what << ": the windows differ in about " << n << " pixels between (" << x0
                      << ", " << y0 << ") and (" << x1 << ", " << y1 << "), by up to " << most;
        byRegion.Screenshot(::testing::TempDir() + "/region.png");
        whole.Screenshot(::testing::TempDir() + "/whole.png");
        failed = true;
    }
    // A table point in the middle part of the view.
    std::array<double, 2> Somewhere(std::mt19937& rng) {
        const rt::View& v = byRegion.G().TableView;
        std::uniform_real_distribution<double> ux(v.x + 20, v.x + v.w - 20),
            uy(v.y + 60, v.y + v.h - 200);
        return {ux(rng), uy(rng)};
    }

    TestDevice byRegion, whole;
    bool failed = false;
};

TEST_F(RegionRedraw, RandomChangesOnSeveralHundredCardsShowWhatAWholeRedrawShows) {
    std::mt19937 rng(20261224);
    // 300 loose cards and six decks, on the 5-degree grid and off it, some overlapping.
    for (int i = 0; i < 300; ++i) {
        const auto at = Somewhere(rng);
        const double angle = i % 4 == 0 ? (i * 13) % 50 - 25 : 5.0 * (i % 72);
        Both([&](TestDevice& d) {
            ObjCard& c = d.G().Create<ObjCard>(at[0], at[1]);
            c.ImgNum = i % 54;
            c.Facing = i % 3 == 0;
            c.angle = angle;
            c.depth = -i;
        });
    }
    for (int k = 0; k < 6; ++k) {
        const auto at = Somewhere(rng);
        Both([&](TestDevice& d) {
            std::vector<double> cards;
            for (int i = 0; i < 1 + 5 * k; ++i) cards.push_back((i * 7 + k) % 54);
            ObjDeck& deck = ScrCreateDeck(d.G(), at[0], at[1], cards);
            deck.Facing = k % 2;
            deck.angle = 15.0 * k;
            deck.depth = -400 - k;
        });
    }
    Both([](TestDevice& d) { d.G().TableRedraw = true; });
    FrameAndCompare("the laid table");

    int partial = 0, steps = 0;
    for (int step = 0; step < 90 && !failed; ++step) {
        std::uniform_int_distribution<int> pick(0, 9);
        const int op = pick(rng);
        const int cards = byRegion.G().Count<ObjCard>(), decks = byRegion.G().Count<ObjDeck>();
        const int ci = std::uniform_int_distribution<int>(0, std::max(0, cards - 1))(rng);
        const int di = std::uniform_int_distribution<int>(0, std::max(0, decks - 1))(rng);
        const auto to = Somewhere(rng);
        const double angle = 5.0 * std::uniform_int_distribution<int>(-36, 36)(rng);
        const int depth = std::uniform_int_distribution<int>(-500, 10)(rng);
        const auto card = [&](TestDevice& d) { return d.G().All<ObjCard>()[ci]; };
        const auto deck = [&](TestDevice& d) { return d.G().All<ObjDeck>()[di]; };
        std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        if (op == 9) {
            // A finger drags whatever lies at a card across the table, and lets it settle.
            const auto from = byRegion.OnScreen(card(byRegion)->x, card(byRegion)->y);
            const auto dest = byRegion.OnScreen(to[0], to[1]);
            Both([&](TestDevice& d) { d.Drag(from[0], from[1], dest[0], dest[1], 6); });
            for (int f = 0; f < 40 && !failed; ++f)
                FrameAndCompare(what + " frame " + std::to_string(f));
            continue;
        }
        if ((op <= 5 && cards == 0) || ((op == 6 || op == 7) && decks == 0)) continue;
        Both([&](TestDevice& d) {
            Game& g = d.G();
            switch (op) {
                case 0:  // laid elsewhere
                    card(d)->x = to[0];
                    card(d)->y = to[1];
                    break;
                case 1:  // turned
                    card(d)->angle = angle;
                    break;
                case 2:  // flipped
                    card(d)->Facing = 1 - card(d)->Facing;
                    break;
                case 3:  // brought up or sent down
                    card(d)->depth = depth;
                    break;
                case 4:  // taken off the table
                    g.Destroy(*card(d));
                    break;
                case 5:  // hidden or shown
                    card(d)->visible = !card(d)->visible;
                    break;
                case 6:  // a card more or less on a deck (its edges change)
                    if (deck(d)->Size() > 0 && (step % 2 == 0))
                        deck(d)->CardList.Delete(deck(d)->Size() - 1);
                    else
                        deck(d)->CardList.Add(step % 54);
                    break;
                case 7:  // a deck flipped and moved
                    deck(d)->Facing = 1 - deck(d)->Facing;
                    deck(d)->x = to[0];
                    break;
                case 8: {  // a new card
                    ObjCard& c = g.Create<ObjCard>(to[0], to[1]);
                    c.ImgNum = step % 54;
                    c.angle = angle;
                    c.depth = depth;
                    break;
                }
            }
            g.TableRedraw = true;
        });
        FrameAndCompare(what);
        ++steps;
        const int64_t area = byRegion.G().TableRedrawnArea();
        if (area > 0 && area < int64_t{W} * H / 2) ++partial;
        if (step == 45) {
            // The view turns: a whole redraw, after which regions are drawn in a turned view.
            Both([](TestDevice& d) {
                d.G().TableView.angle = 30;
                d.G().TableRedraw = true;
            });
            FrameAndCompare("the turned view");
        }
    }
    // Most single changes drew only a small part of the image.
    EXPECT_GT(partial, steps / 2);
}

TEST_F(RegionRedraw, ADeckMovedRedrawsOnlyAroundItWhereDecksLieFarApart) {
    // One deck near the top left of the window, one near the bottom right: the table draws
    // the outlines under both, and a move of one must not redraw the other.
    const rt::View v = byRegion.G().TableView;
    Both([&](TestDevice& d) {
        ScrCreateDeck(d.G(), v.x + 60, v.y + 80, {1, 2, 3});
        ScrCreateDeck(d.G(), v.x + v.w - 60, v.y + v.h - 300, {4, 5, 6});
        d.G().TableRedraw = true;
    });
    FrameAndCompare("two decks");
    Both([](TestDevice& d) {
        d.G().All<ObjDeck>().front()->x += 15;
        d.G().TableRedraw = true;
    });
    FrameAndCompare("the first deck moved");
    EXPECT_GT(byRegion.G().TableRedrawnArea(), 0);
    EXPECT_LT(byRegion.G().TableRedrawnArea(), int64_t{W} * H / 10);
}

TEST_F(RegionRedraw, CardsInARowChangedTogetherAreEachDrawnAgain) {
    // Regions of one height at one height, side by side apart: each gets its own clip.
    const rt::View v = byRegion.G().TableView;
    Both([&](TestDevice& d) {
        for (int i = 0; i < 3; ++i) {
            ObjCard& c = d.G().Create<ObjCard>(v.x + 80 + 200 * i, v.y + 200);
            c.ImgNum = i;
        }
        d.G().TableRedraw = true;
    });
    FrameAndCompare("a row of three cards");
    Both([](TestDevice& d) {
        for (ObjCard* c : d.G().All<ObjCard>()) c->Facing = 1;
        d.G().TableRedraw = true;
    });
    FrameAndCompare("all three turned face up");
    EXPECT_LT(byRegion.G().TableRedrawnArea(), int64_t{W} * H / 4);
}

}  // namespace
