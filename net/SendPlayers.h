#pragma once
// Sends of the players, the table settings and the players' requests to the peers: the full
// resend that every change to the whole table ends with, and a client's hand request.

#include <cstdint>
#include <string>

#include "game/Game.h"

// The whole table, to one client or to every peer (ClientId -1).
void ScrSendEverything(Game& g, int64_t ClientId);
// A client asks the host for a hand of this player with this PIN (-1 none) and name.
void ScrSendHandCreate(Game& g, int Pin, const std::string& Name);
// A text message from the player ClientId to every player.
void ScrSendMsg(Game& g, int64_t ClientId, const std::string& Text);
