#pragma once
// Two fingers: a pinch zooms, turns and moves the view; on carried cards they turn and move
// the group.

#include <array>

#include "game/Game.h"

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
