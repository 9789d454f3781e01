#include "net/SendCards.h"

#include <algorithm>
#include <cmath>

#include "game/View.h"
#include "net/SendHands.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/Hands.h"

namespace {

bool IsHost(const Game& g) {
    return g.NetType == NetRole::Host;
}
bool IsClient(const Game& g) {
    return g.NetType == NetRole::Client;
}

// Where a card or deck lies on the table: a carried one is held in screen pixels and is
// sent where it would land.
struct TablePose {
    double x, y, angle;
};
TablePose PoseOnTable(const Game& g, const ObjCardDeckParent& o) {
    if (o.State != CardState::Carried) return {o.x, o.y, o.angle};
    const auto t = ScrGetViewPos(g, o.x, o.y);
    return {t[0], t[1], o.angle - g.TableView.angle};
}

int32_t Id32(int64_t id) {
    return static_cast<int32_t>(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX));
}

// The NetId of the card or deck with this instance id, -4 when there is none.
int64_t NetIdOf(Game& g, rt::InstId id) {
    if (const ObjCardDeckParent* o = g.Find<ObjCardDeckParent>(id)) return o->NetId;
    return rt::None;
}

// A client's own record of where its waiting cards were taken from follows the list the
// host will change when it takes this one: cards taken from the same hand further along
// move one place down, cards taken from the destination hand one place up. Cards taken from
// decks keep their places: the host takes one deck card at a time, each at its own index.
void AdjustListIndexes(Game& g, const ObjCard& self, int DestHand) {
    const ObjHand* from = g.Find<ObjHand>(self.MyHand);
    const ObjHand* into = ScrFindHand(g, DestHand);
    for (ObjCard* c : g.All<ObjCard>()) {
        if (c == &self) continue;
        if (from && c->MyHand == from->id && c->ListIndex > self.ListIndex) --c->ListIndex;
        if (into && c->MyHand == into->id) ++c->ListIndex;
    }
}

}  // namespace

int16_t ScrNetS16(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int16_t>(std::clamp(std::round(v), -32768.0, 32767.0));
}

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

void ScrSendCard(Game& g, ObjCard& self, int64_t ClientId, int Code, int DestHand,
                 int64_t DestDeck) {
    (void)ClientId;  // a card's state is everybody's
    if (!IsHost(g) && !IsClient(g)) return;
    ObjHand* sourceHand = g.Find<ObjHand>(self.MyHand);
    ObjDeck* sourceDeck = g.Find<ObjDeck>(self.MyDeck);
    const TablePose p = PoseOnTable(g, self);
    const int64_t num = ScrNetBegin(g, NetCode::Card);
    rt::ByteWriter& w = g.BufferNet;
    w.S32(Id32(self.NetId));
    w.U8(static_cast<uint8_t>(Code));
    w.S16(ScrNetS16(p.x));
    w.S16(ScrNetS16(p.y));
    w.S16(ScrNetS16(p.angle));
    w.U8(static_cast<uint8_t>(std::clamp(self.ImgNum, 0, 255)));
    w.Bool(self.Facing == 1);
    w.U8(static_cast<uint8_t>(sourceHand ? sourceHand->HandNumber : 0));
    w.S32(Id32(sourceDeck ? sourceDeck->NetId : rt::None));
    w.U8(static_cast<uint8_t>(std::clamp(DestHand, 0, 255)));
    w.S32(Id32(DestDeck));
    if (IsClient(g)) {
        w.S16(ScrNetS16(self.ListIndex));
        AdjustListIndexes(g, self, DestHand);
        ScrNetFinish(g, num);
        return;
    }
    ScrNetFinish(g, num);
    // A card put into the hand it came from: that hand's cards follow the move, with the
    // card's origin, so they are not sent before it.
    const bool intoSource = Code == 3 && sourceHand && sourceHand->HandNumber == DestHand;
    if (sourceHand && !intoSource) ScrSendHandCards(g, *sourceHand, AllClients);
    if (sourceDeck) ScrSendDeckCards(g, *sourceDeck, AllClients);
}

