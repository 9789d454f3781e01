#include "net/SendHands.h"

#include <algorithm>

#include "game/PlayerTable.h"
#include "net/Messages.h"
#include "net/SendCards.h"
#include "net/Transport.h"
#include "table/HandCards.h"
#include "table/Hands.h"

void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId) {
    (void)ClientId;  // a hand's cards are everybody's
    std::vector<ObjHandCard*> cards;
    for (rt::InstId id : self.CardList.Items())
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) cards.push_back(c);
    if (g.NetType != NetRole::Host) {
        // The origins travel once with the cards; without peers they are simply reset.
        for (ObjHandCard* c : cards) ScrResetCardOrigin(*c);
        return;
    }
    const int n = static_cast<int>(cards.size());
    const int parts = ScrListParts(n, HandCardsPart);
    for (int part = 1; part <= parts; ++part) {
        const int first = (part - 1) * HandCardsPart;
        const int count = std::min(HandCardsPart, n - first);
        const int64_t num = ScrNetBegin(g, NetCode::HandCards);
        std::vector<double> records;
        for (int i = first; i < first + count; ++i) {
            ObjHandCard& c = *cards[static_cast<size_t>(i)];
            records.insert(records.end(),
                           {double(c.ImgNum), double(c.PrevHand), double(c.PrevListI),
                            double(c.PrevCard), double(c.PrevDeck)});
            ScrResetCardOrigin(c);
        }
        ScrNetPut(g, NetCode::HandCards, {self.HandNumber, part, std::move(records)});
        ScrNetFinish(g, num);
    }
}

namespace {

// The hand state with this PIN field in BufferNet, under a new number.
int64_t BeginHand(Game& g, const ObjHand& self, int Pin) {
    const int64_t num = ScrNetBegin(g, NetCode::Hand);
    // A name longer than the message carries is cut at a character.
    ScrNetPut(g, NetCode::Hand,
              {self.HandNumber, false, self.HandName, self.Facing == 1, self.ControlId,
               std::clamp(Pin, -1, 9999)});
    return num;
}

}  // namespace

void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId) {
    if (g.NetType != NetRole::Host) return;
    // A seat's PIN is its controller's alone. Everybody learns only that the seat has one
    // (the field holds HiddenPin); the controller's device, when it is a client, then gets
    // the same state with the PIN itself, privately, and the others step over that number.
    const bool pin = self.Pin >= 0;
    ScrNetFinish(g, BeginHand(g, self, pin ? HiddenPin : -1));
    const int row = ScrGridRemoteRow(g, self.ControlId);
    if (pin && ScrIsClientRow(g, row)) {
        const int64_t num = BeginHand(g, self, self.Pin);
        ScrNetFinishPrivate(g, num, self.ControlId);
        ScrSendUpdate(g, num, self.ControlId);
    }
    ScrSendHandCards(g, self, ClientId);
}

void ScrSendHandFlip(Game& g, ObjHand& self) {
    if (g.NetType != NetRole::Client) return;
    const int64_t num = ScrNetBegin(g, NetCode::Flip);
    ScrNetPut(g, NetCode::Flip, {false, self.HandNumber});
    ScrNetFinish(g, num);
}
