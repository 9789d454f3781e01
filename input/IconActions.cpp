// What each context icon does to its target (a deck, a card, a hand, or every selected card
// and deck for the flip icon of a multiple selection). A client's shuffle and sort are
// requests to the host: its lists change when the host's answer arrives.

#include <vector>

#include "game/View.h"
#include "input/Icons.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

constexpr int FullPack = 52, FullPackWithJokers = 54;

// The deck's shuffle animation starts on the next frame.
void ShuffleAnimation(ObjDeck& deck) {
    deck.alarm[0] = 1;
}

// A hand whose list changed order: its cards slide to their new places.
void HandReordered(Game& g, ObjHand& hand) {
    for (rt::InstId id : hand.CardList.Items())
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) c->Created = 1;
    ScrSendHand(g, hand, AllClients);
    ScrHandLayout(g, hand);
}

void FlipOne(Game& g, rt::Instance& target) {
    if (ObjDeck* d = dynamic_cast<ObjDeck*>(&target)) {
        d->Facing = 1 - d->Facing;
        ScrSendDeckFlip(g, *d);
        ScrSendDeck(g, *d, AllClients, 0);
    } else if (ObjCard* c = dynamic_cast<ObjCard*>(&target)) {
        c->Facing = 1 - c->Facing;
        ScrSendCard(g, *c, AllClients, 0, 0, rt::None);
    } else if (ObjHand* h = dynamic_cast<ObjHand*>(&target)) {
        h->Facing = 1 - h->Facing;
        if (g.NetType == 3) {
            ScrSendHandFlip(g, *h);
        } else {
            ScrSendHand(g, *h, AllClients);
            ScrHandLayout(g, *h);
        }
        ScrGuiDrawEnable(g, 1);
    }
}

// Sorts the target deck or hand, by suit or by number.
void SortTarget(Game& g, rt::InstId target, int BySuit) {
    if (ObjDeck* d = g.Find<ObjDeck>(target)) {
        if (g.NetType == 3) {
            ScrSendSort(g, *d, BySuit);
        } else {
            if (BySuit == 1)
                ScrSortCardsBySuit(g, *d);
            else
                ScrSortCardsByNumber(g, d->CardList);
            ScrSendDeck(g, *d, AllClients, 0);
            ScrSendShuffle(g, *d);
        }
        ShuffleAnimation(*d);
        g.TableRedraw = true;
    } else if (ObjHand* h = g.Find<ObjHand>(target)) {
        if (g.NetType == 3) {
            ScrSendSort(g, *h, BySuit);
            return;
        }
        if (BySuit == 1)
            ScrSortHandCardsBySuit(g, h->CardList);
        else
            ScrSortCardsByNumber(g, h->CardList);
        HandReordered(g, *h);
    }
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
    if (rt::Instance* t = g.Find<rt::Instance>(MyObj)) {
        FlipOne(g, *t);
    } else {
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State != CardState::Idle) FlipOne(g, *c);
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
    if (ObjDeck* d = g.Find<ObjDeck>(MyObj)) {
        if (g.NetType == 3) {
            ScrSendShuffle(g, *d);
            return;
        }
        d->CardList.Shuffle(g.Rng);
        ScrSendDeck(g, *d, AllClients, 0);
        ScrSendShuffle(g, *d);
        ShuffleAnimation(*d);
        g.TableRedraw = true;
    } else if (ObjHand* h = g.Find<ObjHand>(MyObj)) {
        if (g.NetType == 3) {
            ScrSendShuffle(g, *h);
            return;
        }
        h->CardList.Shuffle(g.Rng);
        HandReordered(g, *h);
    }
}

void ObjIconSuit::Action(Game& g) {
    SortTarget(g, MyObj, 1);
}

void ObjIconNumber::Action(Game& g) {
    SortTarget(g, MyObj, 0);
}

void ObjIconLocked::Action(Game& g) {
    ObjDeck* d = g.Find<ObjDeck>(MyObj);
    if (!d) return;
    d->Locked = 0;
    ScrSendDeck(g, *d, AllClients, 0);
    TurnInto<ObjIconUnlocked>(g, *this);
}

void ObjIconUnlocked::Action(Game& g) {
    ObjDeck* d = g.Find<ObjDeck>(MyObj);
    if (!d) return;
    d->Locked = 1;
    ScrSendDeck(g, *d, AllClients, 0);
    TurnInto<ObjIconLocked>(g, *this);
}

void ObjIconPin::Action(Game& g) {
    // The seat is given only once its PIN is accepted (the hand's answer timer).
    if (ObjHand* h = g.Find<ObjHand>(MyObj)) ScrAskHandPinEntry(g, *h);
}

void ObjIconFillDeck::Action(Game& g) {
    ObjDeck* d = g.Find<ObjDeck>(MyObj);
    if (!d) return;
    const int n = g.Setting("Jokers") == 1 ? FullPackWithJokers : FullPack;
    for (int i = 0; i < n; ++i) d->CardList.Add(i);
    d->CardList.Shuffle(g.Rng);
    ScrSendDeck(g, *d, AllClients, 0);
    g.TableRedraw = true;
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
