/*
 * On a host, a hand's state and then its cards go out as messages to the peers. In any other role
 * nothing is sent; the cards' origins are at most reset.
 */
#include "net/SendHands.h"

#include <algorithm>

#include "game/PlayerTable.h"
#include "net/Messages.h"
#include "net/MoveMessages.h"
#include "net/SendCards.h"
#include "net/Transport.h"
#include "table/HandCards.h"
#include "table/Hands.h"

// Both values must differ from 1 for the faces to be hidden: HandView 0 with Facing 1 gives false.
bool ScrHidesFaces(const Game& g, const ObjHand& hand) {
    return g.Setting("HandView") != 1 && hand.Facing != 1;
}

void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId) {
    (void)ClientId;  // a hand's cards are everybody's
    if (g.NetType == NetRole::Host) {
        ScrSendMessages(g, ScrHandCardsMessages(g, self));
        return;
    }
    // The origins travel once with the cards; without peers they are simply reset.
    for (rt::InstId id : self.CardList.Items())
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) ScrResetCardOrigin(*c);
}

void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId) {
    if (g.NetType != NetRole::Host) return;
    ScrSendMessages(g, ScrHandMessages(g, self, self.Facing));
    ScrSendHandCards(g, self, ClientId);
}
