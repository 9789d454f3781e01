#include "net/SendHands.h"

#include <algorithm>

#include "net/PlayerTable.h"
#include "net/SendCards.h"
#include "net/Transport.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

int32_t Id32(int64_t id) {
    return static_cast<int32_t>(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX));
}

}  // namespace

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
        rt::ByteWriter& w = g.BufferNet;
        w.U8(static_cast<uint8_t>(self.HandNumber));
        w.U8(static_cast<uint8_t>(part));
        w.U8(static_cast<uint8_t>(count));
        for (int i = first; i < first + count; ++i) {
            ObjHandCard& c = *cards[static_cast<size_t>(i)];
            w.U8(static_cast<uint8_t>(std::clamp(c.ImgNum, 0, 255)));
            w.U8(static_cast<uint8_t>(std::clamp(c.PrevHand, 0, 255)));
            w.S16(ScrNetS16(c.PrevListI));
            w.S32(Id32(c.PrevCard));
            w.S32(Id32(c.PrevDeck));
            ScrResetCardOrigin(c);
        }
        ScrNetFinish(g, num);
    }
}

namespace {

// The hand state with this PIN field in BufferNet, under a new number.
int64_t BeginHand(Game& g, const ObjHand& self, int Pin) {
    const int64_t num = ScrNetBegin(g, NetCode::Hand);
    rt::ByteWriter& w = g.BufferNet;
    w.U8(static_cast<uint8_t>(self.HandNumber));
    w.Bool(false);
    // A name longer than the message carries is cut; the receivers accept 39 bytes in all.
    w.Text(self.HandName.substr(0, 20));
    w.Bool(self.Facing == 1);
    w.U32(static_cast<uint32_t>(self.ControlId));
    w.S16(static_cast<int16_t>(std::clamp(Pin, -1, 9999)));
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
    g.BufferNet.Bool(false);
    g.BufferNet.U8(static_cast<uint8_t>(self.HandNumber));
    ScrNetFinish(g, num);
}
