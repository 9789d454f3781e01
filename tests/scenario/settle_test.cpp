// What a release leaves on the table: carried cards and decks put down, merged into the deck
// or card they were dropped on, nudged clear of decks, brought to the top of the pile, turned
// onto the five-degree grid and, for a client under the table lock, sent back where they came
// from. Also the deal to every hand, the trash target's deletion, and a carry kept across an
// interruption.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Delete.h"
#include "input/Deselect.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Popup.h"

namespace {

class Settle : public ::testing::Test {
  protected:
    Settle() : d(TableOptions()) {
        WalkToTable(d);
        for (ObjCardHandParent* c : g().All<ObjCardHandParent>()) g().Destroy(*c);
        d.Frames(1);
    }
    Game& g() { return d.G(); }
    int64_t Me() { return static_cast<int64_t>(g().Setting("TempId")); }
    double Cx() { return g().TableView.CentreX(); }
    double Cy() { return g().TableView.CentreY(); }

    ObjCard& Card(double x, double y, int num, double angle = 0) {
        ObjCard& c = g().Create<ObjCard>(x, y);
        c.ImgNum = num;
        c.angle = angle;
        return c;
    }
    // Lifts a card or deck off the table as a drag does and carries it by (dx, dy) pixels.
    void Carry(ObjCardDeckParent& c, double dx = 0, double dy = 0) {
        ScrSelectCardMove(g(), c, 0);
        c.x = c.InitX + dx;
        c.y = c.InitY + dy;
        // Between frames the screen layer holds carried things at their pick-up pose.
        c.InitX = c.x;
        c.InitY = c.y;
    }
    // Carries a thing so that it is shown over the table point (tx, ty).
    void CarryTo(ObjCardDeckParent& c, double tx, double ty) {
        ScrSelectCardMove(g(), c, 0);
        const auto s = ScrGetWinPos(g(), tx, ty);
        c.x = c.InitX = s[0];
        c.y = c.InitY = s[1];
    }
    // Pulls the top card off the deck as a drag on it does; returns the carried card.
    ObjCard& Pull(ObjDeck& deck) {
        deck.State = CardState::Pressed;
        ScrGetCardsFromDeck(g(), deck);
        // The first card taken leads the carry.
        ObjCard* lead = g().Find<ObjCard>(g().First<ObjGuiLayerEnd>()->FocusObj);
        if (!lead) throw std::runtime_error("no card was taken off the deck");
        return *lead;
    }
    // The release's end: everything carried is settled, and the frame is drawn.
    void Drop() {
        ScrDeselectAllCards(g());
        d.Frames(1);
    }
    std::vector<double> Numbers(const ObjDeck& deck) { return deck.CardList.Items(); }
    int HandTop(const ObjHand& h) {
        const ObjHandCard* c = g().Find<ObjHandCard>(h.CardList.Get(0, rt::None));
        return c ? c->ImgNum : -1;
    }

    TestDevice d;
};

// ---- the angle grid ----

TEST(AngleGrid, RoundsToFiveDegreesWithHalvesAwayFromZero) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{7.4, 5},   {7.5, 10},    {-2.5, -5},  {-2.4, 0},
                          {2.5, 5},   {0, 0},       {-7.6, -10}, {357.5, 360},
                          {362, 360}, {-12.4, -10}, {44.99, 45}, {-0.01, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScrAngleGrid(c.in), c.out) << c.in;
}

TEST_F(Settle, DroppedCardsLieOnTheAngleGridWhateverTheViewsTurn) {
    struct Case {
        double view, carried, lies;
    };
    for (const Case c : {Case{0, 7.4, 5}, Case{0, 7.5, 10}, Case{0, -2.5, -5}, Case{30, 37.4, 5},
                         Case{-90, -92.5, -5}}) {
        g().TableView.angle = c.view;
        ObjCard& card = Card(Cx(), Cy(), 3);
        Carry(card, 5, 5);
        card.angle = c.carried;  // turned while carried, in window terms
        Drop();
        EXPECT_DOUBLE_EQ(card.angle, c.lies) << "view " << c.view << ", carried " << c.carried;
        g().Destroy(card);
    }
}

