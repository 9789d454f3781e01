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

void ScrTutorialPlace(Game& g, double w, double h, bool landscape) {
    for (ObjTutorial* t : g.All<ObjTutorial>()) {
        const bool first = t->Image == 0 || t->Image == 2;
        if (landscape) {
            t->x = (first ? 0.25 : 0.75) * w;
            t->y = 0.5 * h;
        } else {
            t->x = 0.5 * w;
            t->y = (first ? 0.25 : 0.75) * h;
        }
    }
}
