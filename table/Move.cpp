#include "table/Move.h"

#include <algorithm>
#include <sstream>
#include <type_traits>
#include <utility>

#include "game/View.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Undo.h"

namespace {

constexpr int FullPack = 52, FullPackWithJokers = 54;

bool IsClient(const Game& g) {
    return g.NetType == NetRole::Client;
}

// The deck's shuffle animation starts on the next frame.
void ShuffleAnimation(ObjDeck& deck) {
    deck.alarm[DeckTimerShuffle] = 1;
}

// A hand whose list changed order: its cards slide to their new places.
void HandReordered(Game& g, ObjHand& hand) {
    for (rt::InstId id : hand.CardList.Items())
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) c->Created = 1;
    ScrHandLayout(g, hand);
}

// A client's card whose place the host decides: it waits where it lies, plain. Where it
// came from goes with the move to the host, and is forgotten once sent.
void WaitForHost(Game& g, ObjCard& c) {
    c.depth = -1;
    c.State = CardState::Idle;
    c.blend = rt::White;
    g.TableRedraw = true;
}

ThingId IdOf(const ObjCardDeckParent& t) {
    return {t.id, t.CreationOrder(), t.NetId, t.Valid};
}

ThingId IdOf(const rt::Instance& t) {
    return {t.id, t.CreationOrder(), 0, 1};
}

void RaiseOthers(Game& g, rt::InstId self, int by) {
    if (by == 0) return;
    for (ObjCard* c : g.All<ObjCard>())
        if (c->id != self) c->depth += by;
}

// A hand card of number ImgNum made in the hand at index (as who, when given), at (x, y)
// on the screen, highlighted as a card just given.
ObjHandCard& MakeHandCard(Game& g, ObjHand& hand, int ImgNum, const ThingId& who, int index,
                          double x, double y, double angle) {
    ObjHandCard& c = g.CreateAs<ObjHandCard>(who.Id, who.Order, x, y);
    c.ImgNum = ImgNum;
    c.angle = angle;
    c.MyHand = hand.id;
    c.Facing = hand.Facing;
    c.State = CardState::Selected;
    c.blend = g.SelectCol;
    c.Created = 1;
    hand.CardList.Insert(std::clamp(index, 0, hand.CardList.Size()), c.id);
    return c;
}

// The hand card that a table card becomes in the hand, from the card's screen pose and with
// its origins, which the peers are told with the hand's cards.
void HandCardFromTable(Game& g, const ObjCard& self, ObjHand& hand, const ThingId& who, int index) {
    // A carried card is held in screen pixels already; one at rest lies in table units.
    double sx = self.x, sy = self.y, sa = self.angle;
    if (self.State != CardState::Carried) {
        const auto p = ScrGetWinPos(g, self.x, self.y);
        sx = p[0];
        sy = p[1];
        sa = self.angle + g.TableView.angle;
    }
    ObjHandCard& c = MakeHandCard(g, hand, self.ImgNum, who, index, sx, sy, sa);
    if (const ObjHand* from = g.Find<ObjHand>(self.MyHand)) {
        c.PrevHand = from->HandNumber;
        c.PrevListI = self.ListIndex;
    }
    if (const ObjDeck* deck = g.Find<ObjDeck>(self.MyDeck)) c.PrevDeck = deck->NetId;
    c.PrevCard = self.NetId;
}

// Each kind of move changes the table; `client` holds back what the host decides. False
// when the move leaves it to the host (the send still goes).
bool Change(Game& g, MoveFlip& m, bool client) {
    const int facing = m.NewFacing();
    if (ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        d->Facing = facing;
    } else if (ObjCard* c = g.Find<ObjCard>(m.Target)) {
        c->Facing = facing;
    } else if (ObjHand* h = g.Find<ObjHand>(m.Target)) {
        h->Facing = facing;
        if (!client) ScrHandLayout(g, *h);
        ScrGuiDrawEnable(g, 1);
    }
    g.TableRedraw = true;
    return true;
}

