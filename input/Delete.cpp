#include "input/Delete.h"

namespace {
double sprite_half(const Game& g, int spr, bool wide) {
    if (spr < 0) return 0;
    return (wide ? g.SpriteW(spr) : g.SpriteH(spr)) / 2;
}
}  // namespace

void ObjDelete::Create(Game& g) {
    sprite = g.SpriteIndex("SprDelete");
    xscale = yscale = g.GuiScale;
    depth = -9000;
    ScrDeletePlace(g, *this, g.WinW, g.WinH);
}

void ObjDelete::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

void ObjDelete::Reorient(Game& g, int w, int h) {
    ScrDeletePlace(g, *this, w, h);
}

void ScrCreateDelete(Game& g) {
    if (!g.First<ObjDelete>()) g.Create<ObjDelete>(0, 0);
}

void ScrDeletePlace(Game& g, ObjDelete& d, double w, double h) {
    const double hw = sprite_half(g, d.sprite, true) * d.xscale;
    const double hh = sprite_half(g, d.sprite, false) * d.yscale;
    d.x = w - 10 - hw;
    d.y = h - 10 - hh;
}
