#pragma once
// The grid functions of the player table. The first three work on any grid; the fourth
// names the sender of a datagram from its address and port.

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "runtime/Grid.h"

// The first row whose cell in column GridX equals Val, or -1. A text Val compares with
// each cell's text (so a numeric cell matches its decimal form); a number compares as a
// number.
int ScrGridSearch(const rt::Grid& Grid, int GridX, const rt::Value& Val);
// Removes row GridY, ordering the rest by column GridX: the row's key becomes 4294967295,
// the grid is sorted by that column (rows with equal keys keep their order) and shrunk by
// its last row.
void ScrGridDeleteLine(rt::Grid& Grid, int GridX, int GridY);
// How many rows hold a number greater than Val in column GridX.
int ScrGridCountGreater(const rt::Grid& Grid, int GridX, double Val);
// The player id of the first row of the player table with this address and port, or -1.
int64_t ScrGridGetId(const Game& g, const std::string& Addr, double Port);
// Cuts the player table back to one row describing this device: seat 0, its own id and
// name, no address, the dealer right, not connected.
void ScrPlayerRowReset(Game& g);
