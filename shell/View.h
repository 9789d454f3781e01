#pragma once
// The screen and the table: the mapping between screen pixels and table units, the
// device's orientation, and the composition of each frame from two cached images (the
// table image and the screen-layer image).

#include <array>

#include "runtime/Instance.h"
#include "shell/Game.h"

// Table units to screen pixels through the table view (ViewNum 0), without gesture offsets.
std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y, int ViewNum = 0);
// Screen pixels to table units, the exact inverse.
std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y, int ViewNum = 0);

// The angle the table view turns by when the device goes from orientation prev to next
// (0 for no change, and from -1).
double ScrOrientTurn(int next, int prev);

int ScrOrientChange(Game& g, int Orientation);
void ScrOrientLand(Game& g, int Previous);
void ScrOrientLandFlip(Game& g, int Previous);
void ScrOrientPort(Game& g, int Previous);
void ScrOrientPortFlip(Game& g, int Previous);
void ScrOrientLandBoth(Game& g, int W, int H);
void ScrOrientPortBoth(Game& g, int W, int H);

void ScrGuiDrawEnable(Game& g, int Mode);
// Runs for the card or deck that starts being carried: hands the carried things to the
// screen layer.
void ScrSelectGuiSurface(Game& g, rt::Instance& self);

// Switches the outer view on for the next table render: a square of 2 x MaxTable units
// around the table, rendered into a small image that fills in around the cached table image
// while it is panned, zoomed or turned.
void ScrOuterViewSetUp(Game& g);

// Creates the table room's drawing objects.
void ScrCreateTableLayers(Game& g);

// Depths that order the screen pass: the table image first, then the screen-layer image
// between its two markers, the final pass above all.
constexpr int DepthTable = 100000;
constexpr int DepthGuiBegin = 90000;
constexpr int DepthGuiEnd = -90000;

struct ObjTable : rt::Instance {
    int State = 1;  // 1 idle, 6 pressed, 2 panning or zooming
    void Create(Game& g) override;
    void DrawTable(Game& g) override;
    void DrawScreen(Game& g) override;
    void DrawTop(Game& g) override;

    // The border along the table's edges, drawn on the table layer or, while the resize
    // control is held, on the screen from the table's mapped corners.
    void DrawBorderTable(Game& g);
    void DrawBorderScreen(Game& g);
    // Corners at (x1, y1) and (x2, y2), sides sideW and sideH long, in the current layer.
    void DrawBorder(Game& g, double x1, double y1, double x2, double y2, double sideW,
                    double sideH);
    // Draws the overlay over the whole current target (the window or the table image).
    void DrawOverlay(Game& g);
};

struct ObjGuiLayerBegin : rt::Instance {
    void Create(Game& g) override;
    void DrawScreen(Game& g) override;
};

struct ObjGuiLayerEnd : rt::Instance {
    int State = 1;  // 1 idle, 2 carrying
    rt::InstId FocusObj = rt::None;
    void Create(Game& g) override;
    void DrawScreen(Game& g) override;
};
