#pragma once
// The network controller and the connection signal.

#include "game/Game.h"
#include "runtime/Instance.h"

// The one network controller: it will own the UDP socket and every network timer.
// Hosting, joining and the message flow are still to be built; it exists so that the
// table room and the resume path can set its timers.
struct ObjUdpServ : rt::Instance {
    void Alarm(Game& g, int n) override;
};

// The connection status in the screen's bottom-right corner. Its states are still to be
// built; it is created and re-placed.
struct ObjSignal : rt::Instance {
    // It keeps to the bottom-right corner.
    void Reorient(Game& g, int w, int h) override;
};

void ScrCreateUdpServ(Game& g);
// Sets timer n of the network controller to the given number of frames.
void ScrUdpServTimer(Game& g, int n, int frames);
void ScrCreateSignal(Game& g, double x, double y);
