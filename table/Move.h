#pragma once
// Moves: every change that a player's action makes to the table is one value of this small
// closed set, made by input and the buttons and applied by ScrApplyMove. The apply decides,
// in this one place, what the device's role asks for: alone, the table changes; on a host,
// the table changes and the move is sent on to every client; on a client, a move that the
// host must decide (a shuffle, a sort, a hand turned over, a card asked into a hand) leaves
// the table alone and goes to the host, and the others change the table and go to the host.
//
// Each move carries what it replaced, so that it can be undone.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/Fields.h"
#include "game/Game.h"
#include "runtime/Instance.h"

// A card, deck or hand turned over.
struct MoveFlip {
    rt::InstId Target = rt::None;
    int WasFacing = 0;
};

// A deck's or a hand's order mixed up (Sort -1), or sorted by suit (1) or by number (0).
struct MoveOrder {
    rt::InstId Target = rt::None;
    int Sort = -1;
    std::vector<double> WasList;  // the order before
};

// A deck locked (1) or unlocked (0) for the players without the dealer right.
struct MoveLock {
    rt::InstId Deck = rt::None;
    int Locked = 0;
};

// An empty deck filled with a shuffled pack.
struct MoveFill {
    rt::InstId Deck = rt::None;
    std::vector<double> WasList;
};

// A card's move, as the peers are told it: laid on the table or turned (Code 0), taken away
// (1, or asked into DestHand by a client), put into the deck DestDeck (2), put into the hand
// DestHand (3).
struct MoveCard {
    rt::InstId Card = rt::None;
    int Code = 0;
    int DestHand = 0;                // Code 3 (and a client's request): the hand's number
    rt::InstId IntoDeck = rt::None;  // Code 2: the deck
    rt::InstId IntoHand = rt::None;  // Code 3: the hand
    int WasFacing = 0, WasDepth = 0, WasImgNum = 0;  // the card it was
    double WasX = 0, WasY = 0, WasAngle = 0;
};
// The card codes the peers are told.
constexpr int CardLaid = 0, CardGone = 1, CardIntoDeck = 2, CardIntoHand = 3;

// A deck's place and cards, or its removal (Remove 1); DroppedOn is what a client dropped it
// on, for the host to merge.
struct MoveDeck {
    rt::InstId Deck = rt::None;
    int Remove = 0;
    rt::InstId DroppedOn = rt::None;
    std::vector<double> WasList;
};

// A hand's cards changed (a drop, a deal): the peers get the hand's list and its cards'
// origins.
struct MoveHandCards {
    rt::InstId Hand = rt::None;
};

// The seats, their names and PINs, or the table's size changed: the peers get the whole
// table again. A seat given a PIN names it (Pin, Name): a client asks the host for it.
struct MoveSeats {
    int Pin = -1;
    std::string Name;
    double WasTableW = 0, WasTableH = 0;
};

// Every card, deck and hand card taken off the table; the hands stay, empty. The peers get
// the whole table again.
struct MoveClear {};

// The table laid out anew from a saved layout: every loose card, deck and hand card gives way
// to the layout's cards and decks (items of ObjCardFields and ObjDeckFields), the hands stay,
// empty, and the table and its view take the layout's sizes. The peers get the whole table
// again.
struct MoveLayout {
    std::vector<SavedItem> Cards, Decks;
    double TableW = 0, TableH = 0, ViewW = 0, ViewH = 0;
    // The table it replaced: its cards and decks, each hand's card numbers (index 0 first),
    // its sizes.
    std::vector<SavedItem> WasCards, WasDecks;
    std::vector<std::pair<rt::InstId, std::vector<double>>> WasHands;
    double WasTableW = 0, WasTableH = 0, WasViewW = 0, WasViewH = 0;
};

// A struct rather than an alias, so that a lower layer can name it (game/Calls.h).
struct Move : std::variant<MoveFlip, MoveOrder, MoveLock, MoveFill, MoveCard, MoveDeck,
                           MoveHandCards, MoveSeats, MoveClear, MoveLayout> {
    using variant::variant;
};

// Who a move goes to once applied.
enum class MoveRoute { Nobody, Host, AllClients };

struct ObjCard;
// A card's move of the given code, with the card as it is now for what it replaced.
MoveCard ScrCardMove(const ObjCard& card, int Code);

// A layout move that lays out the given cards, decks and sizes in place of the table as it
// is now (which it keeps as what it replaced).
MoveLayout ScrLayoutMove(const Game& g, std::vector<SavedItem> Cards, std::vector<SavedItem> Decks,
                         double TableW, double TableH, double ViewW, double ViewH);

// Applies a move to this device's table and hands it to the send seam.
void ScrApplyMove(Game& g, const Move& m);

// Where a move made on this device goes: nowhere alone, to the host from a client, to every
// client from a host.
MoveRoute ScrMoveRoute(const Game& g);

// One line that names the move and its fields, as the send seam records it.
std::string ScrMoveText(const Move& m);
