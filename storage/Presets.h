#pragma once
// The three layouts the app offers from the first run on: a ring of cards around a deck, a
// solitaire set-up and a deck with a discard pile. They are ordinary layout files, which
// the player may load, replace or delete like his own.

#include "game/Game.h"
#include "runtime/DsMap.h"

// The presets' names, which are their file names in "SaveFiles/".
constexpr const char* PresetCircleName = "Ring of Cards";
constexpr const char* PresetSolitaireName = "Solitaire";
constexpr const char* PresetDeckDiscardName = "Deck and Discard";

// Each preset's map, as its file holds it.
rt::DsMap ScrPresetCircleMap();
rt::DsMap ScrPresetSolitaireMap();
rt::DsMap ScrPresetDeckDiscardMap();

// Each writes its preset, replacing a file of the same name.
void ScrPresetCircle(Game& g);
void ScrPresetSolitaire(Game& g);
void ScrPresetDeckDiscard(Game& g);
// Writes the three presets, in that order. The table room calls it at every start until
// the first tutorial panel has been dismissed, so a deleted preset comes back until then.
void ScrPresetLayouts(Game& g);
