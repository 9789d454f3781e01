#include "net/SendCards.h"

#include <algorithm>
#include <cmath>

#include "game/View.h"
#include "net/Messages.h"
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
    // A client adds the card's place in the list it came from.
    ScrNetPut(g, NetCode::Card,
              {self.NetId, Code, p.x, p.y, p.angle, self.ImgNum, self.Facing == 1,
               sourceHand ? sourceHand->HandNumber : 0, sourceDeck ? sourceDeck->NetId : rt::None,
               DestHand, DestDeck, self.ListIndex});
    if (IsClient(g)) {
        AdjustListIndexes(g, self, DestHand);
        ScrNetFinish(g, num);
        return;
    }
    ScrNetFinish(g, num);
    // A card put into the hand it came from: that hand's cards follow the move, with the
    // card's origin, so they are not sent before it.
    const bool intoSource =
        Code == CardIntoHand && sourceHand && sourceHand->HandNumber == DestHand;
    if (sourceHand && !intoSource) ScrSendHandCards(g, *sourceHand, AllClients);
    if (sourceDeck) ScrSendDeckCards(g, *sourceDeck, AllClients);
}

void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove, rt::InstId DroppedOn) {
    if (!IsHost(g) && !IsClient(g)) return;
    const TablePose p = PoseOnTable(g, self);
    const int64_t num = ScrNetBegin(g, NetCode::Deck);
    ScrNetPut(g, NetCode::Deck,
              {self.NetId, Remove == 1, p.x, p.y, p.angle, self.Facing == 1, self.Locked == 1,
               NetIdOf(g, DroppedOn)});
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
        std::vector<double> cards;
        for (int i = first; i < first + count; ++i) cards.push_back(self.CardList.Get(i, 0));
        ScrNetPut(g, NetCode::DeckCards, {self.NetId, part, std::move(cards)});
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
    ScrNetPut(g, NetCode::CardReceived, {ClientCard, HostCard});
    ScrNetFinishPrivate(g, num, ClientId);
    ScrSendUpdate(g, num, ClientId);
}

namespace {

// What a shuffle, a sort or a flip names: a deck by NetId or a hand by number.
struct Target {
    bool ok = false, isDeck = false;
    int64_t id = 0;
};
Target TargetOf(Game& g, rt::Instance& self) {
    if (const ObjDeck* d = g.Find<ObjDeck>(self.id)) return {true, true, d->NetId};
    if (const ObjHand* h = g.Find<ObjHand>(self.id)) return {true, false, h->HandNumber};
    return {};
}

}  // namespace

void ScrSendShuffle(Game& g, rt::Instance& self) {
    if (!IsHost(g) && !IsClient(g)) return;
    const Target t = TargetOf(g, self);
    if (!t.ok) return;
    const int64_t num = ScrNetBegin(g, NetCode::Shuffle);
    ScrNetPut(g, NetCode::Shuffle, {t.isDeck, t.id});
    ScrNetFinish(g, num);
}

void ScrSendSort(Game& g, rt::Instance& self, int BySuit) {
    if (!IsClient(g)) return;
    const Target t = TargetOf(g, self);
    if (!t.ok) return;
    const int64_t num = ScrNetBegin(g, NetCode::Sort);
    ScrNetPut(g, NetCode::Sort, {BySuit == 1, t.isDeck, t.id});
    ScrNetFinish(g, num);
}

void ScrSendDeckFlip(Game& g, ObjDeck& self) {
    if (!IsClient(g)) return;
    const int64_t num = ScrNetBegin(g, NetCode::Flip);
    ScrNetPut(g, NetCode::Flip, {true, self.NetId});
    ScrNetFinish(g, num);
}
