#pragma once
// Sends of hands and their cards to the peers. The host owns the hands: it sends them to
// every client; a client only asks the host to turn one over.

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "net/SendPlayers.h"

struct ObjHand;

// Whether a seat shows its cards' backs to everybody but its owner (the table does not
// reveal hands, and the seat is not reversed): watchers are then sent no faces of it.
bool ScrHidesFaces(const Game& g, const ObjHand& hand);
// The hand's cards in parts, with their origins (which are then reset).
void ScrSendHandCards(Game& g, ObjHand& self, int64_t ClientId);
// What every device but a seat's controller is sent as the PIN of a seat that has one: a
// PIN as any receiver reads it, which tells only that there is one.
constexpr int HiddenPin = 0;
// A hand's state (its number, name, facing, controller and PIN), then its cards. The PIN
// itself goes only to the controller's device.
void ScrSendHand(Game& g, ObjHand& self, int64_t ClientId);
