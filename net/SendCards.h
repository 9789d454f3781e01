#pragma once
// Sends of cards and decks to the peers. A device alone sends nothing. A host sends to every
// client; a client sends to the host, which decides and sends the result on.

#include <cstdint>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjCard;
struct ObjDeck;

// The client id that addresses every peer.
constexpr int64_t AllClients = -1;

// Parts of the card lists: a hand's cards go sixteen to a message, a deck's two hundred.
constexpr int HandCardsPart = 16, DeckCardsPart = 200;
// How many parts a list of Count entries takes: every part but the last is full, and the
// last holds what is left (so an exact multiple ends with an empty part).
inline int ScrListParts(int Count, int PartSize) {
    return Count / PartSize + 1;
}

// The card or deck that carries this NetId here, or nullptr.
ObjCard* ScrFindCardNet(Game& g, int64_t NetId);
ObjDeck* ScrFindDeckNet(Game& g, int64_t NetId);

// A card's move (code) towards a hand (by number, 0 none) or a deck (by NetId, -4 none).
// The host sends it and then the cards of the hand and the deck it came from; a client adds
// the card's place in the list it came from and sends it to the host.
void ScrSendCard(Game& g, ObjCard& self, int64_t ClientId, int Code, int DestHand,
                 int64_t DestDeck);
// A deck's place and state; Remove 1 = it is gone; DroppedOn = the object it was dropped on.
// The host sends its cards after it.
void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove,
                 rt::InstId DroppedOn = rt::None);
// A deck's card numbers, bottom first, in parts.
void ScrSendDeckCards(Game& g, ObjDeck& self, int64_t ClientId);
// The host's answer to a client's card: the cards of the hand and the deck it came from go
// to everybody, the card's host NetId (HostCard, -4 when none was found or made) to that
// client alone, and a step-over of that message number to the others.
void ScrSendCardRcvd(Game& g, int64_t ClientId, int64_t ClientCard, int64_t HostCard,
                     int SourceHand, int64_t SourceDeck);
// A client's own record of where its waiting cards were taken from follows the list the
// host will change when it takes this one: cards taken from the same hand further along
// move one place down, cards taken from the destination hand one place up. Cards taken from
// decks keep their places: the host takes one deck card at a time, each at its own index.
void ScrAdjustListIndexes(Game& g, const ObjCard& self, int DestHand);