bool Change(Game& g, MoveOrder& m, bool client) {
    if (ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        if (client) {
            // The host's answer brings the new order; a sort shows its animation meanwhile.
            if (m.Sort < 0) return false;
        } else {
            d->CardList = rt::DsNumList(m.List);
        }
        ShuffleAnimation(*d);
        g.TableRedraw = true;
        return !client;
    }
    ObjHand* h = g.Find<ObjHand>(m.Target);
    if (!h || client) return false;
    std::vector<rt::InstId> ids;
    for (double v : m.List) ids.push_back(static_cast<rt::InstId>(v));
    h->CardList = rt::DsListOf<rt::InstId>(std::move(ids));
    HandReordered(g, *h);
    return true;
}

bool Change(Game& g, MoveLock& m, bool) {
    if (ObjDeck* d = g.Find<ObjDeck>(m.Deck)) d->Locked = m.Locked;
    return true;
}

bool Change(Game& g, MoveFill& m, bool) {
    ObjDeck* d = g.Find<ObjDeck>(m.Deck);
    if (!d) return false;
    d->CardList = rt::DsNumList(m.List);
    g.TableRedraw = true;
    return true;
}

// A card comes onto the table (code CardTaken): out of its deck or hand, or back as itself.
bool Taken(Game& g, MoveCard& m) {
    ObjCard* made = nullptr;
    if (ObjDeck* d = g.Find<ObjDeck>(m.FromDeck)) {
        d->CardList.Delete(m.FromIndex);
        made = &ScrMakeCardAs(g, m.Self, m.X, m.Y);
        made->MyDeck = d->id;
        made->ListIndex = m.FromIndex;
    } else if (m.FromHand != rt::None) {
        // The hand may be going itself (a seat removed gives its cards to the table).
        ObjHandCard* hc = g.Find<ObjHandCard>(m.HandCard.Id);
        if (!hc) return false;
        m.HandCard = IdOf(*hc);
        if (const ObjHand* h = g.Find<ObjHand>(m.FromHand))
            m.FromIndex = h->CardList.FindIndex(hc->id);
        made = &ScrMakeCardAs(g, m.Self, m.X, m.Y);
        made->MyHand = m.FromHand;
        made->ListIndex = m.FromIndex;
        g.Destroy(*hc);
    } else {
        made = &ScrMakeCardAs(g, m.Self, m.X, m.Y);
    }
    m.Self = IdOf(*made);
    made->ImgNum = m.WasImgNum;
    made->angle = m.Angle;
    made->depth = m.Depth;
    made->Facing = m.Facing;
    RaiseOthers(g, made->id, m.Raise);
    g.TableRedraw = true;
    return true;
}

bool Change(Game& g, MoveCard& m, bool client) {
    if (m.Code == CardTaken) return Taken(g, m);
    ObjCard* c = g.Find<ObjCard>(m.Card);
    if (!c) return false;
    RaiseOthers(g, c->id, m.Raise);
    switch (m.Code) {
        case CardLaid:
            c->x = m.X;
            c->y = m.Y;
            c->angle = m.Angle;
            c->depth = m.Depth;
            c->Facing = m.Facing;
            break;
        case CardGone:
            if (client && m.DestHand != 0) WaitForHost(g, *c);
            break;
        case CardIntoDeck:
            if (client) {
                WaitForHost(g, *c);
            } else if (ObjDeck* d = g.Find<ObjDeck>(m.IntoDeck)) {
                if (m.IntoIndex < 0 || m.IntoIndex > d->Size()) m.IntoIndex = d->Size();
                d->CardList.Insert(m.IntoIndex, c->ImgNum);
            }
            g.TableRedraw = true;
            break;
        case CardIntoHand:
            if (ObjHand* h = g.Find<ObjHand>(m.IntoHand)) {
                m.IntoIndex = std::clamp(m.IntoIndex, 0, h->CardList.Size());
                // The new hand card takes its place in the fan by the next frame, unless the
                // one who gave it lays the hand out before.
                h->alarm[HandTimerLayout] = 1;
                HandCardFromTable(g, *c, *h, m.HandCard, m.IntoIndex);
                if (const ObjHandCard* hc =
                        g.Find<ObjHandCard>(h->CardList.Get(m.IntoIndex, rt::None)))
                    m.HandCard = IdOf(*hc);
            }
            g.TableRedraw = true;
            break;
        default:
            break;
    }
    return true;
}

