// libFuzzer target: a whole life of the gateway's relay per input, its browsers' messages
// and its peers' datagrams.
//
// Input: records of [op u8][connection u8][time step u8][length u8][length bytes]. The op
// opens a connection (from one of a few addresses), closes one, hands a browser's message
// or a peer's datagram (from a server, a peer or a forged source) to the relay, or runs the
// idle check and the log. After every record the relay must hold its bounds: connections
// per address and in all, peers per connection, bytes queued towards a browser and towards
// all of them; nothing it sends on may be larger than what came in or go to an address
// nobody introduced; log lines keep peer text inside their quotes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "fuzz/LogLine.h"

#include "server/Relay.h"

namespace {

using namespace gateway;

const Endpoint kServer{0x7F000001u, 5833};
const Endpoint kPeers[] = {
    kServer, {0x7F000002u, 5888}, {0x7F000003u, 40000}, {0xC0000201u, 5888}, {0xFFFFFFFFu, 5888}};
const uint32_t kBrowsers[] = {0x0A000001u, 0x0A000002u, 0x0A000003u};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Limits limits;
    limits.max_datagram = 64;
    limits.connections_per_address = 3;
    limits.max_connections = 6;
    limits.max_peers = 4;
    limits.max_queued_bytes = 600;
    limits.max_total_queued_bytes = 1000;
    limits.queue_floor_bytes = 200;
    limits.idle_seconds = 5;
    limits.log_burst = 5;
    limits.summary_seconds = 2;
    Relay relay(limits, {kServer});
    std::vector<ConnId> open;
    double now = 1;
    size_t at = 0;
    std::vector<uint8_t> framed;
    while (at + 4 <= size) {
        const uint8_t op = data[at] % 6, which = data[at + 1], step = data[at + 2];
        const size_t len = std::min<size_t>(data[at + 3], size - at - 4);
        const uint8_t* body = data + at + 4;
        at += 4 + len;
        now += step / 10.0;
        const ConnId id = open.empty() ? which : open[which % open.size()];
        switch (op) {
            case 0: {
                const ConnId fresh = relay.Open(kBrowsers[which % 3], now);
                if (fresh) open.push_back(fresh);
                break;
            }
            case 1:
                relay.Close(id);
                std::erase(open, id);
                break;
            case 2: {
                Relay::Datagram out;
                const bool allowed_before = len >= kHeader && relay.MaySend(id, ReadHeader(body));
                switch (relay.FromBrowser(id, body, len, now, out)) {
                    case Relay::Verdict::kSend:
                        Check(allowed_before && out.size + kHeader == len && out.size > 0);
                        Check(out.data == body + kHeader && Sendable(out.to.ip) && out.to.port);
                        break;
                    case Relay::Verdict::kClose:
                        relay.Close(id);
                        std::erase(open, id);
                        break;
                    case Relay::Verdict::kDrop:
                        break;
                }
                break;
            }
            case 3:
            case 4: {
                const Endpoint& from = kPeers[which % 5];
                if (relay.FromPeer(id, from, body, len, now, framed)) {
                    Check(framed.size() == len + kHeader && ReadHeader(framed.data()) == from);
                    // Half of what is queued drains at once, the rest stays.
                    if (op == 3) relay.Written(id, framed.size());
                }
                break;
            }
            case 5:
                for (ConnId idle : relay.Idle(now)) {
                    relay.Close(idle);
                    std::erase(open, idle);
                }
                for (const std::string& line : relay.TakeLog(now)) CheckLogLine(line);
                break;
        }
        Check(relay.Connections() == open.size());
        Check(relay.Connections() <= limits.max_connections);
        Check(relay.Addresses() <= relay.Connections());
        size_t queued = 0;
        for (ConnId c : open) {
            Check(relay.PeersOf(c) <= limits.max_peers);
            Check(relay.QueuedBytes(c) <= limits.max_queued_bytes);
            queued += relay.QueuedBytes(c);
        }
        Check(relay.TotalQueuedBytes() == queued);
        Check(queued <= limits.max_total_queued_bytes + open.size() * limits.queue_floor_bytes);
    }
    return 0;
}
