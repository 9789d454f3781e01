#pragma once
// The table room's drawing objects: the table image and its border, the outer image that
// fills in around it while it moves, and the two markers between which the screen layer
// is drawn into its own cached image.

#include "game/Game.h"
#include "runtime/Instance.h"

// Depths that order the screen pass: the table image first, then the screen-layer image
// between its two markers, the final pass above all.
constexpr int DepthTable = 100000;
constexpr int DepthGuiBegin = 90000;
constexpr int DepthGuiEnd = -90000;

// Creates the table room's drawing objects.
void ScrCreateTableLayers(Game& g);

// Switches the outer view on for the next table render: a square of 2 x MaxTable units
// around the table, rendered into a small image that fills in around the cached table image
// while it is panned, zoomed or turned.
void ScrOuterViewSetUp(Game& g);

// The table's states: at rest, pressed (still, so far a tap), moving (panned or zoomed).
constexpr int TableAtRest = 1, TablePressed = 6, TableMoving = 2;
// The screen layer's end: at rest, or carrying what the finger took.
constexpr int LayerAtRest = 1, LayerCarrying = 2;

struct ObjTable : rt::Instance {
    int State = TableAtRest;
    // While the resize handle is held, the border follows it on the screen.
    bool BorderOnScreen = false;
    void Create(Game& g) override;
    bool OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept);
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);
    void OnPress2(Game& g, const rt::TwoPointers& p);
    void OnHold2(Game& g, const rt::TwoPointers& p);
    void OnRelease2(Game& g, const rt::TwoPointers& p);
    void DrawTable(Game& g) override;
    void DrawScreen(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;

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
    // The cached screen-layer image has the window's size: a new window needs a new one.
    void Reorient(Game& g, int w, int h) override;
};

struct ObjGuiLayerEnd : rt::Instance {
    int State = LayerAtRest;
    rt::InstId FocusObj = rt::None;
    void Create(Game& g) override;
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);
    void OnPress2(Game& g, const rt::TwoPointers& p);
    void OnHold2(Game& g, const rt::TwoPointers& p);
    void OnRelease2(Game& g, const rt::TwoPointers& p);
    void DrawScreen(Game& g) override;
    void Describe(std::string& out) const override;
};
