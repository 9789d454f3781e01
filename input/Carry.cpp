/*
 * Moves cards and decks between two coordinate systems: table units while they lie, window pixels
 * while they are Carried. ScrSelectCardMove makes the change one way and ScrCarryLand the other,
 * both through g.TableView. The follow and turn functions compute each pose from InitX, InitY and
 * InitAngle instead of from the last frame, so errors do not build up. ScrCardsKeep and
 * ScrCardsKept form a pair around an interruption and share g.KeepList.
 */
#include "input/Carry.h"

#include <cmath>
#include <numbers>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Pointer.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "table/TableLayer.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

}  // namespace

void ScrSelectCardMove(Game& g, ObjCardDeckParent& self, double Offset) {
    // Worked out while x and y are still in table units. The lines below save that table pose in
    // PickX, PickY and PickAngle before it is overwritten.
    const auto pos = ScrGetWinPos(g, self.x, self.y);
    self.PickX = self.x;
    self.PickY = self.y;
    self.PickAngle = self.angle;
    self.State = CardState::Carried;
    self.JoinPass(rt::PassScreen);
    self.blend = g.SelectCol;
    self.x = self.InitX = pos[0] + Offset;
    self.y = self.InitY = pos[1] + Offset;
    // Pixels per table unit: a window 1000 pixels wide over a view of 2000 units gives 0.5.
    self.xscale = self.yscale = g.WinW / g.TableView.w;
    self.angle += g.TableView.angle;
}

void ScrGetCardsFromDeck(Game& g, ObjDeck& self) {
    const int validToBe = g.NetType == NetRole::Client ? 0 : 1;
    if (self.Size() == 0) {
        // Nothing to take: the empty pile itself goes with the pointer.
        self.State = CardState::PressedWhole;
        ScrSelectCardMove(g, self, 0);
        ScrSelectGuiSurface(g, self);
        return;
    }
    if (self.State == CardState::Pressed) {
        // The top card is the last in the list: in a deck of 10 it has index 9.
        self.SelectStart = self.Size() - 1;
        self.SelectSize = 1;
    }
    double offset = 0;
    // A Valid of 0 makes the count 0. A client's deck is left so below, and gives no more cards
    // until Valid is set again.
    const int count = self.SelectSize * self.Valid;
    // SelectStart stays fixed: with start 3 and size 2, the cards first at 3 and 4 both leave
    // through index 3. The check against Size ends the loop when the deck runs out.
    for (int i = 0; i < count && self.SelectStart >= 0 && self.SelectStart < self.Size(); ++i) {
        // Each card leaves the deck at the window's start, the next one taking its place.
        const Move taken =
            ScrApplyMove(g, ScrTakeFromDeckMoves(g, self, self.SelectStart, 1).at(0));
        ObjCard* c = g.Find<ObjCard>(std::get<MoveCard>(taken).Self.Id);
        if (!c) break;
        if (i == 0) {
            g.MouseSelect = c->id;
            // Has to follow the line above, since it replaces MouseSelect with the layer's end
            // when there is one.
            ScrSelectGuiSurface(g, *c);
        }
        c->Valid = validToBe;
        ScrSelectCardMove(g, *c, offset);
        offset += 5;
    }
    self.Valid = validToBe;
    self.State = CardState::Idle;
    self.blend = rt::White;
    g.TableRedraw = true;
}

void ScrSelectGuiSurface(Game& g, rt::Instance& self) {
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, -1);
    if (ObjGuiLayerEnd* end = g.First<ObjGuiLayerEnd>()) {
        end->State = LayerCarrying;
        end->FocusObj = self.id;
        g.MouseSelect = end->id;
    }
    const int row = ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
    // A player without a row in the grid gets the trash target too, not just one whose Deal is 1.
    if (row <= 0 || g.PGrid.Get(PCol::Deal, row).Number() == 1) ScrCreateDelete(g);
}

