/*
 * Drives the network code from one controller instance, whose alarms each call a step function and
 * whose datagrams go on to the receivers. Creation arms the upkeep timer alone; other code arms
 * the rest through ScrUdpServTimer, which does nothing until ScrCreateUdpServ has run. The
 * connection signal is a separate instance that reads the shared network role when it draws.
 */
#include "net/Network.h"

#include "net/Hosting.h"
#include "net/RcvCards.h"
#include "net/RcvPlayers.h"
#include "net/Transport.h"
#include "net/UndoAsk.h"

void ObjUdpServ::Create(Game&) {
    alarm[NetTimer::Upkeep] = Game::Frames(1);
}

void ObjUdpServ::Alarm(Game& g, int n) {
    switch (n) {
        case NetTimer::Hosting:
            ScrHostStep(g, *this);
            break;
        case NetTimer::Timeout:
            ScrNetTimeout(g);
            break;
        case NetTimer::KeepAlive:
            ScrNetKeepAlive(g);
            alarm[NetTimer::KeepAlive] = Game::Frames(5);
            break;
        case NetTimer::Watch:
            // One timer with two meanings: a client gives up on its host, any other role ends its
            // online window.
            if (g.NetType == NetRole::Client)
                ScrNetLostHost(g);
            else
                ScrOnlineWindowEnd(g);
            break;
        case NetTimer::JoinStep:
            ScrJoinStep(g, *this);
            break;
        case NetTimer::TextAnswer:
            ScrTextAnswer(g, *this);
            break;
        case NetTimer::Opener:
            ScrPendingOpeners(g, *this);
            break;
        case NetTimer::Casts:
            ScrHostCasts(g, *this);
            break;
        case NetTimer::Discovery:
            ScrDiscoveryStep(g, *this);
            break;
        case NetTimer::Upkeep:
            ScrBufferUpkeep(g);
            alarm[NetTimer::Upkeep] = Game::Frames(5);
            break;
        case NetTimer::InOrder:
            if (g.NetType == NetRole::Client) ScrNetCatchUp(g);
            if (g.NetType == NetRole::Host) ScrNetLostClients(g);
            // Re-armed only in these two roles, so after a change to another role it lapses and
            // must be set again.
            if (g.NetType == NetRole::Host || g.NetType == NetRole::Client)
                alarm[NetTimer::InOrder] = Game::Frames(0.2);
            break;
        default:
            break;
    }
}

void ObjUdpServ::Step(Game& g) {
    ScrNetRepair(g);
    ScrNetFrameEnd(g);
}

void ObjUdpServ::Network(Game& g, const rt::NetEvent& ev) {
    // With no socket UdpServ is negative, and an event numbered -1 would equal it; the last test
    // rejects that.
    if (g.Room() != RoomTable || ev.socket != g.UdpServ || g.UdpServ < 0) return;
    ScrNetRcv(g, ev.data, ev.addr, ev.port, ev.size);
}

void ScrCreateUdpServ(Game& g) {
    ScrPlayerTakersSetup(g);
    ScrDefineTableTakers(g);
    ScrUndoTakersSetup(g);
    // A second call registers the receivers again but keeps the existing controller and its
    // running timers.
    if (!g.First<ObjUdpServ>()) g.Create<ObjUdpServ>(0, 0);
}

void ScrUdpServTimer(Game& g, int n, int frames) {
    if (ObjUdpServ* u = g.First<ObjUdpServ>()) u->alarm[static_cast<size_t>(n)] = frames;
}

void ScrJoinAgain(Game& g) {
    // The join step runs on the next frame's alarm, not inside this call.
    g.ServerWait = NetWait::JoinDue;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
}

int ScrUdpServTimerLeft(const Game& g, int n) {
    const ObjUdpServ* u = g.First<ObjUdpServ>();
    return u ? u->alarm[static_cast<size_t>(n)] : -1;
}

void ScrNetJoinMenuClose(Game& g) {
    g.JoinMenuOpen = false;
}

void ObjSignal::Create(Game& g) {
    sprite = g.SpriteIndex("SprSignal");
    // Taken once: with GuiScale 1.5 the scale is 3, and Reorient later changes only the position.
    xscale = yscale = 2 * g.GuiScale;
}

void ObjSignal::DrawScreen(Game& g) {
    if (g.GuiDraw != 0 && g.NetType != NetRole::Alone && sprite >= 0) g.DrawSelf(*this);
}

void ObjSignal::Reorient(Game&, int w, int h) {
    x = w;
    y = h;
}

void ScrCreateSignal(Game& g, double x, double y) {
    ObjSignal& s = g.Create<ObjSignal>(x, y);
    s.depth = -9000;
}
