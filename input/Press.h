#pragma once
// What a finger does between going down and coming up: the press picks the gesture's
// object and changes its state; every frame of the hold then pans the table, lifts and
// carries the selection, pulls cards off a deck, swipes the row of hands, or, held still,
// turns into a long press that selects what the finger slides over.

#include <array>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjCardHandParent;
struct ObjCardDeckParent;
struct ObjHand;

// A press becomes a drag once the finger is more than this many pixels from where it went
// down, on either axis.
constexpr double DragDistance = 20;
// The long press and the still table, in seconds.
constexpr double LongPressSeconds = 0.4;
constexpr double StillTableSeconds = 0.5;
// A pan moving less than this many pixels a frame, on both axes, counts as still.
constexpr double StillStep = 5;

// The press of pointer 0: MousePos in table units, MouseRawX/Y in window pixels.
void ScrMousePress(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);
// Every frame pointer 0 stays down.
void ScrMouseHold(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);

// A card, deck or hand card takes NewState and the highlight; a deck's selection window
// becomes its top card.
void ScrSelectCard(Game& g, ObjCardHandParent& self, int NewState);
// The long press of a hold on a card, deck or hand card: 1 while it is in force (the
// caller does nothing else this frame), else 0.
int ScrSelectCardLong(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);

// Whether this device may move the deck (a client under the table lock without the dealer
// right may only pull cards off it).
bool ScrDeckMayMove(const Game& g);
// The swipe test of a hold on `hand` with the finger at (RawX, RawY): scrolls the hands
// and ends the gesture when the movement runs across the hand. True if it scrolled.
bool ScrHandSwipe(Game& g, const ObjHand& hand, double RawX, double RawY);
// The signed difference, in (-180, 180], from direction `from` to direction `to` (degrees).
double ScrAngleDiff(double from, double to);
