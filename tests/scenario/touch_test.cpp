// What a finger does on the table, driven through the platform's pointers: which object a
// press takes, what a hold does to it (pan, carry, pull off a deck, long press, swipe), and
// the release that ends the gesture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Tween.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

// The pressed states hold while the finger is still down (a card under a long press is Pressed, a
// deck PressedWhole) and the selected ones after it. Tests that ask only whether an object belongs
// to the selection accept all four, so they don't depend on which side of the release they look.
bool InSelection(int s) {
    return s == CardState::Pressed || s == CardState::PressedWhole || s == CardState::Selected ||
           s == CardState::SelectedWhole;
}

// Cards laid out on the bare table, then pressed, held and carried by touch.
class Touch : public ZoomedEmptyTable {
  protected:
    // Positions are in table units, not screen pixels, so a test passes them through d.OnScreen
    // before it presses. The game owns the card: the reference is dead once a test destroys the
    // card or a later round clears the table.
    ObjCard& Card(double tx, double ty, int depth, int num = 0) {
        ObjCard& c = g().Create<ObjCard>(tx, ty);
        c.depth = depth;
        c.ImgNum = num;
        return c;
    }
    // This device becomes a client whose player has (or lacks) the dealer right.
    void BeClient(int deal) {
        // The player grid is searched by id, so TempId and the new row must carry the same number,
        // 77 here. The row is appended at the end, which is why a test can change the right later
        // through Height() - 1. A second call appends a second row with the same id unless the
        // grid is cut back first.
        g().NetType = NetRole::Client;
        g().MapSettings.Set("TempId", 77);
        const int row = g().PGrid.AddRow();
        g().PGrid.Set(PCol::Id, row, 77);
        g().PGrid.Set(PCol::Deal, row, deal);
    }
    // Leaves the finger down, so that the caller can go on to drag or hold; a d.Release() has to
    // follow before the next gesture. The result is rt::None when nothing took the press.
    rt::InstId Pressed(float x, float y) {
        d.Press(x, y);
        return g().MouseSelect;
    }
    // Dereferences without a check, so the layer must exist. Its State is 2 while something is
    // being carried and 1 otherwise.
    ObjGuiLayerEnd& End() { return *g().First<ObjGuiLayerEnd>(); }
    // Counts from the start of the device's sound record, so a test that cares about one gesture
    // takes the count beforehand and compares the difference.
    int Count(const std::string& sound) {
        const auto& s = d.P().SoundsPlayed();
        return static_cast<int>(std::count(s.begin(), s.end(), sound));
    }
};

// ---- which object a press takes ----

TEST_F(Touch, LockedTableLeavesCardsToTheDealerAndUnlockedDecksToEveryone) {
    BeClient(0);
    g().MapSettings.Set("TableLock", 1);
    ObjCard& card = Card(Cx() - 100, Cy(), 1);
    ObjDeck& locked = ScrCreateDeck(g(), Cx(), Cy() - 150, {1, 2, 3});
    ObjDeck& open = ScrCreateDeck(g(), Cx() + 100, Cy(), {4, 5});
    // Decks come out of ScrCreateDeck locked, as the other one stays. Clearing the flag on this
    // one is what lets a player without the dealer right touch it.
    open.Locked = 0;
    d.Frames(1);
    const auto at = d.OnScreen(card.x, card.y);
    EXPECT_EQ(Pressed(at[0], at[1]), g().First<ObjTable>()->id) << "a locked card: the table";
    // The drag pans the table instead of lifting the card.
    const double vx = g().TableView.x;
    d.MoveTo(at[0] + 100, at[1], 5);
    d.Release();
    EXPECT_EQ(card.State, CardState::Idle);
    EXPECT_NEAR(g().TableView.x, vx - 50, 1e-6) << "100 px at 2 px a unit";

    // The pan has moved the view, so screen positions taken before it no longer fit. They are
    // computed again here and for the card below.
    const auto l = d.OnScreen(locked.x, locked.y);
    EXPECT_EQ(Pressed(l[0], l[1]), g().First<ObjTable>()->id) << "a locked deck: the table";
    d.Release();
    const auto o = d.OnScreen(open.x, open.y);
    EXPECT_EQ(Pressed(o[0], o[1]), open.id) << "an unlocked deck can be touched";
    d.Release();

    // With the dealer right, or with the table unlocked, the card is taken.
    g().PGrid.Set(PCol::Deal, g().PGrid.Height() - 1, 1);
    const auto c1 = d.OnScreen(card.x, card.y);
    EXPECT_EQ(Pressed(c1[0], c1[1]), card.id);
    d.Release();
    // Taking the right away and unlocking the table shows that either condition is enough alone.
    // The card's screen position can be reused because the press before was released without a
    // drag and left the view where it was.
    g().PGrid.Set(PCol::Deal, g().PGrid.Height() - 1, 0);
    g().MapSettings.Set("TableLock", 0);
    EXPECT_EQ(Pressed(c1[0], c1[1]), card.id);
    d.Release();
}

