/*
 * Draws a hand's name over a label sprite, looking the hand up by id each time, so a label whose
 * hand is gone shows no text.
 */
#include "table/NameLabel.h"

#include <algorithm>

#include "game/Dump.h"
#include "game/Text.h"
#include "table/Hands.h"

namespace {

constexpr int DepthName = -7000;

}  // namespace

void ObjName::Create(Game& g) {
    sprite = g.SpriteIndex("SprName");
    depth = DepthName;
    xscale = yscale = g.GuiScale;
    TextH = 0.85 * g.SpriteH(sprite) * yscale;
    TextW = 0.85 * g.SpriteW(sprite) * xscale;
    // The sprite is chosen in the alarm because HandObj is still unset here; ScrCreateName fills
    // it in afterwards.
    alarm[0] = 1;
}

void ObjName::Step(Game&) {
    Alpha += AlphaAdd;
    // Alpha runs up past 2 but is drawn capped at 1, so the label holds at full strength between
    // the fades: 1.5 draws as 1. Once it is hidden, AlphaAdd stays negative, keeping it hidden
    // until AlphaAdd is made positive again.
    if (Alpha > 2) AlphaAdd = -0.1;
    if (Alpha < 0) {
        Alpha = 0;
        visible = false;
    } else {
        visible = true;
    }
    alpha = std::min(1.0, Alpha);
}

ObjName& ScrCreateName(Game& g, rt::InstId hand, double x, double y) {
    ObjName& n = g.Create<ObjName>(x, y);
    n.HandObj = hand;
    return n;
}

void ObjName::Alarm(Game& g, int n) {
    if (n != 0) return;
    // The dealer's hand wears the dealer's label.
    const ObjHand* hand = g.Find<ObjHand>(HandObj);
    bool dealer = false;
    if (hand)
        for (int row = 0; row < g.PGrid.Height(); ++row)
            if (g.PGrid.Get(PCol::Deal, row).Number() == 1 &&
                g.PGrid.Get(PCol::Hand, row).Number() == hand->HandNumber)
                dealer = true;
    sprite = g.SpriteIndex(dealer ? "SprNameDeal" : "SprName");
}

void ObjName::DrawTop(Game& g) {
    g.DrawSelf(*this);
    if (const ObjHand* hand = g.Find<ObjHand>(HandObj))
        ScrTextDraw(g, hand->HandName, TextH, TextW, angle, x, y, alpha);
}

void ObjName::Describe(std::string& out) const {
    ScrDumpField(out, "alpha", Alpha);
}
