#pragma once
// Sends of hands and their cards to the peers. A device alone sends nothing; these are the
// places where the replication of the table will send, and do nothing until it exists.

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "net/SendPlayers.h"

struct ObjHand;

// The hand's cards, with their origins (which are then reset).
void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId);
// A hand's state (its facing and its list) to one client or to every peer.
void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId);
// A client asks the host to turn this hand over.
void ScrSendHandFlip(Game& g, ObjHand& self);
