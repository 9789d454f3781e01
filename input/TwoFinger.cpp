#include "input/TwoFinger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/Talk.h"
#include "game/Tween.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "input/Pointer.h"
#include "input/Press.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/TableLayer.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

// The line of the two pointers: its direction (degrees, counter-clockwise, y down) and
// length in table units, and its midpoint in window pixels.
struct FingerLine {
    double dir = 0, len = 0, mx = 0, my = 0;
};

FingerLine LineOf(std::array<double, 2> p0, std::array<double, 2> p1, double rx0, double ry0,
                  double rx1, double ry1) {
    FingerLine l;
    l.dir = std::atan2(-(p1[1] - p0[1]), p1[0] - p0[0]) / DegToRad;
    l.len = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
    l.mx = (rx0 + rx1) / 2;
    l.my = (ry0 + ry1) / 2;
    return l;
}

// The same line from the raw positions alone, through the table view.
FingerLine LineOfRaw(const Game& g, double rx0, double ry0, double rx1, double ry1) {
    return LineOf(ScrGetViewPos(g, rx0, ry0), ScrGetViewPos(g, rx1, ry1), rx0, ry0, rx1, ry1);
}

bool IsSelection(int s) {
    return s == CardState::Pressed || s == CardState::PressedWhole || s == CardState::Selected ||
           s == CardState::SelectedWhole;
}

// Every card and deck marked as a drop target loses the mark.
void DropTargetsIdle(Game& g) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::DropTarget) continue;
        c->State = CardState::Idle;
        c->blend = rt::White;
        g.TableRedraw = true;
    }
}

// The view with a zoom by Z and a turn by `turn` applied about its centre.
rt::View Zoomed(rt::View v, double Z, double turn) {
    v.x += v.w * (Z - 1) / Z * 0.5;
    v.y += v.h * (Z - 1) / Z * 0.5;
    v.w /= Z;
    v.h /= Z;
    v.angle += turn;
    return v;
}

std::array<double, 2> ThroughView(const Game& g, const rt::View& v, double sx, double sy) {
    rt::ViewMap m{v, static_cast<double>(g.WinW), static_cast<double>(g.WinH)};
    std::array<double, 2> t{};
    m.FromTarget(sx, sy, t[0], t[1]);
    return t;
}

// Moves the view v so that the table point that lay under the gesture's start midpoint lies
// under (mx, my), both seen through v.
void FollowMidpoint(const Game& g, rt::View& v, double mx, double my) {
    const auto A = ThroughView(g, v, g.InitX, g.InitY);
    const auto B = ThroughView(g, v, mx, my);
    v.x -= B[0] - A[0];
    v.y -= B[1] - A[1];
}

// Moves the view as little as needed to bring the table point under the screen centre into
// the table rectangle; returns that move in table units.
std::array<double, 2> CentreIntoTable(const Game& g, rt::View& v) {
    const double cx = v.CentreX(), cy = v.CentreY();
    const double dx = std::clamp(cx, 0.0, g.TableW) - cx, dy = std::clamp(cy, 0.0, g.TableH) - cy;
    v.x += dx;
    v.y += dy;
    return {dx, dy};
}

// The pinch's view may show no less than MinViewSide units and no more than the table's
// diagonal on its shorter side.
void ClampZoom(Game& g) {
    const double diagonal = g.MaxTable + 2 * g.ViewExtra;
    const double m = std::min(g.TableView.w, g.TableView.h) / g.ZoomScale;
    if (m > diagonal)
        g.ZoomScale *= m / diagonal;
    else if (m < MinViewSide)
        g.ZoomScale *= m / MinViewSide;
}

// The carried things follow the line: each turns with it, and the group turns about the
// screen centre and moves with the midpoint.
void TurnCarried(Game& g, const FingerLine& l) {
    g.ZoomAngle = ScrAngleDiff(g.InitAngle, l.dir);
    g.ZoomX = l.mx - g.InitX;
    g.ZoomY = l.my - g.InitY;
    ScrCarryTurnAbout(g, l.dir, g.ZoomAngle, g.ZoomX, g.ZoomY);
}

void PressTable(Game& g, ObjTable& table, const FingerLine& l) {
    const rt::InstId id = table.id;
    if (table.State == TableMoving) {
        // The one-finger pan so far is committed. A finger that only rested on the table
        // is no tap: the selection stays, for the fingers may be about to turn it.
        ScrMouseEvent(g, PointerLift);
    }
    ObjTable* t = g.Find<ObjTable>(id);
    if (!t) return;
    g.MouseSelect = id;
    g.InitAngle = l.dir;
    g.InitScale = std::max(l.len, 1.0);
    g.InitX = l.mx;
    g.InitY = l.my;
    g.ZoomX = g.ZoomY = g.ZoomAngle = 0;
    g.ZoomScale = 1;
    g.SelectTimer = 0;
    t->State = TablePressed;
    ScrOuterViewSetUp(g);
}

