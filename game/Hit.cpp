/*
 * Decides what lies under a point and what overlaps, by treating each instance as a turned
 * rectangle. OutlineWith builds that rectangle from a sprite, the instance's scale and its angle,
 * and the other tests work on the result. Point tests go through Hits, which checks visibility and
 * an instance's own bounds before the outline. The searches add exclusion, depth order and a
 * distance limit on top. Overlap and gap tests compare outlines or their boxes directly and do not
 * look at visibility.
 */
#include "game/Hit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DegToRad = std::numbers::pi / 180;
// Candidates further than this many drawn heights from the point are not tested.
constexpr double HitReach = 2.2;

// The corners of an outline, in the units it lives in.
std::array<std::array<double, 2>, 4> Corners(const HitOutline& o) {
    const double c = std::cos(o.angle * DegToRad), s = std::sin(o.angle * DegToRad);
    auto at = [&](double lx, double ly) {
        // Y grows downwards, so the sine signs turn counter-clockwise on screen: at 90 degrees the
        // offset (1, 0) lands at (0, -1), straight up. ScrOutlineContains undoes exactly this
        // turn, so the two must change together.
        return std::array<double, 2>{o.x + lx * c + ly * s, o.y - lx * s + ly * c};
    };
    return {at(o.left, o.top), at(o.right, o.top), at(o.right, o.bottom), at(o.left, o.bottom)};
}

// The outline's extent along the unit axis (ax, ay).
void Project(const std::array<std::array<double, 2>, 4>& pts, double ax, double ay, double& lo,
             double& hi) {
    // Starting from a real corner keeps 0 out of the range when the whole outline lies to one side
    // of it.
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
    // Without an image the outline shrinks to the bare position, with no width or height.
    if (spr < 0) return o;
    // The cast is needed because Game has a member Spr that hides the function of the same name in
    // the base.
    const rt::Sprite& s = static_cast<const rt::Runtime&>(g).Spr(spr);
    const double xs = inst.xscale * Scale, ys = inst.yscale * Scale;
    const double l = -s.ox * xs, r = (s.w - s.ox) * xs;
    const double t = -s.oy * ys, b = (s.h - s.oy) * ys;
    // A negative scale mirrors the image and swaps its edges. With width 100, origin 20 and scale
    // -1, l is 20 and r is -80, so left becomes -80 and right 20; the containment test relies on
    // left not exceeding right.
    o.left = std::min(l, r);
    o.right = std::max(l, r);
    o.top = std::min(t, b);
    o.bottom = std::max(t, b);
    return o;
}

// A negative spr means the instance's own image, and only then may the instance answer by its own
// bounds: 1 is a hit, 0 a miss, and a negative answer passes the question on to the outline. Scale
// plays no part in an answer by bounds.
bool Hits(Game& g, const rt::Instance& inst, double px, double py, double Scale, int spr,
          bool bounded) {
    if (!inst.visible) return false;
    if (spr < 0)
        if (const int inside = inst.BoundsContain(g, px, py); inside >= 0) return inside == 1;
    const HitOutline o = OutlineWith(g, inst, spr >= 0 ? spr : inst.sprite, Scale);
    // The distance runs from the instance's position, which is the image's origin and not its
    // middle, and the limit grows with Scale.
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
            // The first corner replaces the starting box, because the position itself may lie
            // outside the image and must not stretch the result.
            if (first) box = {x, y, x, y};
            first = false;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                   std::max(box[3], y)};
        }
    return box;
}

double ScrOutlineGap(Game& g, const rt::Instance& a, const rt::Instance& b, int CardMask) {
    const auto pa = ScrOutlineBox(g, a, CardMask), pb = ScrOutlineBox(g, b, CardMask);
    // On each axis at most one difference is positive, and 0 stands in when the ranges meet. Boxes
    // 3 apart across and 4 apart down have a gap of 5.
    const double gx = std::max({0.0, pb[0] - pa[2], pa[0] - pb[2]});
    const double gy = std::max({0.0, pb[1] - pa[3], pa[1] - pb[3]});
    return std::hypot(gx, gy);
}

bool ScrOutlineContains(const HitOutline& o, double px, double py) {
    const double c = std::cos(o.angle * DegToRad), s = std::sin(o.angle * DegToRad);
    const double dx = px - o.x, dy = py - o.y;
    // Turns the point back into the outline's unturned frame, where four comparisons are enough.
    // Points on an edge count as inside.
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
        // The comparisons are strict, so outlines that merely touch count as overlapping.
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
        // Only a strictly greater depth is skipped, so a later candidate of equal depth still
        // replaces the best: of hits at depths 5, 3 and 3, the last one wins. Checking depth first
        // also spares the hit test for anything already covered.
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
    // A target that no longer exists counts as not hit, and so does one that is also Exclude.
    if (!t) return 0;
    return ScrCheckPosAmong(g, {t}, TempX, TempY, Scale, Exclude, CardMask) ? 1 : 0;
}

int ScrCheckPlaceAmong(Game& g, const rt::Instance& self, double Scale,
                       const std::vector<rt::Instance*>& others, int CardMask) {
    const int mask = CardMaskSprite(g);
    // The instance being placed takes the card outline whatever CardMask says; CardMask chooses
    // the outline of the others only, and Scale does not reach them.
    const HitOutline mine = OutlineWith(g, self, mask, Scale);
    for (const rt::Instance* o : others) {
        if (o->id == self.id) continue;
        // The limit is measured between the two positions and uses the height of self alone, so a
        // large neighbour does not widen it.
        if (std::hypot(o->x - self.x, o->y - self.y) > HitReach * mine.Height()) continue;
        const HitOutline theirs = OutlineWith(g, *o, CardMask == 1 ? mask : o->sprite, 1);
        if (ScrOutlinesOverlap(mine, theirs)) return 1;
    }
    return 0;
}
