// The replication of the table between a host and three clients on loopback: how many
// frames pass from a client's drop until the last client shows the card there (goal: at
// most 3), what a full resend of a 540-card table costs in datagrams and bytes, and a host's
// frame while three clients each drop a card every frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchTables.h"
#include "game/PlayerTable.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetTable.h"
#include "tests/support/TestDevice.h"

namespace {

TestDeviceOptions Small() {
    TestDeviceOptions o;
    o.w = 360;
    o.h = 640;
    o.settings = {{"Tutorial", 1}, {"TableLock", 0}};
    return o;
}

// A host row for a client at this port, connected as after its acceptance.
void AddClientRow(Game& host, int64_t id, int port) {
    const int row = host.PGrid.AddRow();
    for (int c = 0; c < 9; ++c) host.PGrid.Set(c, row, 0);
    host.PGrid.Set(PCol::Id, row, static_cast<double>(id));
    host.PGrid.Set(PCol::Name, row, "P" + std::to_string(row));
    host.PGrid.Set(PCol::Addr, row, "127.0.0.1");
    host.PGrid.Set(PCol::Port, row, port);
    host.PGrid.Set(PCol::Deal, row, 1);
}

// A host whose three clients are bare peers that take what it sends.
struct HostOfPeers {
    HostOfPeers() : host(Small()) {
        host.GoToEmptyTable();
        Game& h = host.G();
        ScrUdpSetup(h);
        h.NetType = NetRole::Host;
        for (int i = 0; i < 3; ++i) AddClientRow(h, 4000000001 + i, peers[i].Port());
    }
    TestDevice host;
    NetPeer peers[3];
};

// A host and three client devices that know each other as after their joins (the join
// itself is not what is measured), with the host's table on every client.
struct FourDevices {
    FourDevices() {
        host = std::make_unique<TestDevice>(Small());
        host->GoToEmptyTable();
        Game& h = host->G();
        ScrUdpSetup(h);
        h.NetType = NetRole::Host;
        // Every player has an id of his own, as the server gives them.
        h.MapSettings.Set("TempId", 4000000000.0);
        h.PGrid.Set(PCol::Id, 0, 4000000000.0);
        double id = 4000000000.0;
        for (auto& c : clients) {
            c = std::make_unique<TestDevice>(Small());
            c->GoToEmptyTable();
            Game& g = c->G();
            g.MapSettings.Set("TempId", ++id);
            g.PGrid.Set(PCol::Id, 0, id);
            ScrUdpSetup(g);
            g.NetType = NetRole::Client;
            g.HostAddress = "127.0.0.1";
            g.HostPort = h.PortNum;
            g.HostId = static_cast<int64_t>(h.Setting("TempId"));
            g.MsgNumRcv = h.MsgNumSend;
            AddClientRow(h, static_cast<int64_t>(g.Setting("TempId")), g.PortNum);
        }
        for (TestDevice* d : All()) d->ViewTable(h.TableW / 2, h.TableH / 2, h.WinW / 2.0);
        ScrCreateDeck(h, h.TableW / 2, h.TableH / 2 - 60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        ScrSendEverything(h, AllClients);
        for (int i = 0; i < 30; ++i) Frame();
    }
    std::vector<TestDevice*> All() {
        return {host.get(), clients[0].get(), clients[1].get(), clients[2].get()};
    }
    void Frame() {
        for (TestDevice* d : All()) d->Frames(1);
    }
    std::unique_ptr<TestDevice> host;
    std::array<std::unique_ptr<TestDevice>, 3> clients;
};

// Whether a card lies at table point (x, y) on the device.
bool Shows(Game& g, int64_t NetId, double x, double y) {
    const ObjCard* c = ScrFindCardNet(g, NetId);
    return c && std::abs(c->x - x) < 2 && std::abs(c->y - y) < 2;
}

void BM_FramesFromAClientsDropToTheLastClient(benchmark::State& state) {
    FourDevices net;
    Game& h = net.host->G();
    TestDevice& dropper = *net.clients[0];
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    // The first card comes off the deck; then it is moved to and fro.
    dropper.DragTable(cx, cy - 60, cx - 50, cy + 60, 8);
    for (int i = 0; i < 60; ++i) net.Frame();
    if (!h.First<ObjCard>()) {
        state.SkipWithError(
            ("no card drawn: client decks " + std::to_string(dropper.G().Count<ObjDeck>()) +
             ", cards " + std::to_string(dropper.G().Count<ObjCard>()) + ", rcv " +
             std::to_string(dropper.G().MsgNumRcv) + " of " + std::to_string(h.MsgNumSend))
                .c_str());
        return;
    }
    const int64_t card = h.First<ObjCard>()->NetId;
    int most = 0;
    double total = 0, drops = 0;
    bool left = false;
    for (auto _ : state) {
        const ObjCard* c = ScrFindCardNet(dropper.G(), card);
        if (!c) {
            state.SkipWithError("the card is gone");
            break;
        }
        const double tx = left ? cx - 50 : cx + 50, ty = cy + 60;
        left = !left;
        dropper.DragTable(c->x, c->y, tx, ty, 6);  // its last frame is the drop
        int frames = 0;
        while (frames < 120 && !(Shows(net.clients[1]->G(), card, tx, ty) &&
                                 Shows(net.clients[2]->G(), card, tx, ty))) {
            net.Frame();
            ++frames;
        }
        most = std::max(most, frames);
        total += frames;
        ++drops;
        for (int i = 0; i < 30; ++i) net.Frame();  // the animations end
    }
    state.counters["frames"] = drops > 0 ? total / drops : 0;
    state.counters["most"] = most;
}
BENCHMARK(BM_FramesFromAClientsDropToTheLastClient)->Unit(benchmark::kMillisecond)->Iterations(20);

// The host's whole table of 540 cards, to three clients: the datagrams and bytes one client
// receives, and the host's time to send them.
void BM_FullResendOf540Cards(benchmark::State& state) {
    HostOfPeers net;
    Game& h = net.host.G();
    LayBenchTable(h, 540);
    net.host.Frames(2);
    double datagrams = 0, bytes = 0, received = 0;
    for (auto _ : state) {
        const int64_t first = h.MsgNumSend + 1;
        ScrSendEverything(h, AllClients);
        state.PauseTiming();
        // Counted from what the host keeps for resending: each numbered message is one
        // datagram to each client. What the first client received is counted too: with
        // the sockets' enlarged buffers the whole burst arrives.
        datagrams = static_cast<double>(h.MsgNumSend - first + 1);
        bytes = 0;
        for (int64_t n = first; n <= h.MsgNumSend; ++n)
            if (auto kept = h.BufferBytes.find(n); kept != h.BufferBytes.end())
                bytes += static_cast<double>(kept->second.size());
        received = static_cast<double>(net.peers[0].Take().size());
        for (NetPeer& p : net.peers) p.Take();
        state.ResumeTiming();
    }
    state.counters["datagrams"] = datagrams;
    state.counters["bytes"] = bytes;
    state.counters["received"] = received;
}
BENCHMARK(BM_FullResendOf540Cards)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame of a host with 52 cards on the table while three clients each drop one of them
// somewhere else every frame.
void BM_HostFrameWithThreeClientsDroppingEveryFrame(benchmark::State& state) {
    HostOfPeers net;
    Game& h = net.host.G();
    std::vector<int64_t> cards;
    for (int i = 0; i < 52; ++i) {
        ObjCard& c = h.Create<ObjCard>(100 + 6 * i, 200);
        c.ImgNum = i;
        cards.push_back(c.NetId);
    }
    net.host.Frames(2);
    uint32_t num[3] = {0, 0, 0};
    int64_t frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 3; ++i) {
            net.peers[i].Send(
                NetCardDrop(++num[i], cards[static_cast<size_t>((frame * 3 + i) % 52)],
                            60 + static_cast<int>((frame * 7 + i * 40) % 300),
                            60 + static_cast<int>((frame * 11 + i * 90) % 300),
                            static_cast<uint8_t>(i)),
                h.PortNum);
        }
        state.ResumeTiming();
        net.host.Frames(1);
        state.PauseTiming();
        for (NetPeer& p : net.peers) p.Take();
        ++frame;
        state.ResumeTiming();
    }
    state.counters["taken"] = h.PGrid.Get(PCol::ClientMsgNum, 1).Number();
}
BENCHMARK(BM_HostFrameWithThreeClientsDroppingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