bool Change(Game& g, MoveDeck& m, bool) {
    if (m.Remove == -1) {
        ObjDeck& d = ScrMakeDeckAs(g, m.Self, m.X, m.Y);
        m.Deck = d.id;
        m.Self = IdOf(d);
        d.angle = m.Angle;
        d.CardList = rt::DsNumList(m.List);
        d.Facing = m.Facing;
        d.Locked = m.Locked;
        g.TableRedraw = true;
        return true;
    }
    ObjDeck* d = g.Find<ObjDeck>(m.Deck);
    if (!d || m.Remove != 0 || !m.Set) return true;
    d->x = m.X;
    d->y = m.Y;
    d->angle = m.Angle;
    d->CardList = rt::DsNumList(m.List);
    g.TableRedraw = true;
    return true;
}

bool Change(Game& g, MoveHandCards& m, bool) {
    ObjHand* h = g.Find<ObjHand>(m.Hand);
    if (h && m.LayOut) {
        ScrHandLayout(g, *h);
        ScrGuiDrawEnable(g, 2);
    }
    return true;
}

bool Change(Game& g, MoveSeats& m, bool) {
    if (m.Sized) {
        g.TableW = m.TableW;
        g.TableH = m.TableH;
    }
    bool renumbered = false;
    for (const SeatValue& s : m.Seats) {
        ObjHand* h = g.Find<ObjHand>(s.Hand);
        if (!h) continue;
        renumbered = renumbered || h->HandNumber != s.HandNumber;
        h->HandNumber = s.HandNumber;
        h->HandName = s.HandName;
        h->Pin = s.Pin;
        h->ControlId = s.ControlId;
    }
    // Seats that changed places go to their new edges.
    if (renumbered) ScrHandsArrange(g);
    return true;
}

bool Change(Game& g, MoveClear&, bool) {
    for (ObjHandCard* c : g.All<ObjHandCard>()) g.Destroy(*c);
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) g.Destroy(*c);
    for (ObjHand* h : g.All<ObjHand>()) {
        h->CardList.Clear();
        ScrHandLayout(g, *h);
    }
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    return true;
}

// Everything on the table gives way to the layout; the hands stay, empty, unless the layout
// brings their cards back. Kept cards are gone with the rest.
bool Change(Game& g, MoveLayout& m, bool client) {
    MoveClear clear;
    Change(g, clear, client);
    g.KeepList.Clear();
    ScrLayCards(g, m.Cards, m.Decks, m.CardIds, m.DeckIds);
    // Who they are now: the table holds nothing else (a redo makes them again as themselves).
    m.CardIds.clear();
    m.DeckIds.clear();
    for (const ObjCard* c : g.All<ObjCard>()) m.CardIds.push_back(IdOf(*c));
    for (const ObjDeck* d : g.All<ObjDeck>()) m.DeckIds.push_back(IdOf(*d));
    for (HandHeld& held : m.Hands) {
        ObjHand* h = g.Find<ObjHand>(held.Hand);
        if (!h) continue;
        for (size_t k = 0; k < held.Cards.size(); ++k) {
            const ThingId who = k < held.Ids.size() ? held.Ids[k] : ThingId{};
            MakeHandCard(g, *h, static_cast<int>(held.Cards[k]), who, h->CardList.Size(), h->x,
                         h->y, h->angle);
        }
        held.Ids.clear();
        for (rt::InstId id : h->CardList.Items())
            if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) held.Ids.push_back(IdOf(*c));
        ScrHandLayout(g, *h);
    }
    // A layout that brings a table back keeps its sizes (0).
    if (m.TableW > 0 && m.TableH > 0) ScrSetTableSize(g, m.TableW, m.TableH, m.ViewW, m.ViewH);
    return true;
}

void ApplyHere(Game& g, Move& m, bool client);

bool Change(Game& g, MoveMany& m, bool client) {
    for (Move& part : m.Moves) ApplyHere(g, part, client);
    return true;
}

