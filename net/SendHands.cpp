#include "net/SendHands.h"

#include "table/HandCards.h"
#include "table/Hands.h"

void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId) {
    (void)g, (void)ClientId;
    // The origins travel once with the cards; without peers they are simply reset.
    for (int i = 0; i < self.CardList.Size(); ++i)
        if (ObjHandCard* c = g.Find<ObjHandCard>(self.CardList.Get(i, rt::None)))
            ScrResetCardOrigin(*c);
}

void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId) {
    (void)g, (void)self, (void)ClientId;
}

void ScrSendHandFlip(Game& g, ObjHand& self) {
    (void)g, (void)self;
}
