#pragma once
// The one place a move made on this device leaves it: recorded in order, then handed to the
// sends of the replication (which do nothing until it exists).

#include "game/Game.h"
#include "table/Move.h"

void ScrSendMove(Game& g, const Move& m, MoveRoute To);
