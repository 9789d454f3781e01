#pragma once
// The table's autosave and its restore.

#include "game/Game.h"

// A full pack of card numbers in random order: 0..51, or 0..53 with the jokers.
std::vector<double> ScrShuffledPack(Game& g);
// Rebuilds the table from "Autosave.Tavlio", or starts a fresh table when there is none.
// Cards, decks and hands are still to be built, so for now there is nothing to rebuild
// and the fresh table's pack has no deck to lie in.
void ScrLoadTable(Game& g);
