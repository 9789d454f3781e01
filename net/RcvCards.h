#pragma once
// What the host and the clients do with the messages about decks, cards and hands once they
// are taken in order. The host's copy of the table is the true one: it applies what a client
// asks for through the same moves and release as its own player's, and sends the result on;
// a client takes the host's messages as they come, except about what its own player holds.
//
// Every receiver takes the bytes of one whole numbered message, already read whole by its
// description in the transport, and the sender's player id.

#include <cstddef>
#include <cstdint>

#include "game/Game.h"

void ScrRcvDeck(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvDeckCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvCard(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvCardRcvd(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvShuffle(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvSort(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvFlip(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
// The hand state and the hand cards, at a client.
void ScrRcvHand(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);
void ScrRcvHandCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender);

// Registers the receivers above as the takers of their codes.
void ScrDefineTableTakers(Game& g);

// Whether the player with this id may delete things on the table: the host's own player,
// or one with the dealer right.
bool ScrMayDelete(const Game& g, int64_t PlayerId);

// Things that change the table under the host's player's hands are put down through the
// release, as if they had been carried there: what the host's player holds is set aside
// first and given back after, as it was. Target is the card or deck it was dropped on.
void ScrReleaseForPeer(Game& g, rt::InstId Thing, rt::InstId Target);