TEST_F(Touch, HandsAndHandCardsWinOverCardsBeneathThem) {
    ObjHand& hand = ScrAddHand(g(), 0, "Ann");
    d.Frames(30);  // slid in
    // A card lying on the table right under the bottom hand.
    const auto under = ScrGetViewPos(g(), hand.x, hand.y - 5);
    // Hands live in window coordinates and cards in table coordinates. ScrGetViewPos converts from
    // the first to the second, which puts this card exactly under the point that is pressed next.
    Card(under[0], under[1], 1);
    d.Frames(1);
    EXPECT_EQ(Pressed(static_cast<float>(hand.x), static_cast<float>(hand.y - 5)), hand.id);
    d.Release();

    ObjCard& given = Card(Cx(), Cy(), 1, 7);
    // The card becomes an ObjHandCard, so the table card's reference isn't used from here on. The
    // layout gives the new hand card its place, and the frames after it let the card slide there
    // before its position is read.
    ScrCard2Hand(g(), given, hand);
    ScrHandLayout(g(), hand);
    d.Frames(30);
    ObjHandCard* hc = g().First<ObjHandCard>();
    ASSERT_NE(hc, nullptr);
    const auto beneath = ScrGetViewPos(g(), hc->x, hc->y);
    Card(beneath[0], beneath[1], 1);
    d.Frames(1);
    EXPECT_EQ(Pressed(static_cast<float>(hc->x), static_cast<float>(hc->y)), hc->id);
    EXPECT_EQ(hand.State, CardState::PressedWhole) << "its hand becomes the active one";
    d.Release();
}

TEST_F(Touch, PressOnAHandClearsTheTablesSelectionAtOnce) {
    ObjHand& hand = ScrAddHand(g(), 0, "Ann");
    ObjCard& card = Card(Cx(), Cy(), 1);
    d.Frames(30);
    const auto at = d.OnScreen(card.x, card.y);
    // The sample lies 20 px below the card's centre. Its colour is read before the long press, so
    // the checks compare against what was really drawn and not against a fixed colour value.
    const int px = static_cast<int>(at[0]), py = static_cast<int>(at[1]) + 20;
    const uint32_t idle = d.Pixel(px, py);
    d.LongPress(at[0], at[1], 0.6);
    d.Frames(1);
    ASSERT_TRUE(InSelection(card.State));
    ASSERT_NE(d.Pixel(px, py), idle) << "highlighted";
    // The finger goes down on the hand and stays: the card shows unselected already.
    d.Press(static_cast<float>(hand.x), static_cast<float>(hand.y - 5));
    d.Frames(1);
    EXPECT_EQ(card.State, CardState::Idle);
    EXPECT_EQ(d.Pixel(px, py), idle);
    d.Release();
}

TEST_F(Touch, HandInFullViewBlocksIconsAndKeepsTheResizeHandle) {
    ObjHand& hand = ScrAddHand(g(), 0, "Ann");
    d.Frames(30);
    const float x = 100, y = 200;
    // Returns the id and not a reference, because the icon may be gone by the time it is compared.
    // Depth -100 puts it in front of a hand at depth 0, so when the press misses it, the full view
    // is the reason and not the drawing order.
    auto icon = [&] {
        ObjIconParent& i = g().Create<ObjIconFlip>(x, y);
        i.sprite = g().SpriteIndex("SprCardBlank");
        i.depth = -100;
        return i.id;
    };
    struct Case {
        int handDepth;
        bool iconTaken;
    };
    // A hand at depth 0 is in full view; HandDepthNormal is the ordinary row along the edge.
    for (Case c : {Case{HandDepthNormal, true}, Case{0, false}}) {
        // Every release builds the icons afresh: each case brings its own.
        const rt::InstId ic = icon();
        hand.depth = c.handDepth;
        EXPECT_EQ(Pressed(x, y) == ic, c.iconTaken) << "hand depth " << c.handDepth;
        // The pointer is lifted directly and MouseSelect cleared before the one frame runs. That
        // frame then sees a raised finger with nothing selected, and no release is handed to the
        // icon.
        d.P().SetPointer(0, false, x, y);
        g().MouseSelect = rt::None;  // the icons' release comes with the icons
        d.Frames(1);
    }
    // A press elsewhere ends a resize, but not while the full view is open.
    hand.depth = 0;
    g().Create<ObjIconResizer>(600, 600).sprite = g().SpriteIndex("SprCardBlank");
    // The same tap is made twice with only the hand's depth changed in between, so the depth alone
    // decides whether the handle survives.
    d.Tap(300, 700);
    EXPECT_EQ(g().Count<ObjIconResizer>(), 1);
    hand.depth = HandDepthNormal;
    d.Tap(300, 700);
    EXPECT_EQ(g().Count<ObjIconResizer>(), 0);
}

