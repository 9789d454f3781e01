// What lifting the finger does: a tap selects or lets go, a drop near a card snaps onto it
// (exactly on it, or one step down its cascade), a drop on the trash target asks before
// deleting, and a tap on the bare table clears the selection. Driven by touches only; the
// checks are where things lie on the table and what the screen shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/Text.h"
#include "game/Tween.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Release.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"
#include "ui/Popup.h"

namespace {

// Cards laid out on the bare table, then dropped, tapped and deleted by touch.
class Release : public ZoomedEmptyTable {
  protected:
    ObjCard& Card(double tx, double ty, int num, double angle = 0) {
        ObjCard& c = g().Create<ObjCard>(tx, ty);
        c.ImgNum = num;
        c.angle = angle;
        g().TableRedraw = true;
        return c;
    }
    // Lets every move and notice of the drop play out.
    void Settle() { d.Hold(0.6); }
    // The notices on the screen that say two cards were stacked.
    int StackedNotices() {
        int n = 0;
        for (const ObjNotify* s : g().All<ObjNotify>())
            if (!s->DrawText.empty() && s->DrawText[0] == StackedNoticeFirstLine) ++n;
        return n;
    }
    std::vector<std::string> SoundsSince(size_t n) {
        const auto& all = d.P().SoundsPlayed();
        return {all.begin() + static_cast<std::ptrdiff_t>(n), all.end()};
    }
    std::array<float, 2> TrashCentre() {
        ObjDelete* trash = g().First<ObjDelete>();
        return {static_cast<float>(trash->x), static_cast<float>(trash->y)};
    }
    // The question on the screen, once it has slid in; nullptr when none shows.
    ObjPopupParent* Question() {
        d.Hold(0.6);
        return ScrPopupShown(g());
    }
    // Taps "Yes" (right) or "No" (left) in the lower half of the question.
    void Answer(ObjPopupParent& q, bool yes) {
        const double half = g().SpriteH(q.sprite) * q.yscale / 2;
        d.Tap(static_cast<float>((yes ? 0.75 : 0.25) * g().WinW),
              static_cast<float>(q.y + 0.5 * half));
    }
};

// ---- the snap of a drop ----

TEST_F(Release, ADroppedCardSnapsOntoAMatchingCardInReach) {
    struct Case {
        const char* what;
        double targetAngle;  // the card lying on the table
        double viewAngle;    // the view's turn while dropping
        double dx, dy;       // where the carried card is dropped, from the target (table units)
        bool snaps;
        double lx, ly;  // where it lies then, from the target (table units)
    };
    const Case cases[] = {
        {"10 units away: exactly on it", 0, 0, 10, 0, true, 0, 0},
        {"14 units away: exactly on it", 0, 0, 0, -14, true, 0, 0},
        {"20 units below: one step below", 0, 0, 0, 20, true, 0, 30},
        {"20 units above: one step above", 0, 0, 5, -20, true, 0, -30},
        {"55 units below: one step below", 0, 0, 10, 55, true, 0, 30},
        {"exactly on its horizontal axis: one step along it", 0, 0, 25, 0, true, 30, 0},
        {"65 units away: out of reach", 0, 0, 0, 65, false, 0, 65},
        {"60 units away: out of reach", 0, 0, 36, 48, false, 36, 48},
        {"turned by 10 degrees: close enough", 10, 0, 0, 0, true, 0, 0},
        {"turned by 15 degrees: no snap", 15, 0, 0, 20, false, 0, 20},
        {"turned by 90 degrees: no snap", 90, 0, 0, 20, false, 0, 20},
        {"turned about: snaps", 180, 0, 0, 0, true, 0, 0},
        {"turned about, 20 units below: one step below", 180, 0, 0, 20, true, 0, 30},
        {"turned by 175 degrees: no snap", 175, 0, 0, 20, false, 0, 20},
        {"15 units away: one step", 0, 0, 9, 12, true, 0, 30},
        {"with the view turned by 90 degrees", 0, 90, 0, 20, true, 0, 30},
        {"with the view turned by 45 degrees", 0, 45, 0, 20, true, 0, 30},
        {"with the view turned by 45 degrees, onto a card turned about", 180, 45, 0, 20, true, 0,
         30},
        {"with the view turned by 45 degrees, a card turned likewise", 45, 45, 0, 20, false, 0, 20},
        {"with the view turned, a card turned by 90 degrees", 90, 90, 20, 0, false, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g().TableView.angle = c.viewAngle;
        ObjCard& target = Card(Cx(), Cy(), 1, c.targetAngle);
        ObjCard& dropped = Card(Cx() - 200, Cy() + 150, 2);
        d.Frames(1);
        d.DragTable(dropped.x, dropped.y, target.x + c.dx, target.y + c.dy);
        Settle();
        EXPECT_EQ(dropped.State, CardState::Idle);
        EXPECT_NEAR(dropped.x, target.x + c.lx, 0.01);
        EXPECT_NEAR(dropped.y, target.y + c.ly, 0.01);
        EXPECT_DOUBLE_EQ(dropped.angle, c.snaps ? c.targetAngle : 0) << "it takes the angle";
        EXPECT_EQ(target.x, Cx()) << "the card lying there stays";
        g().Destroy(target);
        g().Destroy(dropped);
        for (ObjNotify* n : g().All<ObjNotify>()) g().Destroy(*n);
    }
}

TEST_F(Release, TheStackedNoticeOverACardAtTheWindowsEdgeStaysWholeInside) {
    // Where the target card lies, in pixels from the window's centre (kept inside the table
    // by the drop); the notice, 300 x 150 pixels centred on the card, is moved in just enough.
    struct Case {
        const char* where;
        double dx, dy;
    };
    const double W = g().WinW, H = g().WinH;
    for (const Case& c : {Case{"right edge", 340, 0}, Case{"left edge", -340, 0},
                          Case{"top edge", 0, -640}, Case{"bottom-left corner", -330, 640}}) {
        SCOPED_TRACE(c.where);
        const double tx = Cx() + c.dx / 2, ty = Cy() + c.dy / 2;  // two pixels a unit
        ObjCard& target = Card(tx, ty, 1);
        ObjCard& dropped = Card(Cx(), Cy(), 2);
        d.Frames(1);
        const auto at = d.OnScreen(target.x, target.y);
        d.DragTable(dropped.x, dropped.y, target.x - (c.dx > 0 ? 5 : -5),
                    target.y - (c.dy > 0 ? 5 : -5));
        ObjNotify* n = nullptr;
        for (int i = 0; i < Game::Frames(1) && !n; ++i) {
            d.Frames(1);
            n = g().First<ObjNotify>();
        }
        ASSERT_NE(n, nullptr);
        EXPECT_DOUBLE_EQ(n->x, std::clamp(at[0] - n->BoxW / 2, 0.0, W - n->BoxW));
        EXPECT_NEAR(n->y, std::clamp(at[1] - n->BoxH / 2, 0.0, H - n->BoxH), 1)
            << "less one frame's drift";
        // And it stays whole for all its life, drift included.
        while ((n = g().First<ObjNotify>()) != nullptr) {
            EXPECT_GE(n->x, 0);
            EXPECT_GE(n->y, 0);
            EXPECT_LE(n->x + n->BoxW, W);
            EXPECT_LE(n->y + n->BoxH, H);
            if (HasFailure()) break;
            d.Frames(1);
        }
        g().Destroy(target);
        g().Destroy(dropped);
        d.Frames(1);
    }
}

TEST_F(Release, AnExactStackShowsTheStackedNoticeOnceHalfASecondLater) {
    ObjCard& target = Card(Cx(), Cy(), 1);
    ObjCard& dropped = Card(Cx() + 150, Cy() + 150, 2);
    d.Frames(1);
    d.DragTable(dropped.x, dropped.y, target.x + 10, target.y);
    EXPECT_EQ(dropped.x, target.x);
    d.Hold(0.4);
    EXPECT_EQ(StackedNotices(), 0) << "not yet";
    int most = 0, frames = 0;
    for (int i = 0; i < Game::Frames(1.5); ++i) {
        d.Frames(1);
        most = std::max(most, StackedNotices());
        frames += StackedNotices() > 0 ? 1 : 0;
    }
    EXPECT_EQ(most, 1);
    EXPECT_GT(frames, Game::Frames(1)) << "it stays a while";

    // A cascade says nothing.
    for (ObjNotify* n : g().All<ObjNotify>()) g().Destroy(*n);
    ObjCard& next = Card(Cx() + 150, Cy() + 150, 3);
    d.Frames(1);
    d.DragTable(next.x, next.y, target.x, target.y + 25);
    Settle();
    EXPECT_NEAR(next.y, target.y + 30, 0.01);
    EXPECT_EQ(StackedNotices(), 0);
}

TEST_F(Release, ANearerCardLyingBeneathTheFirstMatchIsPassedOver) {
    struct Case {
        const char* what;
        int firstDepth, secondDepth;  // the first card made, and one 30 units below it
        double ly;                    // where the dropped card lies, below the first
    };
    const Case cases[] = {
        {"the nearer card lies beneath: one step down from the first", 1, 2, 30},
        {"the nearer card lies on top: one step down from it", 2, 1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjCard& first = Card(Cx(), Cy(), 1);
        ObjCard& second = Card(Cx(), Cy() + 30, 2);
        first.depth = c.firstDepth;
        second.depth = c.secondDepth;
        ObjCard& dropped = Card(Cx() - 150, Cy() + 200, 3);
        d.Frames(1);
        d.DragTable(dropped.x, dropped.y, Cx() + 20, Cy() + 40);
        Settle();
        EXPECT_NEAR(dropped.x, Cx(), 0.01);
        EXPECT_NEAR(dropped.y, Cy() + c.ly, 0.01);
        for (ObjCardHandParent* x : g().All<ObjCardHandParent>()) g().Destroy(*x);
        d.Frames(1);
    }
}

TEST_F(Release, ThreeCardsCarriedTogetherMoveWithTheSnapOfTheirLeadAndKeepTheirShape) {
    ObjCard& target = Card(Cx(), Cy(), 1, 180);
    // The group: the lead dropped nearest the target, two more beside and below it; one of
    // them lies at its own angle and keeps it.
    ObjCard& lead = Card(Cx() - 150, Cy() + 150, 10);
    ObjCard& beside = Card(Cx() - 50, Cy() + 150, 11);
    ObjCard& turned = Card(Cx() - 150, Cy() + 250, 12, 45);
    d.Frames(1);
    for (ObjCard* c : {&lead, &beside, &turned}) d.TapTable(c->x, c->y);
    ASSERT_EQ(turned.State, CardState::Selected);
    d.DragTable(beside.x, beside.y, Cx() + 100, Cy() + 20);
    Settle();
    // The lead ended 20 units below the target: it lies one step below, the others with it.
    EXPECT_NEAR(lead.x, Cx(), 0.01);
    EXPECT_NEAR(lead.y, Cy() + 30, 0.01);
    EXPECT_NEAR(beside.x - lead.x, 100, 0.01);
    EXPECT_NEAR(beside.y - lead.y, 0, 0.01);
    EXPECT_NEAR(turned.x - lead.x, 0, 0.01);
    EXPECT_NEAR(turned.y - lead.y, 100, 0.01);
    EXPECT_DOUBLE_EQ(lead.angle, 180);
    EXPECT_DOUBLE_EQ(beside.angle, 180);
    EXPECT_DOUBLE_EQ(turned.angle, 45);
    EXPECT_EQ(target.y, Cy());
    EXPECT_DOUBLE_EQ(target.angle, 180);
}

TEST_F(Release, ACarriedDeckNeverLeadsASnapButACardCarriedWithItDoes) {
    struct Case {
        const char* what;
        double deckDx, deckDy;  // where the deck is dropped, from the target card
        double cardDx, cardDy;  // where the card is dropped
        double cardLy;          // where the card lies then, below the target
    };
    const Case cases[] = {
        {"the deck next to the target", 10, 0, -150, 0, 0},
        {"the card below the target", -150, 0, 0, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjCard& target = Card(Cx(), Cy(), 1);
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy() + 200, {20, 21, 22});
        ObjCard& card = Card(Cx() + (c.cardDx - c.deckDx), Cy() + 200 + (c.cardDy - c.deckDy), 2);
        d.Frames(1);
        const auto at = d.OnScreen(deck.x, deck.y);
        d.LongPress(at[0], at[1], 0.6);
        d.TapTable(card.x, card.y);
        ASSERT_EQ(deck.State, CardState::SelectedWhole);
        ASSERT_EQ(card.State, CardState::Selected);
        const double deckX = Cx() + c.deckDx, deckY = Cy() + c.deckDy;
        d.DragTable(card.x, card.y, Cx() + c.cardDx, Cy() + c.cardDy);
        Settle();
        ASSERT_NE(g().Find<ObjCard>(card.id), nullptr);
        EXPECT_NEAR(card.x, Cx() + (c.cardLy ? 0 : c.cardDx), 0.01);
        EXPECT_NEAR(card.y, Cy() + (c.cardLy ? c.cardLy : c.cardDy), 0.01);
        if (c.cardLy) {
            // The deck moved with the card's snap and lies clear of everything.
            EXPECT_NEAR(deck.x, deckX, 0.01);
            EXPECT_NEAR(deck.y, deckY + (c.cardLy - c.cardDy), 0.01);
        } else {
            EXPECT_NE(deck.x, target.x) << "it did not go onto the target card";
        }
        EXPECT_EQ(deck.Size(), 3);
        for (ObjCardHandParent* x : g().All<ObjCardHandParent>()) g().Destroy(*x);
        d.Frames(1);
    }
}

// ---- taps ----

TEST_F(Release, TappingASelectedCardOrDeckLetsGoOfItAlone) {
    ObjCard& a = Card(Cx() - 100, Cy(), 1);
    ObjCard& b = Card(Cx() + 100, Cy(), 2);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy() + 250, {3, 4});
    d.Frames(1);
    d.TapTable(a.x, a.y);
    d.TapTable(b.x, b.y);
    d.TapTable(deck.x, deck.y);
    ASSERT_EQ(a.State, CardState::Selected);
    ASSERT_EQ(b.State, CardState::Selected);
    ASSERT_EQ(deck.State, CardState::SelectedWhole) << "a tapped deck is selected whole";
    EXPECT_EQ(a.blend, g().SelectCol);
    struct Case {
        ObjCardDeckParent* tapped;
        std::vector<ObjCardDeckParent*> stay;
    };
    for (const Case& c : {Case{&a, {&b, &deck}}, Case{&deck, {&b}}}) {
        const size_t heard = d.P().SoundsPlayed().size();
        d.TapTable(c.tapped->x, c.tapped->y);
        EXPECT_EQ(SoundsSince(heard), std::vector<std::string>{"SndSelect"});
        EXPECT_EQ(c.tapped->State, CardState::Idle);
        EXPECT_EQ(c.tapped->blend, rt::White);
        for (ObjCardDeckParent* s : c.stay) {
            EXPECT_NE(s->State, CardState::Idle);
            EXPECT_EQ(s->blend, g().SelectCol);
        }
    }
    // On the screen: the one left selected shows the highlight, the others do not.
    const auto pa = d.OnScreen(a.x, a.y), pb = d.OnScreen(b.x, b.y);
    EXPECT_NE(d.Pixel(static_cast<int>(pa[0]), static_cast<int>(pa[1])),
              d.Pixel(static_cast<int>(pb[0]), static_cast<int>(pb[1])));
}

TEST_F(Release, TappingTheBareTableLetsGoOfEverythingAndPanningItDoesNot) {
    ObjCard& a = Card(Cx() - 100, Cy(), 1);
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 100, Cy(), {3, 4});
    d.Frames(1);
    enum Gesture { Pan, StillHold, Tap };
    struct Case {
        const char* what;
        Gesture gesture;
        bool letsGo;
        double viewMoves;  // table units to the left
    };
    const Case cases[] = {
        {"a pan", Pan, false, 50},  // 100 pixels are 50 table units
        {"a finger held still", StillHold, true, 0},
        {"a tap", Tap, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.TapTable(a.x, a.y);
        d.TapTable(deck.x, deck.y);
        ASSERT_EQ(a.State, CardState::Selected);
        const double viewX = g().TableView.x;
        switch (c.gesture) {
            case Pan:
                d.Drag(200, 1000, 300, 900);
                break;
            case StillHold:
                d.LongPress(200, 1000, 0.8);
                break;
            case Tap:
                d.Tap(200, 1000);
                break;
        }
        d.Frames(1);
        EXPECT_NEAR(g().TableView.x, viewX - c.viewMoves, 0.01);
        EXPECT_EQ(a.State, c.letsGo ? CardState::Idle : CardState::Selected);
        EXPECT_EQ(deck.State, c.letsGo ? CardState::Idle : CardState::SelectedWhole);
        EXPECT_EQ(a.blend, c.letsGo ? rt::White : g().SelectCol);
        EXPECT_EQ(deck.blend, c.letsGo ? rt::White : g().SelectCol);
        d.Tap(200, 1000);  // the next gesture starts from nothing selected
        d.Frames(1);
    }
}

TEST_F(Release, TapsOnTheCardsOfAnOpenHandSelectAndLetGoWithoutClosingIt) {
    ObjHand& mine = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me");
    g().MyHand = mine.HandNumber;
    d.Frames(40);  // the hand slides in
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {4, 5, 6});
    d.Frames(1);
    for (int i = 0; i < 2; ++i) {
        const auto at = d.OnScreen(deck.x, deck.y);
        d.Drag(at[0], at[1], static_cast<float>(mine.x), static_cast<float>(mine.y));
        d.Hold(0.6);
    }
    ASSERT_EQ(mine.CardList.Size(), 2);
    // Opened in full view, as its view-all icon does.
    mine.depth = 0;
    ScrHandLayout(g(), mine);
    d.Hold(0.6);
    ObjHandCard* card = g().Find<ObjHandCard>(mine.CardList.Get(0, rt::None));
    ASSERT_NE(card, nullptr);
    struct Step {
        int state;
        bool tinted;
    };
    for (const Step s : {Step{CardState::Selected, true}, Step{CardState::PressedWhole, false}}) {
        const size_t heard = d.P().SoundsPlayed().size();
        d.Tap(static_cast<float>(card->x), static_cast<float>(card->y));
        EXPECT_EQ(SoundsSince(heard), std::vector<std::string>{"SndSelect"});
        d.Frames(1);
        EXPECT_EQ(card->State, s.state);
        EXPECT_EQ(card->blend, s.tinted ? g().SelectCol : rt::White);
        EXPECT_EQ(mine.depth, 0) << "the full view stays open";
    }
    // A tap on the hand itself closes it.
    d.Tap(static_cast<float>(mine.x), static_cast<float>(mine.y));
    d.Frames(1);
    EXPECT_EQ(mine.depth, HandDepthNormal);
}

// ---- the trash target ----

TEST_F(Release, TheTrashAsksForOneOrSeveralAndDeletesOnYesOrPutsThemBackOnNo) {
    struct Case {
        int count;
        const char* question;
        bool yes;
        bool backKey;  // answered with the Back key instead of a tap ("No")
    };
    const Case cases[] = {
        {1, DeleteOneText, true, false},  {1, DeleteOneText, false, false},
        {2, DeleteManyText, true, false}, {2, DeleteManyText, false, false},
        {2, DeleteManyText, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.yes ? " yes" : " no") +
                     (c.backKey ? " by the Back key" : ""));
        ObjCard& keep = Card(Cx(), Cy() - 200, 9);
        const double keepX = keep.x, keepY = keep.y;
        std::vector<rt::InstId> ids;
        // The second card lies up and to the left of the first, so that both stay on the
        // screen when the first is dropped in the corner.
        for (int i = 0; i < c.count; ++i)
            ids.push_back(Card(Cx() + 50 - 60 * i, Cy() + 50 - 60 * i, i).id);
        d.Frames(1);
        for (rt::InstId id : ids) {
            ObjCard* x = g().Find<ObjCard>(id);
            d.TapTable(x->x, x->y);
        }
        ObjCard& lead = *g().Find<ObjCard>(ids[0]);
        const auto from = d.OnScreen(lead.x, lead.y);
        d.Press(from[0], from[1]);
        d.MoveTo(from[0], from[1] + 60, 3);
        ASSERT_EQ(g().Count<ObjDelete>(), 1);
        d.Hold(DeleteSlideSeconds);
        const auto bin = TrashCentre();
        d.MoveTo(bin[0], bin[1], 8);
        d.Release();

        ObjPopupParent* q = Question();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->MyText, ScrTextSplitLines(c.question));
        EXPECT_EQ(g().Count<ObjDelete>(), 1) << "the trash waits for the answer";
        for (rt::InstId id : ids)
            EXPECT_EQ(g().Find<ObjCard>(id)->State, CardState::Carried) << "not put down yet";
        if (c.backKey)
            d.Key(rt::KeyBack);
        else
            Answer(*q, c.yes);
        Settle();

        EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
        EXPECT_EQ(g().Count<ObjDelete>(), 0);
        EXPECT_EQ(g().First<ObjGuiLayerEnd>()->State, 1);
        for (rt::InstId id : ids) {
            ObjCard* x = g().Find<ObjCard>(id);
            if (c.yes) {
                EXPECT_EQ(x, nullptr) << "deleted";
                continue;
            }
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->State, CardState::Idle);
            // Back on the table, where it was dropped: in the bottom-right corner, and wholly
            // inside the window.
            const auto at = ScrGetWinPos(g(), x->x, x->y);
            EXPECT_GT(at[0], g().WinW - 300);
            EXPECT_GT(at[1], g().WinH - 300);
            const auto box = ScrOutlineBox(g(), *x, 1);
            for (double bx : {box[0], box[2]})
                for (double by : {box[1], box[3]}) {
                    const auto corner = ScrGetWinPos(g(), bx, by);
                    EXPECT_GE(corner[0], 0);
                    EXPECT_GE(corner[1], 0);
                    EXPECT_LE(corner[0], g().WinW);
                    EXPECT_LE(corner[1], g().WinH);
                }
        }
        ASSERT_NE(g().Find<ObjCard>(keep.id), nullptr) << "what was not dropped stays";
        EXPECT_EQ(keep.x, keepX) << "where it lay";
        EXPECT_EQ(keep.y, keepY);
        for (ObjCardHandParent* x : g().All<ObjCardHandParent>()) g().Destroy(*x);
        d.Frames(1);
    }
}