// ---- dealing ----

TEST_F(Settle, DealOrderStartsAfterTheOwnSeatAndEndsWithIt) {
    struct Case {
        int myHand;
        std::vector<int> order;
    };
    for (int i = 0; i < 4; ++i) ScrAddHand(g(), 100 + i, "P");
    for (const Case& c : {Case{0, {1, 2, 3, 4}}, Case{1, {2, 3, 4, 1}}, Case{2, {3, 4, 1, 2}},
                          Case{4, {1, 2, 3, 4}}}) {
        g().MyHand = c.myHand;
        std::vector<int> got;
        for (const ObjHand* h : ScrDealOrder(g())) got.push_back(h->HandNumber);
        EXPECT_EQ(got, c.order) << "MyHand " << c.myHand;
    }
}

TEST_F(Settle, FourHandsFromADeckOfTenGetTheTopFourFromTheSeatAfterMine) {
    ScrAddHand(g(), 11, "Ann");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 33, "Cy");
    ScrAddHand(g(), 44, "Di");
    ASSERT_EQ(g().MyHand, 2);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ScrDeal(g(), deck, 1);
    d.Frames(30);
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0) << "enough cards: nothing is asked";
    EXPECT_EQ(HandTop(*ScrFindHand(g(), 3)), 9);
    EXPECT_EQ(HandTop(*ScrFindHand(g(), 4)), 8);
    EXPECT_EQ(HandTop(*ScrFindHand(g(), 1)), 7);
    EXPECT_EQ(HandTop(*ScrFindHand(g(), 2)), 6);
    for (int seat = 1; seat <= 4; ++seat) EXPECT_EQ(ScrFindHand(g(), seat)->CardList.Size(), 1);
    EXPECT_EQ(Numbers(deck), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(g().Count<ObjCard>(), 0) << "no card is left lying on the table";
}

TEST_F(Settle, AShortDeckAsksFirstAndYesDealsTheTopCardsInSeatOrder) {
    ScrAddHand(g(), 11, "Ann");
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 33, "Cy");
    ScrAddHand(g(), 44, "Di");
    struct Case {
        const char* what;
        double fx;  // the tap across the question's lower half, as a fraction of the width
        std::vector<double> deck;
        int seat3, seat4, seat1;  // the top hand card of each, -1 none
        std::vector<double> left;
    };
    const Case cases[] = {
        {"Yes", 0.75, {20, 21}, 21, 20, -1, {}},
        {"No", 0.25, {20, 21}, -1, -1, -1, {20, 21}},
        {"Yes to an empty deck", 0.75, {}, -1, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ObjHandCard* hc : g().All<ObjHandCard>()) g().Destroy(*hc);
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), c.deck);
        ScrDeal(g(), deck, 1);
        d.Frames(Game::Frames(0.5) + 2);
        ObjPopupParent* q = ScrPopupShown(g());
        ASSERT_NE(dynamic_cast<ObjQuestion*>(q), nullptr);
        EXPECT_EQ(q->MyText,
                  (std::vector<std::string>{"Not enough cards.", "Deal in order", "of players?"}));
        EXPECT_EQ(Numbers(deck), c.deck) << "nothing is dealt before the answer";
        const double half = g().SpriteH(q->sprite) * q->yscale / 2;
        d.Tap(static_cast<float>(c.fx * g().WinW), static_cast<float>(q->y + 0.5 * half));
        d.Frames(30);
        EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
        EXPECT_EQ(HandTop(*ScrFindHand(g(), 3)), c.seat3);
        EXPECT_EQ(HandTop(*ScrFindHand(g(), 4)), c.seat4);
        EXPECT_EQ(HandTop(*ScrFindHand(g(), 1)), c.seat1);
        EXPECT_EQ(ScrFindHand(g(), 2)->CardList.Size(), 0);
        EXPECT_EQ(Numbers(deck), c.left);
        g().Destroy(deck);
    }
}