CarriedOnTable ScrCarriedOnTable(const Game& g, const rt::Instance& self) {
    const auto t = ScrGetViewPos(g, self.x, self.y);
    return {t[0], t[1], self.angle - g.TableView.angle};
}

// State and tint stay as they are; ending the carry is left to the caller.
void ScrCarryLand(Game& g, ObjCardDeckParent& self) {
    const CarriedOnTable t = ScrCarriedOnTable(g, self);
    self.x = t.x;
    self.y = t.y;
    self.xscale = self.yscale = 1;
    self.angle = t.angle;
    g.TableRedraw = true;
}

void ScrCarryFollow(Game& g, double rx, double ry) {
    // Pressed at (100, 50) with the finger now at (130, 40), the way is (30, -10).
    g.ZoomX = rx - g.InitX;
    g.ZoomY = ry - g.InitY;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Carried) continue;
        c->x = c->InitX + g.ZoomX;
        c->y = c->InitY + g.ZoomY;
    }
}

void ScrCarryTurnWith(Game& g, double dir) {
    // InitAngle is the line's direction less the thing's angle at the start. A line at 30 and a
    // card at 10 give 20, so when the line reaches 45 the card shows 25.
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (c->State == CardState::Carried) c->angle = dir - c->InitAngle;
}

void ScrCarryTurnAbout(Game& g, double dir, double turn, double ShiftX, double ShiftY) {
    ScrCarryTurnWith(g, dir);
    const double a = turn * DegToRad, ca = std::cos(a), sa = std::sin(a);
    const double cx = g.WinW / 2.0, cy = g.WinH / 2.0;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Carried) continue;
        const double vx = c->InitX - cx, vy = c->InitY - cy;
        // Window y grows downward, so these signs make a positive turn counterclockwise: at 90
        // degrees a thing 10 pixels right of the centre goes to 10 pixels above it.
        c->x = cx + ShiftX + vx * ca + vy * sa;
        c->y = cy + ShiftY + vy * ca - vx * sa;
    }
}

ObjCard* ScrHandCard2Table(Game& g, ObjHandCard& self, int State) {
    ObjHand* hand = g.Find<ObjHand>(self.MyHand);
    // Without its hand the card cannot be taken out, and the result is nullptr.
    ObjCard* card = hand ? ScrHandCardToTable(g, self, *hand, State) : nullptr;
    if (card && State == CardState::Carried) ScrSelectCardMove(g, *card, 0);
    return card;
}

void ScrCardsKeep(Game& g) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State == CardState::Carried) {
            g.KeepList.Add(rt::Value(c->id));
            // In table units the place stays right even if the view changes before ScrCardsKept
            // lifts the thing again.
            ScrCarryLand(g, *c);
            c->State = CardState::Idle;
        } else if (c->State == CardState::DropTarget) {
            c->State = CardState::Idle;
        }
    }
}

void ScrCardsKept(Game& g, std::optional<std::array<double, 2>> MousePos,
                  std::optional<std::array<double, 2>> MousePos2) {
    // The lift comes before the loop, which makes the kept things Carried again.
    ScrMouseEvent(g, PointerLift);
    for (const rt::Value& v : g.KeepList) {
        auto* c = g.Find<ObjCardDeckParent>(static_cast<rt::InstId>(v.Number()));
        // A kept thing may have vanished in the meantime; it is skipped.
        if (!c) continue;
        ScrSelectCardMove(g, *c, 0);
        if (MousePos && MousePos2) {
            // The difference in y is negated because y grows downward: from (0, 0) to (10, -10) is
            // 45 degrees. The angle used below is the one ScrSelectCardMove has just set, so that
            // call must come first.
            const double dir =
                std::atan2(-((*MousePos2)[1] - (*MousePos)[1]), (*MousePos2)[0] - (*MousePos)[0]) /
                DegToRad;
            c->InitAngle = dir - c->angle;
        }
    }
    g.KeepList.Clear();
}
