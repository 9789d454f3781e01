#pragma once
// What a device does with the players, the table settings and the players' words once the
// transport has taken them in order: the player records and table settings of a full
// resend, the host's notifications, text messages, a client's hand request at the host and
// the host's refusal of one.
//
// Each receiver gets a datagram whose size and sender the transport has checked and whose
// number it has taken; it still reads every field through a bounds-checked reader, and a
// field that does not read drops the message.

#include <cstddef>
#include <cstdint>

#include "game/Game.h"

// Registers the receivers below with the transport (g.NetTakers).
void ScrPlayerTakersSetup(Game& g);

// Client: 16 clears the table and starts the player table again from the host's row; 17
// appends a row, and marks this device's seat when the row is its own.
void ScrRcvPlayerData(Game& g, const uint8_t* TempBuffer, size_t BuffSize);
// Client: the host's table lock, hand view and table size (26).
void ScrRcvGlobalSettings(Game& g, const uint8_t* TempBuffer, size_t BuffSize);
// Client: a notice from the host (31); kind 0 tells that a player joined.
void ScrRcvNotification(Game& g, const uint8_t* TempBuffer, size_t BuffSize);
// Both sides: a text message (38). The host passes a client's message on to every client
// and queues it for its player; a client queues the messages of the others.
void ScrRcvTextMsg(Game& g, const uint8_t* TempBuffer, size_t BuffSize, int64_t Sender);
// Host: a client asks for a hand (20) for its own player (name "") or a player by name.
void ScrRcvHandRequest(Game& g, const uint8_t* TempBuffer, size_t BuffSize, int64_t Sender);
// Client: the host refused a hand request (30); the requester is told.
void ScrRcvHandReject(Game& g, const uint8_t* TempBuffer, size_t BuffSize);
