#pragma once
// The table's autosave and its restore.

#include "game/Game.h"

// A full pack of card numbers in random order: 0..51, or 0..53 with the jokers.
std::vector<double> ScrShuffledPack(Game& g);
// The file that keeps the table between runs.
constexpr const char* AutosaveFile = "Autosave.Tavlio";
// Writes the whole table to "Autosave.Tavlio", replacing the previous file. A client writes
// nothing: its table mirrors the host's. (Still to be built: does nothing yet.)
void ScrSaveTable(Game& g);
// Clears the table and rebuilds it from "Autosave.Tavlio", or, when there is none, starts a
// fresh table: one shuffled full pack at the centre of the view. Reading the file back
// comes with the autosave itself; until then an existing file leaves the table empty.
void ScrLoadTable(Game& g);