TEST_F(Settle, ADealWithoutHandsDoesNothingAndAsksNothing) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1});
    ScrDeal(g(), deck, 1);
    d.Frames(40);
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
    EXPECT_EQ(Numbers(deck), (std::vector<double>{1}));
}

// ---- deleting ----

TEST_F(Settle, YesToTheDeleteQuestionRemovesWhatWasDroppedOnTheTrashAndTheTrash) {
    ObjCard& keep = Card(Cx() - 100, Cy(), 1);
    ObjCard& a = Card(Cx(), Cy(), 2);
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 100, Cy(), {3, 4});
    ObjCard& gone = Card(Cx(), Cy() + 100, 5);
    ScrCreateDelete(g());
    ObjDelete& trash = *g().First<ObjDelete>();
    for (rt::InstId id : {a.id, gone.id, deck.id}) trash.CardList.Add(id);
    g().Destroy(gone);  // removed meanwhile (a peer's change): skipped
    const rt::InstId aId = a.id, deckId = deck.id;
    ScrDefineDeleteScripts(g());
    ScrPopUp(g(), PopupKind::Question, rt::Value(trash.id), DeleteYesScript, NoScript, -1,
             "Are you sure you#want to permanently#delete these?");
    d.Frames(Game::Frames(0.5) + 2);
    ObjPopupParent* q = ScrPopupShown(g());
    ASSERT_NE(q, nullptr);
    const double half = g().SpriteH(q->sprite) * q->yscale / 2;
    d.Tap(static_cast<float>(0.75 * g().WinW), static_cast<float>(q->y + 0.5 * half));
    d.Frames(2);
    EXPECT_EQ(g().Find<ObjCard>(aId), nullptr);
    EXPECT_EQ(g().Find<ObjDeck>(deckId), nullptr);
    EXPECT_EQ(g().Count<ObjDelete>(), 0);
    EXPECT_NE(g().Find<ObjCard>(keep.id), nullptr) << "what was not on the trash stays";
}

// ---- keeping a carry across an interruption ----

TEST_F(Settle, ThreeCarriedCardsAreKeptAndPickedUpAgainInOneFrameTurningWithTheFingers) {
    g().TableView.angle = 20;
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3, 4, 5});
    deck.State = CardState::Selected;
    deck.SelectStart = 2;
    deck.SelectSize = 3;
    ScrGetCardsFromDeck(g(), deck);
    std::vector<ObjCard*> carried = g().All<ObjCard>();
    ASSERT_EQ(carried.size(), 3u);
    for (ObjCard* c : carried) {
        c->x += 40;
        c->y -= 30;
    }
    struct Pose {
        double x, y, angle;
    };
    std::vector<Pose> before;
    for (ObjCard* c : carried) before.push_back({c->x, c->y, c->angle});

    ScrCardsKeep(g());
    ASSERT_EQ(g().KeepList.Size(), 3);
    for (size_t i = 0; i < carried.size(); ++i) {
        const ObjCard* c = carried[i];
        EXPECT_EQ(c->State, CardState::Idle) << "put down while the interruption is handled";
        EXPECT_EQ(c->xscale, 1);
        const auto shown = ScrGetWinPos(g(), c->x, c->y);
        EXPECT_NEAR(shown[0], before[i].x, 1e-6) << "where it was shown";
        EXPECT_NEAR(shown[1], before[i].y, 1e-6);
        EXPECT_NEAR(c->angle, before[i].angle - 20, 1e-9);
    }
    const std::array<double, 2> f0{Cx(), Cy()}, f1{Cx() + 10, Cy() - 10};  // 45 degrees
    ScrCardsKept(g(), f0, f1);
    EXPECT_EQ(g().KeepList.Size(), 0);
    for (size_t i = 0; i < carried.size(); ++i) {
        const ObjCard* c = carried[i];
        EXPECT_EQ(c->State, CardState::Carried) << "still carried";
        EXPECT_NEAR(c->x, before[i].x, 1e-6);
        EXPECT_NEAR(c->y, before[i].y, 1e-6);
        EXPECT_NEAR(c->angle, before[i].angle, 1e-9);
        EXPECT_NEAR(c->InitAngle, 45 - c->angle, 1e-9);
    }
    // Without finger positions they are picked up as they were.
    ScrCardsKeep(g());
    ScrCardsKept(g());
    for (const ObjCard* c : carried) EXPECT_EQ(c->State, CardState::Carried);
}

