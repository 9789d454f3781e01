// Hands along the screen's edges and the cards in them, driven as the menus, the deal and
// the network will drive them: seats are added and removed, cards go into hands and back,
// and the screen and the table show the result.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "input/Carry.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

// A phone-sized screen at a phone's density: hands and cards at their full scale.
TestDeviceOptions Phone(int w = 720, int h = 1280) {
    TestDeviceOptions o;
    o.w = w;
    o.h = h;
    o.dpi = 320;
    return o;
}

class Hands : public ::testing::Test {
  protected:
    explicit Hands(TestDeviceOptions o = Phone()) : d(o) {
        d.GoToTable();
        d.DismissTutorial();
        // The table of a fresh start holds a pack; these tests bring their own cards.
        for (ObjCardDeckParent* c : g().All<ObjCardDeckParent>()) g().Destroy(*c);
        d.Frames(1);
    }
    Game& g() { return d.G(); }
    int64_t Me() { return static_cast<int64_t>(g().Setting("TempId")); }

    // A player who joined: a row of the player table, as the host's accept adds it.
    void Joined(int64_t id, const std::string& name) {
        const int row = g().PGrid.AddRow();
        g().PGrid.Set(PCol::Id, row, static_cast<double>(id));
        g().PGrid.Set(PCol::Name, row, name);
    }
    // The hand of seat n (nullptr if none).
    ObjHand* Seat(int n) { return ScrFindHand(g(), n); }
    // Cards dealt from the table into a hand, one after the other, the way a deal does.
    void Deal(ObjHand& hand, const std::vector<int>& nums) {
        for (int n : nums) {
            ObjCard& c = g().Create<ObjCard>(g().TableW / 2, g().TableH / 2);
            c.ImgNum = n;
            ScrCard2Hand(g(), c, hand);
        }
        ScrHandLayout(g(), hand);
    }
    std::vector<ObjHandCard*> CardsOf(const ObjHand& hand) {
        std::vector<ObjHandCard*> out;
        for (int i = 0; i < hand.CardList.Size(); ++i)
            out.push_back(g().Find<ObjHandCard>(hand.CardList.Get(i, rt::None)));
        return out;
    }
    // Lets the slides of the last arrangement and layout finish.
    void Settle() { d.Frames(40); }

    TestDevice d;
};

TEST_F(Hands, ThreeSeatsWithMineSecondPutMeAtTheBottomAndLeaveTheRightEdgeEmpty) {
    Joined(11, "Ann");
    Joined(33, "Cy");
    ScrAddHand(g(), 11, "Ann");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 33, "Cy");
    Settle();
    ASSERT_EQ(g().MyHand, 2);
    const double W = g().WinW, H = g().WinH;
    struct Want {
        int seat;
        double x, y, angle;
    };
    for (const Want w : {Want{2, W / 2, H, 0}, Want{3, 0, H / 2, 270}, Want{1, W / 2, 0, 180}}) {
        ObjHand* h = Seat(w.seat);
        ASSERT_NE(h, nullptr);
        EXPECT_DOUBLE_EQ(h->x, w.x) << "seat " << w.seat;
        EXPECT_DOUBLE_EQ(h->y, w.y) << "seat " << w.seat;
        EXPECT_DOUBLE_EQ(h->angle, w.angle) << "seat " << w.seat;
        EXPECT_TRUE(h->visible);
    }
    for (ObjHand* h : g().All<ObjHand>()) EXPECT_NE(h->x, W) << "nobody on the right";
    // The player table names each seat's player.
    EXPECT_EQ(g().PGrid.Get(PCol::Hand, ScrGridSearch(g().PGrid, PCol::Id, 11.0)).Number(), 1);
    EXPECT_EQ(g().PGrid.Get(PCol::Hand, 0).Number(), 2);
    EXPECT_EQ(g().PGrid.Get(PCol::Name, 0).Text(), "Me");
}

