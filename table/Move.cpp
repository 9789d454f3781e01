#include "table/Move.h"

#include <sstream>
#include <type_traits>

#include "game/View.h"
#include "net/SendMoves.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Undo.h"

namespace {

constexpr int FullPack = 52, FullPackWithJokers = 54;

bool IsClient(const Game& g) {
    return g.NetType == 3;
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

// Each kind of move changes the table; false when the move leaves it to the host (the send
// still goes).
bool Change(Game& g, const MoveFlip& m) {
    if (ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        d->Facing = 1 - m.WasFacing;
    } else if (ObjCard* c = g.Find<ObjCard>(m.Target)) {
        c->Facing = 1 - m.WasFacing;
    } else if (ObjHand* h = g.Find<ObjHand>(m.Target)) {
        h->Facing = 1 - m.WasFacing;
        if (!IsClient(g)) ScrHandLayout(g, *h);
        ScrGuiDrawEnable(g, 1);
    }
    g.TableRedraw = true;
    return true;
}

bool Change(Game& g, const MoveOrder& m) {
    if (ObjDeck* d = g.Find<ObjDeck>(m.Target)) {
        if (IsClient(g)) {
            // The host's answer brings the new order; a sort shows its animation meanwhile.
            if (m.Sort < 0) return false;
        } else if (m.Sort < 0) {
            d->CardList.Shuffle(g.Rng);
        } else if (m.Sort == 1) {
            ScrSortCardsBySuit(g, *d);
        } else {
            ScrSortCardsByNumber(g, d->CardList);
        }
        ShuffleAnimation(*d);
        g.TableRedraw = true;
        return !IsClient(g);
    }
    ObjHand* h = g.Find<ObjHand>(m.Target);
    if (!h || IsClient(g)) return false;
    if (m.Sort < 0)
        h->CardList.Shuffle(g.Rng);
    else if (m.Sort == 1)
        ScrSortHandCardsBySuit(g, h->CardList);
    else
        ScrSortCardsByNumber(g, h->CardList);
    HandReordered(g, *h);
    return true;
}

bool Change(Game& g, const MoveLock& m) {
    if (ObjDeck* d = g.Find<ObjDeck>(m.Deck)) d->Locked = m.Locked;
    return true;
}

bool Change(Game& g, const MoveFill& m) {
    ObjDeck* d = g.Find<ObjDeck>(m.Deck);
    if (!d) return false;
    const int n = g.Setting("Jokers") == 1 ? FullPackWithJokers : FullPack;
    for (int i = 0; i < n; ++i) d->CardList.Add(i);
    d->CardList.Shuffle(g.Rng);
    g.TableRedraw = true;
    return true;
}

// Placement has laid the card already; what goes away goes once the peers are told.
bool Change(Game& g, const MoveCard& m) {
    ObjCard* c = g.Find<ObjCard>(m.Card);
    if (!c) return false;
    switch (m.Code) {
        case CardGone:
            if (m.DestHand != 0) WaitForHost(g, *c);
            break;
        case CardIntoDeck:
            if (IsClient(g)) {
                WaitForHost(g, *c);
            } else if (ObjDeck* d = g.Find<ObjDeck>(m.IntoDeck)) {
                d->CardList.Add(c->ImgNum);
            }
            g.TableRedraw = true;
            break;
        case CardIntoHand:
            if (ObjHand* h = g.Find<ObjHand>(m.IntoHand)) ScrHandCardFromTable(g, *c, *h);
            g.TableRedraw = true;
            break;
        default:
            break;
    }
    return true;
}

bool Change(Game&, const MoveDeck&) {
    return true;
}

bool Change(Game&, const MoveHandCards&) {
    return true;
}

bool Change(Game&, const MoveSeats&) {
    return true;
}

bool Change(Game& g, const MoveClear&) {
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

// Everything on the table gives way to the layout; the hands stay, empty. Kept cards are
// gone with the rest.
bool Change(Game& g, const MoveLayout& m) {
    Change(g, MoveClear{});
    g.KeepList.Clear();
    ScrLayCards(g, m.Cards, m.Decks);
    ScrSetTableSize(g, m.TableW, m.TableH, m.ViewW, m.ViewH);
    return true;
}

// What is gone from the table once the move has been sent.
void Remove(Game& g, const Move& m) {
    if (const MoveCard* c = std::get_if<MoveCard>(&m)) {
        const bool gone = (c->Code == CardGone && c->DestHand == 0) ||
                          (c->Code == CardIntoDeck && !IsClient(g)) || c->Code == CardIntoHand;
        ObjCard* card = g.Find<ObjCard>(c->Card);
        if (card && gone) {
            g.Destroy(*card);
        } else if (card && IsClient(g) && c->Code != CardLaid) {
            card->MyDeck = card->MyHand = rt::None;
            card->ListIndex = -1;
        }
    } else if (const MoveDeck* d = std::get_if<MoveDeck>(&m); d && d->Remove == 1) {
        if (ObjDeck* deck = g.Find<ObjDeck>(d->Deck)) g.Destroy(*deck);
        g.TableRedraw = true;
    }
}

}  // namespace

MoveRoute ScrMoveRoute(const Game& g) {
    if (g.NetType == 3) return MoveRoute::Host;
    if (g.NetType == 2) return MoveRoute::AllClients;
    return MoveRoute::Nobody;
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
    for (const ObjCard* c : g.All<ObjCard>())
        m.WasCards.push_back(ScrItemValues(ObjCardFields, g, *c));
    for (const ObjDeck* d : g.All<ObjDeck>())
        m.WasDecks.push_back(ScrItemValues(ObjDeckFields, g, *d));
    for (const ObjHand* h : g.All<ObjHand>())
        m.WasHands.emplace_back(h->id, ScrHandCardNumbers(g, *h));
    m.WasTableW = g.TableW;
    m.WasTableH = g.TableH;
    m.WasViewW = g.TableView.w;
    m.WasViewH = g.TableView.h;
    return m;
}

MoveCard ScrCardMove(const ObjCard& card, int Code) {
    MoveCard m;
    m.Card = card.id;
    m.Code = Code;
    m.WasFacing = card.Facing;
    m.WasDepth = card.depth;
    m.WasImgNum = card.ImgNum;
    m.WasX = card.x;
    m.WasY = card.y;
    m.WasAngle = card.angle;
    return m;
}

void ScrApplyMove(Game& g, const Move& made) {
    const int64_t sentBefore = g.MsgNumSend;
    Move m = made;
    // A client cannot put a card into a hand: it asks the host, and the card waits.
    if (MoveCard* c = std::get_if<MoveCard>(&m); c && IsClient(g) && c->Code == CardIntoHand) {
        c->Code = CardGone;
        c->IntoHand = rt::None;
    }
    std::visit([&g](const auto& v) { Change(g, v); }, m);
    g.TableSaveDue = true;
    ScrSendMove(g, m, ScrMoveRoute(g));
    Remove(g, m);
    ScrUndoRecord(g, m, sentBefore);
}

std::string ScrMoveText(const Move& m) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MoveFlip>)
                out << "flip " << v.Target << " facing " << 1 - v.WasFacing;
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
        },
        m);
    return out.str();
}
