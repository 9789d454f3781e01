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

// What a table being written may still hold, so that the writer never writes what the
// reader refuses: the cards still allowed, and how many hands are written (seats lie within
// them).
struct TableBudget {
    size_t cards = MostCards;
    int hands = 0;
};
// The value as its field may hold it: a number clamped to the field's bounds (an angle
// beyond them turned back by whole turns, a value that is not finite made 0 first), a whole
// number rounded, a text cut to its most bytes at a character's start, a list of cards cut
// to what the budget still allows (and taken from it), a seat kept within the hands written
// (a player's seat beyond them is no seat).
rt::Value ScrFitField(const FieldSpec& f, const rt::Value& v, TableBudget& b);
// Writes an instance's saved fields as item i (i < 0: a kind saved once), each fitted.
template <class T>
void ScrSaveFieldsFitted(rt::DsMap& m, const FieldList<T>& list, const Game& g, const T& self,
                         int i, TableBudget& b) {
    for (const Field<T>& f : list.fields)
        if (f.key)
            m.Set(ScrFieldKey(f.key, i),
                  ScrFitField(f, f.saved ? f.saved(g, self) : f.get(self), b));
}

// Writes every loose card and then "CardCount", every deck and then "DeckCount" into a map:
// at most as many as a saved table may hold, the cards within the budget.
void ScrSaveCardsAndDecks(rt::DsMap& m, const Game& g, TableBudget& b);
// Writes the table's and the view's sizes into a map.
void ScrSaveTableSize(rt::DsMap& m, const Game& g);