TEST_F(Hands, OnAClientTheSeatInThePlayerTableIsTheOneAtTheBottom) {
    // A client's player table comes from the host: the host's row first, then this device's.
    g().PGrid.Set(PCol::Id, 0, 500.0);
    Joined(Me(), "Me");
    Joined(77, "Cy");
    ScrAddHand(g(), 500, "Host");
    ScrAddHand(g(), 77, "Cy");
    g().PGrid.Set(PCol::Hand, 1, 2);  // the host gave this device seat 2
    g().MyHand = 0;
    ScrHandsArrange(g());
    EXPECT_EQ(g().MyHand, 2);
    EXPECT_DOUBLE_EQ(Seat(2)->y, g().WinH);
    EXPECT_DOUBLE_EQ(Seat(1)->y, 0);
}

TEST_F(Hands, NameLabelsSitJustInsideTheirHandsEdge) {
    Joined(22, "Bo");
    Joined(33, "Cy");
    Joined(44, "Di");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 22, "Bo");
    ScrAddHand(g(), 33, "Cy");
    ScrAddHand(g(), 44, "Di");
    Settle();
    const double W = g().WinW, H = g().WinH;
    struct Want {
        int seat;
        double x, y, angle;  // the label's place, h = its height
    };
    const ObjName* any = g().First<ObjName>();
    ASSERT_NE(any, nullptr);
    const double h = g().SpriteH(any->sprite) * any->yscale;
    ASSERT_GT(h, 0);
    for (const Want w : {Want{1, W / 2, H - h / 2, 0}, Want{2, h / 2, H / 2, 270},
                         Want{3, W / 2, h / 2, 180}, Want{4, W - h / 2, H / 2, 90}}) {
        const ObjName* label = g().Find<ObjName>(Seat(w.seat)->MyNameObj);
        ASSERT_NE(label, nullptr);
        EXPECT_DOUBLE_EQ(label->x, w.x) << "seat " << w.seat;
        EXPECT_DOUBLE_EQ(label->y, w.y) << "seat " << w.seat;
        EXPECT_DOUBLE_EQ(label->angle, w.angle) << "seat " << w.seat;
    }
    // Removing a seat takes its label away.
    const rt::InstId label = Seat(4)->MyNameObj;
    g().Destroy(*Seat(4));
    EXPECT_EQ(g().Find<ObjName>(label), nullptr);
}

TEST_F(Hands, ANewHandSlidesInFromAboveTheScreen) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    // At once in its place, as the animation proxy plays the way there.
    EXPECT_DOUBLE_EQ(h.y, g().WinH);
    Settle();
    EXPECT_TRUE(h.visible);
    EXPECT_DOUBLE_EQ(h.x, g().WinW / 2.0);
    EXPECT_DOUBLE_EQ(h.y, g().WinH);
}