TEST_F(Touch, PopupAndTutorialOverlaySwallowPressesOnTheTable) {
    // The card sits 230 units below the centre to stay clear of the message box. The Contains
    // check further down proves it: the press is swallowed although it lands outside the box.
    ObjCard& card = Card(Cx(), Cy() + 230, 1);
    d.Frames(1);
    const auto at = d.OnScreen(card.x, card.y);
    // A message is shown: a press on the card below it selects nothing.
    ScrPopUp(g(), PopupKind::Popup, rt::Value(rt::None), NoScript, NoScript, rt::Value(0), "Hello");
    d.Frames(60);
    ASSERT_NE(g().First<ObjPopupParent>(), nullptr);
    ASSERT_FALSE(g().First<ObjPopupParent>()->Contains(g(), at[0], at[1]));
    // Not even the table is selected, so the drag that follows has nothing to pan either.
    EXPECT_EQ(Pressed(at[0], at[1]), rt::None);
    d.MoveTo(at[0] + 60, at[1] + 60, 5);
    EXPECT_EQ(card.State, CardState::Idle) << "nothing lifted under a pop-up";
    d.Release();
    for (ObjPopupParent* p : g().All<ObjPopupParent>()) g().Destroy(*p);
    d.Frames(1);

    ScrTutorialStart(g());
    d.Frames(1);
    const rt::InstId overlay = ScrTutorialOverlay(g());
    ASSERT_NE(overlay, rt::None);
    // Unlike the pop-up, the tutorial does take the press: MouseSelect holds the overlay's id,
    // which keeps the card and the table out of the gesture.
    EXPECT_EQ(Pressed(at[0], at[1]), overlay);
    d.MoveTo(at[0] + 60, at[1], 5);
    EXPECT_EQ(card.State, CardState::Idle);
    d.Release();
}

TEST_F(Touch, TheSmallerDepthWinsAndEqualDepthsGoToTheLaterOne) {
    struct Case {
        int firstDepth, secondDepth;
        bool secondWins;
    };
    for (Case c : {Case{3, 1, true}, Case{1, 3, false}, Case{2, 2, true}}) {
        // Cards of the previous round would lie under the same point and could win the press, so
        // they go first.
        for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
        ObjCard& a = Card(Cx(), Cy(), c.firstDepth);
        ObjCard& b = Card(Cx() + 20, Cy() + 10, c.secondDepth);
        d.Frames(1);
        // The point is halfway between the two centres, 10 units across and 5 down from the first,
        // so both cards cover it and depth or creation order must decide.
        const auto at = d.OnScreen(Cx() + 10, Cy() + 5);
        EXPECT_EQ(Pressed(at[0], at[1]), c.secondWins ? b.id : a.id)
            << c.firstDepth << " under " << c.secondDepth;
        d.Release();
    }
    // Turned cards are hit by their turned outline: a point beside a card's long side,
    // inside its bounding box once turned by 90 degrees, misses it unturned.
    for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
    ObjCard& turned = Card(Cx(), Cy(), 1);
    d.Frames(1);
    const auto side = d.OnScreen(Cx() + 32, Cy());
    // 32 units to the side is more than half a card's width but less than half its length. The
    // upright card is missed and the table answers; after the quarter turn the long side reaches
    // over the point.
    EXPECT_EQ(Pressed(side[0], side[1]), g().First<ObjTable>()->id);
    d.Release();
    turned.angle = 90;
    EXPECT_EQ(Pressed(side[0], side[1]), turned.id);
    d.Release();
}

// ---- drag or tap ----

TEST_F(Touch, MoreThanTwentyPixelsOnEitherAxisIsADrag) {
    struct Case {
        float dx, dy;
        bool drag;
    };
    // The limit is strict and taken for each axis alone: 20 px is still a tap, 21 px is a drag. In
    // the last case 21 px to the left is enough, and the 20 px down neither adds to it nor holds
    // it back.
    for (Case c : {Case{20, 0, false}, Case{0, -20, false}, Case{21, 0, true}, Case{0, 21, true},
                   Case{-21, 20, true}}) {
        for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
        ObjCard& card = Card(Cx(), Cy(), 1);
        d.Frames(1);
        const auto at = d.OnScreen(card.x, card.y);
        d.Press(at[0], at[1]);
        d.Move(at[0] + c.dx, at[1] + c.dy);
        EXPECT_EQ(card.State == CardState::Carried, c.drag) << c.dx << "," << c.dy;
        // Back where it started: a drag stays a drag.
        d.Move(at[0], at[1]);
        // The finger is at distance 0 again here, so the state must come from the earlier crossing
        // of the limit and not from where the finger is now.
        EXPECT_EQ(End().State == 2, c.drag) << c.dx << "," << c.dy;
        d.Release();
        EXPECT_EQ(End().State, 1) << "the release ends the carry";
        EXPECT_EQ(g().MouseSelect, rt::None);
    }
}

