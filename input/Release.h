#pragma once
// The release of pointer 0: it finishes the gesture by the kind of the pointer's object (a
// tap on the table, a card, a deck, a hand or a hand card; the commit of a pan; the drop of
// carried things with its snap onto a card and the trash target's question), then ends
// every release alike: the trash target goes unless a question waits on it, the table is
// settled, the context icons are rebuilt, a full view of a hand closes and the table is saved.

#include <array>
#include <vector>

#include "game/Game.h"

struct ObjCard;

// The snap of a drop, in table units and degrees: a carried card snaps onto a card less
// than SnapReach away whose angle matches its own (they differ by less than SnapAngleNear,
// or by more than SnapAngleFar, i.e. the other card is turned about). Closer than
// SnapExact it is put exactly on it; otherwise SnapCascade from it along its vertical axis.
constexpr double SnapReach = 60;
constexpr double SnapAngleNear = 11;
constexpr double SnapAngleFar = 179;
constexpr double SnapExact = 15;
constexpr double SnapCascade = 30;
// The stacked-cards notice shows this long after an exact stack, in seconds.
constexpr double StackNoticeSeconds = 0.5;

void ScrMouseRelease(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY);

// The end every release shares, run again after the delete question is answered.
// HandleHand 1: a hand open in full view is closed. KeepIcons: the icons shown stay (the
// sort icon's choices, opened by a tap, wait for the next).
void ScrMouseReleaseEnd(Game& g, int HandleHand, bool KeepIcons = false);

// Commits a pan of the table from the press at (InitX, InitY) to (RawX, RawY) to the view,
// keeping the table point under the screen centre inside the table.
void ScrCommitPan(Game& g, double RawX, double RawY);

// Whether a card at table angle `a` may snap onto a card at angle `b`.
bool ScrSnapAngleMatch(double a, double b);
// The target of the snap search among the cards lying on the table, and its lead, the
// carried card it snaps (both nullptr when none is in reach); Best := the lead's distance.
struct SnapTarget {
    ObjCard* Target = nullptr;
    ObjCard* Lead = nullptr;
    double Best = SnapReach;
};
SnapTarget ScrSnapSearch(Game& g);
// Where the lead card goes on the screen for a snap onto Target from table point (px, py):
// exactly on it when Best < SnapExact, else one cascade step to the side it was dropped on.
std::array<double, 2> ScrSnapPlace(Game& g, const ObjCard& Target, double px, double py,
                                   double Best);