TEST_F(Hands, SevenSeatsShowTheWindowThatHandsPosPointsAt) {
    // 720 pixels at full scale hold two hands on the top edge.
    ASSERT_DOUBLE_EQ(g().HandSpacing, 250);
    for (int i = 1; i <= 7; ++i) {
        const int64_t id = i == 1 ? Me() : 100 + i;
        if (i > 1) Joined(id, "P" + std::to_string(i));
        ScrAddHand(g(), id, "P" + std::to_string(i));
    }
    Settle();
    auto onScreen = [&] {
        std::vector<int> seats;
        for (int s = 1; s <= 7; ++s)
            if (Seat(s)->visible) seats.push_back(s);
        return seats;
    };
    EXPECT_EQ(onScreen(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Seat(5)->x, g().WinW);  // the right edge
    // A swipe moves the window on by one and arranges again, wrapping round.
    for (int step : {1, 1}) {
        g().HandsPos += step;
        ScrHandsArrange(g());
    }
    Settle();
    EXPECT_EQ(g().HandsPos, 5);
    EXPECT_EQ(onScreen(), (std::vector<int>{1, 4, 5, 6, 7}));
    EXPECT_LT(Seat(2)->x, 0);
    g().HandsPos += 1;
    ScrHandsArrange(g());
    EXPECT_EQ(g().HandsPos, 3);
}

TEST_F(Hands, RemovingSeatTwoOfFourLandsItsCardsOnTheTableAndClosesTheGap) {
    Joined(22, "Bo");
    Joined(33, "Cy");
    Joined(44, "Di");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 22, "Bo");
    ScrAddHand(g(), 33, "Cy");
    ScrAddHand(g(), 44, "Di");
    d.Frames(2);
    ObjHand* two = Seat(2);
    ASSERT_NE(two, nullptr);
    Deal(*two, {5, 17});
    Settle();
    // Where the two cards show on the screen, as table positions.
    std::vector<std::array<double, 3>> shown;
    for (ObjHandCard* c : CardsOf(*two)) {
        const auto t = ScrGetViewPos(g(), c->x, c->y);
        shown.push_back({t[0], t[1], static_cast<double>(c->ImgNum)});
    }
    const rt::InstId three = Seat(3)->id, four = Seat(4)->id;

    g().Destroy(*two);  // the manage menu's remove button
    ScrHandsArrange(g());
    d.Frames(2);

    EXPECT_EQ(g().Count<ObjHand>(), 3);
    EXPECT_EQ(g().Find<ObjHand>(three)->HandNumber, 2);
    EXPECT_EQ(g().Find<ObjHand>(four)->HandNumber, 3);
    auto handOf = [&](int64_t id) {
        return g()
            .PGrid.Get(PCol::Hand, ScrGridSearch(g().PGrid, PCol::Id, static_cast<double>(id)))
            .Number();
    };
    EXPECT_EQ(handOf(22), 0);
    EXPECT_EQ(handOf(33), 2);
    EXPECT_EQ(handOf(44), 3);
    EXPECT_EQ(handOf(Me()), 1);
    EXPECT_EQ(g().Count<ObjHandCard>(), 0);
    const auto cards = g().All<ObjCard>();
    ASSERT_EQ(cards.size(), 2u);
    for (const auto& s : shown) {
        bool found = false;
        for (ObjCard* c : cards)
            if (c->ImgNum == static_cast<int>(s[2])) {
                found = true;
                EXPECT_NEAR(c->x, s[0], 1e-6);
                EXPECT_NEAR(c->y, s[1], 1e-6);
                EXPECT_EQ(c->State, CardState::Idle);
            }
        EXPECT_TRUE(found) << "card " << s[2];
    }
}

TEST_F(Hands, AHandScrolledOffTheScreenGivesItsCardsBackAtTheScreenCentre) {
    for (int i = 1; i <= 7; ++i) {
        if (i > 1) Joined(100 + i, "P");
        ScrAddHand(g(), i == 1 ? Me() : 100 + i, "P");
    }
    d.Frames(2);
    ObjHand* hidden = Seat(7);
    ASSERT_FALSE(hidden->visible);
    Deal(*hidden, {3});
    d.Frames(2);
    g().Destroy(*hidden);
    ObjCard* c = g().First<ObjCard>();
    ASSERT_NE(c, nullptr);
    const auto centre = ScrGetViewPos(g(), g().WinW / 2.0, g().WinH / 2.0);
    EXPECT_NEAR(c->x, centre[0], 1e-6);
    EXPECT_NEAR(c->y, centre[1], 1e-6);
}

TEST_F(Hands, ResettingTheTableFirstLeavesTheRemovedHandNothingToGiveBack) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {1, 2, 3});
    for (ObjHandCard* c : g().All<ObjHandCard>()) g().Destroy(*c);
    g().Destroy(h);
    EXPECT_EQ(g().Count<ObjCard>(), 0);
}

TEST_F(Hands, ACardDealtIntoAHandArrivesHighlightedOnTopAndSlidesIntoTheFan) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    ObjCard& c = g().Create<ObjCard>(g().TableW / 2, g().TableH / 2);
    c.ImgNum = 9;
    const auto from = ScrGetWinPos(g(), c.x, c.y);
    ScrCard2Hand(g(), c, h);
    ASSERT_EQ(h.CardList.Size(), 1);
    ObjHandCard* hc = CardsOf(h)[0];
    EXPECT_EQ(hc->State, CardState::Selected);
    EXPECT_EQ(hc->blend, g().SelectCol);
    EXPECT_DOUBLE_EQ(hc->x, from[0]);  // created where the card showed
    EXPECT_DOUBLE_EQ(hc->y, from[1]);
    EXPECT_EQ(hc->Created, 1);
    EXPECT_EQ(g().Count<ObjCard>(), 0);
    ScrHandLayout(g(), h);
    EXPECT_EQ(hc->Created, 0);
    EXPECT_EQ(hc->State, CardState::Idle);
    EXPECT_DOUBLE_EQ(hc->y, g().WinH + h.LenDir[0] / 2);  // c = 0: one step below c = 1
}