// The ids a compound move's parts will make, set aside before the first part runs, so that
// what the parts make in between (a slide's proxy) does not take them.
void SetAsideIds(Game& g, const MoveMany& m) {
    rt::InstId last = rt::None;
    for (const Move& part : m.Moves)
        if (const MoveCard* c = std::get_if<MoveCard>(&part)) {
            if (c->Self.Order == rt::Runtime::NewOrder) last = std::max(last, c->Self.Id);
            if (c->HandCard.Order == rt::Runtime::NewOrder) last = std::max(last, c->HandCard.Id);
        }
    if (last >= g.NextId()) g.ReserveIds(static_cast<int>(last + 1 - g.NextId()));
}

// What is gone from the table once the move has been sent.
void Remove(Game& g, const Move& m, bool client) {
    if (const MoveCard* c = std::get_if<MoveCard>(&m)) {
        if (c->Code == CardTaken) return;
        const bool gone = (c->Code == CardGone && c->DestHand == 0) ||
                          (c->Code == CardIntoDeck && !client) || c->Code == CardIntoHand;
        ObjCard* card = g.Find<ObjCard>(c->Card);
        if (card && gone) {
            g.Destroy(*card);
        } else if (card && (c->Code == CardLaid || client)) {
            // Put down, it has been sent where it lies, and forgets where it came from.
            card->MyDeck = card->MyHand = rt::None;
            card->ListIndex = -1;
        }
    } else if (const MoveDeck* d = std::get_if<MoveDeck>(&m); d && d->Remove == 1) {
        if (ObjDeck* deck = g.Find<ObjDeck>(d->Deck)) g.Destroy(*deck);
        g.TableRedraw = true;
    }
}

// A move as a client makes it: a card it cannot put into a hand it asks the host for, and
// the card waits.
void AsMade(Move& m) {
    if (MoveCard* c = std::get_if<MoveCard>(&m); c && c->Code == CardIntoHand) {
        c->Code = CardGone;
        c->IntoHand = rt::None;
    }
}

// An order that a peer asked for (its list is not yet a new order of the old one) gets the
// order here; a fill of nothing gets its pack.
void Decide(Game& g, Move& m) {
    if (MoveOrder* o = std::get_if<MoveOrder>(&m); o && o->List.size() != o->WasList.size())
        o->List = ScrOrderMove(g, o->Target, o->Sort).List;
    if (MoveFill* f = std::get_if<MoveFill>(&m); f && f->List.empty() && f->WasList.empty())
        if (const ObjDeck* d = g.Find<ObjDeck>(f->Deck)) f->List = ScrFillMove(g, *d).List;
}

// A move that stays on this device: a card picked up (a new card off a deck or out of a
// hand) is told to the peers when it is put down, with where it came from. A card brought
// back as itself (an undo) is told at once.
bool Untold(const Move& m) {
    const MoveCard* c = std::get_if<MoveCard>(&m);
    return c && c->Code == CardTaken && c->Self.Order == rt::Runtime::NewOrder;
}

void ApplyHere(Game& g, Move& m, bool client) {
    if (const MoveMany* many = std::get_if<MoveMany>(&m)) SetAsideIds(g, *many);
    if (client) AsMade(m);
    if (!client) Decide(g, m);
    std::visit([&g, client](auto& v) { Change(g, v, client); }, m);
    Remove(g, m, client);
}

std::vector<double> HandIds(const ObjHand& h) {
    std::vector<double> out;
    for (rt::InstId id : h.CardList.Items()) out.push_back(static_cast<double>(id));
    return out;
}

TableContents ContentsOf(const Game& g) {
    TableContents t;
    for (const ObjCard* c : g.All<ObjCard>()) {
        t.Cards.push_back(ScrItemValues(ObjCardFields, g, *c));
        t.CardIds.push_back(IdOf(*c));
    }
    for (const ObjDeck* d : g.All<ObjDeck>()) {
        t.Decks.push_back(ScrItemValues(ObjDeckFields, g, *d));
        t.DeckIds.push_back(IdOf(*d));
    }
    for (const ObjHand* h : g.All<ObjHand>()) {
        HandHeld held{h->id, ScrHandCardNumbers(g, *h), {}};
        for (rt::InstId id : h->CardList.Items())
            if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) held.Ids.push_back(IdOf(*c));
        t.Hands.push_back(std::move(held));
    }
    return t;
}

