#include "ui/Tutorial.h"

void ObjTutorial::DrawTop(Game& g) {
    g.DrawSprite(sprite, Image, x, y, xscale, yscale, 0, rt::White, alpha);
}

void ScrCreateTutorial(Game& g, double x, double y, int image) {
    ObjTutorial& t = g.Create<ObjTutorial>(x, y);
    t.Image = image;
    t.sprite = g.SpriteIndex("SprTutorial");
    t.xscale = t.yscale = g.GuiScale;
    t.depth = -9500;
}

void ObjTutorial::Reorient(Game& g, int w, int h) {
    (void)g;
    const bool first = Image == 0 || Image == 2;
    if (w >= h) {
        x = (first ? 0.25 : 0.75) * w;
        y = 0.5 * h;
    } else {
        x = 0.5 * w;
        y = (first ? 0.25 : 0.75) * h;
    }
}