// ---- merges ----

TEST_F(Settle, ADeckDroppedOnADeckAddsItsCardsOnTopAndDisappears) {
    ObjDeck& onto = ScrCreateDeck(g(), Cx(), Cy(), {0, 1});
    onto.angle = 15;
    ObjDeck& dropped = ScrCreateDeck(g(), Cx() + 150, Cy() + 90, {10, 11, 12});
    const rt::InstId droppedId = dropped.id;
    dropped.State = CardState::PressedWhole;
    CarryTo(dropped, Cx() + 4, Cy() + 3);
    onto.State = CardState::DropTarget;  // marked by the hover while carried
    Drop();
    EXPECT_EQ(g().Find<ObjDeck>(droppedId), nullptr);
    EXPECT_EQ(Numbers(onto), (std::vector<double>{0, 1, 10, 11, 12}));
    EXPECT_EQ(onto.State, CardState::Idle);
    EXPECT_EQ(onto.blend, rt::White);
    EXPECT_EQ(onto.x, Cx());
    EXPECT_EQ(onto.angle, 15);
}

TEST_F(Settle, ADeckDroppedOnACardTakesItAsItsBottomCardAndCardsCarriedAlongGoOnTop) {
    ObjCard& lying = Card(Cx() - 20, Cy() + 10, 7, 10);
    const rt::InstId lyingId = lying.id;
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 200, Cy(), {20, 21});
    ObjCard& along = Card(Cx() + 260, Cy() + 30, 30);
    deck.State = CardState::SelectedWhole;
    along.State = CardState::Selected;
    CarryTo(deck, lying.x + 3, lying.y);
    Carry(along, 0, 0);
    lying.State = CardState::DropTarget;
    Drop();
    EXPECT_EQ(g().Find<ObjCard>(lyingId), nullptr);
    EXPECT_EQ(g().Count<ObjCard>(), 0) << "the card carried along went into the deck";
    EXPECT_EQ(Numbers(deck), (std::vector<double>{7, 20, 21, 30}));
    EXPECT_EQ(deck.x, Cx() - 20);
    EXPECT_EQ(deck.y, Cy() + 10);
    EXPECT_EQ(deck.angle, 10);
}

TEST_F(Settle, ACardDroppedOnADeckGoesOnTopAndADeckDroppedOnTheTableStaysADeck) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2});
    ObjDeck& source = ScrCreateDeck(g(), Cx() - 300, Cy(), {8, 9});
    ObjCard& pulled = Pull(source);
    const rt::InstId pulledId = pulled.id;
    deck.State = CardState::DropTarget;
    Drop();
    EXPECT_EQ(g().Find<ObjCard>(pulledId), nullptr);
    EXPECT_EQ(Numbers(deck), (std::vector<double>{1, 2, 9}));
    EXPECT_EQ(Numbers(source), (std::vector<double>{8}));
}

// ---- pile order ----

