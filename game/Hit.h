#pragma once
// The hit tests that input, the placement of dropped cards and the screen objects share.
//
// Outlines: an instance's own outline is the rectangle of its image (size and origin),
// scaled and turned with it; the card outline is the rectangle of SprCardMask. A kind that
// is touched by the bounds it is drawn in (pop-ups, the message badge) says so itself
// (rt::Instance::BoundsContain).

#include <array>
#include <climits>
#include <vector>

#include "game/Game.h"
#include "runtime/Instance.h"

// The rectangle outline an instance is tested with, in the units it lives in.
struct HitOutline {
    double x = 0, y = 0;       // its position
    double left = 0, top = 0;  // the corner offsets from the position, before turning
    double right = 0, bottom = 0;
    double angle = 0;  // degrees, counter-clockwise, y down
    double Height() const { return bottom - top; }
};

// The outline of `inst` with its scale multiplied by Scale; the card outline instead of its
// own image when CardMask is 1.
HitOutline ScrOutlineOf(Game& g, const rt::Instance& inst, double Scale, int CardMask);
// Whether (px, py) lies inside the outline.
bool ScrOutlineContains(const HitOutline& o, double px, double py);
// Whether two outlines overlap.
bool ScrOutlinesOverlap(const HitOutline& a, const HitOutline& b);
// The axis-aligned bounding box of an instance's outline (the card outline when CardMask is
// 1): left, top, right, bottom.
std::array<double, 4> ScrOutlineBox(Game& g, const rt::Instance& inst, int CardMask);
// The gap between the bounding boxes of two instances' outlines (0 when they meet).
double ScrOutlineGap(Game& g, const rt::Instance& a, const rt::Instance& b, int CardMask);
// Whether (px, py) lies on the instance: pop-ups and the badge by their drawn bounds, every
// other kind by its outline.
bool ScrInstanceContains(Game& g, const rt::Instance& inst, double px, double py, double Scale,
                         int CardMask);

// The topmost of `candidates` under (TempX, TempY), leaving out Exclude: the smallest
// depth; on equal depth the one visited later. Instances further from the point than 2.2 x
// their drawn height are not tested, nor invisible ones.
rt::Instance* ScrInsPosAmong(Game& g, const std::vector<rt::Instance*>& candidates, double TempX,
                             double TempY, double Scale, rt::InstId Exclude, int CardMask);
// Whether any of `candidates` but Exclude is under the point.
bool ScrCheckPosAmong(Game& g, const std::vector<rt::Instance*>& candidates, double TempX,
                      double TempY, double Scale, rt::InstId Exclude, int CardMask);

template <class T>
std::vector<rt::Instance*> ScrInstancesOf(const Game& g) {
    std::vector<rt::Instance*> out;
    for (T* t : g.All<T>()) out.push_back(t);
    return out;
}

// The topmost instance of kind (or group) T under the point, or nullptr.
template <class T>
T* ScrInsPos(Game& g, double TempX, double TempY, double Scale, rt::InstId Exclude, int CardMask) {
    return static_cast<T*>(
        ScrInsPosAmong(g, ScrInstancesOf<T>(g), TempX, TempY, Scale, Exclude, CardMask));
}
// 1 if any instance of T other than Exclude is under the point.
template <class T>
int ScrCheckPos(Game& g, double TempX, double TempY, double Scale, rt::InstId Exclude,
                int CardMask) {
    return ScrCheckPosAmong(g, ScrInstancesOf<T>(g), TempX, TempY, Scale, Exclude, CardMask) ? 1
                                                                                             : 0;
}
// The same for one instance as the target.
int ScrCheckPos(Game& g, double TempX, double TempY, double Scale, rt::InstId Target,
                rt::InstId Exclude, int CardMask);

// 1 if `self`, with the card outline scaled by Scale, overlaps any other of `others` (whose
// outline is the card outline when CardMask is 1, else its own). Only those within 2.2 x
// self's drawn height are tested.
int ScrCheckPlaceAmong(Game& g, const rt::Instance& self, double Scale,
                       const std::vector<rt::Instance*>& others, int CardMask);
template <class T>
int ScrCheckPlace(Game& g, const rt::Instance& self, double Scale, int CardMask) {
    return ScrCheckPlaceAmong(g, self, Scale, ScrInstancesOf<T>(g), CardMask);
}