TEST_F(Hands, OnAClientTheCardStaysOnTheTableUntilTheHostMovesIt) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    g().NetType = NetRole::Client;
    ObjCard& c = g().Create<ObjCard>(100, 100);
    c.ImgNum = 4;
    ScrCard2Hand(g(), c, h);
    EXPECT_TRUE(c.Alive());
    EXPECT_EQ(c.depth, -1);
    EXPECT_EQ(c.State, CardState::Idle);
    EXPECT_EQ(h.CardList.Size(), 0);
    g().NetType = NetRole::Alone;
}

TEST_F(Hands, FansOfThreeAndEightCardsAlongTheBottom) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    const double d2 = h.LenDir[0];  // a step of 2 d along the bottom edge
    ASSERT_GT(d2, 0);
    Deal(h, {0, 1, 2});
    auto three = CardsOf(h);
    EXPECT_EQ(three[0]->ImgNum, 2);  // index 0 is the card added last
    EXPECT_DOUBLE_EQ(three[0]->x, h.x + d2);
    EXPECT_DOUBLE_EQ(three[1]->x, h.x);
    EXPECT_DOUBLE_EQ(three[2]->x, h.x - d2);
    EXPECT_LT(three[2]->y, three[1]->y);  // c = 1 is the highest
    EXPECT_LT(three[1]->y, three[0]->y);
    EXPECT_EQ(three[0]->depth, 0);  // drawn on top

    Deal(h, {3, 4, 5, 6, 7});
    auto eight = CardsOf(h);
    ASSERT_EQ(eight.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const double c = (i % 6) - 2.5;
        EXPECT_NEAR(eight[i]->x, h.x - c * d2, 1e-9) << i;
        EXPECT_NEAR(eight[i]->angle, 10 * c, 1e-9) << i;
        EXPECT_EQ(eight[i]->depth, i);
    }
    // The older row stands 1.5 d and 0.3 of a card's drawn height higher.
    const double cardH = g().SpriteH(ScrHandSprites(g()).SprCardBlank) * eight[0]->yscale;
    ASSERT_GT(cardH, 0);
    EXPECT_NEAR(eight[0]->y - eight[6]->y, 1.5 * d2 / 2 + 0.3 * cardH, 1e-9);
    EXPECT_NEAR(eight[6]->x, eight[0]->x, 1e-9);
}

TEST_F(Hands, SortingBySuitPutsTheLowestNumberFirstAndDropsGoneCards) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {40, 3, 52, 17, 3 + 13});
    g().Destroy(CardsOf(h)[2]->id);  // 52 leaves
    rt::DsListOf<rt::InstId> list = h.CardList;
    ScrSortHandCardsBySuit(g(), list);
    std::vector<int> nums;
    for (rt::InstId id : list.Items()) nums.push_back(g().Find<ObjHandCard>(id)->ImgNum);
    EXPECT_EQ(nums, (std::vector<int>{3, 16, 17, 40}));
}

TEST_F(Hands, FullViewOfTwentyCardsInFourRowsOldestTopLeft) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    std::vector<int> nums;
    for (int i = 0; i < 20; ++i) nums.push_back(i);
    Deal(h, nums);
    h.depth = 0;  // the view-all icon opens the hand
    ScrHandLayout(g(), h);
    const auto cards = CardsOf(h);
    // Rows from the oldest card (index 19): 6, 6, 6 and 2.
    std::vector<double> rowYs;
    std::vector<int> perRow;
    for (int i = 19; i >= 0; --i) {
        if (rowYs.empty() || cards[i]->y != rowYs.back()) {
            rowYs.push_back(cards[i]->y);
            perRow.push_back(0);
        }
        ++perRow.back();
        EXPECT_EQ(cards[i]->angle, 0);
        EXPECT_EQ(cards[i]->Created, 1);  // closing the view slides them back
    }
    EXPECT_EQ(perRow, (std::vector<int>{6, 6, 6, 2}));
    for (size_t r = 1; r < rowYs.size(); ++r) EXPECT_GT(rowYs[r], rowYs[r - 1]);
    // The oldest card top-left, the newest in the bottom row and on top of all.
    for (ObjHandCard* c : cards) {
        EXPECT_LE(cards[19]->x, c->x);
        EXPECT_LE(cards[19]->y, c->y);
        EXPECT_GE(c->depth, cards[0]->depth);
    }
    EXPECT_EQ(cards[0]->y, rowYs.back());
    EXPECT_LT(cards[19]->x, cards[18]->x);
    // Back in the fan once it closes.
    h.depth = HandDepthNormal;
    ScrHandLayout(g(), h);
    const double step = h.LenDir[0] / 2;
    EXPECT_NEAR(cards[0]->x, h.x + 2.5 * 2 * step, 1e-9);
    EXPECT_NEAR(cards[0]->y, g().WinH + 3.5 * step, 1e-9);
}