void PressCarrying(Game& g, ObjGuiLayerEnd& end, std::array<double, 2> p0, std::array<double, 2> p1,
                   const FingerLine& l) {
    DropTargetsIdle(g);
    // The trash target takes no part in a turn: what is turned is put down, never deleted.
    if (ObjDelete* d = g.First<ObjDelete>()) d->blend = rt::White;
    if (end.State == LayerCarrying) {
        const rt::InstId lead = end.FocusObj;
        ScrCardsKeep(g);
        ScrCardsKept(g, p0, p1);
        if (rt::Instance* L = g.Find<rt::Instance>(lead)) ScrSelectGuiSurface(g, *L);
    }
    g.InitAngle = l.dir;
    g.InitX = l.mx;
    g.InitY = l.my;
    g.ZoomX = g.ZoomY = g.ZoomAngle = 0;
    g.SelectTimer = 0;
}

// The selection is lifted and carried, led by `lead`; the second-finger press then runs
// again on the carry, which puts the things down and picks them up with the fingers' line.
void PressCardOrDeck(Game& g, ObjCardDeckParent& lead) {
    if (lead.State != CardState::Carried)
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (IsSelection(c->State)) ScrSelectCardMove(g, *c, 0);
    ScrSelectGuiSurface(g, lead);
    if (g.Find<ObjGuiLayerEnd>(g.MouseSelect))
        ScrMouseEvent(g, PointerCode(PointerStaysDown, PointerWentDown));
}

void HoldTable(Game& g, ObjTable& table, const FingerLine& l) {
    ScrDestroyCardTweens(g);
    if (table.State != TableMoving) {
        table.State = TableMoving;
        // Icons would float over cards that the zoom moves away from under them.
        for (ObjIconParent* i : g.All<ObjIconParent>()) g.Destroy(*i);
        ScrGuiDrawEnable(g, 1);
    }
    const double angle0 = g.ZoomAngle, scale0 = g.ZoomScale, x0 = g.ZoomX, y0 = g.ZoomY;

    g.ZoomAngle = ScrAngleDiff(g.InitAngle, l.dir);
    g.ZoomScale = std::max(l.len, 1.0) / g.InitScale;
    ClampZoom(g);

    // Where the released view would lie: zoomed and turned about the centre, moved so the
    // start midpoint's table spot is under the fingers' midpoint, the centre kept on the
    // table. The cached image is shifted by what that move looks like on the screen.
    rt::View v = Zoomed(g.TableView, g.ZoomScale, g.ZoomAngle);
    FollowMidpoint(g, v, l.mx, l.my);
    const auto d = CentreIntoTable(g, v);
    const double s = g.WinW / v.w, a = v.angle * DegToRad;
    const double kx = s * (d[0] * std::cos(a) + d[1] * std::sin(a));
    const double ky = s * (d[1] * std::cos(a) - d[0] * std::sin(a));
    g.ZoomX = (l.mx - g.InitX) - kx;
    g.ZoomY = (l.my - g.InitY) - ky;

    const bool still = std::abs(ScrAngleDiff(angle0, g.ZoomAngle)) < StillTurn &&
                       std::abs(g.ZoomScale - scale0) < StillScale &&
                       std::abs(g.ZoomX - x0) < StillShift && std::abs(g.ZoomY - y0) < StillShift;
    if (!still) {
        g.SelectTimer = 0;
        return;
    }
    if (++g.SelectTimer != Game::Frames(StillTwoFingerSeconds)) return;

    // Held still: the zoom so far is applied and the selection is lifted to be turned.
    ScrMouseEvent(g, PointerCode(PointerStaysDown, PointerWentUp));
    ObjCardDeckParent* lead = nullptr;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (IsSelection(c->State)) {
            lead = c;
            break;
        }
    if (!lead) lead = g.First<ObjCardDeckParent>();
    // With nothing on the table the fingers simply start a new pinch.
    g.MouseSelect = lead ? lead->id : rt::None;
    ScrMouseEvent(g, PointerCode(PointerStaysDown, PointerWentDown));
}

FingerLine LineOf(const rt::TwoPointers& p) {
    return LineOf(p.first.table, p.second.table, p.first.x, p.first.y, p.second.x, p.second.y);
}

}  // namespace

// ---- each kind's two-finger gesture ----

void ObjTable::OnPress2(Game& g, const rt::TwoPointers& p) {
    PressTable(g, *this, LineOf(p));
}

