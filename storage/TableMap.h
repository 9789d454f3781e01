#pragma once
// Reading a saved table back: the autosave and a saved layout are maps of the same keys (a
// layout holds only the loose cards, the decks and the sizes). Each is read whole and
// checked against the kinds' field descriptions before anything on the table changes.

#include <string>
#include <vector>

#include "game/Fields.h"
#include "game/Game.h"
#include "runtime/DsMap.h"

// The table and view sizes, saved once.
extern const FieldList<Game> TableFields;

// A saved table as its file describes it, every value checked.
struct SavedTable {
    std::vector<SavedItem> Cards, Decks, Hands, Players;
    double TableW = 0, TableH = 0, ViewW = 0, ViewH = 0;
};

// What a map is read as: the whole table of the autosave, or a layout, whose counts of
// cards and decks may be missing (none of that kind) and which holds no hands or players.
enum class TableKind { Whole, Layout };

// Reads and checks the map as a table of that kind. "" when it is one, else why not (the
// first key found missing or out of range, or a count that does not match the items).
std::string ScrReadTableMap(const rt::DsMap& map, TableKind kind, SavedTable& t);

// Writes every loose card and then "CardCount", every deck and then "DeckCount" into a map.
void ScrSaveCardsAndDecks(rt::DsMap& m, const Game& g);
// Writes the table's and the view's sizes into a map.
void ScrSaveTableSize(rt::DsMap& m, const Game& g);
