// The transport under loss and under a flood: how many frames pass from a client's drop until
// the last of two other clients shows the card, when every link loses 20% or 30% of its
// datagrams each way (mean and 95th percentile over 100 drops; goal: a 95th percentile of at
// most 30 frames at 20%), and what a host sends for each byte one client floods it with
// missing-message requests (goal: at most 2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/PlayerTable.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetRig.h"

namespace {

void BM_FramesFromADropToTheLastClientUnderLoss(benchmark::State& state) {
    const int loss = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NetRig rig(3, loss, 11);
        Game& h = rig.H();
        const int64_t card = rig.DrawCard();
        if (card == rt::None) {
            state.SkipWithError("no card drawn");
            return;
        }
        const double cx = h.TableW / 2, cy = h.TableH / 2;
        std::vector<int> frames;
        for (int i = 0; i < 100; ++i) {
            const double x = cx + (i % 2 ? 50 : -50), y = cy + 60 + (i % 3) * 20;
            rig.Drop(0, card, x, y);
            int n = 0;
            while (n < 600 &&
                   !(NetRig::Shows(rig.C(1), card, x, y) && NetRig::Shows(rig.C(2), card, x, y))) {
                rig.Frame();
                ++n;
            }
            frames.push_back(n);
            rig.Frames(30);  // the animations end
        }
        std::sort(frames.begin(), frames.end());
        double total = 0;
        for (int f : frames) total += f;
        const size_t p95 = static_cast<size_t>(std::ceil(0.95 * frames.size())) - 1;
        state.counters["drops"] = static_cast<double>(frames.size());
        state.counters["mean"] = total / static_cast<double>(frames.size());
        state.counters["p95"] = frames[p95];
        state.counters["most"] = frames.back();
    }
}
BENCHMARK(BM_FramesFromADropToTheLastClientUnderLoss)
    ->Arg(20)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Ten seconds of a flood of missing-message requests from one connected client, at
// state.range(1) a second: for a number long gone (0, range(0) 0) or for everything the
// store holds (range(0) 1). The three clients are bare peers, so that everything the host
// sends is counted.
void BM_HostBytesSentPerByteOfAMissingMessageFlood(benchmark::State& state) {
    const bool held = state.range(0) == 1;
    const int perSecond = static_cast<int>(state.range(1));
    for (auto _ : state) {
        NetRig rig(0);
        Game& h = rig.H();
        NetPeer eve("127.0.0.2"), bo, cy;
        rig.AddPeer(eve, "127.0.0.2", 4100000001, "Eve");
        rig.AddPeer(bo, "127.0.0.1", 4100000002, "Bo");
        rig.AddPeer(cy, "127.0.0.1", 4100000003, "Cy");
        ScrCreateDeck(h, h.TableW / 2, h.TableH / 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        for (int i = 0; i < 40; ++i) {
            ObjCard& c = h.Create<ObjCard>(100 + 10 * i, 300);
            c.ImgNum = 13 + i;
        }
        ScrSendEverything(h, -1);
        rig.Frames(10);
        for (NetPeer* p : {&eve, &bo, &cy}) p->Take();
        const uint32_t first = held ? static_cast<uint32_t>(h.BufferBytes.begin()->first) : 0;
        const std::vector<uint8_t> request =
            NetBytes(NetCode::MissingMsg, {first, held ? 4000000000u : 0u});
        double in = 0, out = 0, datagrams = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const int due = (frame + 1) * perSecond / 60 - frame * perSecond / 60;
            for (int i = 0; i < due; ++i) eve.Send(request, h.PortNum);
            in += due * static_cast<double>(request.size());
            rig.Frame();
            for (NetPeer* p : {&eve, &bo, &cy})
                for (const rt::Datagram& d : p->Take()) {
                    out += static_cast<double>(d.data.size());
                    ++datagrams;
                }
        }
        state.counters["received_bytes"] = in;
        state.counters["sent_bytes"] = out;
        state.counters["sent_datagrams"] = datagrams;
        state.counters["sent_per_received"] = in > 0 ? out / in : 0;
        state.counters["table_bytes"] = h.BufferKeptBytes;
    }
}
BENCHMARK(BM_HostBytesSentPerByteOfAMissingMessageFlood)
    ->Args({0, 200})
    ->Args({0, 1000})
    ->Args({1, 200})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
