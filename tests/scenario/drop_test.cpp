// Things put down by a finger: taps select, drags carry, and the release settles what was
// carried (merged, nudged clear, brought to the top, turned onto the angle grid, or sent back
// under the table lock). Driven through the platform's pointers only.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Tween.h"
#include "game/View.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"

namespace {

// Cards and decks laid out on the bare table, then carried and dropped by touch.
class Drop : public ZoomedEmptyTable {
  protected:
    ObjCard& Card(double tx, double ty, int num, double angle = 0) {
        ObjCard& c = g().Create<ObjCard>(tx, ty);
        c.ImgNum = num;
        c.angle = angle;
        return c;
    }
    // A long press on a deck selects it whole, so that the next drag moves it.
    void SelectWhole(const ObjDeck& deck) {
        const auto p = d.OnScreen(deck.x, deck.y);
        d.LongPress(p[0], p[1], 0.6);
        d.Frames(1);
    }
};

TEST_F(Drop, CardsDraggedAtAnAngleLieOnTheFiveDegreeGrid) {
    struct Case {
        double angle, lies;
    };
    for (const Case c : {Case{7.4, 5}, Case{7.5, 10}, Case{-2.5, -5}, Case{-92.6, -95}}) {
        ObjCard& card = Card(Cx(), Cy(), 1, c.angle);
        d.DragTable(Cx(), Cy(), Cx() + 60, Cy() - 40);
        d.Frames(1);
        EXPECT_EQ(card.State, CardState::Idle) << c.angle;
        EXPECT_NEAR(card.x, Cx() + 60, 0.01) << c.angle;
        EXPECT_DOUBLE_EQ(card.angle, c.lies) << c.angle;
        g().Destroy(card);
    }
}

TEST_F(Drop, ThreeTappedCardsDraggedTogetherEndOnTopInTheirOrder) {
    std::vector<ObjCard*> under;
    for (int i = 0; i < 3; ++i) {
        under.push_back(&Card(Cx() - 80 + 80 * i, Cy() + 120, i));
        under.back()->depth = 1 + i;
    }
    ObjCard& a = Card(Cx() - 80, Cy(), 10);
    ObjCard& b = Card(Cx(), Cy(), 11);
    ObjCard& c = Card(Cx() + 80, Cy(), 12);
    a.depth = 5;
    b.depth = 3;
    c.depth = 4;
    for (ObjCard* x : {&a, &b, &c}) {
        d.TapTable(x->x, x->y);
        d.Frames(1);
        EXPECT_EQ(x->State, CardState::Selected);
    }
    d.DragTable(Cx(), Cy(), Cx(), Cy() - 150);
    d.Frames(1);
    EXPECT_EQ(b.depth, 1);
    EXPECT_EQ(c.depth, 2);
    EXPECT_EQ(a.depth, 3);
    for (const ObjCard* u : under) EXPECT_GT(u->depth, 3);
    for (const ObjCard* x : {&a, &b, &c}) {
        EXPECT_EQ(x->State, CardState::Idle);
        EXPECT_NEAR(x->y, Cy() - 150, 0.01) << "the group kept its shape";
    }
    EXPECT_NEAR(c.x - a.x, 160, 0.01);
    for (const ObjCard* x : {&a, &b, &c})
        EXPECT_TRUE(ScrTweensOf(g(), x->id).empty()) << "put down where shown: nothing to slide";
}

TEST_F(Drop, ADeckDraggedOntoADeckGivesItItsCardsOnTopAndDisappears) {
    ObjDeck& onto = ScrCreateDeck(g(), Cx(), Cy(), {0, 1});
    ObjDeck& moved = ScrCreateDeck(g(), Cx() + 120, Cy() + 60, {10, 11, 12});
    const rt::InstId movedId = moved.id;
    SelectWhole(moved);
    ASSERT_EQ(moved.State, CardState::SelectedWhole);
    d.DragTable(moved.x, moved.y, Cx() + 5, Cy() + 5);
    d.Frames(1);
    EXPECT_EQ(g().Find<ObjDeck>(movedId), nullptr);
    EXPECT_EQ(onto.CardList.Items(), (std::vector<double>{0, 1, 10, 11, 12}));
    EXPECT_EQ(onto.State, CardState::Idle);
    EXPECT_EQ(g().Count<ObjDeck>(), 1);
}

TEST_F(Drop, ADeckDraggedOntoALooseCardTakesItAsItsBottomCard) {
    ObjCard& lying = Card(Cx(), Cy(), 7, 20);
    const rt::InstId lyingId = lying.id;
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 120, Cy() + 60, {10, 11});
    SelectWhole(deck);
    d.DragTable(deck.x, deck.y, Cx() - 5, Cy() + 5);
    d.Frames(1);
    EXPECT_EQ(g().Find<ObjCard>(lyingId), nullptr);
    EXPECT_EQ(deck.CardList.Items(), (std::vector<double>{7, 10, 11}));
    EXPECT_DOUBLE_EQ(deck.x, Cx());
    EXPECT_DOUBLE_EQ(deck.y, Cy());
    EXPECT_DOUBLE_EQ(deck.angle, 20);
}

