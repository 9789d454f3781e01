#include "net/RcvCards.h"

#include <vector>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "net/Messages.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

constexpr double MoveSeconds = 0.4;

bool IsHost(const Game& g) {
    return g.NetType == NetRole::Host;
}

// The end of every message that changed what is shown: both layers are drawn again and the
// selection's icons follow what it now is (not while the player's finger is on something).
void Refresh(Game& g) {
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    if (g.MouseSelect == rt::None) g.Up.IconsFollowSelection(g);
}

// The screen pose of a thing at rest.
struct ScreenAt {
    double x, y, angle;
};
ScreenAt OnScreen(const Game& g, const ObjCardDeckParent& o) {
    if (o.State == CardState::Carried) return {o.x, o.y, o.angle};
    const auto p = ScrGetWinPos(g, o.x, o.y);
    return {p[0], p[1], o.angle + g.TableView.angle};
}

// The thing, now at rest where it is to be, flies there from a screen pose.
void AnimateFrom(Game& g, ObjCardDeckParent& o, ScreenAt from) {
    const ScreenAt to = OnScreen(g, o);
    if (std::lround(from.x) == std::lround(to.x) && std::lround(from.y) == std::lround(to.y) &&
        std::lround(from.angle) == std::lround(to.angle))
        return;
    ScreenPose pose(g, o, {to.x, to.y});
    ScrSetTween(g, o, ScrCardSprites(g).SprCardBackBg, rt::EaseKind::QuartIn,
                Game::Frames(MoveSeconds),
                {{TweenProp::X, from.x, to.x},
                 {TweenProp::Y, from.y, to.y},
                 {TweenProp::Angle, from.angle, to.angle}});
}

// The card every other one lies under.
void BringToTop(Game& g, ObjCard& c) {
    for (ObjCard* other : g.All<ObjCard>())
        if (other != &c) other->depth += 1;
    c.depth = 1;
}

// ---- the card message ----

struct CardMsg {
    int64_t NetId = rt::None;
    int Code = 0;
    double x = 0, y = 0, angle = 0;
    int ImgNum = 0;
    int Facing = 0;
    int SourceHand = 0;
    int64_t SourceDeck = rt::None;
    int DestHand = 0;
    int64_t DestDeck = rt::None;
    int ListIndex = -1;  // a client's only
};

bool ReadCard(const Game& g, const uint8_t* buf, size_t size, CardMsg& m) {
    NetMsg in;
    if (!ScrNetReadHere(g, buf, size, in)) return false;
    // A client's card carries its place in the list it came from; the host's does not.
    const bool withIndex = IsHost(g);
    m = {static_cast<int64_t>(in.Num("NetId")),
         in.Int("Code"),
         in.Num("X"),
         in.Num("Y"),
         in.Num("Angle"),
         in.Int("ImgNum"),
         in.Int("Facing"),
         in.Int("SourceHand"),
         static_cast<int64_t>(in.Num("SourceDeck")),
         in.Int("DestHand"),
         static_cast<int64_t>(in.Num("DestDeck")),
         withIndex ? in.Int("ListIndex") : -1};
    return true;
}

// The host makes a client's card from where the client took it: the hand card at that place
// in the hand's list, or the entry at that place in one of the host's decks, when it shows
// the card the client sent. Anything else would make a card twice or lose one.
ObjCard* MakeFromSource(Game& g, const CardMsg& m) {
    if (m.SourceHand > 0) {
        ObjHand* h = ScrFindHand(g, m.SourceHand);
        if (!h) return nullptr;
        ObjHandCard* hc = g.Find<ObjHandCard>(h->CardList.Get(m.ListIndex, rt::None));
        if (!hc || hc->ImgNum != m.ImgNum) return nullptr;
        return ScrHandCardToTable(g, *hc, *h, CardState::Idle);
    }
    if (m.SourceDeck <= 0) return nullptr;
    ObjDeck* d = ScrFindDeckNet(g, m.SourceDeck);
    if (!d || m.ListIndex < 0 || m.ListIndex >= d->Size() ||
        static_cast<int>(d->CardList.Get(m.ListIndex)) != m.ImgNum)
        return nullptr;
    d->CardList.Delete(m.ListIndex);
    ObjCard& c = g.Create<ObjCard>(d->x, d->y);
    c.ImgNum = m.ImgNum;
    c.angle = d->angle;
    c.Facing = d->Facing;
    c.MyDeck = d->id;
    c.ListIndex = m.ListIndex;
    BringToTop(g, c);
    g.TableRedraw = true;
    return &c;
}

