#pragma once
// The carry: cards and decks lifted off the table live in window pixels while the finger
// carries them, drawn on the screen layer. This is the one place that turns a thing's pose
// from table units into the window's and back, starts a carry, moves the carried set with
// the finger, and keeps it across an interruption (a second finger, a peer's change).

#include <array>
#include <optional>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjCard;
struct ObjCardDeckParent;
struct ObjDeck;
struct ObjHandCard;

// Makes a card or deck on the table Carried: screen position plus Offset pixels on both
// axes (kept as InitX, InitY), the screen's scale, the view's angle added, SelectCol tint.
void ScrSelectCardMove(Game& g, ObjCardDeckParent& self, double Offset);
// The way back: a carried thing's pose in table units again (position through the view,
// scale 1, the view's angle taken off).
void ScrCarryLand(Game& g, ObjCardDeckParent& self);
// Where a carried thing would lie on the table, read without landing it: its place through
// the view and its angle with the view's taken off.
struct CarriedOnTable {
    double x = 0, y = 0, angle = 0;
};
CarriedOnTable ScrCarriedOnTable(const Game& g, const rt::Instance& self);
// Runs for the card or deck that starts being carried: hands the carried things to the
// screen layer (the layer's end becomes the pointer's object) and brings the trash target
// for a player who may delete.
void ScrSelectGuiSurface(Game& g, rt::Instance& self);
// Every carried thing follows the finger at (rx, ry): its pick-up place plus the finger's
// way since the press, which is also the offset of the screen-layer image.
void ScrCarryFollow(Game& g, double rx, double ry);
// Every carried thing turns with the two fingers' line, now in direction `dir` (degrees):
// each keeps the angle to the line it had when the turn began (InitAngle).
void ScrCarryTurnWith(Game& g, double dir);
// The carried set follows the two fingers: each thing turns with their line as in
// ScrCarryTurnWith, and the set turns by `turn` degrees about the window's centre and moves
// by (ShiftX, ShiftY) pixels from where it was picked up.
void ScrCarryTurnAbout(Game& g, double dir, double turn, double ShiftX, double ShiftY);
// Takes cards off a deck that is dragged while Pressed or Selected: the selection window
// (the top card when Pressed) becomes carried cards, the first one the pointer's object.
// An empty deck is carried itself.
void ScrGetCardsFromDeck(Game& g, ObjDeck& self);
// Turns the hand card into a table card in State (carried at once when State is Carried);
// returns the new card, or nullptr when the card is not in its hand's list.
ObjCard* ScrHandCard2Table(Game& g, ObjHandCard& self, int State);

// Puts every carried card and deck down where it is shown and remembers it in KeepList.
void ScrCardsKeep(Game& g);
// Ends the pointer action and picks the kept things up again; with the two finger positions
// (table units) they turn with the fingers afterwards.
void ScrCardsKept(Game& g, std::optional<std::array<double, 2>> MousePos = std::nullopt,
                  std::optional<std::array<double, 2>> MousePos2 = std::nullopt);
