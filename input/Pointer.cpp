/*
 * Turns the frame's pointer code into calls on the object that holds the gesture. ScrMouseEvent
 * reads both pointers, finds their table positions through the current view and picks a one-finger
 * or two-finger handler. ScrMousePress and ScrMouseHold come back here through ScrPressOn and
 * ScrHoldOn with the object named by g.MouseSelect. The Scr...On functions try the table's kinds
 * by dynamic_cast, first match first, and fall back to the object's virtual event.
 */
#include "input/Pointer.h"

#include <array>

#include "game/View.h"
#include "input/Press.h"
#include "input/Release.h"
#include "input/Select.h"
#include "input/TwoFinger.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"

void ScrMouseEvent(Game& g, int Code) {
    // Stored before typing can take the event, so it is current either way. A table held still
    // re-enters this function with a lift and then a press, which leaves PointerPress here for the
    // rest of the frame.
    g.MouseEventCode = Code;
    const rt::PointerState p0 = g.P.Pointer(0);
    const rt::PointerState p1 = g.P.Pointer(1);
    const std::array<double, 2> pos = ScrGetViewPos(g, p0.x, p0.y);
    const std::array<double, 2> pos2 = ScrGetViewPos(g, p1.x, p1.y);
    if (g.Up.TypingEvent(g, Code, pos[0], pos[1], p0.x, p0.y)) return;
    constexpr int Down = PointerWentDown, Stays = PointerStaysDown, Lifts = PointerWentUp,
                  Up = PointerIsUp;
    // Each pointer's state runs from -1 to 2, so the factor 4 keeps all sixteen pairs apart: a
    // lift with the second finger going down is -1 + 4 * 2 = 7.
    switch (Code) {
        case PointerPress:
            ScrMousePress(g, pos, p0.x, p0.y);
            break;
        case PointerCode(Stays, Up):
            ScrMouseHold(g, pos, p0.x, p0.y);
            break;
        case PointerLift:
        case PointerLiftBothDown:
            ScrMouseRelease(g, pos, p0.x, p0.y);
            break;
        // Pointer 0 coming down beside a resting second finger (2 + 4 = 6) also starts a
        // two-finger gesture.
        case PointerCode(Down, Down):
        case PointerCode(Stays, Down):
        case PointerCode(Down, Stays):
            ScrMousePress2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        case PointerCode(Stays, Stays):
            ScrMouseHold2(g, pos, pos2, p0.x, p0.y, p1.x, p1.y);
            break;
        // If pointer 0 lifts first, the codes run 3, then 4 while the other finger rests, then -4,
        // so ScrMouseRelease2 is called twice.
        case PointerCode(Lifts, Stays):
        case PointerCode(Down, Lifts):
        case PointerCode(Stays, Lifts):
        case PointerCode(Up, Lifts):
        case PointerCode(Lifts, Lifts):
            // Either finger lifts: the two-finger gesture ends here, also when pointer 0 is
            // the one going up. The finger still down does nothing until it lifts.
            ScrMouseRelease2(g, p0.x, p0.y, p1.x, p1.y);
            break;
        default:
            break;  // nothing down, and the second finger alone does nothing
    }
}

// ---- the pointer's events on the table's kinds ----

bool ScrPressOn(Game& g, rt::Instance& sel, const rt::PointerAt& p, rt::InstId& Kept) {
    // Cards and decks share one press handler, while their holds and releases differ and are
    // tested separately below.
    if (auto* c = dynamic_cast<ObjCardDeckParent*>(&sel)) return c->OnPress(g, p, Kept);
    if (auto* c = dynamic_cast<ObjHandCard*>(&sel)) return c->OnPress(g, p, Kept);
    if (auto* h = dynamic_cast<ObjHand*>(&sel)) return h->OnPress(g, p, Kept);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnPress(g, p, Kept);
    // A false result makes ScrMousePress record the press point itself.
    return sel.Press(g, p, Kept);
}

void ScrHoldOn(Game& g, rt::Instance& sel, const rt::PointerAt& p) {
    if (auto* c = dynamic_cast<ObjCard*>(&sel)) return c->OnHold(g, p);
    if (auto* d = dynamic_cast<ObjDeck*>(&sel)) return d->OnHold(g, p);
    if (auto* c = dynamic_cast<ObjHandCard*>(&sel)) return c->OnHold(g, p);
    if (auto* h = dynamic_cast<ObjHand*>(&sel)) return h->OnHold(g, p);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnHold(g, p);
    // A lifted selection is carried by this layer, which then receives the holds in place of the
    // card.
    if (auto* e = dynamic_cast<ObjGuiLayerEnd*>(&sel)) return e->OnHold(g, p);
    sel.Hold(g, p);
}

bool ScrReleaseOn(Game& g, rt::Instance& sel, const rt::PointerAt& p, int& HandleHand) {
    if (auto* c = dynamic_cast<ObjCard*>(&sel)) return c->OnRelease(g, p, HandleHand);
    if (auto* d = dynamic_cast<ObjDeck*>(&sel)) return d->OnRelease(g, p, HandleHand);
    if (auto* c = dynamic_cast<ObjHandCard*>(&sel)) return c->OnRelease(g, p, HandleHand);
    if (auto* h = dynamic_cast<ObjHand*>(&sel)) return h->OnRelease(g, p, HandleHand);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnRelease(g, p, HandleHand);
    if (auto* e = dynamic_cast<ObjGuiLayerEnd*>(&sel)) return e->OnRelease(g, p, HandleHand);
    return sel.Release(g, p, HandleHand);
}

void ScrPress2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p) {
    if (auto* c = dynamic_cast<ObjCardDeckParent*>(&sel)) return c->OnPress2(g, p);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnPress2(g, p);
    if (auto* e = dynamic_cast<ObjGuiLayerEnd*>(&sel)) return e->OnPress2(g, p);
    // Hands and hand cards have no two-finger branch, so they end up here.
    sel.Press2(g, p);
}

void ScrHold2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p) {
    if (auto* c = dynamic_cast<ObjCardDeckParent*>(&sel)) return c->OnHold2(g, p);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnHold2(g, p);
    if (auto* e = dynamic_cast<ObjGuiLayerEnd*>(&sel)) return e->OnHold2(g, p);
    sel.Hold2(g, p);
}

void ScrRelease2On(Game& g, rt::Instance& sel, const rt::TwoPointers& p) {
    if (auto* c = dynamic_cast<ObjCardDeckParent*>(&sel)) return c->OnRelease2(g, p);
    if (auto* t = dynamic_cast<ObjTable*>(&sel)) return t->OnRelease2(g, p);
    if (auto* e = dynamic_cast<ObjGuiLayerEnd*>(&sel)) return e->OnRelease2(g, p);
    sel.Release2(g, p);
}
