#pragma once
// The table's autosave and its restore.

#include <string>

#include "game/Game.h"
#include "runtime/DsMap.h"

// A full pack of card numbers in random order: 0..51, or 0..53 with the jokers.
std::vector<double> ScrShuffledPack(Game& g);
// The file that keeps the table between runs.
constexpr const char* AutosaveFile = "Autosave.Tavlio";
// Writes the whole table to "Autosave.Tavlio", replacing the previous file (a whole new
// file each time: a save cut off at any point leaves the previous one). The frame takes a
// snapshot of the table and the writer thread writes it (Game::SaveLater). A client writes
// nothing: its table mirrors the host's.
void ScrSaveTable(Game& g);
// Writes the table when a move changed it since the last write (TableSaveDue), or when the
// view's size or the player table, which the save keeps too, changed; otherwise the file
// stays as it is. The end of a release asks for it, and a host after every datagram.
void ScrSaveTableWhenDue(Game& g);
// What became of the saved table: rebuilt; none there (a fresh pack); refused and kept
// aside beside where it was; refused or unreadable and left where it is.
enum class TableLoad { Restored, Fresh, KeptAside, LeftInPlace };
// Clears the table and rebuilds it from "Autosave.Tavlio", or, when there is none, starts a
// fresh table: one shuffled full pack at the centre of the view. A file that cannot be
// read, or whose keys are missing or out of range, is reported, set aside next to where it
// was (never overwritten) and the table starts fresh; nothing of it is half-applied. A save
// still on its way to the file is waited for first.
TableLoad ScrLoadTable(Game& g);

// The map ScrSaveTable writes, for the current table.
rt::DsMap ScrTableToMap(Game& g);
// "" when the map is a table ScrLoadTable can rebuild whole, else why not (the first key
// found missing or out of range).
std::string ScrCheckTableMap(const rt::DsMap& map);
