#include "input/Select.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/View.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "net/PlayerTable.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "ui/Buttons.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;
// Candidates further than this many drawn heights from the point are not tested.
constexpr double HitReach = 2.2;

// The corners of an outline, in the units it lives in.
std::array<std::array<double, 2>, 4> Corners(const HitOutline& o) {
    const double c = std::cos(o.angle * DegToRad), s = std::sin(o.angle * DegToRad);
    auto at = [&](double lx, double ly) {
        return std::array<double, 2>{o.x + lx * c + ly * s, o.y - lx * s + ly * c};
    };
    return {at(o.left, o.top), at(o.right, o.top), at(o.right, o.bottom), at(o.left, o.bottom)};
}

// The outline's extent along the unit axis (ax, ay).
void Project(const std::array<std::array<double, 2>, 4>& pts, double ax, double ay, double& lo,
             double& hi) {
    lo = hi = pts[0][0] * ax + pts[0][1] * ay;
    for (const auto& p : pts) {
        const double v = p[0] * ax + p[1] * ay;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

int CardMaskSprite(Game& g) {
    return g.SpriteIndex("SprCardMask");
}

HitOutline OutlineWith(const Game& g, const rt::Instance& inst, int spr, double Scale) {
    HitOutline o;
    o.x = inst.x;
    o.y = inst.y;
    o.angle = inst.angle;
    if (spr < 0) return o;
    const rt::Sprite& s = static_cast<const rt::Runtime&>(g).Spr(spr);
    const double xs = inst.xscale * Scale, ys = inst.yscale * Scale;
    const double l = -s.ox * xs, r = (s.w - s.ox) * xs;
    const double t = -s.oy * ys, b = (s.h - s.oy) * ys;
    o.left = std::min(l, r);
    o.right = std::max(l, r);
    o.top = std::min(t, b);
    o.bottom = std::max(t, b);
    return o;
}

bool OwnBounds(Game& g, const rt::Instance& inst, double px, double py, bool& inside) {
    if (const auto* p = dynamic_cast<const ObjPopupParent*>(&inst)) {
        inside = p->Contains(g, px, py);
        return true;
    }
    if (const auto* m = dynamic_cast<const ObjMsg*>(&inst)) {
        inside = m->Contains(g, px, py);
        return true;
    }
    return false;
}

bool Hits(Game& g, const rt::Instance& inst, double px, double py, double Scale, int spr,
          bool bounded) {
    if (!inst.visible) return false;
    bool inside = false;
    if (spr < 0 && OwnBounds(g, inst, px, py, inside)) return inside;
    const HitOutline o = OutlineWith(g, inst, spr >= 0 ? spr : inst.sprite, Scale);
    if (bounded && std::hypot(px - o.x, py - o.y) > HitReach * o.Height()) return false;
    return ScrOutlineContains(o, px, py);
}

}  // namespace

HitOutline ScrOutlineOf(Game& g, const rt::Instance& inst, double Scale, int CardMask) {
    return OutlineWith(g, inst, CardMask == 1 ? CardMaskSprite(g) : inst.sprite, Scale);
}

std::array<double, 4> ScrOutlineBox(Game& g, const rt::Instance& inst, int CardMask) {
    const HitOutline o = ScrOutlineOf(g, inst, 1, CardMask);
    const double c = std::cos(o.angle * DegToRad), s = std::sin(o.angle * DegToRad);
    std::array<double, 4> box{o.x, o.y, o.x, o.y};
    bool first = true;
    for (double lx : {o.left, o.right})
        for (double ly : {o.top, o.bottom}) {
            const double x = o.x + lx * c + ly * s, y = o.y - lx * s + ly * c;
            if (first) box = {x, y, x, y};
            first = false;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                   std::max(box[3], y)};
        }
    return box;
}

double ScrOutlineGap(Game& g, const rt::Instance& a, const rt::Instance& b, int CardMask) {
    const auto pa = ScrOutlineBox(g, a, CardMask), pb = ScrOutlineBox(g, b, CardMask);
    const double gx = std::max({0.0, pb[0] - pa[2], pa[0] - pb[2]});
    const double gy = std::max({0.0, pb[1] - pa[3], pa[1] - pb[3]});
    return std::hypot(gx, gy);
}

bool ScrOutlineContains(const HitOutline& o, double px, double py) {
    const double c = std::cos(o.angle * DegToRad), s = std::sin(o.angle * DegToRad);
    const double dx = px - o.x, dy = py - o.y;
    const double lx = dx * c - dy * s, ly = dx * s + dy * c;
    return lx >= o.left && lx <= o.right && ly >= o.top && ly <= o.bottom;
}

