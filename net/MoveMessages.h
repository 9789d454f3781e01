#pragma once
// A move as the messages the peers read, and a message read back into the move it says.
//
// The writer names what a move changes as the peers know it (a card's or a deck's NetId, a
// hand's number) and writes what the move does: a card's pose, code and destination, a
// deck's place, face and lock, a list's order. What a message carries beside that (a turned
// deck's place and cards) comes from this device's table. The reader finds what a message
// names on this device's table and gives the move that makes the table show what the
// message says; a message that says only what the table shows already gives none. So the
// messages a move is written as, read back on the table it was made on, give the move again.

#include <cstdint>
#include <vector>

#include "game/Game.h"
#include "net/Messages.h"
#include "runtime/Value.h"
#include "table/Move.h"

struct ObjCard;
struct ObjDeck;
struct ObjHand;

// One message before it is numbered: its code and the values of its fields, in the order of
// the code's description toward its reader.
struct WireMsg {
    uint8_t code = 0;
    std::vector<rt::Value> values;
    // A host's message for one client alone (its player id; -1 every client): the others
    // are told to step over its number.
    int64_t only = -1;
    // A host's message that shows faces a watcher may not see (the cards of a seat showing
    // its backs, the order of a face-down deck): watchers get it with the faces blanked.
    bool hidesFaces = false;
};

// The messages a move made on this device is written as, toward the other side of its role
// (a host writes to its clients, a client to its host); none alone. A move of the whole
// table (the seats, a clear, a layout) is written from a host as the whole table.
std::vector<WireMsg> ScrMoveMessages(Game& g, const Move& m);
// Numbers each message, sends it to its receivers and keeps it for resending. The origins of
// the hand cards whose hand's cards were sent are forgotten: they travel once.
void ScrSendMessages(Game& g, const std::vector<WireMsg>& msgs);

// The move one message says about this device's table, read toward the side its layout
// names (a host reads what clients send, a client what its host sends). False when it names
// nothing here, or says only what the table shows.
bool ScrReadMove(Game& g, const NetMsg& in, Move& out);
// The move that messages say one after another, read on the table as it is before any of
// them: a deck's cards fold into the move of that deck before them, and several moves are
// made as one.
bool ScrReadMoves(Game& g, const std::vector<NetMsg>& in, Move& out);
// The card or deck an applied move made (a card taken onto the table, a deck put on it), as
// the apply returns it; none for other moves.
rt::InstId ScrMadeBy(const Move& applied);
// The message as its reader takes it: written by its code's description and read back.
bool ScrWireRead(const Game& g, const WireMsg& w, NetMsg& out);

// ---- the messages of one thing, as the senders and the writer build them ----

// The whole table, from a host: the player records, the table settings, every hand, every
// deck and every card from the bottom of the stack up (each receiver puts each arriving card
// on top, so the stacking comes out the same).
std::vector<WireMsg> ScrEverythingMessages(Game& g);
// A card's message and, from a host, the cards of the hand and the deck it came from.
std::vector<WireMsg> ScrCardMessages(Game& g, const ObjCard& c, int Code, int DestHand,
                                     int64_t DestDeck, double X, double Y, double Angle,
                                     int Facing);
std::vector<WireMsg> ScrCardMessages(Game& g, const ObjCard& c, int Code, int DestHand,
                                     int64_t DestDeck);

// A card's move (code) towards a hand (by number, 0 none) or a deck (by NetId, -4 none), at
// its pose on the table and with its face; from a client, with its place in the list it
// came from.
WireMsg ScrCardMessage(Game& g, const ObjCard& c, int Code, int DestHand, int64_t DestDeck,
                       double X, double Y, double Angle, int Facing);
// The same at the card's own pose and face.
WireMsg ScrCardMessage(Game& g, const ObjCard& c, int Code, int DestHand, int64_t DestDeck);
// A deck's place, face and lock (Remove 1: it is gone), and what a client dropped it on.
WireMsg ScrDeckMessage(Game& g, const ObjDeck& d, int Remove, int64_t DroppedOn, double X, double Y,
                       double Angle, int Facing, int Locked);
WireMsg ScrDeckMessage(Game& g, const ObjDeck& d, int Remove, int64_t DroppedOn = -4);
// A deck's card numbers, bottom first, in parts.
std::vector<WireMsg> ScrDeckCardsMessages(int64_t NetId, const std::vector<double>& Cards,
                                          bool FaceDown);
// A hand's cards in parts, with their origins.
std::vector<WireMsg> ScrHandCardsMessages(Game& g, const ObjHand& h);
// A hand's state with its face: the PIN hidden to everybody, then, when it has one, the
// PIN itself to its controller alone.
std::vector<WireMsg> ScrHandMessages(Game& g, const ObjHand& h, int Facing);
