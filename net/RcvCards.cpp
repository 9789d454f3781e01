#include "net/RcvCards.h"

#include <vector>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "net/Messages.h"
#include "net/MoveMessages.h"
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

// A move read at a client is the host's decision: applied to the table, nothing goes back.
// Every card it lays flies there from where it was seen.
void TakeAtClient(Game& g, const Move& m, ScreenAt from) {
    if (const MoveMany* many = std::get_if<MoveMany>(&m)) {
        for (const Move& part : many->Moves) TakeAtClient(g, part, from);
        return;
    }
    ScrMoveOnTable(g, m);
    if (const MoveCard* c = std::get_if<MoveCard>(&m); c && c->Code == CardLaid)
        if (ObjCard* card = g.Find<ObjCard>(c->Card)) AnimateFrom(g, *card, from);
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

bool ReadCard(const Game& g, const uint8_t* buf, size_t size, NetMsg& in, CardMsg& m) {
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
    // Taken off the deck at that place, onto the table on top, as the deck lies.
    MoveCard taken;
    taken.Code = CardTaken;
    taken.FromDeck = d->id;
    taken.FromIndex = m.ListIndex;
    taken.X = d->x;
    taken.Y = d->y;
    taken.Angle = d->angle;
    taken.Facing = d->Facing;
    taken.Depth = 1;
    taken.Raise = 1;
    taken.WasImgNum = m.ImgNum;
    return g.Find<ObjCard>(ScrMadeBy(ScrApplyMove(g, taken)));
}

bool IsDeletion(const CardMsg& m) {
    return m.Code == CardGone && m.DestHand == 0 && m.DestDeck == rt::None;
}

// The host holds a client to what its own screen lets it do. A client takes cards out of,
// sorts, flips and shuffles only a seat it controls; under the table lock, a client without
// the dealer right moves nothing on the table: it only takes cards off unlocked decks, and
// puts them onto unlocked decks or into its own seat. A watcher changes nothing at all: what
// it sends comes back as the host has it, as for a client held back by the lock.
bool Controls(const ObjHand* h, int64_t Sender) {
    return h && h->ControlId == Sender;
}

bool LockedOut(const Game& g, int64_t Sender) {
    if (ScrIsWatcher(g, Sender)) return true;
    if (g.Setting("TableLock") != 1) return false;
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(Sender));
    return row != 0 && (row < 0 || g.PGrid.Get(PCol::Deal, row).Number() == 0);
}

