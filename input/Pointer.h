#pragma once
// The pointer road: the frame's pointer event code goes to the dispatcher, which selects,
// holds, drops and gestures.

#include "game/Game.h"
#include "runtime/Instance.h"

// What a pointer did since the last frame.
constexpr int PointerWentDown = 2, PointerStaysDown = 1, PointerWentUp = -1, PointerIsUp = 0;
// The frame's event code: what pointer 0 did plus 4 times what pointer 1 did.
constexpr int PointerCode(int first, int second) {
    return first + 4 * second;
}
constexpr int PointerPress = PointerCode(PointerWentDown, PointerIsUp);
constexpr int PointerLift = PointerCode(PointerWentUp, PointerIsUp);
// Pointer 0 lifts as pointer 1 goes down: the release of a one-finger gesture.
constexpr int PointerLiftBothDown = PointerCode(PointerWentUp, PointerWentDown);

// Interprets the frame's pointer event code (first point + 4 x second point, -5 to 10).
// The code is kept for the frame (the title's tap-to-continue reads it). Pointer 0 alone
// presses, holds and releases; the second finger alone does nothing.
void ScrMouseEvent(Game& g, int Code);

// The pointer's events on what holds the gesture. The table's kinds answer through their
// On... handlers, which the input layer defines (so the table model links nothing of it);
// every other kind through its own virtual events.
bool ScrPressOn(Game& g, rt::Instance& sel, const rt::PointerAt& p, rt::InstId& Kept);
void ScrHoldOn(Game& g, rt::Instance& sel, const rt::PointerAt& p);
bool ScrReleaseOn(Game& g, rt::Instance& sel, const rt::PointerAt& p, int& HandleHand);
void ScrPress2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p);
void ScrHold2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p);
void ScrRelease2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p);