TEST_F(Settle, ThreeCardsDroppedTogetherEndOnTopInTheirOrder) {
    // Three cards lying apart, at depths 5, 3 and 4; three more on the table beneath.
    std::vector<ObjCard*> under;
    for (int i = 0; i < 3; ++i) {
        under.push_back(&Card(Cx() - 200 + 100 * i, Cy() + 200, i));
        under.back()->depth = 1 + i;
    }
    ObjCard& a = Card(Cx() - 100, Cy(), 10);
    ObjCard& b = Card(Cx(), Cy(), 11);
    ObjCard& c = Card(Cx() + 100, Cy(), 12);
    a.depth = 5;
    b.depth = 3;
    c.depth = 4;
    for (ObjCard* x : {&a, &b, &c}) {
        x->State = CardState::Selected;
        Carry(*x, 10, -250);  // all moved up together, over empty table
    }
    Drop();
    EXPECT_EQ(b.depth, 1) << "the topmost of the three stays topmost";
    EXPECT_EQ(c.depth, 2);
    EXPECT_EQ(a.depth, 3);
    for (const ObjCard* u : under) EXPECT_GT(u->depth, 3) << "every other card lies beneath";
    for (const ObjCard* x : {&a, &b, &c}) {
        EXPECT_EQ(x->State, CardState::Idle);
        EXPECT_EQ(x->blend, rt::White);
        EXPECT_EQ(x->ListIndex, -1);
        EXPECT_EQ(x->MyDeck, rt::None);
        EXPECT_EQ(x->xscale, 1);
    }
}

// ---- keeping clear of decks ----

TEST_F(Settle, ACardDroppedTouchingADeckSlidesClearInTwoUnitStepsAlongItsOwnAxis) {
    struct Case {
        const char* what;
        double dx, dy, angle;  // where the card lands from the deck, and its angle
        double ex, ey;         // where it ends, from the deck
    };
    // Outlines: the deck 50 x 70; the card's enlarged 1.1 times (55 x 77).
    const Case cases[] = {
        {"right, upright: slides right until 52.5 apart", 30, 0, 0, 54, 0},
        {"below: slides down until 73.5 apart", 0, 40, 0, 0, 74},
        {"left, turned 90 degrees: clear at 25 + 38.5", -30, 1, 90, -64, 1},
        {"near but clear: stays", 56, 0, 0, 56, 0},
        {"far away: stays", 200, 0, 0, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1});
        ObjCard& card = Card(Cx() + 300, Cy() + 300, 5, c.angle);
        CarryTo(card, Cx() + c.dx, Cy() + c.dy);
        Drop();
        EXPECT_NEAR(card.x - deck.x, c.ex, 1e-6);
        EXPECT_NEAR(card.y - deck.y, c.ey, 1e-6);
        EXPECT_EQ(deck.x, Cx()) << "the deck does not move";
        g().Destroy(card);
        g().Destroy(deck);
    }
}

TEST_F(Settle, ADroppedDeckSlidesClearOfEveryCardAndDeck) {
    ObjCard& lying = Card(Cx(), Cy(), 1);
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 300, Cy(), {2, 3});
    deck.State = CardState::SelectedWhole;
    CarryTo(deck, Cx() + 10, Cy());
    Drop();
    // 1.15 x the card outline: clear at 25 + 28.75 = 53.75, reached in 2-unit steps from 10.
    EXPECT_NEAR(deck.x - lying.x, 54, 1e-6);
    EXPECT_NEAR(deck.y, Cy(), 1e-6);
    EXPECT_EQ(deck.State, CardState::Idle);
    EXPECT_EQ(lying.x, Cx());
}

TEST_F(Settle, ADeckNudgedIntoTheTableEdgeTurnsBy135Degrees) {
    // Dropped just left of the right edge, half over a card: it slides right, meets the edge
    // and goes on at 135 degrees (up or down, by chance) until 75.25 units above or below.
    const double W = g().TableW, y = 500;
    Card(W - 30, y, 1);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {2});
    deck.State = CardState::SelectedWhole;
    CarryTo(deck, W - 20, y);
    Drop();
    const double diagonal = 54 * 2 * std::sqrt(0.5);  // 54 steps of 2 units
    EXPECT_NEAR(deck.x, W - diagonal, 1e-6);
    EXPECT_NEAR(std::abs(deck.y - y), diagonal, 1e-6);
}