TEST_F(Drop, ACardPulledOffADeckAndDroppedTouchingAnotherSlidesClearInTwoUnitSteps) {
    ObjDeck& source = ScrCreateDeck(g(), Cx() - 100, Cy() + 150, {1, 2, 3});
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {9});
    // Let go 40 units right of the deck: the finger is off it, the card still touches it.
    d.DragTable(source.x, source.y, deck.x + 40, deck.y);
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    const ObjCard& card = *g().First<ObjCard>();
    EXPECT_EQ(card.ImgNum, 3);
    // Clear once 25 + 27.5 apart: from 40 in steps of 2 that is 54.
    EXPECT_NEAR(card.x - deck.x, 54, 0.01);
    EXPECT_NEAR(card.y, deck.y, 0.01);
    EXPECT_EQ(deck.CardList.Items(), (std::vector<double>{9}));
    EXPECT_EQ(source.CardList.Items(), (std::vector<double>{1, 2}));
    // It is shown sliding from where the finger let go to where it lies.
    const std::vector<ObjTween*> flying = ScrTweensOf(g(), card.id);
    ASSERT_EQ(flying.size(), 1u);
    const auto lies = d.OnScreen(card.x, card.y);
    EXPECT_LT(flying[0]->x, std::round(lies[0]) - 20) << "starts at the drop, 14 units short";
    EXPECT_EQ(card.alpha, 0);
    d.Frames(Game::Frames(0.4) + 2);
    EXPECT_TRUE(ScrTweensOf(g(), card.id).empty());
    EXPECT_EQ(card.alpha, 1);

    // Lying on the table it has no source any more: carried back over the deck it came
    // from, that deck lights up as any other would, and takes it.
    const rt::InstId cardId = card.id;
    const auto from = d.OnScreen(card.x, card.y), to = d.OnScreen(source.x, source.y);
    d.Press(from[0], from[1]);
    d.MoveTo(to[0], to[1]);
    EXPECT_EQ(source.State, CardState::DropTarget);
    EXPECT_EQ(source.blend, g().SelectCol);
    d.Release();
    d.Frames(1);
    EXPECT_EQ(g().Find<ObjCard>(cardId), nullptr);
    EXPECT_EQ(source.CardList.Items(), (std::vector<double>{1, 2, 3}));
}

TEST_F(Drop, ACardDraggedOntoAHandGoesIntoItAndTheHandIsNoLongerMarked) {
    ObjHand& mine = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me");
    ObjHand& theirs = ScrAddHand(g(), 22, "Bo");
    d.Frames(40);  // the hands slide in
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {4, 5});
    struct Case {
        const char* what;
        ObjHand* hand;
        int num;
    };
    for (const Case c : {Case{"my hand", &mine, 5}, Case{"another player's hand", &theirs, 4}}) {
        SCOPED_TRACE(c.what);
        const auto at = d.OnScreen(deck.x, deck.y);
        d.Press(at[0], at[1]);
        d.MoveTo(static_cast<float>(c.hand->x), static_cast<float>(c.hand->y));
        EXPECT_EQ(c.hand->State, CardState::DropTarget);
        d.Release();
        d.Frames(1);
        EXPECT_EQ(g().Count<ObjCard>(), 0);
        ASSERT_EQ(c.hand->CardList.Size(), 1);
        EXPECT_EQ(g().Find<ObjHandCard>(c.hand->CardList.Get(0, rt::None))->ImgNum, c.num);
        EXPECT_EQ(c.hand->State, CardState::Idle);
        EXPECT_EQ(c.hand->blend, rt::Black);
    }
}

TEST_F(Drop, AClientWithoutTheDealerRightGetsHisCardSentBackToTheDeckItCameFrom) {
    g().NetType = NetRole::Client;
    g().MapSettings.Set("TempId", 77);
    g().MapSettings.Set("TableLock", 1);
    const int row = g().PGrid.AddRow();
    g().PGrid.Set(PCol::Id, row, 77);
    g().PGrid.Set(PCol::Deal, row, 0);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    deck.Locked = 0;
    deck.Valid = 1;  // confirmed by the host
    d.DragTable(Cx(), Cy(), Cx() + 100, Cy() + 120);
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    const ObjCard& card = *g().First<ObjCard>();
    EXPECT_DOUBLE_EQ(card.x, deck.x) << "on its way back into the deck";
    EXPECT_DOUBLE_EQ(card.y, deck.y);
    EXPECT_EQ(card.State, CardState::Idle);
    EXPECT_EQ(card.depth, -1) << "waiting for the host's answer";
}

}  // namespace