// Whether the sender may make a card from where it says it took it, and put it where it
// says it went.
bool MayTake(Game& g, const CardMsg& m, int64_t Sender) {
    if (ScrIsWatcher(g, Sender)) return false;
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

void HostCard(Game& g, const NetMsg& in, const CardMsg& m, int64_t Sender) {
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
        if (c->Facing != m.Facing) ScrMoveOnTable(g, MoveFlip{c->id, c->Facing, m.Facing});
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
    if (m.DestHand != 0) {
        ObjHand* h = ScrFindHand(g, m.DestHand);
        if (!h) {
            ScrSendCard(g, *c, AllClients, CardLaid, 0, rt::None);
            return;
        }
        // Turned as the client turned it, into the hand: the hand's cards follow.
        if (c->Facing != m.Facing) ScrMoveOnTable(g, MoveFlip{c->id, c->Facing, m.Facing});
        Move into;
        if (!ScrReadMove(g, in, into)) return;
        const rt::InstId hand = h->id;
        ScrApplyMove(g, into);
        if (ObjHand* held = g.Find<ObjHand>(hand)) {
            ScrHandLayout(g, *held);
            ScrApplyMove(g, MoveHandCards{hand});
        }
        return;
    }
    // Where the client put it down, turned as it turned it; the release lays it there (or
    // into the deck it was dropped on) and tells every client.
    MoveCard placed = ScrCardLaidMove(*c, m.x, m.y, m.angle, c->depth);
    placed.Facing = m.Facing;
    ScrMoveOnTable(g, placed);
    const ObjDeck* into = m.DestDeck > 0 ? ScrFindDeckNet(g, m.DestDeck) : nullptr;
    const rt::InstId id = c->id;
    ScrReleaseForPeer(g, id, into ? into->id : rt::None);
    if (ObjCard* laid = g.Find<ObjCard>(id); laid && !into) AnimateFrom(g, *laid, from);
}

void ClientCard(Game& g, const NetMsg& in, const CardMsg& m) {
    ObjCard* c = ScrFindCardNet(g, m.NetId);
    Move move;
    ScreenAt from{};
    if (!c) {
        // Made where it is to lie, flying in from the hand or the deck it came from.
        if (!ScrReadMove(g, in, move)) return;
        c = g.Find<ObjCard>(ScrMadeBy(ScrMoveOnTable(g, move)));
        if (!c) return;
        c->NetId = m.NetId;
        c->Valid = 1;
        from = OnScreen(g, *c);
        if (const ObjHand* h = ScrFindHand(g, m.SourceHand))
            from = {h->x, h->y, h->angle};
        else if (const ObjDeck* d = ScrFindDeckNet(g, m.SourceDeck))
            from = OnScreen(g, *d);
        if (m.Code != CardIntoDeck) {
            AnimateFrom(g, *c, from);
            return;
        }
    } else {
        if (c->State == CardState::Carried && m.Code != CardIntoDeck && m.Code != CardGone)
            return;  // its own player holds it
        from = OnScreen(g, *c);
    }
    c->Valid = 1;
    c->ImgNum = m.ImgNum;
    if (c->State == CardState::Carried) {
        c->State = CardState::Idle;
        c->blend = rt::White;
        c->xscale = c->yscale = 1;
    }
    // A card gone into a hand waits for the hand's cards, which take its place.
    if (!ScrReadMove(g, in, move)) return;
    if (const MoveCard* into = std::get_if<MoveCard>(&move); into && into->Code == CardIntoDeck) {
        // It flies onto the deck, and is in it.
        const rt::InstId deck = into->IntoDeck;
        if (const ObjDeck* d = g.Find<ObjDeck>(deck)) {
            MoveCard onto = ScrCardLaidMove(*c, d->x, d->y, d->angle, 1);
            onto.Raise = 1;
            TakeAtClient(g, onto, from);
        }
        MoveCard inDeck = ScrCardMove(*c, CardIntoDeck);
        inDeck.IntoDeck = deck;
        move = inDeck;
    }
    TakeAtClient(g, move, from);
    g.TableRedraw = true;
}

// ---- the deck message ----

struct DeckMsg {
    int64_t NetId = rt::None;
    int Remove = 0;
    double x = 0, y = 0, angle = 0;
    int Facing = 0, Locked = 0;
    int64_t DroppedOn = rt::None;
};

bool ReadDeck(const Game& g, const uint8_t* buf, size_t size, NetMsg& in, DeckMsg& m) {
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

void HostDeck(Game& g, const NetMsg& in, const DeckMsg& m, int64_t Sender) {
    ObjDeck* d = ScrFindDeckNet(g, m.NetId);
    if (!d || d->State == CardState::Carried) return;
    if (m.Remove == 0 && LockedOut(g, Sender)) {
        ScrSendDeck(g, *d, AllClients, 0);  // it comes back
        return;
    }
    Move move;
    if (!ScrReadMove(g, in, move)) return;
    if (m.Remove == 1) {
        if (ScrMayDelete(g, Sender))
            ScrApplyMove(g, move);
        else
            ScrSendDeck(g, *d, AllClients, 0);  // it comes back
        return;
    }
    // Put where the client put it; its face and its lock stay the host's: only the host
    // locks decks, and a client turns one over by asking (29).
    const ScreenAt from = OnScreen(g, *d);
    MoveDeck placed = std::get<MoveDeck>(move);
    const rt::InstId on = placed.DroppedOn;
    if (on != rt::None && on != d->id) {
        // Dropped on a card or deck: the release merges the two and tells every client.
        placed.DroppedOn = rt::None;
        ScrMoveOnTable(g, placed);
        AnimateFrom(g, *d, from);
        ScrReleaseForPeer(g, d->id, on);
        return;
    }
    placed.DroppedOn = rt::None;
    const rt::InstId id = d->id;
    ScrApplyMove(g, placed);
    if (ObjDeck* moved = g.Find<ObjDeck>(id)) AnimateFrom(g, *moved, from);
}

void ClientDeck(Game& g, const NetMsg& in, const DeckMsg& m) {
    ObjDeck* d = ScrFindDeckNet(g, m.NetId);
    Move move;
    if (!d) {
        // A new deck is made where it is to lie, so it does not fly there.
        if (!ScrReadMove(g, in, move)) return;
        if (ObjDeck* made = g.Find<ObjDeck>(ScrMadeBy(ScrMoveOnTable(g, move))))
            made->NetId = m.NetId;
        g.TableRedraw = true;
        return;
    }
    // A deck the host has removed is gone, also from the hands of a player carrying it:
    // nothing would ever bring the two tables together again otherwise.
    if (m.Remove != 1 && d->State == CardState::Carried) return;
    const ScreenAt from = OnScreen(g, *d);
    const rt::InstId id = d->id;
    if (ScrReadMove(g, in, move)) ScrMoveOnTable(g, move);
    if (ObjDeck* moved = g.Find<ObjDeck>(id)) AnimateFrom(g, *moved, from);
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

}  // namespace

bool ScrMayDelete(const Game& g, int64_t PlayerId) {
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(PlayerId));
    return row == 0 ||
           (row > 0 && g.PGrid.Get(PCol::Deal, row).Number() == 1 && !ScrRowWatching(g, row));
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
    NetMsg in;
    CardMsg m;
    if (!ReadCard(g, Buffer, Size, in, m)) return;
    if (IsHost(g))
        HostCard(g, in, m, Sender);
    else
        ClientCard(g, in, m);
    Refresh(g);
}

void ScrRcvCardRcvd(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    const auto host = static_cast<int64_t>(in.Num("Host"));
    ObjCard* c = ScrFindCardNet(g, static_cast<int64_t>(in.Num("Mine")));
    if (!c) return;
    // No card at the host: the client's goes.
    if (host == rt::None)
        ScrMoveOnTable(g, ScrCardMove(*c, CardGone));
    else
        c->NetId = host;
    Refresh(g);
}

void ScrRcvDeck(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    NetMsg in;
    DeckMsg m;
    if (!ReadDeck(g, Buffer, Size, in, m)) return;
    if (IsHost(g))
        HostDeck(g, in, m, Sender);
    else
        ClientDeck(g, in, m);
    Refresh(g);
}

void ScrRcvDeckCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    ObjDeck* d = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("NetId")));
    if (!d) return;
    d->Valid = 1;
    Move move;
    if (ScrReadMove(g, in, move)) ScrMoveOnTable(g, move);
    g.TableRedraw = true;
    Refresh(g);
}

void ScrRcvShuffle(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    rt::Instance* t = FindTarget(g, in.Int("IsDeck") == 1, static_cast<int64_t>(in.Num("Target")));
    if (!t) return;
    Move move;
    if (IsHost(g)) {
        if (MayReorder(g, *t, Sender) && ScrReadMove(g, in, move)) ScrApplyMove(g, move);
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
    Move move;
    if (MayReorder(g, *t, Sender) && ScrReadMove(g, in, move)) ScrApplyMove(g, move);
    Refresh(g);
}

void ScrRcvFlip(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    if (!IsHost(g)) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    rt::Instance* t = FindTarget(g, in.Int("IsDeck") == 1, static_cast<int64_t>(in.Num("Target")));
    Move move;
    if (t && MayReorder(g, *t, Sender) && ScrReadMove(g, in, move)) ScrApplyMove(g, move);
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