// ---- inverses ----

Move Inverse(const MoveFlip& m) {
    return MoveFlip{m.Target, m.NewFacing(), m.WasFacing};
}

Move Inverse(const MoveOrder& m) {
    return MoveOrder{m.Target, m.Sort, m.List, m.WasList};
}

Move Inverse(const MoveLock& m) {
    return MoveLock{m.Deck, m.WasLocked, m.Locked};
}

Move Inverse(const MoveFill& m) {
    return MoveFill{m.Deck, m.List, m.WasList};
}

Move Inverse(const MoveCard& m) {
    MoveCard r = m;
    r.Raise = -m.Raise;
    // Put back where it was (laid) or brought back from where it went (the rest).
    r.X = m.WasX;
    r.Y = m.WasY;
    r.Angle = m.WasAngle;
    r.Depth = m.WasDepth;
    r.Facing = m.WasFacing;
    r.WasX = m.X;
    r.WasY = m.Y;
    r.WasAngle = m.Angle;
    r.WasDepth = m.Depth;
    r.WasFacing = m.Facing;
    r.FromDeck = r.FromHand = r.IntoDeck = r.IntoHand = rt::None;
    r.FromIndex = r.IntoIndex = -1;
    r.DestHand = 0;
    switch (m.Code) {
        case CardLaid:
            break;
        case CardGone:
            r.Code = CardTaken;
            break;
        case CardIntoDeck:
            r.Code = CardTaken;
            r.FromDeck = m.IntoDeck;
            r.FromIndex = m.IntoIndex;
            break;
        case CardIntoHand:
            r.Code = CardTaken;
            r.FromHand = m.IntoHand;
            break;
        case CardTaken:
            if (m.FromDeck != rt::None) {
                r.Code = CardIntoDeck;
                r.IntoDeck = m.FromDeck;
                r.IntoIndex = m.FromIndex;
            } else if (m.FromHand != rt::None) {
                r.Code = CardIntoHand;
                r.IntoHand = m.FromHand;
                r.IntoIndex = m.FromIndex;
            } else {
                r.Code = CardGone;
            }
            r.Card = m.Self.Id;
            break;
        default:
            break;
    }
    return r;
}

Move Inverse(const MoveDeck& m) {
    MoveDeck r = m;
    if (m.Remove == 1) {
        // Brought back where it lay, as it was.
        r.Remove = -1;
        r.Deck = m.Self.Id;
        r.X = m.WasX;
        r.Y = m.WasY;
        r.Angle = m.WasAngle;
        r.List = m.WasList;
    } else if (m.Remove == -1) {
        // Taken away again, as it was made.
        r.Remove = 1;
        r.Deck = m.Self.Id;
        r.WasX = m.X;
        r.WasY = m.Y;
        r.WasAngle = m.Angle;
        r.WasList = m.List;
    } else if (m.Set) {
        std::swap(r.X, r.WasX);
        std::swap(r.Y, r.WasY);
        std::swap(r.Angle, r.WasAngle);
        std::swap(r.List, r.WasList);
    }
    return r;
}

Move Inverse(const MoveHandCards& m) {
    return m;
}

Move Inverse(const MoveSeats& m) {
    MoveSeats r = m;
    if (m.Sized) {
        std::swap(r.TableW, r.WasTableW);
        std::swap(r.TableH, r.WasTableH);
    }
    std::swap(r.Seats, r.WasSeats);
    return r;
}

Move Inverse(const MoveClear& m) {
    MoveLayout r;
    r.Cards = m.Was.Cards;
    r.Decks = m.Was.Decks;
    r.CardIds = m.Was.CardIds;
    r.DeckIds = m.Was.DeckIds;
    r.Hands = m.Was.Hands;
    for (const HandHeld& h : m.Was.Hands) {
        r.WasHands.emplace_back(h.Hand, std::vector<double>{});
        r.WasHandIds.emplace_back();
    }
    return r;
}

