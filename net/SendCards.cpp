/*
 * Turns changes to cards and decks into messages for the transport, and does nothing on a device
 * that is neither host nor client. Hosts and clients share the card and deck sends, but deck lists
 * and answers to a client's card leave the host only. After sending a card, a client also shifts
 * the list places of its other cards, so later requests match the host's changed lists.
 */
#include "net/SendCards.h"

#include <algorithm>
#include <cmath>

#include "game/View.h"
#include "net/Messages.h"
#include "net/MoveMessages.h"
#include "net/SendHands.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

bool IsHost(const Game& g) {
    return g.NetType == NetRole::Host;
}
bool IsClient(const Game& g) {
    return g.NetType == NetRole::Client;
}

// The NetId of the card or deck with this instance id, -4 when there is none.
int64_t NetIdOf(Game& g, rt::InstId id) {
    if (const ObjCardDeckParent* o = g.Find<ObjCardDeckParent>(id)) return o->NetId;
    return rt::None;
}

}  // namespace

ObjCard* ScrFindCardNet(Game& g, int64_t NetId) {
    for (ObjCard* c : g.All<ObjCard>())
        if (c->NetId == NetId) return c;
    return nullptr;
}

ObjDeck* ScrFindDeckNet(Game& g, int64_t NetId) {
    for (ObjDeck* d : g.All<ObjDeck>())
        if (d->NetId == NetId) return d;
    return nullptr;
}

void ScrAdjustListIndexes(Game& g, const ObjCard& self, int DestHand) {
    const ObjHand* from = g.Find<ObjHand>(self.MyHand);
    const ObjHand* into = ScrFindHand(g, DestHand);
    for (ObjCard* c : g.All<ObjCard>()) {
        if (c == &self) continue;
        // Taking the card at place 2 turns places 3 and 5 into 2 and 4; a place equal to self's
        // stays. When source and destination are the same hand both lines apply, so 5 ends at 5
        // and 0 becomes 1.
        if (from && c->MyHand == from->id && c->ListIndex > self.ListIndex) --c->ListIndex;
        if (into && c->MyHand == into->id) ++c->ListIndex;
    }
}

void ScrSendCard(Game& g, ObjCard& self, int64_t ClientId, int Code, int DestHand,
                 int64_t DestDeck) {
    (void)ClientId;  // a card's state is everybody's
    if (!IsHost(g) && !IsClient(g)) return;
    ScrSendMessages(g, ScrCardMessages(g, self, Code, DestHand, DestDeck));
    if (IsClient(g)) ScrAdjustListIndexes(g, self, DestHand);
}

void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove, rt::InstId DroppedOn) {
    if (!IsHost(g) && !IsClient(g)) return;
    ScrSendMessages(g, {ScrDeckMessage(g, self, Remove, NetIdOf(g, DroppedOn))});
    // A removed deck gets no card list after it.
    if (IsHost(g) && Remove != 1) ScrSendDeckCards(g, self, ClientId);
}

void ScrSendDeckCards(Game& g, ObjDeck& self, int64_t ClientId) {
    (void)ClientId;
    if (!IsHost(g)) return;
    ScrSendMessages(g, ScrDeckCardsMessages(self.NetId, self.CardList.Items(), self.Facing != 1));
}

void ScrSendCardRcvd(Game& g, int64_t ClientId, int64_t ClientCard, int64_t HostCard,
                     int SourceHand, int64_t SourceDeck) {
    if (!IsHost(g)) return;
    if (ObjHand* h = ScrFindHand(g, SourceHand)) ScrSendHandCards(g, *h, AllClients);
    // Zero and rt::None (-4) both mean no deck to resend.
    if (SourceDeck > 0)
        if (ObjDeck* d = ScrFindDeckNet(g, SourceDeck)) ScrSendDeckCards(g, *d, AllClients);
    // Begun after the lists are sent, so the private answer follows them; the same number then
    // goes to both calls below.
    const int64_t num = ScrNetBegin(g, NetCode::CardReceived);
    ScrNetPut(g, NetCode::CardReceived, {ClientCard, HostCard});
    ScrNetFinishPrivate(g, num, ClientId);
    ScrSendUpdate(g, num, ClientId);
}
