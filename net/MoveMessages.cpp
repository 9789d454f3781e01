#include "net/MoveMessages.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "runtime/Utf8.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

bool IsHost(const Game& g) {
    return g.NetType == NetRole::Host;
}
bool IsClient(const Game& g) {
    return g.NetType == NetRole::Client;
}

// Where a card or deck lies on the table: a carried one is held in screen pixels and is
// written where it would land.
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

std::vector<double> ListOf(const ObjDeck& d) {
    return d.CardList.Items();
}

// ---- the writer, one kind of move at a time ----

using Out = std::vector<WireMsg>;

void Append(Out& out, Out more) {
    for (WireMsg& m : more) out.push_back(std::move(m));
}

// A deck as it lies, and on a host its cards after it.
void WriteDeck(Game& g, Out& out, const ObjDeck& d, int Facing, int Locked,
               const std::vector<double>& List) {
    const TablePose p = PoseOnTable(g, d);
    out.push_back(ScrDeckMessage(g, d, 0, rt::None, p.x, p.y, p.angle, Facing, Locked));
    if (IsHost(g)) Append(out, ScrDeckCardsMessages(d.NetId, List, Facing != 1));
}

// A shuffle, a sort or a flip names a deck by NetId or a hand by number.
struct Named {
    bool ok = false, isDeck = false;
    int64_t id = 0;
};
Named NameOf(Game& g, rt::InstId t) {
    if (const ObjDeck* d = g.Find<ObjDeck>(t)) return {true, true, d->NetId};
    if (const ObjHand* h = g.Find<ObjHand>(t)) return {true, false, h->HandNumber};
    return {};
}

void Write(Game& g, Out& out, const MoveFlip& m) {
    const int facing = m.NewFacing();
    if (const ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        if (IsClient(g)) out.push_back({NetCode::Flip, {true, d->NetId}});
        WriteDeck(g, out, *d, facing, d->Locked, ListOf(*d));
    } else if (const ObjCard* c = g.Find<ObjCard>(m.Target)) {
        const TablePose p = PoseOnTable(g, *c);
        out.push_back(ScrCardMessage(g, *c, CardLaid, 0, rt::None, p.x, p.y, p.angle, facing));
    } else if (const ObjHand* h = g.Find<ObjHand>(m.Target)) {
        if (IsClient(g)) {
            out.push_back({NetCode::Flip, {false, h->HandNumber}});
        } else {
            Append(out, ScrHandMessages(g, *h, facing));
            Append(out, ScrHandCardsMessages(g, *h));
        }
    }
}

void Write(Game& g, Out& out, const MoveOrder& m) {
    const Named t = NameOf(g, m.Target);
    if (!t.ok) return;
    if (IsClient(g)) {
        if (m.Sort < 0)
            out.push_back({NetCode::Shuffle, {t.isDeck, t.id}});
        else
            out.push_back({NetCode::Sort, {m.Sort == 1, t.isDeck, t.id}});
    } else if (const ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        WriteDeck(g, out, *d, d->Facing, d->Locked, m.List.empty() ? ListOf(*d) : m.List);
        // Every client plays the deck's shuffle.
        out.push_back({NetCode::Shuffle, {true, d->NetId}});
    } else if (const ObjHand* h = g.Find<ObjHand>(m.Target)) {
        Append(out, ScrHandMessages(g, *h, h->Facing));
        Append(out, ScrHandCardsMessages(g, *h));
    }
}

void Write(Game& g, Out& out, const MoveLock& m) {
    if (const ObjDeck* d = g.Find<ObjDeck>(m.Deck))
        WriteDeck(g, out, *d, d->Facing, m.Locked, ListOf(*d));
}

void Write(Game& g, Out& out, const MoveFill& m) {
    if (const ObjDeck* d = g.Find<ObjDeck>(m.Deck))
        WriteDeck(g, out, *d, d->Facing, d->Locked, m.List.empty() ? ListOf(*d) : m.List);
}

