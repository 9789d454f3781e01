#include "net/SendMoves.h"

#include "net/MoveMessages.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

// What a device does once a move's messages are out: a client's waiting cards follow the
// lists the host will change; a client's hand keeps no origins it will never send; the host's
// settings file holds what the whole table told; a client that asked for a seat is told so.
void Sent(Game& g, const Move& m) {
    const bool client = g.NetType == NetRole::Client;
    if (const MoveCard* c = std::get_if<MoveCard>(&m); c && client && c->Code != CardTaken) {
        if (const ObjCard* card = g.Find<ObjCard>(c->Card))
            ScrAdjustListIndexes(g, *card, c->DestHand);
    } else if (const MoveHandCards* h = std::get_if<MoveHandCards>(&m); h && client) {
        if (const ObjHand* hand = g.Find<ObjHand>(h->Hand))
            for (rt::InstId id : hand->CardList.Items())
                if (ObjHandCard* hc = g.Find<ObjHandCard>(id)) ScrResetCardOrigin(*hc);
    } else if (const MoveSeats* s = std::get_if<MoveSeats>(&m)) {
        if (client && !s->Name.empty()) ScrHandRequestSent(g);
        if (!client) g.SaveSettings();
    } else if (std::holds_alternative<MoveClear>(m) || std::holds_alternative<MoveLayout>(m)) {
        if (!client) g.SaveSettings();
    }
}

}  // namespace

void ScrSendMove(Game& g, const Move& m, MoveRoute To) {
    if (To == MoveRoute::Nobody) return;
    ScrSendMessages(g, ScrMoveMessages(g, m));
    Sent(g, m);
}