Move Inverse(const MoveLayout& m) {
    MoveLayout r;
    r.Cards = m.WasCards;
    r.Decks = m.WasDecks;
    r.CardIds = m.WasCardIds;
    r.DeckIds = m.WasDeckIds;
    for (size_t k = 0; k < m.WasHands.size(); ++k)
        r.Hands.push_back({m.WasHands[k].first, m.WasHands[k].second,
                           k < m.WasHandIds.size() ? m.WasHandIds[k] : std::vector<ThingId>{}});
    r.TableW = m.WasTableW;
    r.TableH = m.WasTableH;
    r.ViewW = m.WasViewW;
    r.ViewH = m.WasViewH;
    r.WasCards = m.Cards;
    r.WasDecks = m.Decks;
    r.WasCardIds = m.CardIds;
    r.WasDeckIds = m.DeckIds;
    for (const HandHeld& h : m.Hands) {
        r.WasHands.emplace_back(h.Hand, h.Cards);
        r.WasHandIds.push_back(h.Ids);
    }
    r.WasTableW = m.TableW;
    r.WasTableH = m.TableH;
    r.WasViewW = m.ViewW;
    r.WasViewH = m.ViewH;
    return r;
}

Move Inverse(const MoveMany& m) {
    MoveMany r;
    for (auto it = m.Moves.rbegin(); it != m.Moves.rend(); ++it) r.Moves.push_back(ScrInverse(*it));
    return r;
}

}  // namespace

MoveRoute ScrMoveRoute(const Game& g) {
    if (g.NetType == NetRole::Client) return MoveRoute::Host;
    if (g.NetType == NetRole::Host) return MoveRoute::AllClients;
    return MoveRoute::Nobody;
}

// ---- makers ----

MoveCard ScrCardMove(const ObjCard& card, int Code) {
    MoveCard m;
    m.Card = card.id;
    m.Code = Code;
    m.WasFacing = m.Facing = card.Facing;
    m.WasDepth = m.Depth = card.depth;
    m.WasImgNum = card.ImgNum;
    m.WasX = m.X = card.x;
    m.WasY = m.Y = card.y;
    m.WasAngle = m.Angle = card.angle;
    m.Self = IdOf(card);
    return m;
}

MoveCard ScrCardLaidMove(const ObjCard& card, double X, double Y, double Angle, int Depth) {
    MoveCard m = ScrCardMove(card, CardLaid);
    m.X = X;
    m.Y = Y;
    m.Angle = Angle;
    m.Depth = Depth;
    return m;
}

std::vector<MoveCard> ScrTakeFromDeckMoves(const Game& g, const ObjDeck& deck, int Start,
                                           int Count) {
    (void)g;
    std::vector<MoveCard> out;
    for (int i = 0; i < Count && Start >= 0 && Start + i < deck.Size(); ++i) {
        MoveCard m;
        m.Code = CardTaken;
        m.FromDeck = deck.id;
        m.FromIndex = Start;
        m.WasImgNum = static_cast<int>(deck.CardList.Get(Start + i));
        m.X = deck.x;
        m.Y = deck.y;
        m.Angle = deck.angle;
        m.Facing = deck.Facing;
        out.push_back(m);
    }
    return out;
}

MoveDeck ScrDeckMove(const ObjDeck& deck, int Remove) {
    MoveDeck m;
    m.Deck = deck.id;
    m.Remove = Remove;
    m.WasList = m.List = deck.CardList.Items();
    m.WasX = m.X = deck.x;
    m.WasY = m.Y = deck.y;
    m.WasAngle = m.Angle = deck.angle;
    m.Self = IdOf(deck);
    m.Facing = deck.Facing;
    m.Locked = deck.Locked;
    return m;
}

MoveDeck ScrDeckMoveTo(const ObjDeck& deck, double X, double Y, double Angle,
                       std::vector<double> List) {
    MoveDeck m = ScrDeckMove(deck, 0);
    m.Set = true;
    m.X = X;
    m.Y = Y;
    m.Angle = Angle;
    m.List = std::move(List);
    return m;
}

