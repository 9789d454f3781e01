#pragma once
// Moves: every change that a player's action makes to the table is one value of this small
// closed set, made by input and the buttons and applied by ScrApplyMove. The apply decides,
// in this one place, what the device's role asks for: alone, the table changes; on a host,
// the table changes and the move is sent on to every client; on a client, a move that the
// host must decide (a shuffle, a sort, a hand turned over, a card asked into a hand) leaves
// the table alone and goes to the host, and the others change the table and go to the host.
//
// A move is a whole value: it says what the table holds after it (a card's pose, a deck's
// place and cards, a list's order, a hand's cards, the seats and sizes) and what it replaced.
// Applying it sets what it says, so it gives the same table wherever it is applied.
// ScrInverse gives the move that puts back what it replaced: applied right after it, the
// table is as it was before, down to the ids and the creation order of the things it took
// away (they come back as themselves).
//
// For an undo, keep the move ScrApplyMove returns (it holds what the apply decided and made)
// and apply its inverse. A drag is two moves: the pick-up (a card taken off a deck or out of
// a hand, CardTaken, kept on this device) and the drop, whose inverse lays the card back
// where it was picked up; undo both, the drop first. A deal is one compound move.
//
// Things are named by their instance ids on this device (a receiver names them by the ids
// it found for the sender's NetIds). A move made here is made by the Scr...Move makers below
// from the table as it is, then applied; what the peers are told comes from the table after
// the apply.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/Fields.h"
#include "game/Game.h"
#include "runtime/Instance.h"
#include "table/Cards.h"

// A card, deck or hand turned over: Facing the side it shows after (-1: the other side of
// WasFacing).
struct MoveFlip {
    rt::InstId Target = rt::None;
    int WasFacing = 0;
    int Facing = -1;
    int NewFacing() const { return Facing < 0 ? 1 - WasFacing : Facing; }
    bool operator==(const MoveFlip&) const = default;
};

// A deck's or a hand's order mixed up (Sort -1), or sorted by suit (1) or by number (0).
// The lists hold a deck's card numbers, or a hand's hand card ids, index 0 first. A move
// whose List is not yet a new order of WasList (a peer's request, decided here) gets its
// order when it is applied (ScrOrderMove).
struct MoveOrder {
    rt::InstId Target = rt::None;
    int Sort = -1;
    std::vector<double> WasList{};  // the order before
    std::vector<double> List{};     // the order after
    bool operator==(const MoveOrder&) const = default;
};

// A deck locked (1) or unlocked (0) for the players without the dealer right.
struct MoveLock {
    rt::InstId Deck = rt::None;
    int Locked = 0;
    int WasLocked = 1;
    bool operator==(const MoveLock&) const = default;
};

// An empty deck filled with a shuffled pack: List is the pack, in its shuffled order.
struct MoveFill {
    rt::InstId Deck = rt::None;
    std::vector<double> WasList{};
    std::vector<double> List{};
    bool operator==(const MoveFill&) const = default;
};

// The card codes the peers are told: laid on the table or turned (0), taken away (1, or
// asked into DestHand by a client), put into the deck IntoDeck (2), put into the hand
// IntoHand (3). CardTaken (4) stays on this device: a card comes onto the table from the
// deck FromDeck or the hand FromHand (a pick-up, a deal; the peers learn where it came from
// when it is put down), or from nowhere (a card taken away, brought back).
constexpr int CardLaid = 0, CardGone = 1, CardIntoDeck = 2, CardIntoHand = 3, CardTaken = 4;

// A card's move. What it was: its pose before (Was...), and for CardTaken where it came from
// (FromDeck or FromHand and its index there). What it does: its pose after (X, Y, Angle,
// Depth, Facing; laid and taken), or where it went (IntoDeck at IntoIndex, IntoHand at
// IntoIndex as the hand card HandCard). Raise: every other loose card goes this much deeper
// first (a card laid on top raises them by 1).
struct MoveCard {
    rt::InstId Card = rt::None;
    int Code = 0;
    int DestHand = 0;                // Code 3 (and a client's request): the hand's number
    rt::InstId IntoDeck = rt::None;  // Code 2: the deck
    rt::InstId IntoHand = rt::None;  // Code 3: the hand
    int WasFacing = 0, WasDepth = 0, WasImgNum = 0;  // the card it was
    double WasX = 0, WasY = 0, WasAngle = 0;
    // The pose after: table units and degrees.
    double X = 0, Y = 0, Angle = 0;
    int Depth = 0, Facing = 0;
    int Raise = 0;
    // Code 2: the card's index in the deck's list after (-1: on top); code 3: in the hand's
    // list (0: first).
    int IntoIndex = -1;
    // Code 4: where it came from and its index there (a hand: the hand card HandCard).
    rt::InstId FromDeck = rt::None, FromHand = rt::None;
    int FromIndex = -1;
    // Codes 3 and 4 from a hand: the hand card (None: a new one, for code 3).
    ThingId HandCard{};
    // The card itself, to make it again (code 4 from nowhere, and every inverse).
    ThingId Self{};
    bool operator==(const MoveCard&) const = default;
};

