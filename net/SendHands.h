#pragma once
// Sends of hands and their cards to the peers. A device alone sends nothing; these are the
// places where the replication of the table will send, and do nothing until it exists.

#include <cstdint>
#include <string>

#include "game/Game.h"

struct ObjHand;

// The whole table, to one client or to every peer (ClientId -1).
void ScrSendEverything(Game& g, int64_t ClientId);
// A client asks the host for a hand of this player with this PIN (-1 none) and name.
void ScrSendHandCreate(Game& g, int Pin, const std::string& Name);
// The hand's cards, with their origins (which are then reset).
void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId);
// A hand's state (its facing and its list) to one client or to every peer.
void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId);
// A client asks the host to turn this hand over.
void ScrSendHandFlip(Game& g, ObjHand& self);