void Write(Game& g, Out& out, const MoveCard& m) {
    // A card picked up is told when it is put down, with where it came from.
    if (m.Code == CardTaken) return;
    const ObjCard* c = g.Find<ObjCard>(m.Card);
    if (!c) return;
    const int64_t into = NetIdOf(g, m.IntoDeck);
    if (m.Code == CardLaid) {
        Append(out, ScrCardMessages(g, *c, m.Code, m.DestHand, into, m.X, m.Y, m.Angle, m.Facing));
    } else {
        Append(out, ScrCardMessages(g, *c, m.Code, m.DestHand, into));
    }
}

void Write(Game& g, Out& out, const MoveDeck& m) {
    const ObjDeck* d = g.Find<ObjDeck>(m.Remove == -1 && m.Deck == rt::None ? m.Self.Id : m.Deck);
    if (!d) return;
    const TablePose p = m.Set ? TablePose{m.X, m.Y, m.Angle} : PoseOnTable(g, *d);
    const int remove = m.Remove == 1 ? 1 : 0;
    out.push_back(ScrDeckMessage(g, *d, remove, NetIdOf(g, m.DroppedOn), p.x, p.y, p.angle,
                                 d->Facing, d->Locked));
    if (IsHost(g) && remove == 0)
        Append(out, ScrDeckCardsMessages(d->NetId, m.Set ? m.List : ListOf(*d), d->Facing != 1));
}

void Write(Game& g, Out& out, const MoveHandCards& m) {
    if (!IsHost(g)) return;
    if (const ObjHand* h = g.Find<ObjHand>(m.Hand)) Append(out, ScrHandCardsMessages(g, *h));
}

void WriteEverything(Game& g, Out& out) {
    Append(out, ScrEverythingMessages(g));
}

void Write(Game& g, Out& out, const MoveSeats& m) {
    // A client asks the host for a seat under a name (and a PIN); the host decides.
    if (IsClient(g)) {
        if (!m.Name.empty()) out.push_back({NetCode::Hand, {m.Pin, rt::Utf8Cut(m.Name, 20)}});
        return;
    }
    WriteEverything(g, out);
}

void Write(Game& g, Out& out, const MoveClear&) {
    WriteEverything(g, out);
}

void Write(Game& g, Out& out, const MoveLayout&) {
    WriteEverything(g, out);
}

void Write(Game& g, Out& out, const MoveMany& m) {
    for (const Move& part : m.Moves) Append(out, ScrMoveMessages(g, part));
}

// ---- the reader ----

// Several moves as one, or the one, or none.
bool OneMove(std::vector<Move> moves, Move& out) {
    if (moves.empty()) return false;
    if (moves.size() == 1)
        out = std::move(moves[0]);
    else
        out = MoveMany{std::move(moves)};
    return true;
}

// A deck as a client's host says it lies: made anew where it is to lie, taken away, or put
// where it is said to lie, turned and locked as said. A deck its own player carries is his.
bool ReadDeckAtClient(Game& g, const NetMsg& in, Move& out) {
    const auto net = static_cast<int64_t>(in.Num("NetId"));
    ObjDeck* d = ScrFindDeckNet(g, net);
    const int remove = in.Int("Remove"), facing = in.Int("Facing"), locked = in.Int("Locked");
    const double x = in.Num("X"), y = in.Num("Y"), angle = in.Num("Angle");
    if (!d) {
        if (remove == 1) return false;
        MoveDeck made;
        made.Remove = -1;
        made.Self = ThingId{rt::None, 0, net, 1};
        made.X = x;
        made.Y = y;
        made.Angle = angle;
        made.Facing = facing;
        made.Locked = locked;
        out = made;
        return true;
    }
    if (remove == 1) {
        out = ScrDeckMove(*d, 1);
        return true;
    }
    if (d->State == CardState::Carried) return false;
    std::vector<Move> moves;
    if (d->x != x || d->y != y || d->angle != angle)
        moves.push_back(ScrDeckMoveTo(*d, x, y, angle, ListOf(*d)));
    if (d->Facing != facing) moves.push_back(MoveFlip{d->id, d->Facing, facing});
    if (d->Locked != locked) moves.push_back(MoveLock{d->id, locked, d->Locked});
    return OneMove(std::move(moves), out);
}