bool IsDeletion(const CardMsg& m) {
    return m.Code == CardGone && m.DestHand == 0 && m.DestDeck == rt::None;
}

// The host holds a client to what its own screen lets it do. A client takes cards out of,
// sorts, flips and shuffles only a seat it controls; under the table lock, a client without
// the dealer right moves nothing on the table: it only takes cards off unlocked decks, and
// puts them onto unlocked decks or into its own seat.
bool Controls(const ObjHand* h, int64_t Sender) {
    return h && h->ControlId == Sender;
}

bool LockedOut(const Game& g, int64_t Sender) {
    if (g.Setting("TableLock") != 1) return false;
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(Sender));
    return row != 0 && (row < 0 || g.PGrid.Get(PCol::Deal, row).Number() == 0);
}

// Whether the sender may make a card from where it says it took it, and put it where it
// says it went.
bool MayTake(Game& g, const CardMsg& m, int64_t Sender) {
    if (m.SourceHand > 0 && !Controls(ScrFindHand(g, m.SourceHand), Sender)) return false;
    if (!LockedOut(g, Sender)) return true;
    if (m.SourceHand <= 0) {
        const ObjDeck* from = ScrFindDeckNet(g, m.SourceDeck);
        if (!from || from->Locked != 0) return false;
    }
    if (m.DestHand != 0) return Controls(ScrFindHand(g, m.DestHand), Sender);
    const ObjDeck* into = m.DestDeck > 0 ? ScrFindDeckNet(g, m.DestDeck) : nullptr;
    return into && into->Locked == 0;
}

void HostCard(Game& g, const CardMsg& m, int64_t Sender) {
    ObjCard* c = ScrFindCardNet(g, m.NetId);
    const bool onTable = c != nullptr;
    // A card the sender may not make stays where it was: the answer (no card) and the
    // source's cards set the sender's table back.
    if (!c && MayTake(g, m, Sender)) c = MakeFromSource(g, m);
    ScrSendCardRcvd(g, Sender, m.NetId, c ? c->NetId : rt::None, m.SourceHand, m.SourceDeck);
    if (!c) return;
    // Under the lock a card on the table is not the sender's to move.
    if (onTable && LockedOut(g, Sender) && !IsDeletion(m) && c->State != CardState::Carried) {
        ScrSendCard(g, *c, AllClients, CardLaid, 0, rt::None);  // it comes back
        return;
    }
    if (c->State == CardState::Carried) {
        // The host's player holds it and keeps it; it only turns as the client turned it.
        c->Facing = m.Facing;
        c->angle = m.angle + g.TableView.angle;
        return;
    }
    if (IsDeletion(m)) {
        if (ScrMayDelete(g, Sender))
            ScrApplyMove(g, ScrCardMove(*c, CardGone));
        else
            ScrSendCard(g, *c, AllClients, CardLaid, 0, rt::None);  // it comes back
        return;
    }
    const ScreenAt from = OnScreen(g, *c);
    c->Facing = m.Facing;
    if (m.DestHand != 0) {
        ObjHand* h = ScrFindHand(g, m.DestHand);
        if (!h) {
            ScrSendCard(g, *c, AllClients, CardLaid, 0, rt::None);
            return;
        }
        ScrCard2Hand(g, *c, *h);
        ScrHandLayout(g, *h);
        ScrApplyMove(g, MoveHandCards{h->id});
        return;
    }
    c->x = m.x;
    c->y = m.y;
    c->angle = m.angle;
    const ObjDeck* into = m.DestDeck > 0 ? ScrFindDeckNet(g, m.DestDeck) : nullptr;
    const rt::InstId id = c->id;
    ScrReleaseForPeer(g, id, into ? into->id : rt::None);
    if (ObjCard* laid = g.Find<ObjCard>(id); laid && !into) AnimateFrom(g, *laid, from);
}

