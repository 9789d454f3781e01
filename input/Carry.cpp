#include "input/Carry.h"

#include <cmath>
#include <numbers>

#include "game/View.h"
#include "input/Pointer.h"
#include "table/Cards.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

}  // namespace

void ScrCardsKeep(Game& g) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State == CardState::Carried) {
            g.KeepList.Add(rt::Value(c->id));
            c->xscale = c->yscale = 1;
            c->angle -= g.TableView.angle;
            const auto t = ScrGetViewPos(g, c->x, c->y);
            c->x = t[0];
            c->y = t[1];
            c->State = CardState::Idle;
            g.TableRedraw = true;
        } else if (c->State == CardState::DropTarget) {
            c->State = CardState::Idle;
        }
    }
}

void ScrCardsKept(Game& g, std::optional<std::array<double, 2>> MousePos,
                  std::optional<std::array<double, 2>> MousePos2) {
    ScrMouseEvent(g, PointerLift);
    for (const rt::Value& v : g.KeepList) {
        auto* c = g.Find<ObjCardDeckParent>(static_cast<rt::InstId>(v.Number()));
        if (!c) continue;
        ScrSelectCardMove(g, *c, 0);
        if (MousePos && MousePos2) {
            const double dir =
                std::atan2(-((*MousePos2)[1] - (*MousePos)[1]), (*MousePos2)[0] - (*MousePos)[0]) /
                DegToRad;
            c->InitAngle = dir - c->angle;
        }
    }
    g.KeepList.Clear();
}
