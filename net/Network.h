#pragma once
// The network controller and the connection signal.

#include "game/Game.h"
#include "runtime/Instance.h"

// The one network controller: it owns every network timer and takes every datagram that
// arrives on the socket while the table room is shown.
struct ObjUdpServ : rt::Instance {
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    // Runs after the frame's datagrams were handled.
    void Step(Game& g) override;
    void Network(Game& g, const rt::NetEvent& ev) override;
};

// The connection signal in the screen's bottom-right corner, shown while the device is in
// a network game or joining one.
struct ObjSignal : rt::Instance {
    void Create(Game& g) override;
    void DrawScreen(Game& g) override;
    // It keeps to the bottom-right corner.
    void Reorient(Game& g, int w, int h) override;
};

void ScrCreateUdpServ(Game& g);
// Sets timer n of the network controller to the given number of frames.
void ScrUdpServTimer(Game& g, int n, int frames);
// Client: a join is started again at once (the host sends the whole table anew).
void ScrJoinAgain(Game& g);
// Frames left on timer n of the network controller; -1 when it is not running.
int ScrUdpServTimerLeft(const Game& g, int n);
void ScrCreateSignal(Game& g, double x, double y);
// The join menu closes: its discovery casts stop.
void ScrNetJoinMenuClose(Game& g);