void ClientCard(Game& g, const CardMsg& m) {
    ObjCard* c = ScrFindCardNet(g, m.NetId);
    bool created = false;
    if (!c && (m.Code == CardLaid || m.Code == CardIntoDeck)) {
        c = &g.Create<ObjCard>(m.x, m.y);
        c->angle = m.angle;
        created = true;
    }
    if (!c) return;
    if (m.Code == CardGone) {
        g.Destroy(*c);
        return;
    }
    const bool carried = c->State == CardState::Carried;
    if (carried && m.Code != CardIntoDeck) return;  // its own player holds it
    c->Valid = 1;
    c->NetId = m.NetId;
    c->ImgNum = m.ImgNum;
    c->Facing = m.Facing;
    ScreenAt from = OnScreen(g, *c);
    if (created) {
        if (const ObjHand* h = ScrFindHand(g, m.SourceHand))
            from = {h->x, h->y, h->angle};
        else if (const ObjDeck* d = ScrFindDeckNet(g, m.SourceDeck))
            from = OnScreen(g, *d);
    }
    // The hand's cards follow and take this card's place.
    if (ScrFindHand(g, m.DestHand)) return;
    c->x = m.x;
    c->y = m.y;
    c->angle = m.angle;
    if (const ObjDeck* d = ScrFindDeckNet(g, m.DestDeck)) {
        c->x = d->x;
        c->y = d->y;
        c->angle = d->angle;
    }
    if (carried) {
        c->State = CardState::Idle;
        c->blend = rt::White;
        c->xscale = c->yscale = 1;
    }
    BringToTop(g, *c);
    AnimateFrom(g, *c, from);
    g.TableRedraw = true;
    // The deck's cards follow with this one among them.
    if (m.Code == CardIntoDeck) g.Destroy(*c);
}

// ---- the deck message ----

struct DeckMsg {
    int64_t NetId = rt::None;
    int Remove = 0;
    double x = 0, y = 0, angle = 0;
    int Facing = 0, Locked = 0;
    int64_t DroppedOn = rt::None;
};

bool ReadDeck(const Game& g, const uint8_t* buf, size_t size, DeckMsg& m) {
    NetMsg in;
    if (!ScrNetReadHere(g, buf, size, in)) return false;
    m = {static_cast<int64_t>(in.Num("NetId")),
         in.Int("Remove"),
         in.Num("X"),
         in.Num("Y"),
         in.Num("Angle"),
         in.Int("Facing"),
         in.Int("Locked"),
         static_cast<int64_t>(in.Num("DroppedOn"))};
    return true;
}

ObjCardDeckParent* FindNet(Game& g, int64_t NetId) {
    if (NetId == rt::None) return nullptr;
    if (ObjCard* c = ScrFindCardNet(g, NetId)) return c;
    return ScrFindDeckNet(g, NetId);
}

void HostDeck(Game& g, const DeckMsg& m, int64_t Sender) {
    ObjDeck* d = ScrFindDeckNet(g, m.NetId);
    if (!d || d->State == CardState::Carried) return;
    if (m.Remove == 0 && LockedOut(g, Sender)) {
        ScrSendDeck(g, *d, AllClients, 0);  // it comes back
        return;
    }
    if (m.Remove == 1) {
        if (ScrMayDelete(g, Sender))
            ScrApplyMove(g, MoveDeck{d->id, 1, rt::None, d->CardList.Items()});
        else
            ScrSendDeck(g, *d, AllClients, 0);  // it comes back
        return;
    }
    const ScreenAt from = OnScreen(g, *d);
    d->x = m.x;
    d->y = m.y;
    d->angle = m.angle;
    // Its face and its lock stay the host's: only the host locks decks, and a client turns
    // one over by asking (29).
    AnimateFrom(g, *d, from);
    const ObjCardDeckParent* on = FindNet(g, m.DroppedOn);
    if (on && on != d) {
        ScrReleaseForPeer(g, d->id, on->id);
        return;
    }
    ScrApplyMove(g, MoveDeck{d->id, 0, rt::None, d->CardList.Items()});
}