TEST_F(Touch, TheSecondFingerAloneDoesNothingAndLiftingTheFirstEndsTheGesture) {
    ObjCard& card = Card(Cx(), Cy(), 1);
    d.Frames(1);
    const auto at = d.OnScreen(card.x, card.y);
    // Only the second finger: no press, no drag.
    d.Press(at[0], at[1], 1);
    // The last argument is the pointer's number. The path is 100 px long, far over the drag limit,
    // so the distance can't be what keeps the card still.
    d.MoveTo(at[0] + 100, at[1], 4, 1);
    EXPECT_EQ(g().MouseSelect, rt::None);
    EXPECT_EQ(card.State, CardState::Idle);
    d.Release(1);
    // Carrying with the first finger; in one frame it lifts as the second goes down.
    d.Press(at[0], at[1]);
    d.MoveTo(at[0] + 100, at[1], 4);
    ASSERT_EQ(End().State, 2);
    // Both pointers are set before a single frame runs, so the game meets the lift and the new
    // touch together. If the second finger took over the gesture, the carry would go on and State
    // would stay 2.
    d.P().SetPointer(0, false, at[0] + 100, at[1]);
    d.P().SetPointer(1, true, at[0] - 100, at[1]);
    d.Frames(1);
    EXPECT_EQ(End().State, 1) << "a plain release";
    EXPECT_EQ(g().MouseSelect, rt::None);
    EXPECT_NE(card.State, CardState::Carried);
    d.Release(1);
}

// ---- long press ----

TEST_F(Touch, LongPressPlaysOneSoundAndOneGrowthThenSelectsWhatTheFingerSlidesOver) {
    ObjCard& first = Card(Cx() - 120, Cy(), 1);
    std::vector<ObjCard*> others{&Card(Cx() - 40, Cy() + 150, 2), &Card(Cx() + 40, Cy() + 150, 3),
                                 &Card(Cx() + 120, Cy() + 150, 4)};
    ObjCard& missed = Card(Cx() + 120, Cy() - 170, 5);
    ObjDeck& deck = ScrCreateDeck(g(), Cx() + 200, Cy() + 150, {1, 2, 3});
    d.Frames(1);
    const int before = Count("SndButton");
    const auto at = d.OnScreen(first.x, first.y);
    d.Press(at[0], at[1]);
    int growths = 0;
    // Waits up to 1.5 seconds for the growth and stops at the first frame that shows it. A tween
    // lives for several frames and would be counted again in each of them, so going on would make
    // the count meaningless.
    for (int f = 0; f < Game::Frames(1.5); ++f) {
        d.Frames(1);
        for (ObjTween* t : g().All<ObjTween>())
            if (t->MyObj == first.id && t->xscale > 0) ++growths;
        if (growths) break;
    }
    d.Hold(1);  // holding longer plays nothing more
    EXPECT_EQ(Count("SndButton") - before, 1);
    EXPECT_EQ(growths, 1);
    EXPECT_EQ(first.State, CardState::Pressed);
    EXPECT_NE(first.State, CardState::Carried) << "a long-pressed card is not lifted";
    // Sliding over three cards and the deck selects each; the card left aside is not.
    for (ObjCardDeckParent* o :
         {static_cast<ObjCardDeckParent*>(others[0]), static_cast<ObjCardDeckParent*>(others[1]),
          static_cast<ObjCardDeckParent*>(others[2]), static_cast<ObjCardDeckParent*>(&deck)}) {
        // Cards and deck are walked as one list through their common base. The finger stays down
        // throughout, moving in 8 steps from one centre to the next, so this is a single gesture
        // that collects as it goes.
        const auto p = d.OnScreen(o->x, o->y);
        d.MoveTo(p[0], p[1], 8);
    }
    // Checked before the release, while the finger still rests on the deck: sliding takes the deck
    // as a whole and pulls no card off it.
    EXPECT_EQ(deck.State, CardState::PressedWhole);
    d.Release();
    for (ObjCard* o : others) EXPECT_TRUE(InSelection(o->State));
    EXPECT_TRUE(InSelection(first.State));
    EXPECT_TRUE(InSelection(deck.State));
    EXPECT_EQ(missed.State, CardState::Idle);
    EXPECT_EQ(Count("SndButton") - before, 1);
}

