#pragma once
// Settling the table at the end of a release: pressed things become selected, drop-target
// marks are cleared, and everything carried is put down (into the hand or deck it was
// dropped on, merged with the card or deck under it, or laid on the table clear of the
// others), sent to the peers and animated from where it was shown to where it lies.

#include <array>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjCardDeckParent;

// Settles every card, deck, hand and hand card after a release.
void ScrDeselectAllCards(Game& g);
// Puts the carried cards and decks down; Target is the deck or card they were dropped on
// (rt::None for the bare table).
void ScrDeselectCardsAvoid(Game& g, rt::InstId Target);
// Animates a card or deck lying in table units from the screen position Coords to where it
// is shown now (nothing plays when the two are the same pixel).
void ScrDeselectTween(Game& g, ObjCardDeckParent& self, std::array<double, 2> Coords);
// Clamps the card or deck into the table; 1 if it had to move. Does nothing (0) while both
// pointers are down.
int ScrMoveWithinTable(Game& g, ObjCardDeckParent& self);
// An angle rounded to the nearest multiple of 5 degrees, halves away from zero.
double ScrAngleGrid(double a);