bool ScrOutlinesOverlap(const HitOutline& a, const HitOutline& b) {
    // Two rectangles overlap unless one of their four edge directions separates them.
    const auto pa = Corners(a), pb = Corners(b);
    for (double ang : {a.angle, a.angle + 90, b.angle, b.angle + 90}) {
        const double ax = std::cos(ang * DegToRad), ay = -std::sin(ang * DegToRad);
        double alo, ahi, blo, bhi;
        Project(pa, ax, ay, alo, ahi);
        Project(pb, ax, ay, blo, bhi);
        if (ahi < blo || bhi < alo) return false;
    }
    return true;
}

bool ScrInstanceContains(Game& g, const rt::Instance& inst, double px, double py, double Scale,
                         int CardMask) {
    return Hits(g, inst, px, py, Scale, CardMask == 1 ? CardMaskSprite(g) : -1, false);
}

rt::Instance* ScrInsPosAmong(Game& g, const std::vector<rt::Instance*>& candidates, double TempX,
                             double TempY, double Scale, rt::InstId Exclude, int CardMask) {
    const int spr = CardMask == 1 ? CardMaskSprite(g) : -1;
    // The game controller lies below everything that can be touched: the search starts
    // with no bound.
    int bound = INT_MAX;
    rt::Instance* best = nullptr;
    for (rt::Instance* i : candidates) {
        if (i->id == Exclude || i->depth > bound) continue;
        if (!Hits(g, *i, TempX, TempY, Scale, spr, true)) continue;
        best = i;
        bound = i->depth;
    }
    return best;
}

bool ScrCheckPosAmong(Game& g, const std::vector<rt::Instance*>& candidates, double TempX,
                      double TempY, double Scale, rt::InstId Exclude, int CardMask) {
    const int spr = CardMask == 1 ? CardMaskSprite(g) : -1;
    for (rt::Instance* i : candidates)
        if (i->id != Exclude && Hits(g, *i, TempX, TempY, Scale, spr, true)) return true;
    return false;
}

int ScrCheckPos(Game& g, double TempX, double TempY, double Scale, rt::InstId Target,
                rt::InstId Exclude, int CardMask) {
    rt::Instance* t = g.Find<rt::Instance>(Target);
    if (!t) return 0;
    return ScrCheckPosAmong(g, {t}, TempX, TempY, Scale, Exclude, CardMask) ? 1 : 0;
}

int ScrCheckPlaceAmong(Game& g, const rt::Instance& self, double Scale,
                       const std::vector<rt::Instance*>& others, int CardMask) {
    const int mask = CardMaskSprite(g);
    const HitOutline mine = OutlineWith(g, self, mask, Scale);
    for (const rt::Instance* o : others) {
        if (o->id == self.id) continue;
        if (std::hypot(o->x - self.x, o->y - self.y) > HitReach * mine.Height()) continue;
        const HitOutline theirs = OutlineWith(g, *o, CardMask == 1 ? mask : o->sprite, 1);
        if (ScrOutlinesOverlap(mine, theirs)) return 1;
    }
    return 0;
}

int ScrPermissionRow(const Game& g) {
    if (g.NetType != 3) return -1;
    return ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
}

void ScrSelectObject(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    const int row = ScrPermissionRow(g);

    // A tutorial overlay takes every press, wherever it lands.
    const rt::InstId overlay = ScrTutorialOverlay(g);
    if (overlay != rt::None) {
        g.MouseSelect = overlay;
        return;
    }

    g.MouseSelect = rt::None;
    if (g.Room() == RoomTable)
        if (ObjTable* t = g.First<ObjTable>()) g.MouseSelect = t->id;

    // A card or deck on the table, unless the table is locked for this player: then only
    // an unlocked deck can be touched, and a press elsewhere pans.
    std::vector<rt::Instance*> onTable;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (c->State != CardState::Carried) onTable.push_back(c);
    if (rt::Instance* hit = ScrInsPosAmong(g, onTable, MousePos[0], MousePos[1], 1, rt::None, 1)) {
        const ObjDeck* deck = dynamic_cast<const ObjDeck*>(hit);
        if (row < 0 || g.PGrid.Get(PCol::Deal, row).Number() == 1 || g.Setting("TableLock") == 0 ||
            (deck && deck->Locked == 0))
            g.MouseSelect = hit->id;
    }

    if (ObjHand* h = ScrInsPos<ObjHand>(g, MouseRawX, MouseRawY, 1, rt::None, 0))
        g.MouseSelect = h->id;
    if (ObjHandCard* c = ScrInsPos<ObjHandCard>(g, MouseRawX, MouseRawY, 1, rt::None, 1))
        g.MouseSelect = c->id;

    // Over a hand open in full view the icons and the resize handle cannot be touched.
    bool fullView = false;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->depth == 0) fullView = true;
    if (!fullView) {
        if (ObjIconParent* i = ScrInsPos<ObjIconParent>(g, MouseRawX, MouseRawY, 1, rt::None, 0))
            g.MouseSelect = i->id;
        ObjIconResizer* r = ScrInsPos<ObjIconResizer>(g, MouseRawX, MouseRawY, 1, rt::None, 0);
        if (r)
            g.MouseSelect = r->id;
        else
            // A press anywhere else ends a resize of the table.
            for (ObjIconResizer* other : g.All<ObjIconResizer>()) g.Destroy(*other);
    }

    if (ObjGuiParent* b = ScrInsPos<ObjGuiParent>(g, MouseRawX, MouseRawY, 1, rt::None, 0)) {
        g.MouseSelect = b->id;
        // The back button can be pressed whatever is open.
        if (dynamic_cast<ObjBack*>(b)) return;
    }

    // While a pop-up is shown nothing under it can be touched.
    if (g.First<ObjPopupParent>()) {
        g.MouseSelect = rt::None;
        if (ObjPopupParent* p = ScrInsPos<ObjPopupParent>(g, MouseRawX, MouseRawY, 1, rt::None, 0))
            g.MouseSelect = p->id;
    }
}