MoveOrder ScrOrderMove(Game& g, rt::InstId Target, int Sort) {
    MoveOrder m{Target, Sort, {}, {}};
    if (ObjDeck* d = g.Find<ObjDeck>(Target)) {
        m.WasList = d->CardList.Items();
        if (IsClient(g)) return m;  // the host decides
        rt::DsNumList list(m.WasList);
        if (Sort < 0)
            list.Shuffle(g.Rng);
        else if (Sort == 1)
            list.Sort(true);
        else
            ScrSortCardsByNumber(g, list);
        m.List = list.Items();
    } else if (ObjHand* h = g.Find<ObjHand>(Target)) {
        m.WasList = HandIds(*h);
        if (IsClient(g)) return m;
        rt::DsListOf<rt::InstId> list = h->CardList;
        if (Sort < 0)
            list.Shuffle(g.Rng);
        else if (Sort == 1)
            ScrSortHandCardsBySuit(g, list);
        else
            ScrSortCardsByNumber(g, list);
        for (rt::InstId id : list.Items()) m.List.push_back(static_cast<double>(id));
    }
    return m;
}

MoveFill ScrFillMove(Game& g, const ObjDeck& deck) {
    MoveFill m{deck.id, deck.CardList.Items(), {}};
    const int n = g.Setting("Jokers") == 1 ? FullPackWithJokers : FullPack;
    rt::DsNumList pack(m.WasList);
    for (int i = 0; i < n; ++i) pack.Add(i);
    pack.Shuffle(g.Rng);
    m.List = pack.Items();
    return m;
}

MoveMany ScrDealMove(Game& g, const ObjDeck& deck) {
    MoveMany deal;
    const std::vector<ObjHand*> order = ScrDealOrder(g);
    const int n = std::min(static_cast<int>(order.size()), deck.Size());
    // A client asks the host for each card: no hand card is made here.
    const int per = IsClient(g) ? 1 : 2;
    rt::InstId id = g.ReserveIds(per * n);
    for (int k = 0; k < n; ++k, id += per) {
        const ObjHand& hand = *order[k];
        MoveCard take;
        take.Code = CardTaken;
        take.FromDeck = deck.id;
        take.FromIndex = deck.Size() - 1 - k;
        take.WasImgNum = static_cast<int>(deck.CardList.Get(take.FromIndex));
        take.X = take.WasX = deck.x;
        take.Y = take.WasY = deck.y;
        take.Angle = take.WasAngle = deck.angle;
        take.Facing = take.WasFacing = deck.Facing;
        take.Self.Id = take.Card = id;
        MoveCard into = take;
        into.Code = CardIntoHand;
        into.FromDeck = rt::None;
        into.FromIndex = -1;
        into.DestHand = hand.HandNumber;
        into.IntoHand = hand.id;
        into.IntoIndex = 0;
        if (per == 2) into.HandCard.Id = id + 1;
        deal.Moves.push_back(take);
        deal.Moves.push_back(into);
        deal.Moves.push_back(MoveHandCards{hand.id, true});
    }
    return deal;
}

MoveClear ScrClearMove(const Game& g) {
    return MoveClear{ContentsOf(g)};
}

MoveLayout ScrLayoutMove(const Game& g, std::vector<SavedItem> Cards, std::vector<SavedItem> Decks,
                         double TableW, double TableH, double ViewW, double ViewH) {
    MoveLayout m;
    m.Cards = std::move(Cards);
    m.Decks = std::move(Decks);
    m.TableW = TableW;
    m.TableH = TableH;
    m.ViewW = ViewW;
    m.ViewH = ViewH;
    TableContents was = ContentsOf(g);
    m.WasCards = std::move(was.Cards);
    m.WasDecks = std::move(was.Decks);
    m.WasCardIds = std::move(was.CardIds);
    m.WasDeckIds = std::move(was.DeckIds);
    for (HandHeld& h : was.Hands) {
        m.WasHands.emplace_back(h.Hand, std::move(h.Cards));
        m.WasHandIds.push_back(std::move(h.Ids));
    }
    m.WasTableW = g.TableW;
    m.WasTableH = g.TableH;
    m.WasViewW = g.TableView.w;
    m.WasViewH = g.TableView.h;
    return m;
}