TEST_F(Touch, StillTableForHalfASecondClearsTheSelection) {
    struct Case {
        double seconds;
        bool cleared;
    };
    // The two times lie on either side of the half second: after 0.4 s the drag is an ordinary pan
    // and the card stays selected, after 0.55 s the selection has already been dropped before the
    // finger moves.
    for (Case c : {Case{0.4, false}, Case{0.55, true}}) {
        for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
        ObjCard& card = Card(Cx(), Cy() + 200, 1);
        d.Frames(1);
        const auto at = d.OnScreen(card.x, card.y);
        d.LongPress(at[0], at[1], 0.6);
        ASSERT_TRUE(InSelection(card.State));
        // The finger rests on the bare table, then drags it away (a pan keeps selections).
        const auto bare = d.OnScreen(Cx(), Cy() - 200);
        d.Press(bare[0], bare[1]);
        d.Hold(c.seconds);
        d.MoveTo(bare[0] + 100, bare[1], 4);
        d.Release();
        EXPECT_EQ(card.State == CardState::Idle, c.cleared) << c.seconds << " s";
    }
    // A pan too slow ever to move 5 px in a frame counts as still, and restarts from where
    // the finger is: the view still follows it.
    const auto bare = d.OnScreen(Cx(), Cy() - 200);
    const double vx = g().TableView.x;
    d.Press(bare[0], bare[1]);
    // The finger advances 2 px a step (4 * f / 2), 120 px after 60 steps. At 2 px a unit the view
    // should shift by 60 units; the tolerance of 1 leaves room for the restarts.
    for (int f = 1; f <= 60; ++f) d.Move(bare[0] + 4.0f * static_cast<float>(f) / 2, bare[1]);
    d.Release();
    EXPECT_NEAR(g().TableView.x, vx - 120.0 / 2, 1);
}

// ---- carrying ----

TEST_F(Touch, DraggingASelectedCardCarriesTheWholeSelectionWithItsShape) {
    ObjCard& a = Card(Cx() - 100, Cy(), 1);
    ObjCard& b = Card(Cx() + 100, Cy() + 40, 2);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy() + 200, {1, 2, 3});
    ObjCard& other = Card(Cx(), Cy() - 250, 3);
    d.Frames(1);
    const auto pa = d.OnScreen(a.x, a.y), pb = d.OnScreen(b.x, b.y),
               pd = d.OnScreen(deck.x, deck.y);
    d.Press(pa[0], pa[1]);
    // Half a second is enough for the long press. Without it the next move would lift the first
    // card instead of adding the others to the selection.
    d.Hold(0.5);
    d.MoveTo(pb[0], pb[1], 6);
    d.MoveTo(pd[0], pd[1], 6);
    d.Release();
    ASSERT_TRUE(InSelection(a.State) && InSelection(b.State) && InSelection(deck.State));

    // The drag starts on the second card, not on the one that began the selection, so the check on
    // FocusObj can tell the pressed card from the first selected one.
    d.Press(pb[0], pb[1]);
    d.MoveTo(pb[0] + 150, pb[1] - 90, 6);
    for (ObjCardDeckParent* o :
         {static_cast<ObjCardDeckParent*>(&a), static_cast<ObjCardDeckParent*>(&b),
          static_cast<ObjCardDeckParent*>(&deck)})
        EXPECT_EQ(o->State, CardState::Carried);
    EXPECT_EQ(other.State, CardState::Idle);
    // During a carry MouseSelect no longer names the pressed card but the layer that carries the
    // group; the card itself is remembered in FocusObj.
    EXPECT_EQ(g().Find<ObjGuiLayerEnd>(g().MouseSelect), &End());
    EXPECT_EQ(End().FocusObj, b.id) << "the pressed card leads";
    // Each moved by the finger's movement: the group keeps its shape on the screen.
    EXPECT_NEAR(a.x - pa[0], 150, 1e-3);
    // While carried, an object's x and y are screen pixels. That is why they are compared with the
    // OnScreen positions from before the drag, and why the difference is the finger's own 150 and
    // -90, not half of it.
    EXPECT_NEAR(a.y - pa[1], -90, 1e-3);
    EXPECT_NEAR(b.x - pb[0], 150, 1e-3);
    EXPECT_NEAR(deck.x - pd[0], 150, 1e-3);
    EXPECT_NEAR(deck.y - pd[1], -90, 1e-3);
    EXPECT_NEAR(g().ZoomX, 150, 1e-3);
    d.Release();
}