TEST_F(Settle, ADeckNudgedIntoTheEdgeTurnsAndAfterTheSixthClampGoesStraightOn) {
    // A table just larger than a deck, filled by one card: there is no free place inside.
    g().TableW = 60;
    g().TableH = 80;
    ObjCard& lying = Card(30, 40, 1);
    ObjDeck& deck = ScrCreateDeck(g(), 30, 40, {2});
    deck.State = CardState::SelectedWhole;
    CarryTo(deck, 32, 40);
    Drop();
    const bool outside = deck.x < 0 || deck.x > 60 || deck.y < 0 || deck.y > 80;
    EXPECT_TRUE(outside) << "pushed on past the edge until clear: " << deck.x << " " << deck.y;
    EXPECT_EQ(lying.x, 30);
    // The next placement brings it back inside the table.
    Drop();
    EXPECT_GE(deck.x, 0);
    EXPECT_LE(deck.x, 60);
    EXPECT_GE(deck.y, 0);
    EXPECT_LE(deck.y, 80);
}

TEST_F(Settle, ThingsLeftOutsideTheTableAreClampedBackExceptWhileTwoFingersAreDown) {
    ObjCard& card = Card(-40, g().TableH + 25, 1);
    d.Press(100, 100, 0);
    d.Press(300, 300, 1);
    EXPECT_EQ(ScrMoveWithinTable(g(), card), 0);
    EXPECT_EQ(card.x, -40) << "nothing is clamped while two fingers are down";
    ScrDeselectCardsAvoid(g(), rt::None);
    EXPECT_EQ(card.x, -40);
    d.Release(1);
    EXPECT_EQ(ScrMoveWithinTable(g(), card), 1);
    EXPECT_EQ(card.x, 0);
    EXPECT_EQ(card.y, g().TableH);
    EXPECT_EQ(ScrMoveWithinTable(g(), card), 0) << "inside already";
    d.Release(0);
}

TEST_F(Settle, ASecondFingerDuringACarryPastTheEdgeLeavesTheCarriedCardWhereItIs) {
    // A finger carries the card out past the table's left edge; then either a second finger
    // touches down, which keeps the carry and picks it up again in the same frame, or a
    // peer's change does the same with one finger down.
    struct Case {
        const char* what;
        bool secondFinger;
        double liesX;  // where the card lies (table units) once picked up again
    };
    for (const Case c : {Case{"two fingers: not clamped", true, -30},
                         Case{"one finger: clamped onto the edge", false, 0}}) {
        SCOPED_TRACE(c.what);
        ObjCard& card = Card(Cx(), Cy(), 4);
        d.Frames(1);
        const auto from = d.OnScreen(Cx(), Cy());
        const auto to = d.OnScreen(-30, Cy());
        d.Press(from[0], from[1], 0);
        d.MoveTo(to[0], to[1], 10, 0);
        ASSERT_EQ(card.State, CardState::Carried);
        if (c.secondFinger) {
            d.Press(to[0] + 200, to[1], 1);
        } else {
            ScrCardsKeep(g());
            ScrCardsKept(g());
        }
        EXPECT_EQ(card.State, CardState::Carried);
        const auto t = ScrGetViewPos(g(), card.x, card.y);
        // The finger's position is a float: a thousandth of a unit is its precision here.
        EXPECT_NEAR(t[0], c.liesX, 1e-3);
        EXPECT_NEAR(t[1], Cy(), 1e-3);
        if (c.secondFinger) d.Release(1);
        d.Release(0);
        d.Frames(2);
        g().Destroy(card);
    }
}

// ---- a client under the table lock ----

