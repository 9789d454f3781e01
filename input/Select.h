#pragma once
// Which object a press belongs to and the marks of the drop target while things are
// carried. The hit tests they use are the device's shared geometry (game/Hit.h).

#include <array>
#include <vector>

#include "game/Game.h"
#include "game/Hit.h"
#include "runtime/Instance.h"

// The row of this device's player in PGrid when it is a client, else -1.
int ScrPermissionRow(const Game& g);

// Decides which object the press of pointer 0 belongs to and stores it in MouseSelect.
// MousePos: the press in table units; MouseRawX/Y in window pixels.
void ScrSelectObject(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);

// Marks while carrying, run by the object that leads the carry (self, in window pixels).
// Led by a card: the deck under the pointer (TempId = the deck it came from: marked
// without the tint) and the hand under the card.
void ScrSelectDeckHover(Game& g, rt::Instance& self, rt::InstId TempId, double RawX, double RawY);
// Led by a deck: the one card or deck under the pointer (none when two or more are).
void ScrSelectCardHover(Game& g, rt::InstId DeckId, double RawX, double RawY);
// The trash target, tinted while the pointer is on it (then no card or deck is a target).
void ScrSelectDeleteHover(Game& g, double RawX, double RawY);
