#pragma once
// A plain-text account of one device's state, for replays and bug reports: the room, the
// window, the table view and size, and one line per live instance in creation order. Two
// runs that behave alike give the same text; a change of behaviour changes it.

#include <string>

#include "game/Game.h"

// The whole account, one fact a line. Numbers are rounded to three decimals so that the
// text does not hang on the last bits of a computation.
std::string ScrDumpState(const Game& g);

// Appends " name=value" to a line of the account (kinds use these in Describe).
void ScrDumpField(std::string& out, const char* name, double value);
void ScrDumpField(std::string& out, const char* name, const std::string& value);

// Writes the account to a file; false when it cannot be written.
bool ScrDumpStateToFile(const Game& g, const std::string& path);
