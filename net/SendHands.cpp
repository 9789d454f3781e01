#include "net/SendHands.h"

#include <algorithm>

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

void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId) {
    if (g.NetType != NetRole::Host) return;
    const int64_t num = ScrNetBegin(g, NetCode::Hand);
    // A name longer than the message carries is cut at a character.
    ScrNetPut(g, NetCode::Hand,
              {self.HandNumber, false, self.HandName, self.Facing == 1, self.ControlId,
               std::clamp(self.Pin, -1, 9999)});
    ScrNetFinish(g, num);
    ScrSendHandCards(g, self, ClientId);
}

void ScrSendHandFlip(Game& g, ObjHand& self) {
    if (g.NetType != NetRole::Client) return;
    const int64_t num = ScrNetBegin(g, NetCode::Flip);
    ScrNetPut(g, NetCode::Flip, {false, self.HandNumber});
    ScrNetFinish(g, num);
}
