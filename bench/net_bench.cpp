// The network's costs on a host: one frame while three clients ping it and it sends 200
// numbered messages a second (each sent to three clients and kept for resending), and
// one round of the resend store's upkeep with 10,000 kept messages.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/PlayerTable.h"
#include "net/Network.h"
#include "net/Transport.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"

namespace {

struct HostWithClients {
    HostWithClients() {
        TestDeviceOptions o;
        o.w = 360;
        o.h = 640;
        d = std::make_unique<TestDevice>(o);
        d->GoToEmptyTable();
        Game& g = d->G();
        ScrUdpSetup(g);
        g.SeverState = 1;
        g.NetType = NetRole::Host;
        for (int i = 0; i < 3; ++i) {
            const int row = g.PGrid.AddRow();
            for (int c = 0; c < 9; ++c) g.PGrid.Set(c, row, 0);
            g.PGrid.Set(PCol::Id, row, 4000000001.0 + i);
            g.PGrid.Set(PCol::Name, row, "P" + std::to_string(i));
            g.PGrid.Set(PCol::Addr, row, "127.0.0.1");
            g.PGrid.Set(PCol::Port, row, clients[i].Port());
            g.PGrid.Set(PCol::ClientMsgNum, row, 1);
        }
    }
    std::unique_ptr<TestDevice> d;
    NetPeer clients[3];
};

void BM_HostFrameWithTrafficOfThreeClients(benchmark::State& state) {
    HostWithClients h;
    Game& g = h.d->G();
    int64_t frame = 0;
    double owed = 0;
    for (auto _ : state) {
        // Each client pings every 5 s, the three a third of that apart.
        for (int i = 0; i < 3; ++i)
            if ((frame + i * 100) % 300 == 0)
                h.clients[i].Send(NetBytes(NetCode::Ping, {1}), g.PortNum);
        for (owed += 200.0 / 60; owed >= 1; owed -= 1) {
            NetSendNumbered(g, "a message of some length");
        }
        h.d->Frames(1);
        for (NetPeer& c : h.clients) c.Take();
        ++frame;
    }
    state.counters["kept"] = static_cast<double>(g.BufferMap.Size());
}
BENCHMARK(BM_HostFrameWithTrafficOfThreeClients)->Unit(benchmark::kMicrosecond);

// A round of upkeep over 10,000 kept messages: range(0) of them are past their time and
// their files are deleted.
void BM_ResendStoreUpkeep(benchmark::State& state) {
    HostWithClients h;
    Game& g = h.d->G();
    const int old = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        g.BufferMap.Clear();
        g.Files.DeleteAll("TempBuff");
        const double now = g.P.Now();
        for (int i = 0; i < 10000; ++i) {
            const int64_t n = ScrNetBegin(g, NetCode::TextMessage);
            g.BufferNet.Text("hello");
            if (i < old) ScrNetFinish(g, n);
            g.BufferMap.Set(std::to_string(n), i < old ? now - 60 : now);
        }
        state.ResumeTiming();
        ScrBufferUpkeep(g);
    }
    state.counters["left"] = static_cast<double>(g.BufferMap.Size());
}
BENCHMARK(BM_ResendStoreUpkeep)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
