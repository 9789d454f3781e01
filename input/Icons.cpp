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