TEST_F(Hands, TheFaceRuleShowsMyCardsAndHidesTheOthers) {
    Joined(22, "Bo");
    ObjHand& mine = ScrAddHand(g(), Me(), "Me");
    ObjHand& theirs = ScrAddHand(g(), 22, "Bo");
    EXPECT_TRUE(ScrHandShowsFaces(g(), mine));
    EXPECT_FALSE(ScrHandShowsFaces(g(), theirs));
    mine.Facing = theirs.Facing = 1;  // both reversed
    EXPECT_FALSE(ScrHandShowsFaces(g(), mine));
    EXPECT_TRUE(ScrHandShowsFaces(g(), theirs));
    g().SetSetting("HandView", 1);  // every hand revealed
    EXPECT_TRUE(ScrHandShowsFaces(g(), mine));
    EXPECT_TRUE(ScrHandShowsFaces(g(), theirs));
}

TEST_F(Hands, SelectingAHandTintsItAndItsCards) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {1, 2});
    struct Case {
        int state;
        rt::Colour hand, card;
    };
    for (const Case c : {Case{CardState::PressedWhole, g().SelectCol, rt::White},
                         Case{CardState::DropTarget, g().SelectCol, g().SelectCol},
                         Case{CardState::Idle, rt::Black, rt::White}}) {
        ScrSelectHandCards(g(), h.id, c.state);
        EXPECT_EQ(h.State, c.state);
        EXPECT_EQ(h.blend, c.hand);
        for (ObjHandCard* hc : CardsOf(h)) {
            EXPECT_EQ(hc->State, c.state);
            EXPECT_EQ(hc->blend, c.card);
        }
    }
}

TEST_F(Hands, AHandCardTakenOutLandsOnTheTableUnderItAndTheHandClosesUp) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {1, 2, 3});
    ObjHandCard* middle = CardsOf(h)[1];
    const auto t = ScrGetViewPos(g(), middle->x, middle->y);
    ObjCard& under = g().Create<ObjCard>(t[0], t[1]);  // a card already lying there
    under.depth = 1;
    ObjCard* c = ScrHandCard2Table(g(), *middle, CardState::Idle);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(c->depth, under.depth);  // the card from the hand lands on top
    EXPECT_EQ(c->ImgNum, 2);
    EXPECT_EQ(c->ListIndex, 1);
    EXPECT_EQ(c->MyHand, h.id);
    EXPECT_NEAR(c->x, t[0], 1e-9);
    EXPECT_NEAR(c->y, t[1], 1e-9);
    EXPECT_EQ(h.CardList.Size(), 2);
    d.Frames(1);  // the hand lays out again
    EXPECT_DOUBLE_EQ(CardsOf(h)[0]->x, h.x + h.LenDir[0] / 2);
    // A card no longer in its hand's list gives nothing.
    ObjHandCard& stray = g().Create<ObjHandCard>(10, 10);
    stray.MyHand = h.id;
    EXPECT_EQ(ScrHandCard2Table(g(), stray, CardState::Idle), nullptr);
}

TEST_F(Hands, ACardDraggedOutOfAHandIsCarriedFromWhereItShowed) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {7, 8});
    ObjHandCard* newest = CardsOf(h)[0];
    const double sx = newest->x, sy = newest->y;
    ObjCard* c = ScrHandCard2Table(g(), *newest, CardState::Carried);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->State, CardState::Carried);
    EXPECT_NEAR(c->x, sx, 1e-6);  // carried things are held in screen pixels
    EXPECT_NEAR(c->y, sy, 1e-6);
    EXPECT_EQ(c->ListIndex, 0);
}