void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove, rt::InstId DroppedOn) {
    if (!IsHost(g) && !IsClient(g)) return;
    const TablePose p = PoseOnTable(g, self);
    const int64_t num = ScrNetBegin(g, NetCode::Deck);
    rt::ByteWriter& w = g.BufferNet;
    w.S32(Id32(self.NetId));
    w.Bool(Remove == 1);
    w.S16(ScrNetS16(p.x));
    w.S16(ScrNetS16(p.y));
    w.S16(ScrNetS16(p.angle));
    w.Bool(self.Facing == 1);
    w.Bool(self.Locked == 1);
    w.S32(Id32(NetIdOf(g, DroppedOn)));
    ScrNetFinish(g, num);
    if (IsHost(g) && Remove != 1) ScrSendDeckCards(g, self, ClientId);
}

void ScrSendDeckCards(Game& g, ObjDeck& self, int64_t ClientId) {
    (void)ClientId;
    if (!IsHost(g)) return;
    const int n = self.Size();
    const int parts = ScrListParts(n, DeckCardsPart);
    for (int part = 1; part <= parts; ++part) {
        const int first = (part - 1) * DeckCardsPart;
        const int count = std::min(DeckCardsPart, n - first);
        const int64_t num = ScrNetBegin(g, NetCode::DeckCards);
        rt::ByteWriter& w = g.BufferNet;
        w.S32(Id32(self.NetId));
        w.U8(static_cast<uint8_t>(part));
        w.U8(static_cast<uint8_t>(count));
        for (int i = first; i < first + count; ++i)
            w.U8(static_cast<uint8_t>(self.CardList.Get(i, 0)));
        ScrNetFinish(g, num);
    }
}

void ScrSendCardRcvd(Game& g, int64_t ClientId, int64_t ClientCard, int64_t HostCard,
                     int SourceHand, int64_t SourceDeck) {
    if (!IsHost(g)) return;
    if (ObjHand* h = ScrFindHand(g, SourceHand)) ScrSendHandCards(g, *h, AllClients);
    if (SourceDeck > 0)
        if (ObjDeck* d = ScrFindDeckNet(g, SourceDeck)) ScrSendDeckCards(g, *d, AllClients);
    const int64_t num = ScrNetBegin(g, NetCode::CardReceived);
    g.BufferNet.S32(Id32(ClientCard));
    g.BufferNet.S32(Id32(HostCard));
    ScrNetFinishPrivate(g, num, ClientId);
    ScrSendUpdate(g, num, ClientId);
}

namespace {

// Bytes 6.. of a shuffle or a sort: a deck by NetId or a hand by number.
bool WriteTarget(Game& g, rt::Instance& self) {
    if (const ObjDeck* d = g.Find<ObjDeck>(self.id)) {
        g.BufferNet.Bool(true);
        g.BufferNet.S32(Id32(d->NetId));
        return true;
    }
    if (const ObjHand* h = g.Find<ObjHand>(self.id)) {
        g.BufferNet.Bool(false);
        g.BufferNet.S32(h->HandNumber);
        return true;
    }
    return false;
}

}  // namespace

void ScrSendShuffle(Game& g, rt::Instance& self) {
    if (!IsHost(g) && !IsClient(g)) return;
    const int64_t was = g.MsgNumSend;
    const int64_t num = ScrNetBegin(g, NetCode::Shuffle);
    if (!WriteTarget(g, self)) {
        g.MsgNumSend = was;
        return;
    }
    ScrNetFinish(g, num);
}

void ScrSendSort(Game& g, rt::Instance& self, int BySuit) {
    if (!IsClient(g)) return;
    const int64_t was = g.MsgNumSend;
    const int64_t num = ScrNetBegin(g, NetCode::Sort);
    g.BufferNet.Bool(BySuit == 1);
    if (!WriteTarget(g, self)) {
        g.MsgNumSend = was;
        return;
    }
    ScrNetFinish(g, num);
}

void ScrSendDeckFlip(Game& g, ObjDeck& self) {
    if (!IsClient(g)) return;
    const int64_t num = ScrNetBegin(g, NetCode::Flip);
    g.BufferNet.Bool(true);
    g.BufferNet.S32(Id32(self.NetId));
    ScrNetFinish(g, num);
}