// A deck's cards: the first part is the whole list so far, each later part follows it.
bool ReadDeckCards(Game& g, const NetMsg& in, Move& out) {
    ObjDeck* d = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("NetId")));
    if (!d) return false;
    std::vector<double> list = in.Int("Part") == 1 ? std::vector<double>{} : ListOf(*d);
    const std::vector<double>& cards = in.List("Cards");
    list.insert(list.end(), cards.begin(), cards.end());
    const std::vector<double> was = ListOf(*d);
    if (list == was) return false;
    std::vector<double> a = list, b = was;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) {
        // The same cards in another order: mixed up or sorted (the peers play its shuffle).
        out = MoveOrder{d->id, -1, was, std::move(list)};
    } else if (was.empty()) {
        out = MoveFill{d->id, was, std::move(list)};
    } else {
        out = ScrDeckMoveTo(*d, d->x, d->y, d->angle, std::move(list));
    }
    return true;
}

// A card laid at a pose, on top of every other one.
MoveCard LaidAt(const ObjCard& c, double x, double y, double angle, int facing) {
    MoveCard m = ScrCardLaidMove(c, x, y, angle, 1);
    m.Facing = facing;
    m.Raise = 1;
    return m;
}

// A card as a client's host says it moved. A new one comes onto the table from nowhere
// where it is said to lie; a card its own player carries stays his unless it went into a
// deck; a card that went into a hand there waits for that hand's cards.
bool ReadCardAtClient(Game& g, const NetMsg& in, Move& out) {
    const auto net = static_cast<int64_t>(in.Num("NetId"));
    const int code = in.Int("Code"), facing = in.Int("Facing");
    const double x = in.Num("X"), y = in.Num("Y"), angle = in.Num("Angle");
    ObjCard* c = ScrFindCardNet(g, net);
    if (!c) {
        if (code != CardLaid && code != CardIntoDeck) return false;
        MoveCard made;
        made.Code = CardTaken;
        made.Self = ThingId{rt::None, 0, net, 1};
        made.X = x;
        made.Y = y;
        made.Angle = angle;
        made.Depth = 1;
        made.Raise = 1;
        made.Facing = facing;
        made.WasImgNum = in.Int("ImgNum");
        out = made;
        return true;
    }
    if (code == CardGone) {
        out = ScrCardMove(*c, CardGone);
        return true;
    }
    if (c->State == CardState::Carried && code != CardIntoDeck) return false;
    if (ScrFindHand(g, in.Int("DestHand"))) return false;
    const ObjDeck* d = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("DestDeck")));
    if (code == CardIntoDeck) {
        // In the deck (the deck's cards follow with it among them), or gone.
        MoveCard into = ScrCardMove(*c, d ? CardIntoDeck : CardGone);
        if (d) into.IntoDeck = d->id;
        out = into;
        return true;
    }
    // Turned where it lies, or laid on top where it is said to lie (on the deck it went to).
    const bool still = std::lround(c->x) == std::lround(x) && std::lround(c->y) == std::lround(y) &&
                       std::lround(c->angle) == std::lround(angle);
    if (still && !d && c->Facing != facing) {
        out = MoveFlip{c->id, c->Facing, facing};
        return true;
    }
    out = d ? LaidAt(*c, d->x, d->y, d->angle, facing) : LaidAt(*c, x, y, angle, facing);
    return true;
}