TEST_F(Hands, TurningTheDeviceClosesTheFullViewAndReplacesTheHands) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    Deal(h, {1, 2, 3});
    h.depth = 0;
    ScrHandLayout(g(), h);
    d.Turn(0, 1280, 720);
    d.Frames(2);
    EXPECT_EQ(h.depth, HandDepthNormal);
    EXPECT_DOUBLE_EQ(h.x, 640);
    EXPECT_DOUBLE_EQ(h.y, 720);
    EXPECT_DOUBLE_EQ(CardsOf(h)[1]->x, 640);  // the middle card of the fan
}

// ---- PINs, typed as a user types them ----

// Seats below the player's own one are removed: the player's seat number moves down with
// them, the player still sits at the bottom and the player's own cards still show their
// faces (seen on the screen), while another's stay face down. The seat is removed as the
// manage menu's remove button does (destroying the hand).
TEST_F(Hands, RemovingSeatsBelowMineKeepsMyCardsFaceUpAtTheBottom) {
    Joined(11, "Ann");
    Joined(22, "Bo");
    Joined(33, "Cy");
    ScrAddHand(g(), 11, "Ann");
    ScrAddHand(g(), 22, "Bo");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 33, "Cy");
    ASSERT_EQ(g().MyHand, 3);
    const rt::InstId mine = Seat(3)->id, theirs = Seat(4)->id;
    Deal(*Seat(3), {1});
    Deal(*Seat(4), {2});
    Settle();
    // A card's face is light; its back is dark blue. The hand's edge hides half of the card:
    // the probe looks at the part towards the middle of the window.
    auto faceShows = [&](rt::InstId hand) {
        const ObjHand* h = g().Find<ObjHand>(hand);
        EXPECT_NE(h, nullptr);
        if (!h) return false;
        const ObjHandCard* c = CardsOf(*h).at(0);
        const double ux = g().WinW / 2.0 - c->x, uy = g().WinH / 2.0 - c->y;
        const double len = std::hypot(ux, uy);
        int light = 0;
        for (const double along : {30, 40, 50, 60})
            for (const double side : {-12, 0, 12}) {
                const double x = c->x + (ux * along - uy * side) / len;
                const double y = c->y + (uy * along + ux * side) / len;
                const uint32_t p = d.Pixel(static_cast<int>(x), static_cast<int>(y));
                const int r = (p >> 16) & 255, gr = (p >> 8) & 255, b = p & 255;
                light += r > 0xd0 && gr > 0xd0 && b > 0xd0;
            }
        return light >= 9;
    };
    ASSERT_TRUE(faceShows(mine));
    ASSERT_FALSE(faceShows(theirs));
    for (const int removed : {1, 1}) {
        g().Destroy(*Seat(removed));
        ScrHandsArrange(g());
        Settle();
    }
    EXPECT_EQ(g().MyHand, 1);
    EXPECT_EQ(g().Find<ObjHand>(mine)->HandNumber, 1);
    EXPECT_DOUBLE_EQ(g().Find<ObjHand>(mine)->y, g().WinH) << "I still sit at the bottom";
    EXPECT_TRUE(faceShows(mine)) << "my card still shows its face";
    EXPECT_FALSE(faceShows(theirs));
}

