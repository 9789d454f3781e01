// What each context icon does to its target (a deck, a card, a hand, or every selected card
// and deck for the flip icon of a multiple selection). A client's shuffle and sort are
// requests to the host: its lists change when the host's answer arrives.

#include <vector>

#include "game/View.h"
#include "input/Icons.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

void FlipOne(Game& g, rt::InstId target) {
    int facing = -1;
    if (const ObjCardDeckParent* c = g.Find<ObjCardDeckParent>(target))
        facing = c->Facing;
    else if (const ObjHand* h = g.Find<ObjHand>(target))
        facing = h->Facing;
    if (facing >= 0) ScrApplyMove(g, MoveFlip{target, facing});
}

// Mixes up (Sort -1) or sorts the target deck or hand.
void Order(Game& g, rt::InstId target, int Sort) {
    if (!g.Find<ObjDeck>(target) && !g.Find<ObjHand>(target)) return;
    ScrApplyMove(g, ScrOrderMove(g, target, Sort));
}

void Lock(Game& g, rt::InstId deck, int Locked) {
    if (const ObjDeck* d = g.Find<ObjDeck>(deck))
        ScrApplyMove(g, MoveLock{deck, Locked, d->Locked});
}

// The icon becomes one of kind T in its place, for the same target.
template <class T>
void TurnInto(Game& g, ObjIconParent& icon) {
    T& other = g.Create<T>(icon.x, icon.y);
    other.MyObj = icon.MyObj;
    g.Destroy(icon);
}

}  // namespace

void ObjIconFlip::Action(Game& g) {
    if (g.Find<rt::Instance>(MyObj)) {
        FlipOne(g, MyObj);
    } else {
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State != CardState::Idle) FlipOne(g, c->id);
    }
    g.TableRedraw = true;
}

void ObjIconSort::Action(Game& g) {
    // The finger stays down and slides onto one of the three choices; the release acts.
    g.MouseSelect = rt::None;
    ScrIconPlace(g, g.Create<ObjIconShuffle>(x, y), MyObj, 0, -1, 1, this);
    ScrIconPlace(g, g.Create<ObjIconSuit>(x, y), MyObj, -1, 0, 1, this);
    ScrIconPlace(g, g.Create<ObjIconNumber>(x, y), MyObj, 1, 0, 1, this);
    for (ObjIconParent* i : g.All<ObjIconParent>())
        if (i->Acts() != IconActs::SortChoice) g.Destroy(*i);
}

void ObjIconShuffle::Action(Game& g) {
    Order(g, MyObj, -1);
}

void ObjIconSuit::Action(Game& g) {
    Order(g, MyObj, 1);
}

void ObjIconNumber::Action(Game& g) {
    Order(g, MyObj, 0);
}

void ObjIconLocked::Action(Game& g) {
    if (!g.Find<ObjDeck>(MyObj)) return;
    Lock(g, MyObj, 0);
    TurnInto<ObjIconUnlocked>(g, *this);
}

void ObjIconUnlocked::Action(Game& g) {
    if (!g.Find<ObjDeck>(MyObj)) return;
    Lock(g, MyObj, 1);
    TurnInto<ObjIconLocked>(g, *this);
}

void ObjIconPin::Action(Game& g) {
    // The seat is given only once its PIN is accepted (the hand's answer timer).
    if (ObjHand* h = g.Find<ObjHand>(MyObj)) ScrAskHandPinEntry(g, *h);
}

void ObjIconFillDeck::Action(Game& g) {
    if (const ObjDeck* d = g.Find<ObjDeck>(MyObj)) ScrApplyMove(g, ScrFillMove(g, *d));
}

void ObjIconJokersOn::Action(Game& g) {
    g.SetSetting("Jokers", 0);
}

void ObjIconJokersOff::Action(Game& g) {
    g.SetSetting("Jokers", 1);
}

void ObjIconViewAll::Action(Game& g) {
    ObjHand* h = g.Find<ObjHand>(MyObj);
    if (!h) return;
    h->depth = 0;
    ScrHandLayout(g, *h);
    for (ObjIconParent* i : g.All<ObjIconParent>()) g.Destroy(*i);
    ScrGuiDrawEnable(g, 1);
}

void ObjIconDeal::Action(Game& g) {
    if (ObjDeck* d = g.Find<ObjDeck>(MyObj)) ScrDeal(g, *d, 1);
}
