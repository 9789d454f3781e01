#include "input/Icons.h"

void ObjIconParent::Reorient(Game& g, int w, int h) {
    (void)w;
    (void)h;
    g.Destroy(*this);
}

void ObjIconResizer::Reorient(Game& g, int w, int h) {
    (void)w;
    (void)h;
    g.Destroy(*this);
}

void ScrIconsCardCreate(Game& g) {
    (void)g;
}

rt::InstId ScrIconPress(Game& g, rt::Instance& sel, double RawX, double RawY) {
    (void)sel;
    g.InitX = RawX;
    g.InitY = RawY;
    return rt::None;
}

void ScrIconHold(Game& g, rt::Instance& sel, double RawX, double RawY) {
    (void)g;
    (void)sel;
    (void)RawX;
    (void)RawY;
}

bool ScrIconRelease(Game& g, rt::Instance* sel, double RawX, double RawY, int& HandleHand) {
    (void)g;
    (void)RawX;
    (void)RawY;
    (void)HandleHand;
    return dynamic_cast<ObjIconParent*>(sel) || dynamic_cast<ObjIconResizer*>(sel);
}
