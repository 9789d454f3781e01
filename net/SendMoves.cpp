#include "net/SendMoves.h"

#include <type_traits>

#include "net/SendCards.h"
#include "net/SendHands.h"
#include "table/Cards.h"
#include "table/Hands.h"

namespace {

// The replication's message for each kind of move.
void Hand(Game& g, const Move& m) {
    std::visit(
        [&g](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MoveFlip>) {
                if (ObjDeck* d = g.Find<ObjDeck>(v.Target)) {
                    if (g.NetType == 3) ScrSendDeckFlip(g, *d);
                    ScrSendDeck(g, *d, AllClients, 0);
                } else if (ObjCard* c = g.Find<ObjCard>(v.Target)) {
                    ScrSendCard(g, *c, AllClients, CardLaid, 0, rt::None);
                } else if (ObjHand* h = g.Find<ObjHand>(v.Target)) {
                    if (g.NetType == 3)
                        ScrSendHandFlip(g, *h);
                    else
                        ScrSendHand(g, *h, AllClients);
                }
            } else if constexpr (std::is_same_v<T, MoveOrder>) {
                rt::Instance* t = g.Find<rt::Instance>(v.Target);
                if (!t) return;
                if (g.NetType == 3) {
                    if (v.Sort < 0)
                        ScrSendShuffle(g, *t);
                    else
                        ScrSendSort(g, *t, v.Sort);
                } else if (ObjDeck* d = g.Find<ObjDeck>(v.Target)) {
                    ScrSendDeck(g, *d, AllClients, 0);
                    ScrSendShuffle(g, *d);
                } else if (ObjHand* h = g.Find<ObjHand>(v.Target)) {
                    ScrSendHand(g, *h, AllClients);
                }
            } else if constexpr (std::is_same_v<T, MoveLock> || std::is_same_v<T, MoveFill>) {
                if (ObjDeck* d = g.Find<ObjDeck>(v.Deck)) ScrSendDeck(g, *d, AllClients, 0);
            } else if constexpr (std::is_same_v<T, MoveCard>) {
                ObjCard* c = g.Find<ObjCard>(v.Card);
                if (!c) return;
                const ObjDeck* d = g.Find<ObjDeck>(v.IntoDeck);
                ScrSendCard(g, *c, AllClients, v.Code, v.DestHand, d ? d->NetId : rt::None);
            } else if constexpr (std::is_same_v<T, MoveDeck>) {
                if (ObjDeck* d = g.Find<ObjDeck>(v.Deck))
                    ScrSendDeck(g, *d, AllClients, v.Remove, v.DroppedOn);
            } else if constexpr (std::is_same_v<T, MoveHandCards>) {
                if (ObjHand* h = g.Find<ObjHand>(v.Hand)) ScrSendHandCards(g, *h, AllClients);
            } else if constexpr (std::is_same_v<T, MoveSeats>) {
                if (g.NetType == 3 && !v.Name.empty())
                    ScrSendHandCreate(g, v.Pin, v.Name);
                else
                    ScrSendEverything(g, AllClients);
            } else if constexpr (std::is_same_v<T, MoveClear>) {
                ScrSendEverything(g, AllClients);
            } else if constexpr (std::is_same_v<T, MoveLayout>) {
                // The host lays out a layout; the clients get the table it makes.
                if (g.NetType == 2) ScrSendEverything(g, AllClients);
            }
        },
        m);
}

}  // namespace

void ScrSendMove(Game& g, const Move& m, MoveRoute To) {
    if (To == MoveRoute::Nobody) return;
    Hand(g, m);
}