// A hand's state at a client: its seat (number, name, PIN, controller) and its face.
bool ReadHandAtClient(Game& g, const NetMsg& in, Move& out) {
    ObjHand* h = ScrFindHand(g, in.Int("HandNumber"));
    if (!h || in.Int("Remove") == 1) return false;
    const int pin = in.Int("Pin");
    SeatValue was{h->id, h->HandNumber, h->HandName, h->Pin, h->ControlId};
    SeatValue now{h->id, h->HandNumber, in.Text("HandName"), pin < -1 || pin > 9999 ? -1 : pin,
                  static_cast<int64_t>(in.Num("ControlId"))};
    std::vector<Move> moves;
    if (!(was == now)) {
        MoveSeats seats;
        seats.WasTableW = g.TableW;
        seats.WasTableH = g.TableH;
        seats.Seats = {now};
        seats.WasSeats = {was};
        moves.push_back(std::move(seats));
    }
    if (h->Facing != in.Int("Facing"))
        moves.push_back(MoveFlip{h->id, h->Facing, in.Int("Facing")});
    return OneMove(std::move(moves), out);
}

// What a client asks its host for: the host decides each.
bool ReadAtHost(Game& g, const NetMsg& in, Move& out) {
    switch (in.code) {
        case NetCode::Shuffle:
        case NetCode::Sort: {
            const bool isDeck = in.Int("IsDeck") == 1;
            const auto id = static_cast<int64_t>(in.Num("Target"));
            rt::Instance* t = isDeck ? static_cast<rt::Instance*>(ScrFindDeckNet(g, id))
                                     : ScrFindHand(g, static_cast<int>(id));
            if (!t) return false;
            MoveOrder m;
            m.Target = t->id;
            m.Sort = in.code == NetCode::Shuffle ? -1 : in.Int("BySuit");
            if (const ObjDeck* d = g.Find<ObjDeck>(t->id)) m.WasList = ListOf(*d);
            if (const ObjHand* h = g.Find<ObjHand>(t->id))
                for (rt::InstId c : h->CardList.Items())
                    m.WasList.push_back(static_cast<double>(c));
            out = m;
            return true;
        }
        case NetCode::Flip: {
            const auto id = static_cast<int64_t>(in.Num("Target"));
            if (in.Int("IsDeck") == 1) {
                const ObjDeck* d = ScrFindDeckNet(g, id);
                if (!d) return false;
                out = MoveFlip{d->id, d->Facing, -1};
                return true;
            }
            const ObjHand* h = ScrFindHand(g, static_cast<int>(id));
            if (!h) return false;
            out = MoveFlip{h->id, h->Facing, -1};
            return true;
        }
        case NetCode::Deck: {
            // A client moves a deck (its face and lock stay the host's) or takes it away.
            ObjDeck* d = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("NetId")));
            if (!d) return false;
            if (in.Int("Remove") == 1) {
                out = ScrDeckMove(*d, 1);
                return true;
            }
            MoveDeck m = ScrDeckMoveTo(*d, in.Num("X"), in.Num("Y"), in.Num("Angle"), ListOf(*d));
            const auto on = static_cast<int64_t>(in.Num("DroppedOn"));
            if (on != rt::None) {
                if (const ObjCard* c = ScrFindCardNet(g, on))
                    m.DroppedOn = c->id;
                else if (const ObjDeck* below = ScrFindDeckNet(g, on))
                    m.DroppedOn = below->id;
            }
            out = m;
            return true;
        }
        case NetCode::Card: {
            ObjCard* c = ScrFindCardNet(g, static_cast<int64_t>(in.Num("NetId")));
            if (!c) return false;
            const int code = in.Int("Code"), destHand = in.Int("DestHand");
            const ObjDeck* into = ScrFindDeckNet(g, static_cast<int64_t>(in.Num("DestDeck")));
            if (destHand != 0) {
                // A client asks for a card into a hand: the host puts it there.
                MoveCard m = ScrCardMove(*c, CardIntoHand);
                m.DestHand = destHand;
                if (const ObjHand* h = ScrFindHand(g, destHand)) m.IntoHand = h->id;
                out = m;
                return true;
            }
            if (code == CardIntoDeck && into) {
                MoveCard m = ScrCardMove(*c, CardIntoDeck);
                m.IntoDeck = into->id;
                out = m;
                return true;
            }
            if (code == CardGone) {
                out = ScrCardMove(*c, CardGone);
                return true;
            }
            out = LaidAt(*c, in.Num("X"), in.Num("Y"), in.Num("Angle"), in.Int("Facing"));
            return true;
        }
        case NetCode::Hand: {
            MoveSeats m;
            m.Pin = in.Int("Pin");
            m.Name = in.Text("Name");
            m.WasTableW = g.TableW;
            m.WasTableH = g.TableH;
            out = m;
            return true;
        }
        default:
            return false;
    }
}

