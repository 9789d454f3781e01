/*
 * Builds a connected game in one process by writing the state a join would leave into the host and
 * each client, then lets their real network code run over loopback. The constructor opens the host
 * first, adds the clients one by one, and only then makes the deck and sends the table to all of
 * them. After that, tests advance relays and devices together with Frame and use the message
 * counters in Settled to know when both directions have caught up.
 */
#include "tests/support/NetRig.h"

#include <cmath>

#include "game/PlayerTable.h"
#include "net/Network.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"

namespace {

TestDeviceOptions Small() {
    TestDeviceOptions o;
    o.w = 360;
    o.h = 640;
    // The table is unlocked, since players may touch no card of a locked one and DrawCard and Drop
    // work by touch.
    o.settings = {{"Tutorial", 1}, {"TableLock", 0}};
    return o;
}

}  // namespace

NetRig::NetRig(int count, int lossPercent, uint64_t seed) {
    host = std::make_unique<TestDevice>(Small());
    host->GoToEmptyTable();
    Game& h = host->G();
    ScrUdpSetup(h);
    h.SeverState = 1;
    h.NetType = NetRole::Host;
    // Every player has an id of his own, as the server gives them.
    h.MapSettings.Set("TempId", 4000000000.0);
    // Row 0 is the device's own, so the clients' rows start at 1. The ids run from 4000000000 for
    // the host to 4000000001 for the first client and on; they are too large for a signed 32-bit
    // number but exact in a double.
    h.PGrid.Set(PCol::Id, 0, 4000000000.0);
    ScrUdpServTimer(h, NetTimer::InOrder, Game::Frames(0.2));
    double id = 4000000000.0;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<TestDevice>(Small());
        c->GoToEmptyTable();
        Game& g = c->G();
        g.MapSettings.Set("TempId", ++id);
        g.PGrid.Set(PCol::Id, 0, id);
        ScrUdpSetup(g);
        g.SeverState = 1;
        g.NetType = NetRole::Client;
        g.HostAddress = "127.0.0.1";
        g.HostPort = h.PortNum;
        g.HostId = static_cast<int64_t>(h.Setting("TempId"));
        // The client starts level with the host, so it does not wait for messages numbered before
        // it came.
        g.MsgNumRcv = g.MsgMax = h.MsgNumSend;
        g.MsgNumSend = 1;
        int port = g.PortNum;
        if (lossPercent > 0) {
            // Each relay has its own seed, so the clients do not lose the same datagrams. It only
            // drops; nothing is doubled or held back.
            relays.push_back(std::make_unique<LossyRelay>(
                h.PortNum, seed + static_cast<uint64_t>(i), lossPercent, 0, 0));
            g.HostPort = relays.back()->NearPort();
            // The host hears this client from the relay's far port, so that port must stand in its
            // row, not the client's own.
            port = relays.back()->FarPort();
        }
        NetAddClientRow(h, static_cast<int64_t>(id), "P" + std::to_string(i + 1), "127.0.0.1",
                        port);
        ScrUdpServTimer(g, NetTimer::InOrder, Game::Frames(0.2));
        ScrUdpServTimer(g, NetTimer::KeepAlive, Game::Frames(2));
        ScrUdpServTimer(g, NetTimer::Watch, Game::Frames(30));
        clients.push_back(std::move(c));
    }
    host->ViewTable(h.TableW / 2, h.TableH / 2, h.WinW / 2.0);
    for (auto& c : clients) c->ViewTable(h.TableW / 2, h.TableH / 2, h.WinW / 2.0);
    // DrawCard starts its drag at this spot, 60 above the middle; move both together.
    ScrCreateDeck(h, h.TableW / 2, h.TableH / 2 - 60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ScrSendEverything(h, AllClients);
    Settle();
}

void NetRig::Frame() {
    // Relays go first, so what a device sent in the last frame can be read in this one.
    for (auto& r : relays) r->Step();
    host->Frames(1);
    for (auto& c : clients) c->Frames(1);
}

bool NetRig::Settled() {
    Game& h = H();
    for (size_t i = 0; i < clients.size(); ++i) {
        Game& g = C(i);
        if (g.MsgNumRcv < h.MsgNumSend) return false;
        const int row = ScrGridSearch(h.PGrid, PCol::Id, g.Setting("TempId"));
        // A row below 1 is no client's row. Peers added with AddPeer are not checked, since they
        // have no Game whose counters could be compared.
        if (row < 1 || h.PGrid.Get(PCol::ClientMsgNum, row).Number() < g.MsgNumSend) return false;
    }
    return true;
}

bool NetRig::Settle(double seconds) {
    for (int i = 0; i < Game::Frames(seconds); ++i) {
        if (Settled()) {
            // Half a hundred frames would do no harm, but 30 are run even when nothing was
            // outstanding, so a test looks at the tables a little after the last message was
            // taken.
            Frames(30);
            return true;
        }
        Frame();
    }
    return Settled();
}

int NetRig::AddPeer(const NetPeer& peer, const std::string& addr, int64_t id,
                    const std::string& Name) {
    return NetAddClientRow(H(), id, Name, addr, peer.Port());
}

int64_t NetRig::DrawCard() {
    Game& h = H();
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    clients[0]->DragTable(cx, cy - 60, cx - 50, cy + 60, 8);
    // Ends at the first loose card on the host, so it expects a host table that has none yet.
    for (int i = 0; i < Game::Frames(5) && !h.First<ObjCard>(); ++i) Frame();
    Settle();
    const ObjCard* c = h.First<ObjCard>();
    return c ? c->NetId : rt::None;
}

void NetRig::Drop(size_t client, int64_t NetId, double x, double y) {
    const ObjCard* c = ScrFindCardNet(C(client), NetId);
    // The drag starts where this client shows the card; if it does not have the card, nothing
    // happens.
    if (!c) return;
    clients[client]->DragTable(c->x, c->y, x, y, 6);
}

bool NetRig::Shows(Game& g, int64_t NetId, double x, double y) {
    const ObjCard* c = ScrFindCardNet(g, NetId);
    // Places travel in whole units, so a card dropped at 100.6 may lie up to a unit away on
    // another device; less than 2 on each axis passes.
    return c && std::abs(c->x - x) < 2 && std::abs(c->y - y) < 2;
}