// A deck's move: put down, merged or given cards (Remove 0), taken away (1), or put (back)
// on the table as itself (-1). Set: the move says the deck's place and cards after (X, Y,
// Angle, List); unset, it only tells the peers the deck as it lies. DroppedOn is what a
// client dropped it on, for the host to merge.
struct MoveDeck {
    rt::InstId Deck = rt::None;
    int Remove = 0;
    rt::InstId DroppedOn = rt::None;
    std::vector<double> WasList{};
    bool Set = false;
    double X = 0, Y = 0, Angle = 0;
    std::vector<double> List{};
    double WasX = 0, WasY = 0, WasAngle = 0;
    // The deck itself, to make it again: who it is, which way up, whether locked.
    ThingId Self{};
    int Facing = 0, Locked = 1;
    bool operator==(const MoveDeck&) const = default;
};

// A hand's cards changed (a drop, a deal): the peers get the hand's list and its cards'
// origins. The cards themselves move by card moves; this one tells (LayOut: it lays the
// hand's cards out first, as a deal does for each hand it serves).
struct MoveHandCards {
    rt::InstId Hand = rt::None;
    bool LayOut = false;
    bool operator==(const MoveHandCards&) const = default;
};

// One seat as a seats move leaves it.
struct SeatValue {
    rt::InstId Hand = rt::None;
    int HandNumber = 0;
    std::string HandName{};
    int Pin = -1;
    int64_t ControlId = 0;
    bool operator==(const SeatValue&) const = default;
};

// The seats, their names and PINs, or the table's size changed: the peers get the whole
// table again. A seat given a PIN names it (Pin, Name): a client asks the host for it.
// Sized: the move sets the table's size (TableW, TableH); Seats (when not empty): each
// listed hand's number, name, PIN and controller after, WasSeats before.
struct MoveSeats {
    int Pin = -1;
    std::string Name{};
    double WasTableW = 0, WasTableH = 0;
    bool Sized = false;
    double TableW = 0, TableH = 0;
    std::vector<SeatValue> Seats{}, WasSeats{};
    bool operator==(const MoveSeats&) const = default;
};

// What a clear took off the table, to put it back as it was: every loose card and deck
// (items of ObjCardFields and ObjDeckFields) with who each was, and each hand's cards
// (numbers, index 0 first, and who each hand card was).
struct HandHeld {
    rt::InstId Hand = rt::None;
    std::vector<double> Cards{};
    std::vector<ThingId> Ids{};  // empty: new hand cards
    bool operator==(const HandHeld&) const = default;
};
struct TableContents {
    std::vector<SavedItem> Cards{}, Decks{};
    std::vector<ThingId> CardIds{}, DeckIds{};  // empty: new things
    std::vector<HandHeld> Hands{};
    bool operator==(const TableContents&) const = default;
};

// Every card, deck and hand card taken off the table; the hands stay, empty. The peers get
// the whole table again. Was: what was on it.
struct MoveClear {
    TableContents Was{};
    bool operator==(const MoveClear&) const = default;
};

// The table laid out anew from a saved layout: every loose card, deck and hand card gives way
// to the layout's cards and decks (items of ObjCardFields and ObjDeckFields), the hands stay,
// empty, and the table and its view take the layout's sizes. The peers get the whole table
// again. The undo of a layout or a clear is a layout too: it lays back what was there, as
// itself (CardIds, DeckIds, and the hand cards of Hands).
struct MoveLayout {
    std::vector<SavedItem> Cards{}, Decks{};
    double TableW = 0, TableH = 0, ViewW = 0, ViewH = 0;
    // The table it replaced: its cards and decks, each hand's card numbers (index 0 first),
    // its sizes.
    std::vector<SavedItem> WasCards{}, WasDecks{};
    std::vector<std::pair<rt::InstId, std::vector<double>>> WasHands{};
    double WasTableW = 0, WasTableH = 0, WasViewW = 0, WasViewH = 0;
    // Who the laid things are (empty: new ones), and the hand cards laid into hands.
    std::vector<ThingId> CardIds{}, DeckIds{};
    std::vector<HandHeld> Hands{};
    // Who the replaced things were (parallel to WasCards, WasDecks and WasHands), so that the
    // inverse brings them back as themselves.
    std::vector<ThingId> WasCardIds{}, WasDeckIds{};
    std::vector<std::vector<ThingId>> WasHandIds{};
    bool operator==(const MoveLayout&) const = default;
};