TEST_F(Release, ADropOffTheTrashAsksNothingAndTheTrashSlidesOutOfTheCorner) {
    ObjCard& card = Card(Cx(), Cy(), 1);
    d.Frames(1);
    const auto from = d.OnScreen(card.x, card.y);
    // A first carry shows where the trash sits; once it has gone, the table shows there.
    d.Press(from[0], from[1]);
    d.MoveTo(from[0] + 60, from[1], 3);
    const auto bin = TrashCentre();
    d.MoveTo(from[0], from[1], 3);
    d.Release();
    d.Hold(DeleteSlideSeconds + 0.2);
    ASSERT_EQ(card.x, Cx());
    const int bx = static_cast<int>(bin[0]), by = static_cast<int>(bin[1]);
    const uint32_t table = d.Pixel(bx, by);
    // The bottom rows of the screen under the trash, before it comes.
    std::vector<uint32_t> bottom;
    for (int y = g().WinH - 12; y < g().WinH; ++y) bottom.push_back(d.Pixel(bx, y));

    const size_t soundsBefore = d.P().SoundsPlayed().size();
    d.Press(from[0], from[1]);
    d.MoveTo(from[0] + 60, from[1], 3);
    EXPECT_EQ(d.Pixel(bx, by), table) << "it starts below the screen";
    for (int y = g().WinH - 12; y < g().WinH; ++y)
        EXPECT_EQ(d.Pixel(bx, y), bottom[static_cast<size_t>(y - (g().WinH - 12))])
            << "wholly below it, at row " << y;
    d.Hold(DeleteSlideSeconds);
    EXPECT_NE(d.Pixel(bx, by), table) << "and has slid up into the corner";
    d.Release();
    d.Frames(2);
    EXPECT_EQ(g().Count<ObjDelete>(), 0);
    EXPECT_NE(d.Pixel(bx, by), table) << "it slides out: first still there";
    d.Hold(DeleteSlideSeconds);
    EXPECT_EQ(d.Pixel(bx, by), table) << "then gone";
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
    EXPECT_EQ(card.State, CardState::Idle);
    const auto& sounds = d.P().SoundsPlayed();
    for (size_t i = soundsBefore; i < sounds.size(); ++i)
        EXPECT_NE(sounds[i], "SndCard") << "the trash's slides make no card sound";
}

TEST_F(Release, ASecondTrashTargetNeverShows) {
    ObjCard& card = Card(Cx(), Cy(), 1);
    d.Frames(1);
    const auto from = d.OnScreen(card.x, card.y);
    d.Press(from[0], from[1]);
    d.MoveTo(from[0] + 60, from[1], 3);
    d.Hold(DeleteSlideSeconds);
    ASSERT_EQ(g().Count<ObjDelete>(), 1);
    const rt::InstId first = g().First<ObjDelete>()->id;
    const size_t proxies = g().TweenProxies.size();
    // Another carry starting now asks for the trash again.
    ScrCreateDelete(g());
    g().Create<ObjDelete>(0, 0);
    d.Frames(1);
    EXPECT_EQ(g().Count<ObjDelete>(), 1);
    EXPECT_EQ(g().First<ObjDelete>()->id, first);
    EXPECT_EQ(g().TweenProxies.size(), proxies) << "nothing slides in or out either";
    d.Release();
}

}  // namespace
