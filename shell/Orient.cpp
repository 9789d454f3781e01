#include "shell/Orient.h"

#include <algorithm>

#include "game/View.h"
#include "table/Hands.h"

namespace {

void TurnView(Game& g, int next, int prev) {
    if (g.Room() != RoomTable) return;
    g.TableView.angle += ScrOrientTurn(next, prev);
}

// Fits the room's view to a window of W x H that is landscape or portrait.
void Refit(Game& g, int W, int H, bool landscape) {
    g.ResizeTableSurface(W, H);
    rt::View& v = g.TableView;
    if (g.Room() == RoomTitle) {
        v.h = H * (v.w / W);
    } else if (g.Room() == RoomTable) {
        const double cx = v.CentreX(), cy = v.CentreY();
        // The longer side goes along the window's longer side. The other side follows the
        // window's aspect, so that one scale serves both axes even after a desktop window
        // was resized to another shape.
        v.w = landscape ? std::max(v.w, v.h) : std::min(v.w, v.h);
        v.h = v.w * H / W;
        v.x = cx - v.w / 2;
        v.y = cy - v.h / 2;
    }
}

}  // namespace

double ScrOrientTurn(int next, int prev) {
    // Rows: the new orientation; columns: the previous one.
    static constexpr double Turn[4][4] = {
        {0, -90, -180, 90},
        {90, 0, -90, 180},
        {180, 90, 0, -90},
        {-90, -180, 90, 0},
    };
    if (next < 0 || next > 3 || prev < 0 || prev > 3) return 0;
    return Turn[next][prev];
}

void ScrOrientLand(Game& g, int Previous) {
    TurnView(g, 0, Previous);
}
void ScrOrientPort(Game& g, int Previous) {
    TurnView(g, 1, Previous);
}
void ScrOrientLandFlip(Game& g, int Previous) {
    TurnView(g, 2, Previous);
}
void ScrOrientPortFlip(Game& g, int Previous) {
    TurnView(g, 3, Previous);
}
void ScrOrientLandBoth(Game& g, int W, int H) {
    Refit(g, W, H, true);
}
void ScrOrientPortBoth(Game& g, int W, int H) {
    Refit(g, W, H, false);
}

int ScrOrientChange(Game& g, int Orientation) {
    const int W = g.P.WindowW(), H = g.P.WindowH();
    g.WinW = W;
    g.WinH = H;
    const int o = Orientation;
    if (((o == 0 || o == 2) && W < H) || ((o == 1 || o == 3) && W > H)) return g.Orient;
    switch (o) {
        case 0:
            ScrOrientLand(g, g.Orient);
            ScrOrientLandBoth(g, W, H);
            break;
        case 2:
            ScrOrientLandFlip(g, g.Orient);
            ScrOrientLandBoth(g, W, H);
            break;
        case 1:
            ScrOrientPort(g, g.Orient);
            ScrOrientPortBoth(g, W, H);
            break;
        case 3:
            ScrOrientPortFlip(g, g.Orient);
            ScrOrientPortBoth(g, W, H);
            break;
        default:
            return g.Orient;
    }
    for (rt::Instance* inst : g.All<rt::Instance>()) inst->Reorient(g, W, H);
    ScrHandsArrange(g);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    return o;
}