// A deck put where it lies with the cards it holds changes nothing.
bool Idle(Game& g, const Move& m) {
    const MoveDeck* d = std::get_if<MoveDeck>(&m);
    if (!d || d->Remove != 0 || !d->Set) return false;
    const ObjDeck* deck = g.Find<ObjDeck>(d->Deck);
    return deck && deck->x == d->X && deck->y == d->Y && deck->angle == d->Angle &&
           ListOf(*deck) == d->List && d->DroppedOn == rt::None;
}

// Folds a deck's cards into the move of that deck just before them.
bool FoldInto(Move& before, const Move& next) {
    MoveDeck* a = std::get_if<MoveDeck>(&before);
    const MoveDeck* b = std::get_if<MoveDeck>(&next);
    if (!a || !b || a->Deck != b->Deck || !a->Set || !b->Set || a->Remove != 0 || b->Remove != 0)
        return false;
    a->List = b->List;
    return true;
}

}  // namespace

std::vector<WireMsg> ScrMoveMessages(Game& g, const Move& m) {
    Out out;
    if (!IsHost(g) && !IsClient(g)) return out;
    std::visit([&](const auto& v) { Write(g, out, v); }, m);
    return out;
}

void ScrSendMessages(Game& g, const std::vector<WireMsg>& msgs) {
    std::vector<int> handsSent;
    for (const WireMsg& w : msgs) {
        if (w.code == NetCode::HandCards)
            handsSent.push_back(static_cast<int>(w.values[0].Number()));
        const int64_t num = ScrNetBegin(g, w.code);
        ScrNetWrite(g.BufferNet, w.code, IsHost(g) ? Toward::Client : Toward::Host, w.values);
        if (w.only == AllClients || !IsHost(g)) {
            if (w.hidesFaces)
                ScrNetFinishHiding(g, num);
            else
                ScrNetFinish(g, num);
        } else {
            ScrNetFinishPrivate(g, num, w.only);
            ScrSendUpdate(g, num, w.only);
        }
    }
    // A hand card's origin travels once, with the hand's cards.
    for (int number : handsSent)
        if (const ObjHand* h = ScrFindHand(g, number))
            for (rt::InstId id : h->CardList.Items())
                if (ObjHandCard* c = g.Find<ObjHandCard>(id)) ScrResetCardOrigin(*c);
}

rt::InstId ScrMadeBy(const Move& applied) {
    if (const MoveCard* c = std::get_if<MoveCard>(&applied); c && c->Code == CardTaken)
        return c->Self.Id;
    if (const MoveDeck* d = std::get_if<MoveDeck>(&applied); d && d->Remove == -1) return d->Deck;
    return rt::None;
}

bool ScrWireRead(const Game& g, const WireMsg& w, NetMsg& out) {
    const Toward to = IsHost(g) ? Toward::Client : Toward::Host;
    rt::ByteWriter bytes;
    bytes.U8(w.code);
    bytes.U32(1);
    if (!ScrNetWrite(bytes, w.code, to, w.values)) return false;
    const std::vector<uint8_t> b = bytes.Take();
    return ScrNetRead(b.data(), b.size(), to, out);
}