class LockedClient : public Settle {
  protected:
    LockedClient() {
        g().NetType = NetRole::Client;
        g().MapSettings.Set("TableLock", 1);
        g().PGrid.Set(PCol::Id, 0, 500.0);  // the host
        const int row = g().PGrid.AddRow();
        g().PGrid.Set(PCol::Id, row, static_cast<double>(Me()));
        g().PGrid.Set(PCol::Deal, row, 0);
        ScrAddHand(g(), 500, "Host");
        ScrAddHand(g(), Me(), "Me");
        source = &ScrCreateDeck(g(), Cx() - 200, Cy() - 200, {1, 2, 3});
        source->Locked = 0;
        source->Valid = 1;  // confirmed by the host
        other = &ScrCreateDeck(g(), Cx() + 200, Cy() - 200, {7});
        other->Valid = 1;
    }
    void Dealer(int right) { g().PGrid.Set(PCol::Deal, 1, right); }
    ObjDeck* source = nullptr;
    ObjDeck* other = nullptr;
};

TEST_F(LockedClient, CardsGoBackToTheirDeckUnlessDroppedOnAnUnlockedDeckOrIntoTheOwnHand) {
    ASSERT_EQ(g().MyHand, 2);
    struct Case {
        const char* what;
        int target;  // 0 the bare table, 1 the own hand, 2 the host's hand, 3 the other deck
        int otherLocked;
        int dealer;
        int ends;  // 0 at the source deck, 1 where dropped (waiting for the host), 2 at the
                   // other deck, 3 laid on the table
    };
    const Case cases[] = {
        {"the empty table: back into the deck", 0, 1, 0, 0},
        {"the own hand: into it", 1, 1, 0, 1},
        {"another player's hand: back into the deck", 2, 1, 0, 0},
        {"a locked deck: back into the deck", 3, 1, 0, 0},
        {"an unlocked deck: into it", 3, 0, 0, 2},
        {"with the dealer right, the table: laid there", 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dealer(c.dealer);
        other->Locked = c.otherLocked;
        source->Valid = 1;
        ObjCard& card = Pull(*source);
        const double tx = Cx() + 50, ty = Cy() + 150;
        const auto s = ScrGetWinPos(g(), tx, ty);
        card.x = s[0];
        card.y = s[1];
        if (c.target == 1) ScrSelectHandCards(g(), ScrFindHand(g(), 2)->id, CardState::DropTarget);
        if (c.target == 2) ScrSelectHandCards(g(), ScrFindHand(g(), 1)->id, CardState::DropTarget);
        if (c.target == 3) other->State = CardState::DropTarget;
        Drop();
        const ObjDeck* at = c.ends == 0 ? source : c.ends == 2 ? other : nullptr;
        EXPECT_NEAR(card.x, at ? at->x : tx, 1e-6);
        EXPECT_NEAR(card.y, at ? at->y : ty, 1e-6);
        EXPECT_EQ(card.State, CardState::Idle);
        EXPECT_EQ(card.depth, c.ends == 3 ? 1 : -1) << "a request waits for the host";
        EXPECT_EQ(Numbers(*other), (std::vector<double>{7})) << "the host does the merging";
        for (const ObjHand* h : g().All<ObjHand>()) EXPECT_EQ(h->State, CardState::Idle);
        g().Destroy(card);
        source->CardList.Add(3);
        other->State = CardState::Idle;
    }
}

TEST_F(LockedClient, ACardTakenFromAHandFadesOutAndGoesBackIntoIt) {
    ObjHand& mine = *ScrFindHand(g(), 2);
    ObjHandCard& hc = g().Create<ObjHandCard>(mine.x, mine.y);
    hc.ImgNum = 40;
    hc.MyHand = mine.id;
    mine.CardList.Insert(0, hc.id);
    ObjCard* card = ScrHandCard2Table(g(), hc, CardState::Carried);
    ASSERT_NE(card, nullptr);
    card->y -= 400;  // carried onto the table
    Drop();
    EXPECT_EQ(card->depth, -1) << "asked the host to put it back";
    EXPECT_EQ(card->MyHand, rt::None);
    d.Frames(Game::Frames(0.5) + 2);
    EXPECT_EQ(card->alpha, 0) << "faded out";
}

}  // namespace
