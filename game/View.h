#pragma once
// The mapping between screen pixels and table units, and the requests that redraw the
// cached screen-layer image. Every subsystem maps and requests through these.

#include <array>

#include "game/Game.h"
#include "runtime/Instance.h"

// Table units to screen pixels through the table view, without gesture offsets.
std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y);
// Screen pixels to table units, the exact inverse.
std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y);

// Asks for the screen-layer image to be drawn again (Mode 1), kept (0), or drawn with the
// hands inside the table image while things are carried (-1).
void ScrGuiDrawEnable(Game& g, int Mode);

// Gives the table and its view the sizes a saved table or layout holds and starts the view
// afresh: centred on the table, not turned, the device's orientation applied again at the
// next frame. A view far closer than the pinch can zoom is widened about its centre.
void ScrSetTableSize(Game& g, double TableW, double TableH, double ViewW, double ViewH);

// The angle a carried thing shows in the window for a table angle.
double ScrCarriedAngle(const Game& g, double TableAngle);
// A thing on the table takes the look it would have carried, for as long as this lives
// (to start an animation in window pixels, or to place icons by it): at its window place,
// or at the window point At, at the window's scale, turned with the view. Its table look comes back
// after.
class ScreenPose {
  public:
    ScreenPose(Game& g, rt::Instance& o);
    ScreenPose(Game& g, rt::Instance& o, std::array<double, 2> At);
    ~ScreenPose();
    ScreenPose(const ScreenPose&) = delete;
    ScreenPose& operator=(const ScreenPose&) = delete;

  private:
    rt::Instance& obj_;
    double x_, y_, xs_, ys_, a_;
};
