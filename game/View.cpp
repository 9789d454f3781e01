#include "game/View.h"

namespace {

rt::ViewMap TableMap(const Game& g) {
    return {g.TableView, static_cast<double>(g.WinW), static_cast<double>(g.WinH)};
}

}  // namespace

std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y, int ViewNum) {
    (void)ViewNum;  // every caller maps through the table view
    std::array<double, 2> out{};
    TableMap(g).ToTarget(X, Y, out[0], out[1]);
    return out;
}

std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y, int ViewNum) {
    (void)ViewNum;
    std::array<double, 2> out{};
    TableMap(g).FromTarget(X, Y, out[0], out[1]);
    return out;
}

void ScrGuiDrawEnable(Game& g, int Mode) {
    if (Mode == 1) {
        // A plain redraw request never ends the mode in which hands go into the table image.
        g.GuiDraw = (g.HandsOnSurface == 1 || g.GuiDraw == -1) ? -1 : 1;
    } else {
        g.GuiDraw = (Mode > 0) - (Mode < 0);
    }
}
