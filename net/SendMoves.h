#pragma once
// The one place a move made on this device leaves it: written as the messages the peers
// read, to the host from a client, to every client from a host.

#include "game/Game.h"
#include "table/Move.h"

void ScrSendMove(Game& g, const Move& m, MoveRoute To);