struct Move;

// Moves made as one (a deal: each card off the deck into its hand): applied in order, undone
// as a whole, in the reverse order. Moves compare field by field (a move read back from the
// messages it is written as equals the move).
struct MoveMany {
    std::vector<Move> Moves;
    bool operator==(const MoveMany& o) const;
};

// A struct rather than an alias, so that a lower layer can name it (game/Calls.h).
struct Move : std::variant<MoveFlip, MoveOrder, MoveLock, MoveFill, MoveCard, MoveDeck,
                           MoveHandCards, MoveSeats, MoveClear, MoveLayout, MoveMany> {
    using variant::variant;
};

// Who a move goes to once applied.
enum class MoveRoute { Nobody, Host, AllClients };

struct ObjCard;
struct ObjDeck;
struct ObjHand;

// ---- makers: a move from the table as it is now ----

// A card's move of the given code, with the card as it is now for what it replaced and,
// until the caller says otherwise, for its pose after.
MoveCard ScrCardMove(const ObjCard& card, int Code);
// The card laid at a pose: (X, Y, Angle, Depth) after, Was... as the card is now.
MoveCard ScrCardLaidMove(const ObjCard& card, double X, double Y, double Angle, int Depth);
// Cards taken off the top part of a deck onto the table at the deck's pose: one move per card,
// from index Start on (each card leaves the list at Start, the next takes its place). The
// cards get the ids the device gives next.
std::vector<MoveCard> ScrTakeFromDeckMoves(const Game& g, const ObjDeck& deck, int Start,
                                           int Count);
// A deck's move with the deck as it is now for what it replaced (unset: it tells).
MoveDeck ScrDeckMove(const ObjDeck& deck, int Remove);
// The same deck move saying where the deck lies after and what it holds.
MoveDeck ScrDeckMoveTo(const ObjDeck& deck, double X, double Y, double Angle,
                       std::vector<double> List);
// The target deck's or hand's order after Sort (-1 mixed up with the device's random
// numbers, 1 by suit, 0 by number); its List empty when the target is neither.
MoveOrder ScrOrderMove(Game& g, rt::InstId Target, int Sort);
// The deck filled with a pack (with the jokers when "Jokers" is 1), mixed up.
MoveFill ScrFillMove(Game& g, const ObjDeck& deck);
// One card off the top of the deck into every hand, in the deal order (ScrDealOrder), as one
// compound move: for each hand the card taken off (its ids set aside now), put into the hand,
// and the hand laid out and told.
MoveMany ScrDealMove(Game& g, const ObjDeck& deck);
// Every card, deck and hand card as they are now, to clear the table.
MoveClear ScrClearMove(const Game& g);
// A layout move that lays out the given cards, decks and sizes in place of the table as it
// is now (which it keeps as what it replaced).
MoveLayout ScrLayoutMove(const Game& g, std::vector<SavedItem> Cards, std::vector<SavedItem> Decks,
                         double TableW, double TableH, double ViewW, double ViewH);
// The table's new size as a seats move, with the size it had (WasW x WasH).
MoveSeats ScrTableSizeMove(const Game& g, double WasW, double WasH);
// The hand's seat given a PIN (a client asks the host for it with the seat's name).
MoveSeats ScrPinMove(const Game& g, const ObjHand& hand, int Pin);
// The seats as they are now (each hand's number, name, PIN and controller).
std::vector<SeatValue> ScrSeatValues(const Game& g);

// ---- applying and undoing ----

// Applies a move to this device's table and hands it to the send seam. Returns the move as
// applied: with the order a host decided, the ids of what it made, and, on a client, a card
// asked into a hand as the request it became. That is the move to keep for an undo.
Move ScrApplyMove(Game& g, const Move& m);

// Applies a move to the table alone: what ScrApplyMove does to the table of a device that
// plays alone, without telling anyone (returned as applied). Tests apply moves to a table
// with it.
Move ScrMoveOnTable(Game& g, const Move& m);

// The move that gives back the table a move replaced: applied right after the move, the
// table is as it was before it (the things it took away come back with their ids, creation
// order and NetIds). The inverse of a compound move undoes its parts in reverse order. A move
// that only tells the peers (a hand's cards, a deck move that is not Set, a seats move that
// is neither Sized nor lists Seats) is its own inverse. Undo applies the inverse when the
// table still shows what the move made.
Move ScrInverse(const Move& m);

// Where a move made on this device goes: nowhere alone, to the host from a client, to every
// client from a host.
MoveRoute ScrMoveRoute(const Game& g);

// One line that names the move and its fields, as the send seam records it.
std::string ScrMoveText(const Move& m);
