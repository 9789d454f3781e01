#pragma once
// Saved layouts: the table's loose cards and decks, and its and the view's sizes, kept under
// a name as one file in "SaveFiles/". Loading a layout lays it out again and deals its card
// numbers anew among its places, so that it sets up a fresh game. Hands are no part of it.

#include <string>
#include <string_view>
#include <vector>

#include "game/Game.h"
#include "runtime/DsMap.h"
#include "runtime/Instance.h"
#include "table/Move.h"

// The folder of the layout files; a layout's file name is its name, nothing added.
constexpr const char* LayoutFolder = "SaveFiles/";
// The name a layout is saved under when none was typed.
constexpr const char* NoNameEntered = "NoNameEntered";
// The longest name a layout file may have. Typed names are at most 20 characters; a file
// copied in from elsewhere may be longer.
constexpr size_t MostLayoutNameBytes = 200;

// Whether Name can be a layout's file name and names nothing outside "SaveFiles/": not
// empty, no "/", "\" or NUL, not starting with "." (so neither "." nor ".."), at most
// MostLayoutNameBytes. Every load, save and delete asks this first.
bool ScrLayoutNameOk(std::string_view Name);
// The storage name of a layout's file ("SaveFiles/" + Name).
std::string ScrLayoutFile(const std::string& Name);

// The layout of the current table as the map its file holds.
rt::DsMap ScrLayoutToMap(const Game& g);
// Saves the current table as the layout Name, replacing any of that name: the writer
// thread writes it, and once it is on the disk a notice tells the player. A name the file
// layer refuses saves nothing and says so at once; a write that fails says so once it has
// failed. Returns whether the layout was handed to the writer. Listing, loading and deleting
// layouts wait for the layouts still on their way first.
bool ScrSaveSetup(Game& g, const std::string& Name);

// What became of a load.
enum class LayoutLoad { Loaded, Missing, Refused };
// Loads the layout Name: the whole file is read and checked first; then every loose card,
// deck and hand card gives way to the layout's cards and decks (the hands stay, empty), the
// table and the view take its sizes and the card numbers are dealt anew (ScrRandomCards).
// A file that is missing, cannot be read as a map or holds keys out of range changes
// nothing on the table, is left as it is, and a notice names it.
LayoutLoad ScrLoadSetup(Game& g, const std::string& Name);
// The text of the notice for a layout that could not be loaded.
std::string ScrLayoutRefusedText(const std::string& Name);
constexpr const char* LayoutRefusedFirstLine = "The layout";

// Shuffles the card numbers among all places of a layout: first the loose cards, in their
// order, then every deck's list from index 0, deck by deck. Every place keeps its count and
// the multiset of numbers stays the same.
void ScrRandomCards(Game& g, MoveLayout& Layout);

// Asks for a layout's name; the answer goes to timer 0 of the caller (the save button).
void ScrGetSaveName(Game& g, rt::Instance& caller);

// The names of the saved layouts, in the order the directory search gives them (byte-wise),
// leaving out any file the file layer would refuse to read as a layout.
std::vector<std::string> ScrLayoutNames(const Game& g);
// Whether "SaveFiles/" holds at least one layout.
bool ScrLayoutsExist(const Game& g);
// Deletes the layout Name at once. Returns whether no such file is left; when one is, a
// notice says so.
bool ScrDeleteLayout(Game& g, const std::string& Name);

// The notice of a saved layout: centred at (half the screen's width, a quarter of its
// height), 600 x 250 pixels times GuiScale, drifting down a pixel a frame, for 2 s.
constexpr const char* LayoutSavedText = "Saved layout as#";
constexpr const char* LayoutNotSavedText = "Could not save#the layout";
constexpr double LayoutNoticeW = 600, LayoutNoticeH = 250, LayoutNoticeSeconds = 2;
