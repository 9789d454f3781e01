#pragma once
// The table of a network game as tests and benchmarks see it: what a player sees of a
// table, to compare two devices.

#include <cstdint>
#include <string>
#include <vector>

struct Game;

// What a player sees of the table, as lines: each card from the lowest in the stack to the
// topmost, with its number, face, place (whole table units and degrees) and network
// identity; each deck by network identity with its place, face, lock and cards; each hand by
// seat with its name, face, controller and cards. Two devices that agree show equal lines.
std::vector<std::string> TableSeen(Game& g);

// The card numbers on the table, loose, in decks and in hands, sorted.
std::vector<int> CardNumbers(Game& g);

// The id of this device's player.
int64_t PlayerId(Game& g);