// ---- marks while carrying ----

namespace {

void SetTint(Game& g, rt::Instance& i, rt::Colour c, bool& changed) {
    if (i.blend == c) return;
    i.blend = c;
    changed = true;
    (void)g;
}

}  // namespace

void ScrSelectDeckHover(Game& g, rt::Instance& self, rt::InstId TempId, double RawX, double RawY) {
    const auto pos = ScrGetViewPos(g, RawX, RawY);
    const int mask = CardMaskSprite(g);
    bool tableChanged = false;
    for (ObjDeck* d : g.All<ObjDeck>()) {
        const bool under = Hits(g, *d, pos[0], pos[1], 1, mask, false);
        if (d->State == CardState::Idle && under) {
            d->State = CardState::DropTarget;
            // The deck the card came from is a target too, but shows no mark.
            SetTint(g, *d, d->id == TempId ? rt::White : g.SelectCol, tableChanged);
            tableChanged = true;
        } else if (d->State == CardState::DropTarget && !under) {
            d->State = CardState::Idle;
            SetTint(g, *d, rt::White, tableChanged);
            tableChanged = true;
        }
    }
    if (tableChanged) g.TableRedraw = true;

    rt::InstId handUnder = rt::None;
    std::vector<rt::Instance*> handCards = ScrInstancesOf<ObjHandCard>(g);
    if (rt::Instance* hc = ScrInsPosAmong(g, handCards, self.x, self.y, 1, rt::None, 1))
        handUnder = static_cast<ObjHandCard*>(hc)->MyHand;
    for (ObjHand* h : g.All<ObjHand>()) {
        const bool over = h->id == handUnder || Hits(g, *h, self.x, self.y, 1, -1, false);
        if (h->State == CardState::Idle && over)
            ScrSelectHandCards(g, h->id, CardState::DropTarget);
        else if (h->State == CardState::DropTarget && !over)
            ScrSelectHandCards(g, h->id, CardState::Idle);
    }
}

void ScrSelectCardHover(Game& g, rt::Instance& self, rt::InstId DeckId, double RawX, double RawY) {
    (void)self;
    const auto pos = ScrGetViewPos(g, RawX, RawY);
    const int mask = CardMaskSprite(g);
    bool changed = false;
    std::vector<ObjCardDeckParent*> under;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Idle && c->State != CardState::DropTarget) continue;
        const bool on = Hits(g, *c, pos[0], pos[1], 1, mask, false);
        if (on) under.push_back(c);
        if (c->State == CardState::DropTarget && !on) {
            c->State = CardState::Idle;
            SetTint(g, *c, rt::White, changed);
            changed = true;
        }
    }
    if (under.size() == 1) {
        ObjCardDeckParent* t = under.front();
        if (t->State != CardState::DropTarget) {
            t->State = CardState::DropTarget;
            SetTint(g, *t, t->id == DeckId ? rt::White : g.SelectCol, changed);
            changed = true;
        }
    } else if (under.size() > 1) {
        // Two things under the pointer: the drop would be ambiguous, so neither is a target.
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State == CardState::DropTarget) {
                c->State = CardState::Idle;
                SetTint(g, *c, rt::White, changed);
                changed = true;
            }
    }
    if (changed) g.TableRedraw = true;
}

void ScrSelectDeleteHover(Game& g, rt::Instance& self, double RawX, double RawY) {
    (void)self;
    ObjDelete* del = g.First<ObjDelete>();
    if (!del) return;
    if (Hits(g, *del, RawX, RawY, 1, -1, false)) {
        del->blend = g.SelectCol;
        bool changed = false;
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State == CardState::DropTarget) {
                c->State = CardState::Idle;
                c->blend = rt::White;
                changed = true;
            }
        if (changed) g.TableRedraw = true;
    } else {
        del->blend = rt::White;
    }
}