void ClientDeck(Game& g, const DeckMsg& m) {
    ObjDeck* d = ScrFindDeckNet(g, m.NetId);
    // A new deck is made where it is to lie, so it does not fly there.
    if (!d && m.Remove == 0) d = &g.Create<ObjDeck>(m.x, m.y);
    if (!d) return;
    // A deck the host has removed is gone, also from the hands of a player carrying it:
    // nothing would ever bring the two tables together again otherwise.
    if (m.Remove == 1) {
        g.Destroy(*d);
        return;
    }
    if (d->State == CardState::Carried) return;
    const ScreenAt from = OnScreen(g, *d);
    d->NetId = m.NetId;
    d->x = m.x;
    d->y = m.y;
    d->angle = m.angle;
    d->Facing = m.Facing;
    d->Locked = m.Locked;
    AnimateFrom(g, *d, from);
    g.TableRedraw = true;
}

// A deck by NetId or a hand by number, as shuffles, sorts and flips name them.
rt::Instance* FindTarget(Game& g, bool IsDeck, int64_t Id) {
    if (IsDeck) return ScrFindDeckNet(g, Id);
    return ScrFindHand(g, static_cast<int>(Id));
}

// Whether the sender may shuffle, sort or flip this deck or hand; when it may not, what it
// changed on its own table is sent back as the host has it.
bool MayReorder(Game& g, rt::Instance& t, int64_t Sender) {
    if (ObjDeck* d = g.Find<ObjDeck>(t.id)) {
        if (!LockedOut(g, Sender)) return true;
        ScrSendDeck(g, *d, AllClients, 0);
        return false;
    }
    ObjHand* h = g.Find<ObjHand>(t.id);
    if (!h || Controls(h, Sender)) return true;
    ScrSendHand(g, *h, AllClients);
    return false;
}

std::vector<double> OrderOf(Game& g, rt::Instance& t) {
    std::vector<double> was;
    if (const ObjDeck* d = g.Find<ObjDeck>(t.id)) return d->CardList.Items();
    if (const ObjHand* h = g.Find<ObjHand>(t.id))
        for (rt::InstId id : h->CardList.Items()) was.push_back(static_cast<double>(id));
    return was;
}

}  // namespace

bool ScrMayDelete(const Game& g, int64_t PlayerId) {
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(PlayerId));
    return row == 0 || (row > 0 && g.PGrid.Get(PCol::Deal, row).Number() == 1);
}

void ScrReleaseForPeer(Game& g, rt::InstId Thing, rt::InstId Target) {
    ObjCardDeckParent* thing = g.Find<ObjCardDeckParent>(Thing);
    if (!thing) return;
    // What the host's player is doing stays as it is: every other thing's state is kept,
    // and what he carries is put down for the release and picked up again after.
    struct Aside {
        rt::InstId id;
        int State;
        rt::Colour blend;
        double x, y, xscale, yscale, angle, InitX, InitY, InitAngle;
    };
    std::vector<Aside> aside;
    for (ObjCardHandParent* o : g.All<ObjCardHandParent>()) {
        if (o->id == Thing || o->id == Target) continue;
        Aside a{o->id, o->State, o->blend, o->x, o->y, o->xscale, o->yscale, o->angle, 0, 0, 0};
        if (auto* cd = dynamic_cast<ObjCardDeckParent*>(o)) {
            a.InitX = cd->InitX;
            a.InitY = cd->InitY;
            a.InitAngle = cd->InitAngle;
            if (cd->State == CardState::Carried) g.Up.CarryLand(g, *cd);
        }
        o->State = CardState::Idle;
        aside.push_back(a);
    }
    struct HandAside {
        rt::InstId id;
        int State;
        rt::Colour blend;
    };
    std::vector<HandAside> hands;
    for (ObjHand* h : g.All<ObjHand>()) {
        hands.push_back({h->id, h->State, h->blend});
        if (h->State == CardState::DropTarget) h->State = CardState::Idle;
    }

    if (ObjCardDeckParent* t = g.Find<ObjCardDeckParent>(Target)) t->State = CardState::DropTarget;
    g.Up.SelectCardMove(g, *thing, 0);
    g.Up.DeselectAll(g);

    for (const Aside& a : aside) {
        ObjCardHandParent* o = g.Find<ObjCardHandParent>(a.id);
        if (!o) continue;
        o->State = a.State;
        o->blend = a.blend;
        auto* cd = dynamic_cast<ObjCardDeckParent*>(o);
        if (!cd || a.State != CardState::Carried) continue;
        ScrDestroyMyTweens(g, *cd);
        cd->x = a.x;
        cd->y = a.y;
        cd->xscale = a.xscale;
        cd->yscale = a.yscale;
        cd->angle = a.angle;
        cd->InitX = a.InitX;
        cd->InitY = a.InitY;
        cd->InitAngle = a.InitAngle;
        cd->JoinPass(rt::PassScreen);
    }
    for (const HandAside& a : hands)
        if (ObjHand* h = g.Find<ObjHand>(a.id)) {
            h->State = a.State;
            h->blend = a.blend;
        }
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}