void ObjTable::OnHold2(Game& g, const rt::TwoPointers& p) {
    HoldTable(g, *this, LineOf(p));
}

void ObjTable::OnRelease2(Game& g, const rt::TwoPointers& p) {
    ClampZoom(g);
    rt::View v = Zoomed(g.TableView, g.ZoomScale, g.ZoomAngle);
    const double mx = (p.first.x + p.second.x) / 2, my = (p.first.y + p.second.y) / 2;
    FollowMidpoint(g, v, mx, my);
    CentreIntoTable(g, v);
    g.TableView = v;
    g.ZoomAngle = 0;
    g.ZoomScale = 1;
    g.ZoomX = g.ZoomY = 0;
    State = TableAtRest;
}

void ObjGuiLayerEnd::OnPress2(Game& g, const rt::TwoPointers& p) {
    PressCarrying(g, *this, p.first.table, p.second.table, LineOf(p));
}

void ObjGuiLayerEnd::OnHold2(Game& g, const rt::TwoPointers& p) {
    if (State != LayerCarrying) return;
    ScrDestroyCardTweens(g);
    TurnCarried(g, LineOf(p));
}

void ObjGuiLayerEnd::OnRelease2(Game& g, const rt::TwoPointers& p) {
    // The carried things are put down where the fingers show them, by a plain release on
    // their lead: no snap, no trash target.
    if (State == LayerCarrying)
        TurnCarried(g, LineOfRaw(g, p.first.x, p.first.y, p.second.x, p.second.y));
    g.ZoomAngle = 0;
    g.ZoomX = g.ZoomY = 0;
    State = LayerAtRest;
    DropTargetsIdle(g);
    if (ObjDelete* d = g.First<ObjDelete>()) d->blend = rt::White;
    g.MouseSelect = FocusObj;
    ScrMouseEvent(g, PointerLift);
}

void ObjCardDeckParent::OnPress2(Game& g, const rt::TwoPointers&) {
    PressCardOrDeck(g, *this);
}

void ObjCardDeckParent::OnHold2(Game& g, const rt::TwoPointers& p) {
    ScrCarryTurnWith(g, LineOf(p).dir);
}

void ObjCardDeckParent::OnRelease2(Game& g, const rt::TwoPointers&) {
    DropTargetsIdle(g);
    ScrMouseEvent(g, PointerLift);
}

void ScrMousePress2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                    double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2) {
    if (!g.Find<rt::Instance>(g.MouseSelect)) {
        ScrSelectObject(g, MousePos, MouseRawX, MouseRawY);
        // Both fingers came down at once on a card or deck: it is pressed as by one finger.
        if (ObjCardDeckParent* c = g.Find<ObjCardDeckParent>(g.MouseSelect);
            c && c->State == CardState::Idle)
            c->State = CardState::Pressed;
    }
    if (rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect))
        ScrPress2On(g, *sel,
                    {{MousePos, MouseRawX, MouseRawY}, {MousePos2, MouseRawX2, MouseRawY2}});
}

void ScrMouseHold2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                   double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2) {
    if (rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect))
        ScrHold2On(g, *sel,
                   {{MousePos, MouseRawX, MouseRawY}, {MousePos2, MouseRawX2, MouseRawY2}});
}

void ScrWheelZoom(Game& g, double notches, double x, double y) {
    if (notches == 0 || !std::isfinite(notches) || g.Room() != RoomTable) return;
    if (g.MouseSelect != rt::None || g.P.Pointer(0).down || g.P.Pointer(1).down) return;
    if (ScrTextInputOpen(g) || ScrPopupOpen(g)) return;
    g.ZoomScale = std::pow(WheelStep, std::clamp(notches, -20.0, 20.0));
    ClampZoom(g);
    rt::View v = Zoomed(g.TableView, g.ZoomScale, 0);
    g.ZoomScale = 1;
    // The table point under the pointer stays under it.
    const auto was = ThroughView(g, g.TableView, x, y);
    const auto now = ThroughView(g, v, x, y);
    v.x -= now[0] - was[0];
    v.y -= now[1] - was[1];
    CentreIntoTable(g, v);
    g.TableView = v;
    ScrIconsCardCreate(g);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 2);
}

void ScrMouseRelease2(Game& g, double MouseRawX, double MouseRawY, double MouseRawX2,
                      double MouseRawY2) {
    if (rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect))
        ScrRelease2On(g, *sel, {{{}, MouseRawX, MouseRawY}, {{}, MouseRawX2, MouseRawY2}});
    ScrIconsCardCreate(g);
    g.SelectTimer = 0;
    g.MouseSelect = rt::None;
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 2);
}
