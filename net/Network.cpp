#include "net/Network.h"

void ObjUdpServ::Alarm(Game& g, int n) {
    (void)g;
    (void)n;
}

void ScrCreateUdpServ(Game& g) {
    if (!g.First<ObjUdpServ>()) g.Create<ObjUdpServ>(0, 0);
}

void ScrUdpServTimer(Game& g, int n, int frames) {
    if (ObjUdpServ* u = g.First<ObjUdpServ>()) u->alarm[static_cast<size_t>(n)] = frames;
}

void ObjSignal::Reorient(Game& g, int w, int h) {
    (void)g;
    x = w;
    y = h;
}

void ScrCreateSignal(Game& g, double x, double y) {
    ObjSignal& s = g.Create<ObjSignal>(x, y);
    s.depth = -9000;
}
