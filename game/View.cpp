#include "game/View.h"

#include <algorithm>
#include <cmath>

namespace {

rt::ViewMap TableMap(const Game& g) {
    return {g.TableView, static_cast<double>(g.WinW), static_cast<double>(g.WinH)};
}

}  // namespace

std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y) {
    std::array<double, 2> out{};
    TableMap(g).ToTarget(X, Y, out[0], out[1]);
    return out;
}

std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y) {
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

namespace {

// A view whose shorter side is less than this part of the table's longer side is widened
// (zoomed out, about its centre) when it is restored: closer than that, every frame draws
// the table's border tens of thousands of pixels long (a frame of the software renderer
// takes a second). The pinch never zooms closer than 150 units (3.75% of the largest
// table); only a window of more than 27:1 starts closer (the start-up view's shorter side
// is the table's side times the window's short side over 1.2 times its long side).
constexpr double ClosestViewPart = 0.03;

}  // namespace

void ScrSetTableSize(Game& g, double TableW, double TableH, double ViewW, double ViewH) {
    g.TableW = TableW;
    g.TableH = TableH;
    const double widen =
        std::max(1.0, ClosestViewPart * std::max(TableW, TableH) / std::min(ViewW, ViewH));
    g.TableView.w = ViewW * widen;
    g.TableView.h = ViewH * widen;
    g.TableView.x = (g.TableW - g.TableView.w) / 2;
    g.TableView.y = (g.TableH - g.TableView.h) / 2;
    g.TableView.angle = 0;
    g.MaxTable = std::max(g.TableW, g.TableH);
    g.ViewExtra = (std::hypot(g.TableW, g.TableH) - g.MaxTable) / 2;
    g.Orient = -1;
}

double ScrCarriedAngle(const Game& g, double TableAngle) {
    return TableAngle + g.TableView.angle;
}

ScreenPose::ScreenPose(Game& g, rt::Instance& o) : ScreenPose(g, o, ScrGetWinPos(g, o.x, o.y)) {}

ScreenPose::ScreenPose(Game& g, rt::Instance& o, std::array<double, 2> At)
    : obj_(o), x_(o.x), y_(o.y), xs_(o.xscale), ys_(o.yscale), a_(o.angle) {
    o.x = At[0];
    o.y = At[1];
    o.xscale = o.yscale = g.WinW / g.TableView.w;
    o.angle = ScrCarriedAngle(g, a_);
}

ScreenPose::~ScreenPose() {
    obj_.x = x_;
    obj_.y = y_;
    obj_.xscale = xs_;
    obj_.yscale = ys_;
    obj_.angle = a_;
}