bool ScrReadMove(Game& g, const NetMsg& in, Move& out) {
    if (!in.layout) return false;
    if (in.layout->to == Toward::Host) return ReadAtHost(g, in, out);
    switch (in.code) {
        case NetCode::Deck:
            return ReadDeckAtClient(g, in, out);
        case NetCode::DeckCards:
            return ReadDeckCards(g, in, out);
        case NetCode::Card:
            return ReadCardAtClient(g, in, out);
        case NetCode::Hand:
            return ReadHandAtClient(g, in, out);
        default:
            return false;
    }
}

bool ScrReadMoves(Game& g, const std::vector<NetMsg>& in, Move& out) {
    std::vector<Move> moves;
    for (const NetMsg& m : in) {
        Move one;
        if (!ScrReadMove(g, m, one) || Idle(g, one)) continue;
        if (!moves.empty() && FoldInto(moves.back(), one)) continue;
        moves.push_back(std::move(one));
    }
    return OneMove(std::move(moves), out);
}

// ---- the messages of one thing ----

std::vector<WireMsg> ScrEverythingMessages(Game& g) {
    Out out;
    if (!IsHost(g)) return out;
    Append(out, ScrPlayerMessages(g));
    out.push_back(ScrTableSettingsMessage(g));
    for (const ObjHand* h : g.All<ObjHand>()) {
        Append(out, ScrHandMessages(g, *h, h->Facing));
        Append(out, ScrHandCardsMessages(g, *h));
    }
    for (const ObjDeck* d : g.All<ObjDeck>())
        WriteDeck(g, out, *d, d->Facing, d->Locked, ListOf(*d));
    std::vector<ObjCard*> cards = g.All<ObjCard>();
    std::stable_sort(cards.begin(), cards.end(),
                     [](const ObjCard* a, const ObjCard* b) { return a->depth > b->depth; });
    for (const ObjCard* c : cards) out.push_back(ScrCardMessage(g, *c, CardLaid, 0, rt::None));
    return out;
}

std::vector<WireMsg> ScrCardMessages(Game& g, const ObjCard& c, int Code, int DestHand,
                                     int64_t DestDeck) {
    const TablePose p = PoseOnTable(g, c);
    return ScrCardMessages(g, c, Code, DestHand, DestDeck, p.x, p.y, p.angle, c.Facing);
}

std::vector<WireMsg> ScrCardMessages(Game& g, const ObjCard& c, int Code, int DestHand,
                                     int64_t DestDeck, double X, double Y, double Angle,
                                     int Facing) {
    Out out{ScrCardMessage(g, c, Code, DestHand, DestDeck, X, Y, Angle, Facing)};
    if (!IsHost(g)) return out;
    // The host's clients get the lists it came from. A card put into the hand it came from:
    // that hand's cards follow the move, with the card's origin.
    const ObjHand* fromHand = g.Find<ObjHand>(c.MyHand);
    const bool intoSource = Code == CardIntoHand && fromHand && fromHand->HandNumber == DestHand;
    if (fromHand && !intoSource) Append(out, ScrHandCardsMessages(g, *fromHand));
    if (const ObjDeck* d = g.Find<ObjDeck>(c.MyDeck))
        Append(out, ScrDeckCardsMessages(d->NetId, ListOf(*d), d->Facing != 1));
    return out;
}

WireMsg ScrCardMessage(Game& g, const ObjCard& c, int Code, int DestHand, int64_t DestDeck,
                       double X, double Y, double Angle, int Facing) {
    const ObjHand* sourceHand = g.Find<ObjHand>(c.MyHand);
    const ObjDeck* sourceDeck = g.Find<ObjDeck>(c.MyDeck);
    // A client adds the card's place in the list it came from (the host's description has
    // no such field, and its writer leaves it out).
    // A card that goes into a seat whose faces are hidden is not shown to watchers.
    const ObjHand* into = DestHand != 0 ? ScrFindHand(g, DestHand) : nullptr;
    return {
        NetCode::Card,
        {c.NetId, Code, X, Y, Angle, c.ImgNum, Facing == 1, sourceHand ? sourceHand->HandNumber : 0,
         sourceDeck ? sourceDeck->NetId : rt::None, DestHand, DestDeck, c.ListIndex},
        AllClients,
        into != nullptr && ScrHidesFaces(g, *into)};
}