TEST_F(Touch, DragOffADeckPullsItsTopCardWhichFollowsTheFinger) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {10, 11, 12, 13, 14});
    d.Frames(1);
    const auto at = d.OnScreen(deck.x, deck.y);
    d.Press(at[0], at[1]);
    d.MoveTo(at[0] + 200, at[1] + 100, 8);
    ObjCard* pulled = g().First<ObjCard>();
    ASSERT_NE(pulled, nullptr);
    // The last entry of the list is the top of the deck: of 10 to 14 the card 14 comes off, with
    // list index 4, and four remain. MyDeck still names the deck it came from.
    EXPECT_EQ(pulled->ImgNum, 14);
    EXPECT_EQ(pulled->ListIndex, 4);
    EXPECT_EQ(pulled->MyDeck, deck.id);
    EXPECT_EQ(deck.Size(), 4);
    EXPECT_EQ(deck.State, CardState::Idle);
    EXPECT_EQ(pulled->State, CardState::Carried);
    EXPECT_NEAR(pulled->x, at[0] + 200, 1e-3) << "it keeps its place under the finger";
    EXPECT_NEAR(pulled->y, at[1] + 100, 1e-3);
    d.Release();
}

// ---- drop targets while carrying ----

TEST_F(Touch, CarriedCardMarksTheDeckUnderTheFingerAndTheTrashTakesTheMarkAway) {
    ObjDeck& source = ScrCreateDeck(g(), Cx() - 100, Cy() - 200, {1, 2, 3});
    ObjDeck& other = ScrCreateDeck(g(), Cx() + 100, Cy() + 100, {4, 5});
    d.Frames(1);
    const auto s = d.OnScreen(source.x, source.y), o = d.OnScreen(other.x, other.y);
    d.Press(s[0], s[1]);
    d.MoveTo(s[0], s[1] + 40, 2);  // pulled off, the finger still over its deck
    ASSERT_EQ(End().State, 2);
    EXPECT_EQ(source.State, CardState::DropTarget) << "its own deck is a target";
    // State and tint are separate: the source deck can take the card back, yet only a different
    // deck is coloured with SelectCol. A check on the colour alone would miss that the source is a
    // target.
    EXPECT_EQ(source.blend, rt::White) << "but shows no mark";
    d.MoveTo(o[0], o[1], 6);
    EXPECT_EQ(source.State, CardState::Idle);
    EXPECT_EQ(other.State, CardState::DropTarget);
    EXPECT_EQ(other.blend, g().SelectCol);
    // Over the trash target in the corner: the deck loses its mark, the trash is tinted.
    ObjDelete* trash = g().First<ObjDelete>();
    ASSERT_NE(trash, nullptr);
    // The trash stands in window coordinates, so its position goes to the pointer without
    // conversion.
    d.MoveTo(static_cast<float>(trash->x), static_cast<float>(trash->y), 6);
    EXPECT_EQ(trash->blend, g().SelectCol);
    EXPECT_EQ(other.State, CardState::Idle);
    d.MoveTo(o[0], o[1], 6);
    EXPECT_EQ(trash->blend, rt::White);
    d.Release();
}

TEST_F(Touch, CarriedDeckMarksOnlyASingleThingUnderTheFinger) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy() - 250, {1, 2, 3});
    ObjCard& a = Card(Cx() - 20, Cy() + 100, 1);
    ObjCard& b = Card(Cx() + 20, Cy() + 100, 2);
    d.Frames(1);
    // A long press picks the deck up whole; the drag then carries it.
    const auto at = d.OnScreen(deck.x, deck.y);
    d.LongPress(at[0], at[1], 0.6);
    ASSERT_EQ(deck.State, CardState::SelectedWhole);
    d.Press(at[0], at[1]);
    const auto both = d.OnScreen(Cx(), Cy() + 100);
    // The cards' centres are 20 units to either side of this point, so both lie under the finger
    // and the choice would be ambiguous.
    d.MoveTo(both[0], both[1], 6);
    ASSERT_EQ(deck.State, CardState::Carried);
    EXPECT_EQ(a.State, CardState::Idle) << "two under the finger: neither";
    EXPECT_EQ(b.State, CardState::Idle);
    const auto onlyB = d.OnScreen(Cx() + 40, Cy() + 100);
    // Moved 40 units right, the finger is 60 from the first card's centre and 20 from the
    // second's. It is off the first and still on the second, which leaves one clear target.
    d.MoveTo(onlyB[0], onlyB[1], 3);
    EXPECT_EQ(a.State, CardState::Idle);
    EXPECT_EQ(b.State, CardState::DropTarget);
    d.Release();
}

TEST_F(Touch, CarriedCardMarksTheHandUnderItUntilItLeaves) {
    ObjHand& hand = ScrAddHand(g(), 0, "Ann");
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    d.Frames(30);
    const auto at = d.OnScreen(deck.x, deck.y);
    d.Press(at[0], at[1]);
    // The drag begins on a deck, so it is the pulled top card that is carried to the hand.
    d.MoveTo(static_cast<float>(hand.x), static_cast<float>(hand.y - 10), 8);
    EXPECT_EQ(hand.State, CardState::DropTarget);
    d.MoveTo(at[0], at[1], 8);
    EXPECT_EQ(hand.State, CardState::Idle) << "off the hand again";
    d.Release();
}

