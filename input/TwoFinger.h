#pragma once
// Two fingers: a pinch zooms, turns and moves the view; on carried cards they turn and move
// the group.

#include <array>

#include "game/Game.h"

// A pinch shows no less than this many table units on the view's shorter side (and no more
// than the table's diagonal).
constexpr double MinViewSide = 150;
// Two fingers count as still in a frame in which the turn changes by less than StillTurn
// degrees, the zoom by less than StillScale and the shift by less than StillShift pixels on
// both axes; held still that long, they lift the selection to turn it.
constexpr double StillTurn = 2;
constexpr double StillScale = 0.1;
constexpr double StillShift = 5;
constexpr double StillTwoFingerSeconds = 0.5;

// The mouse wheel turns `notches` with the pointer at (x, y) in window pixels: the view zooms
// in (positive) or out by WheelStep a notch about that point, within the pinch's limits.
// Nothing happens while a gesture, a pop-up or the text input holds the pointer.
constexpr double WheelStep = 1.1;
void ScrWheelZoom(Game& g, double notches, double x, double y);

// The second pointer comes down (codes 10, 9 and 6). MousePos/MousePos2 in table units,
// the raw positions in window pixels.
void ScrMousePress2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                    double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2);
// Every frame both pointers stay down (code 5).
void ScrMouseHold2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                   double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2);
// Either pointer goes up (codes 3, -2, -3, -4, -5).
void ScrMouseRelease2(Game& g, double MouseRawX, double MouseRawY, double MouseRawX2,
                      double MouseRawY2);