// With twelve seats the top edge holds as many hands as fit at 1.2 hand spacings each:
// floor(W / (1.2 x 250)) for the spacing of 250 px a phone's density gives.
TEST(HandsOnTheTopEdge, AsManyAsFitAtOnePointTwoSpacingsEach) {
    struct Case {
        int w, h;
        int top;
    };
    const Case cases[] = {{720, 1280, 2}, {1280, 720, 4}, {1600, 900, 5}, {2400, 1080, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TestDevice d(Phone(c.w, c.h));
        d.GoToTable();
        d.DismissTutorial();
        Game& g = d.G();
        ASSERT_DOUBLE_EQ(g.HandSpacing, 250);
        const int64_t me = static_cast<int64_t>(g.Setting("TempId"));
        for (int i = 1; i <= 12; ++i) {
            const int64_t id = i == 1 ? me : 100 + i;
            if (i > 1) {
                const int row = g.PGrid.AddRow();
                g.PGrid.Set(PCol::Id, row, static_cast<double>(id));
            }
            ScrAddHand(g, id, "P" + std::to_string(i));
        }
        d.Frames(40);
        int top = 0;
        for (const ObjHand* h : g.All<ObjHand>()) top += h->visible && h->y == 0;
        EXPECT_EQ(top, c.top);
    }
}

// The seat this device plays is the one its own row of the player table names (found by its
// id), never the first row's, which on a client is the host's.
TEST_F(Hands, MySeatComesFromMyOwnRowNeverFromTheFirst) {
    struct Case {
        const char* what;
        int myRow;     // where this device's row lies (-1: not in the table)
        int mySeat;    // the seat it names
        int expected;  // the seat the device plays
    };
    const Case cases[] = {
        {"my row third, seat 4", 2, 4, 4},
        {"my row last, seat 2", 3, 2, 2},
        {"my row names no seat yet", 1, 0, 0},
        {"not in the table", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ObjHand* h : g().All<ObjHand>()) g().Destroy(*h);
        d.Frames(1);
        // A client's player table as the host sends it: the host's row first, holding seat 1.
        const int64_t ids[] = {500, 501, 502, 503};
        g().PGrid.Resize(g().PGrid.Width(), 4);
        for (int r = 0; r < 4; ++r) {
            g().PGrid.Set(PCol::Id, r, static_cast<double>(r == c.myRow ? Me() : ids[r]));
            g().PGrid.Set(PCol::Hand, r, 0);
        }
        for (int seat = 1; seat <= 4; ++seat)
            ScrAddHand(g(), 900 + seat, "S" + std::to_string(seat));
        g().PGrid.Set(PCol::Hand, 0, 1);
        if (c.myRow >= 0) g().PGrid.Set(PCol::Hand, c.myRow, c.mySeat);
        g().MyHand = 0;
        ScrHandsArrange(g());
        EXPECT_EQ(g().MyHand, c.expected);
        if (c.expected > 0) {
            EXPECT_DOUBLE_EQ(Seat(c.expected)->y, g().WinH) << "my seat is at the bottom";
            EXPECT_TRUE(ScrHandShowsFaces(g(), *Seat(c.expected)));
        }
        EXPECT_FALSE(ScrHandShowsFaces(g(), *Seat(1))) << "the host's seat stays face down";
    }
}

// A phone types with its on-screen keyboard, whose number pad lets a letter through; a
// desktop types into the text-entry dialog, which takes digits only for a PIN.
TestDeviceOptions Typing(const std::string& system) {
    TestDeviceOptions o = Phone();
    o.system = system;
    o.systemVersion = system == "Android" ? 21 : 0;
    return o;
}

// The question asked (a portrait phone shows its two lines apart).
std::string Prompt(const ObjInput& in) {
    return in.Instructions2.empty() ? in.Instructions : in.Instructions + "#" + in.Instructions2;
}

class HandPins : public Hands, public ::testing::WithParamInterface<std::string> {
  protected:
    HandPins() : Hands(Typing(GetParam())) {}
    // Types an answer into the open text input and lets it reach the asker.
    void Answer(const std::string& text) {
        ASSERT_NE(g().First<ObjInput>(), nullptr) << "no question is open";
        d.P().TypeText(text);
        d.P().PressReturn();
        d.Frames(4);
    }
};

TEST_P(HandPins, ANonDigitAnswerIsAskedAgainAndAnEmptyOneGivesZero) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    ScrAskHandPin(g(), h, "Must be 4 digits");  // as the hand menu asks
    ObjInput* in = g().First<ObjInput>();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Prompt(*in), "Me,#please create a PIN for your hand");

    Answer("12a4");
    EXPECT_EQ(h.Pin, -1);
    in = g().First<ObjInput>();
    ASSERT_NE(in, nullptr) << "the question comes again";
    EXPECT_EQ(in->DefText, "Must be 4 digits");
    EXPECT_EQ(in->MaxLen, 4);

    Answer("");
    EXPECT_EQ(h.Pin, 0);
    EXPECT_EQ(g().First<ObjInput>(), nullptr);
}

