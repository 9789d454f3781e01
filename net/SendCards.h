#pragma once
// Sends of cards and decks to the peers. A device alone sends nothing; these are the places
// where the replication of the table will send, and do nothing until it exists.

#include <cstdint>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjCard;
struct ObjDeck;

// The client id that addresses every peer.
constexpr int64_t AllClients = -1;

// A card's move (code) towards a hand (by number, 0 none) or a deck (by NetId, -4 none).
void ScrSendCard(Game& g, ObjCard& self, int64_t ClientId, int Code, int DestHand,
                 int64_t DestDeck);
// A deck's place and state; Remove 1 = it is gone; DroppedOn = the object it was dropped on.
void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove,
                 rt::InstId DroppedOn = rt::None);
// A deck's card numbers.
void ScrSendDeckCards(Game& g, ObjDeck& self, int64_t ClientId);
// Tells the peers to play the shuffle animation of this deck or hand.
void ScrSendShuffle(Game& g, rt::Instance& self);
// A client asks the host to sort this deck or hand (BySuit 1) or by number (0).
void ScrSendSort(Game& g, rt::Instance& self, int BySuit);
// A client asks the host to turn this deck over.
void ScrSendDeckFlip(Game& g, ObjDeck& self);