MoveSeats ScrTableSizeMove(const Game& g, double WasW, double WasH) {
    MoveSeats m;
    m.WasTableW = WasW;
    m.WasTableH = WasH;
    m.Sized = true;
    m.TableW = g.TableW;
    m.TableH = g.TableH;
    return m;
}

MoveSeats ScrPinMove(const Game& g, const ObjHand& hand, int Pin) {
    MoveSeats m;
    m.Pin = Pin;
    m.Name = hand.HandName;
    m.WasTableW = g.TableW;
    m.WasTableH = g.TableH;
    m.WasSeats = m.Seats = ScrSeatValues(g);
    for (SeatValue& s : m.Seats)
        if (s.Hand == hand.id) s.Pin = Pin;
    return m;
}

std::vector<SeatValue> ScrSeatValues(const Game& g) {
    std::vector<SeatValue> out;
    for (const ObjHand* h : g.All<ObjHand>())
        out.push_back({h->id, h->HandNumber, h->HandName, h->Pin, h->ControlId});
    return out;
}

// ---- applying ----

Move ScrApplyMove(Game& g, const Move& made) {
    Move m = made;
    if (MoveMany* many = std::get_if<MoveMany>(&m)) {
        SetAsideIds(g, *many);
        for (Move& part : many->Moves) part = ScrApplyMove(g, part);
        return m;
    }
    const int64_t sentBefore = g.MsgNumSend;
    const bool client = IsClient(g);
    if (client) AsMade(m);
    if (!client) Decide(g, m);
    const bool untold = Untold(m);
    std::visit([&g, client](auto& v) { Change(g, v, client); }, m);
    // A card picked up is saved and told once it is put down.
    if (!untold) {
        g.TableSaveDue = true;
        g.Up.SendMove(g, m, ScrMoveRoute(g));
    }
    Remove(g, m, client);
    ScrUndoRecord(g, m, sentBefore);
    return m;
}

Move ScrMoveOnTable(Game& g, const Move& made) {
    Move m = made;
    ApplyHere(g, m, false);
    return m;
}

Move ScrInverse(const Move& m) {
    return std::visit([](const auto& v) { return Inverse(v); }, m);
}

bool MoveMany::operator==(const MoveMany& o) const {
    return Moves == o.Moves;
}

std::string ScrMoveText(const Move& m) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MoveFlip>)
                out << "flip " << v.Target << " facing " << v.NewFacing();
            else if constexpr (std::is_same_v<T, MoveOrder>)
                out << (v.Sort < 0    ? "shuffle "
                        : v.Sort == 1 ? "sort by suit "
                                      : "sort by number ")
                    << v.Target;
            else if constexpr (std::is_same_v<T, MoveLock>)
                out << (v.Locked ? "lock " : "unlock ") << v.Deck;
            else if constexpr (std::is_same_v<T, MoveFill>)
                out << "fill " << v.Deck;
            else if constexpr (std::is_same_v<T, MoveCard>)
                out << "card " << v.Card << " code " << v.Code << " hand " << v.DestHand << " deck "
                    << v.IntoDeck;
            else if constexpr (std::is_same_v<T, MoveDeck>)
                out << "deck " << v.Deck << (v.Remove ? " removed" : "") << " on " << v.DroppedOn;
            else if constexpr (std::is_same_v<T, MoveHandCards>)
                out << "hand cards " << v.Hand;
            else if constexpr (std::is_same_v<T, MoveSeats>)
                out << "seats" << (v.Name.empty() ? "" : " " + v.Name);
            else if constexpr (std::is_same_v<T, MoveClear>)
                out << "clear";
            else if constexpr (std::is_same_v<T, MoveLayout>)
                out << "layout of " << v.Cards.size() << " cards and " << v.Decks.size()
                    << " decks";
            else if constexpr (std::is_same_v<T, MoveMany>)
                out << v.Moves.size() << " moves";
        },
        m);
    return out.str();
}