TEST_P(HandPins, FourZerosUnlockAPinOfZeroAndAWrongPinOnlySaysSo) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    ScrAskHandPin(g(), h, "Must be 4 digits");
    Answer("");
    ASSERT_EQ(h.Pin, 0);

    ScrAskHandPinEntry(g(), h);  // the PIN icon
    EXPECT_EQ(g().MyHand, 0);    // no hand shows its cards meanwhile
    EXPECT_EQ(Prompt(*g().First<ObjInput>()), "Me,#please enter your PIN");
    Answer("1234");
    EXPECT_EQ(g().MyHand, 0);
    EXPECT_TRUE(ScrNoticeShown(g(), "Me has no PIN:"))
        << "the empty PIN was not said to leave it open";
    EXPECT_TRUE(ScrNoticeShown(g(), "Incorrect PIN"));
    EXPECT_EQ(g().Count<ObjHand>(), 1);

    ScrAskHandPinEntry(g(), h);
    Answer("0000");
    EXPECT_EQ(g().MyHand, 1);
    EXPECT_EQ(h.State, CardState::Idle);
    EXPECT_EQ(g().PGrid.Get(PCol::Hand, 0).Number(), 1);
}

TEST_P(HandPins, TheRightPinForASeatWhosePlayerHasLeftRemovesTheSeat) {
    ObjHand& h = ScrAddHand(g(), 77, "Zed");  // nobody with that id at the table any more
    d.Frames(2);
    ScrAskHandPin(g(), h, "Must be 4 digits");
    Answer("4321");
    ASSERT_EQ(h.Pin, 4321);
    ScrAskHandPinEntry(g(), h);
    Answer("4321");
    EXPECT_EQ(g().Count<ObjHand>(), 0);
}

TEST_P(HandPins, EveryOtherSeatOfThePlayerWithoutAPinIsAskedNext) {
    ObjHand& a = ScrAddHand(g(), Me(), "Me");
    ObjHand& b = ScrAddHand(g(), Me(), "Me too");
    d.Frames(2);
    ScrAskHandPin(g(), a, "Must be 4 digits");
    Answer("1111");
    EXPECT_EQ(a.Pin, 1111);
    ObjInput* in = g().First<ObjInput>();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->MyObj, b.id);
    Answer("2222");
    EXPECT_EQ(b.Pin, 2222);
    EXPECT_EQ(g().First<ObjInput>(), nullptr);
}

TEST_P(HandPins, IncorrectPinIsANoticeBelowTheMiddleThatDriftsDownForFourSeconds) {
    ObjHand& h = ScrAddHand(g(), Me(), "Me");
    d.Frames(2);
    ScrAskHandPin(g(), h, "Must be 4 digits");
    Answer("1234");
    ScrAskHandPinEntry(g(), h);
    Answer("9999");
    ObjNotify* n = g().First<ObjNotify>();
    ASSERT_NE(n, nullptr);
    ASSERT_FALSE(n->DrawText.empty());
    ASSERT_EQ(n->DrawText[0], "Incorrect PIN");
    const rt::InstId id = n->id;
    // Answer() ran 4 frames since the notice came: it was centred across, 0.4 of the way
    // down, and drifts straight down a pixel a frame.
    const double W = g().WinW, H = g().WinH;
    auto centreX = [](const ObjNotify& k) { return k.x + k.BoxW / 2; };
    auto centreY = [](const ObjNotify& k) { return k.y + k.BoxH / 2; };
    EXPECT_NEAR(centreX(*n), W / 2, 1e-6);
    const double y0 = centreY(*n);
    EXPECT_NEAR(y0, 0.4 * H + 4, 4.5);
    d.Frames(60);
    n = g().Find<ObjNotify>(id);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(centreX(*n), W / 2, 1e-6) << "no drift sideways";
    EXPECT_NEAR(centreY(*n) - y0, 60, 1e-6) << "a pixel a frame downwards";
    // Four seconds in all (240 frames): still there a little before, gone after.
    d.Frames(240 - 4 - 60 - 6);
    EXPECT_NE(g().Find<ObjNotify>(id), nullptr) << "3.9 s";
    d.Frames(12);
    EXPECT_EQ(g().Find<ObjNotify>(id), nullptr) << "4.1 s";
}

INSTANTIATE_TEST_SUITE_P(Keyboards, HandPins, ::testing::Values("Android", "Linux"));

}  // namespace