WireMsg ScrCardMessage(Game& g, const ObjCard& c, int Code, int DestHand, int64_t DestDeck) {
    const TablePose p = PoseOnTable(g, c);
    return ScrCardMessage(g, c, Code, DestHand, DestDeck, p.x, p.y, p.angle, c.Facing);
}

WireMsg ScrDeckMessage(Game& g, const ObjDeck& d, int Remove, int64_t DroppedOn, double X, double Y,
                       double Angle, int Facing, int Locked) {
    (void)g;
    return {NetCode::Deck,
            {d.NetId, Remove == 1, X, Y, Angle, Facing == 1, Locked == 1, DroppedOn}};
}

WireMsg ScrDeckMessage(Game& g, const ObjDeck& d, int Remove, int64_t DroppedOn) {
    const TablePose p = PoseOnTable(g, d);
    return ScrDeckMessage(g, d, Remove, DroppedOn, p.x, p.y, p.angle, d.Facing, d.Locked);
}

std::vector<WireMsg> ScrDeckCardsMessages(int64_t NetId, const std::vector<double>& Cards,
                                          bool FaceDown) {
    std::vector<WireMsg> out;
    const int n = static_cast<int>(Cards.size());
    const int parts = ScrListParts(n, DeckCardsPart);
    for (int part = 1; part <= parts; ++part) {
        const int first = (part - 1) * DeckCardsPart;
        const int count = std::min(DeckCardsPart, n - first);
        std::vector<double> cards(Cards.begin() + first, Cards.begin() + first + count);
        // The order of a face-down deck is what its deal puts into the hands.
        out.push_back({NetCode::DeckCards, {NetId, part, std::move(cards)}, AllClients, FaceDown});
    }
    return out;
}

std::vector<WireMsg> ScrHandCardsMessages(Game& g, const ObjHand& h) {
    std::vector<const ObjHandCard*> cards;
    for (rt::InstId id : h.CardList.Items())
        if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) cards.push_back(c);
    std::vector<WireMsg> out;
    const int n = static_cast<int>(cards.size());
    const int parts = ScrListParts(n, HandCardsPart);
    for (int part = 1; part <= parts; ++part) {
        const int first = (part - 1) * HandCardsPart;
        const int count = std::min(HandCardsPart, n - first);
        std::vector<double> records;
        for (int i = first; i < first + count; ++i) {
            const ObjHandCard& c = *cards[static_cast<size_t>(i)];
            records.insert(records.end(),
                           {double(c.ImgNum), double(c.PrevHand), double(c.PrevListI),
                            double(c.PrevCard), double(c.PrevDeck)});
        }
        out.push_back({NetCode::HandCards,
                       {h.HandNumber, part, std::move(records)},
                       AllClients,
                       ScrHidesFaces(g, h)});
    }
    return out;
}

std::vector<WireMsg> ScrHandMessages(Game& g, const ObjHand& h, int Facing) {
    // A seat's PIN is its controller's alone. Everybody learns only that the seat has one
    // (the field holds HiddenPin); the controller's device, when it is a client, then gets
    // the same state with the PIN itself, privately, and the others step over that number.
    auto state = [&](int Pin) -> WireMsg {
        // A name longer than the message carries is cut at a character.
        return {
            NetCode::Hand,
            {h.HandNumber, false, h.HandName, Facing == 1, h.ControlId, std::clamp(Pin, -1, 9999)}};
    };
    const bool pin = h.Pin >= 0;
    std::vector<WireMsg> out{state(pin ? HiddenPin : -1)};
    if (pin && ScrIsClientRow(g, ScrGridRemoteRow(g, h.ControlId))) {
        out.push_back(state(h.Pin));
        out.back().only = h.ControlId;
    }
    return out;
}