TEST_F(Touch, WithoutTheRightToMoveADeckOnlyGivesCards) {
    struct Case {
        int deal;
        bool moves;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
        g().NetType = NetRole::Alone;
        // Cuts the grid back before BeClient adds its row; otherwise the previous case's row for
        // player 77, with the other right, would remain beside the new one.
        g().PGrid.Resize(9, 1);
        BeClient(c.deal);
        g().MapSettings.Set("TableLock", 1);
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
        // The table is locked, so an unlocked deck is needed for the press to reach it at all.
        // Being allowed to touch it still doesn't give the right to move it, and that difference
        // is what the cases show.
        deck.Locked = 0;
        deck.Valid = 1;  // the host has confirmed it
        d.Frames(1);
        const auto at = d.OnScreen(deck.x, deck.y);
        // A long press and then a drag: the deck itself, or only a card off it.
        d.Press(at[0], at[1]);
        d.Hold(0.6);
        EXPECT_EQ(deck.State == CardState::PressedWhole, c.moves) << "deal " << c.deal;
        d.Release();
        // With the right, the long press before has selected the whole deck, and this drag carries
        // it with no loose card made. Without it, nothing was selected, so the same drag pulls a
        // card off.
        d.Press(at[0], at[1]);
        d.MoveTo(at[0] + 150, at[1], 8);
        d.MoveTo(at[0] + 300, at[1], 8);
        EXPECT_EQ(deck.State == CardState::Carried, c.moves) << "deal " << c.deal;
        EXPECT_EQ(g().Count<ObjCard>() > 0, !c.moves) << "deal " << c.deal;
        d.Release();
        g().NetType = NetRole::Alone;
    }
}

// ---- hands ----

TEST_F(Touch, AClientTakesCardsOnlyOutOfItsOwnHand) {
    struct Case {
        NetRole netType;
        bool ownHand, taken;
    };
    for (Case c : {Case{NetRole::Client, true, true}, Case{NetRole::Client, false, false},
                   Case{NetRole::Alone, false, true}}) {
        for (ObjCardHandParent* o : g().All<ObjCardHandParent>()) g().Destroy(*o);
        for (ObjHand* h : g().All<ObjHand>()) g().Destroy(*h);
        // Hands and cards are set up while playing alone, and the role under test is switched on
        // just before the press. The setup is then the same for each case and the role affects the
        // gesture alone.
        g().NetType = NetRole::Alone;
        g().MyHand = 0;
        g().MapSettings.Set("TempId", 77);
        ObjHand& mine = ScrAddHand(g(), 77, "Me");
        ObjHand& theirs = ScrAddHand(g(), 88, "You");
        ObjHand& from = c.ownHand ? mine : theirs;
        ObjCard& given = Card(Cx(), Cy(), 1, 9);
        ScrCard2Hand(g(), given, from);
        ScrHandLayout(g(), from);
        d.Frames(40);
        g().NetType = c.netType;
        ObjHandCard* hc = g().First<ObjHandCard>();
        ASSERT_NE(hc, nullptr);
        const float x = static_cast<float>(hc->x), y = static_cast<float>(hc->y);
        // A hand may sit at the top or the bottom edge. Screen y grows downward, so a hand in the
        // lower half is dragged by -200 px and one in the upper half by +200, towards the table in
        // both cases.
        const float inward = from.y > g().WinH / 2 ? -1.0f : 1.0f;
        d.Press(x, y);
        d.MoveTo(x, y + inward * 200, 6);
        ObjCard* out = g().First<ObjCard>();
        EXPECT_EQ(out != nullptr, c.taken)
            << "net " << static_cast<int>(c.netType) << " own " << c.ownHand;
        if (out) {
            EXPECT_EQ(out->State, CardState::Carried);
            EXPECT_EQ(out->ImgNum, 9);
            EXPECT_EQ(from.State, CardState::Idle) << "the hand is no longer the active one";
        }
        // A card taken out exists once: it is either a table card or a hand card. When the client
        // is refused, it must still be in the hand.
        EXPECT_EQ(g().Count<ObjHandCard>() == 0, c.taken);
        d.Release();
        g().NetType = NetRole::Alone;
    }
}