void ScrRcvCard(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    CardMsg m;
    if (!ReadCard(g, Buffer, Size, m)) return;
    if (IsHost(g))
        HostCard(g, m, Sender);
    else
        ClientCard(g, m);
    Refresh(g);
}

void ScrRcvCardRcvd(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    const auto host = static_cast<int64_t>(in.Num("Host"));
    ObjCard* c = ScrFindCardNet(g, static_cast<int64_t>(in.Num("Mine")));
    if (!c) return;
    if (host == rt::None)
        g.Destroy(*c);
    else
        c->NetId = host;
    Refresh(g);
}

void ScrRcvDeck(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    DeckMsg m;
    if (!ReadDeck(g, Buffer, Size, m)) return;
    if (IsHost(g))
        HostDeck(g, m, Sender);
    else
        ClientDeck(g, m);
    Refresh(g);
}

void ScrRcvDeckCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    ObjDeck* d = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("NetId")));
    if (!d) return;
    const std::vector<double>& cards = in.List("Cards");
    d->Valid = 1;
    if (in.Int("Part") == 1) d->CardList.Clear();
    for (double n : cards) d->CardList.Add(n);
    g.TableRedraw = true;
    Refresh(g);
}

void ScrRcvShuffle(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    rt::Instance* t = FindTarget(g, in.Int("IsDeck") == 1, static_cast<int64_t>(in.Num("Target")));
    if (!t) return;
    if (IsHost(g)) {
        if (MayReorder(g, *t, Sender)) ScrApplyMove(g, MoveOrder{t->id, -1, OrderOf(g, *t)});
    } else if (ObjDeck* d = g.Find<ObjDeck>(t->id)) {
        d->alarm[DeckTimerShuffle] = 1;
    }
    Refresh(g);
}

void ScrRcvSort(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    if (!IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    rt::Instance* t = FindTarget(g, in.Int("IsDeck") == 1, static_cast<int64_t>(in.Num("Target")));
    if (!t) return;
    if (MayReorder(g, *t, Sender))
        ScrApplyMove(g, MoveOrder{t->id, in.Int("BySuit"), OrderOf(g, *t)});
    Refresh(g);
}

void ScrRcvFlip(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    if (!IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    const auto target = static_cast<int64_t>(in.Num("Target"));
    if (in.Int("IsDeck") == 1) {
        if (ObjDeck* d = ScrFindDeckNet(g, target); d && MayReorder(g, *d, Sender))
            ScrApplyMove(g, MoveFlip{d->id, d->Facing});
    } else if (ObjHand* h = ScrFindHand(g, static_cast<int>(target));
               h && MayReorder(g, *h, Sender)) {
        ScrApplyMove(g, MoveFlip{h->id, h->Facing});
    }
    Refresh(g);
}

void ScrDefineTableTakers(Game& g) {
    g.NetTakers[NetCode::Deck] = ScrRcvDeck;
    g.NetTakers[NetCode::DeckCards] = ScrRcvDeckCards;
    g.NetTakers[NetCode::Card] = ScrRcvCard;
    g.NetTakers[NetCode::CardReceived] = ScrRcvCardRcvd;
    g.NetTakers[NetCode::Shuffle] = ScrRcvShuffle;
    g.NetTakers[NetCode::Sort] = ScrRcvSort;
    g.NetTakers[NetCode::Flip] = ScrRcvFlip;
    g.NetTakers[NetCode::HandCards] = ScrRcvHandCards;
    // A client takes the host's hand states; at the host this code is a request for a hand,
    // which the transport hands to its own receiver.
    g.NetTakers[NetCode::Hand] = ScrRcvHand;
}