TEST_F(Touch, SwipingTheBottomHandScrollsOnlyAcrossIt) {
    for (int i = 0; i < 10; ++i) ScrAddHand(g(), 100 + i, "P");
    g().MapSettings.Set("TempId", 100);
    g().MyHand = 1;
    ScrHandsArrange(g());
    d.Frames(40);
    const ObjHand* bottom = ScrFindHand(g(), 1);
    ASSERT_NE(bottom, nullptr);
    bool hidden = false;
    for (const ObjHand* h : g().All<ObjHand>()) hidden = hidden || !h->visible;
    ASSERT_TRUE(hidden) << "some hands must be scrolled off for a swipe to count";
    const float x = static_cast<float>(bottom->x), y = static_cast<float>(bottom->y - 10);
    struct Case {
        double above;  // direction of the movement, degrees above the rightward horizontal
        int step;
    };
    // A swipe counts while it is flatter than 45 degrees: 30 and -40 scroll, exactly 45 either way
    // does not. At 150 degrees the finger goes left, about 69 px across and 40 up, and the scroll
    // goes back by one.
    for (Case c : {Case{45, 0}, Case{30, 1}, Case{-40, 1}, Case{-45, 0}, Case{150, -1}}) {
        // Set again for each case, since the previous swipe may have moved it; from 4 there is
        // room for a step either way.
        g().HandsPos = 4;  // the first seat on the top edge, inside its range
        ScrHandsArrange(g());
        d.Frames(40);
        const double a = c.above * M_PI / 180;
        d.Press(x, y);
        d.MoveTo(x + static_cast<float>(80 * std::cos(a)), y - static_cast<float>(80 * std::sin(a)),
                 4);
        if (c.step != 0) {
            // Checked with the finger still down: the scroll happens during the movement, not on
            // the release, and letting go of MouseSelect keeps the rest of the movement from
            // scrolling again.
            EXPECT_EQ(g().MouseSelect, rt::None) << "the swipe ends the gesture";
        }
        d.Release();
        d.Frames(40);
        EXPECT_EQ(g().HandsPos, 4 + c.step) << c.above << " degrees";
    }
}

TEST_F(Touch, FirstPressOnAHandHintsOnceAtTheSwipeWithTwoArrows) {
    ObjHand& bottom = ScrAddHand(g(), 100, "P");
    d.Frames(40);
    d.Tap(static_cast<float>(bottom.x), static_cast<float>(bottom.y - 10));
    // This tap must not use up the hint, as the next one, with ten hands in place, still has to
    // show it.
    EXPECT_EQ(g().Count<ObjNotify>(), 0) << "every hand is on the screen: no hint";
    for (int i = 1; i < 10; ++i) ScrAddHand(g(), 100 + i, "P");
    d.Frames(40);
    d.Tap(static_cast<float>(bottom.x), static_cast<float>(bottom.y - 10));
    ASSERT_EQ(g().Count<ObjNotify>(), 1);
    EXPECT_EQ(g().First<ObjNotify>()->DrawText.front(), "View other hands");
    EXPECT_GT(g().First<ObjNotify>()->y, g().WinH / 2) << "near the pressed hand at the bottom";
    EXPECT_EQ(g().Count<ObjArrow>(), 2);
    // Eight seconds let the first notice disappear. A count of 0 after the next tap then means
    // that no new one was made.
    d.Hold(8);
    d.Tap(static_cast<float>(bottom.x), static_cast<float>(bottom.y - 10));
    EXPECT_EQ(g().Count<ObjNotify>(), 0) << "shown once a run";
}

// ---- panning ----

TEST_F(Touch, PanningMovesTheViewAndKeepsTheCentreOnTheTable) {
    const double vx = g().TableView.x, vy = g().TableView.y;
    const float cx = g().WinW / 2.0f, cy = g().WinH / 2.0f;
    d.Press(cx, cy);
    d.MoveTo(cx - 100, cy - 60, 5);
    EXPECT_EQ(g().First<ObjTable>()->State, 2);
    // During the pan just the offset changes. On release it is divided by the 2 px a unit and
    // taken from the view: -100 px moves the view by +50 units and -60 px by +30, and the offset
    // returns to 0.
    EXPECT_NEAR(g().ZoomX, -100, 1e-6) << "the cached image follows the finger";
    EXPECT_NEAR(g().ZoomY, -60, 1e-6);
    EXPECT_EQ(g().TableView.x, vx) << "the view itself waits for the release";
    d.Release();
    EXPECT_NEAR(g().TableView.x, vx + 50, 1e-6);
    EXPECT_NEAR(g().TableView.y, vy + 30, 1e-6);
    EXPECT_EQ(g().ZoomX, 0);
    EXPECT_EQ(g().First<ObjTable>()->State, 1);

    // Far past the edge: the table point under the screen centre stops at the table's edge.
    d.Press(cx, cy);
    d.MoveTo(cx + 5000, cy, 20);
    // Read before the release, which sets ZoomX back to 0.
    const double held = g().ZoomX;
    d.Release();
    EXPECT_NEAR(g().TableView.CentreX(), 0, 1e-6);
    // After the first pan the view's centre is vx + 50 + w / 2 units from the table's left edge at
    // 0. Twice that in pixels is the furthest the image may follow, however much of the 5000 px is
    // left; otherwise the picture would jump back on release.
    EXPECT_NEAR(held, (vx + 50 + g().TableView.w / 2) * 2, 1e-6)
        << "the image stopped where the view stops";
}

}  // namespace
