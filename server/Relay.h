// The gateway's relay as a pure state machine: browsers' WebSocket messages and the
// datagrams that reach their UDP sockets go in, with the time; what to send on, what to
// drop and which connection to close come out. No sockets, no clock here, so that tests
// and the fuzzer drive it directly; GatewayLoop wraps it.
//
// Each browser holds one WebSocket and the gateway gives it one UDP socket of its own. A
// message either way is a 6-byte header (the peer's IPv4 address and UDP port, network
// order) followed by the datagram. To every other device the browser is an ordinary peer
// at the gateway's address and that socket's port.
//
// The gateway is no open relay: a browser may send only to the rendezvous servers it is
// configured with, to peers a server introduced to it (the host in the answer to a join,
// a joining client in the notice to a host) and to peers that sent to its socket first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gateway {

// An IPv4 endpoint, address in host order.
struct Endpoint {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const Endpoint& o) const { return ip == o.ip && port == o.port; }
};

std::string AddressText(uint32_t ip);
std::string EndpointText(const Endpoint& e);
// A dotted quad, exactly.
std::optional<uint32_t> ParseAddress(std::string_view text);
// "ADDR:PORT" (or "ADDR" with `default_port`), port 1..65535.
std::optional<Endpoint> ParseEndpoint(std::string_view text, uint16_t default_port);
// True for an address a datagram may go to: not unspecified (0.0.0.0/8), not multicast or
// reserved (224.0.0.0 and above, the limited broadcast included), not the loopback
// network's broadcast.
bool Sendable(uint32_t ip);

// The header before each datagram in a WebSocket message.
constexpr size_t kHeader = 6;
// What a message waiting for a browser's WebSocket costs beyond its bytes (its buffer and
// its place in the queue), counted against the queue's limits so that tiny datagrams
// cannot hold many times the memory the limits name.
constexpr size_t kQueuedMessageCost = 64;
void WriteHeader(const Endpoint& e, uint8_t* out);
Endpoint ReadHeader(const uint8_t* in);

struct Limits {
    // Payload bytes of one datagram, either way. The app's messages are a few hundred
    // bytes; a full resend is cut into parts well below this.
    size_t max_datagram = 4096;
    // What one browser may send to the UDP side: datagrams and bytes a second, and bursts.
    // An honest player sends a few dozen datagrams a second at most.
    double datagrams_per_second = 200;
    double datagram_burst = 400;
    double bytes_per_second = 128 * 1024;
    double byte_burst = 256 * 1024;
    // The same for all connections from one IP address together.
    double address_datagrams_per_second = 600;
    double address_datagram_burst = 1200;
    double address_bytes_per_second = 384 * 1024;
    double address_byte_burst = 768 * 1024;
    // What peers may send towards one browser: datagrams a second (a host sending a whole
    // table sends a few hundred at once), and bytes waiting for the WebSocket to drain.
    double inbound_datagrams_per_second = 600;
    double inbound_datagram_burst = 1500;
    size_t max_queued_bytes = 512 * 1024;
    // Bytes waiting towards all browsers together, so that browsers that stop reading cannot
    // take the gateway's memory between them. Beyond it a browser still gets what fits in
    // its first queue_floor_bytes: one that keeps up is served while others' queues are full.
    size_t max_total_queued_bytes = 128 * 1024 * 1024;
    size_t queue_floor_bytes = 16 * 1024;
    // Connections from one IP address (a household shares one), and in all.
    size_t connections_per_address = 8;
    size_t max_connections = 20000;
    // A connection whose browser sends nothing for this long is closed.
    double idle_seconds = 120;
    // Peers one connection may send to besides the servers; the least recently used goes.
    size_t max_peers = 64;
    // Log lines a second and in a burst; beyond that lines are counted and summarised.
    double log_lines_per_second = 20;
    double log_burst = 200;
    double summary_seconds = 10;
};

// What happened, in all, since the gateway started.
struct Counters {
    uint64_t connections = 0;
    uint64_t relayed_out = 0;  // browser -> UDP
    uint64_t relayed_in = 0;   // UDP -> browser
    uint64_t not_introduced = 0;
    uint64_t bad_address = 0;
    uint64_t rate_out = 0;     // over the browser's or its address's rate
    uint64_t rate_in = 0;      // over the inbound rate
    uint64_t queue_full = 0;   // the browser's WebSocket did not drain
    uint64_t oversize_in = 0;  // datagrams from peers over max_datagram
    uint64_t refused_address = 0;
    uint64_t refused_full = 0;
    uint64_t refused_origin = 0;
    uint64_t closed_oversize = 0;
    uint64_t closed_malformed = 0;
    uint64_t closed_idle = 0;
};

using ConnId = uint64_t;

class Relay {
  public:
    Relay(Limits limits, std::vector<Endpoint> servers);

    // Whether a new connection from `ip` would be taken now.
    bool MayOpen(uint32_t ip) const;
    // A new WebSocket from `ip`; 0 when refused (its address holds its limit, or the
    // gateway is full). Counted either way.
    ConnId Open(uint32_t ip, double now);
    void Close(ConnId id);
    // A connection from a forbidden origin was refused before it was opened.
    void RefusedOrigin(std::string_view origin, uint32_t ip);

    enum class Verdict { kSend, kDrop, kClose };
    struct Datagram {
        Endpoint to;
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    // A whole message from the browser. kSend: send `out` from its socket; kClose: the
    // message was oversized or malformed, close the connection.
    Verdict FromBrowser(ConnId id, const uint8_t* msg, size_t size, double now, Datagram& out);
    // A datagram that reached the connection's socket from `from`. True: send `framed`
    // (header and datagram) to the browser; the caller reports it with Written once sent.
    bool FromPeer(ConnId id, const Endpoint& from, const uint8_t* data, size_t size, double now,
                  std::vector<uint8_t>& framed);
    // One message that FromPeer framed for `id`, `framed_size` bytes, left its queue.
    void Written(ConnId id, size_t framed_size);

    // Connections whose browsers have been silent past the idle time-out; each is counted
    // as closed for idleness and must be closed by the caller.
    std::vector<ConnId> Idle(double now);
    // Lines for the log: events up to the log's rate, and every summary_seconds a line of
    // what was refused or dropped since the last one. `now` drives the summary.
    std::vector<std::string> TakeLog(double now);

    const Counters& Count() const { return count_; }
    size_t Connections() const { return conns_.size(); }
    size_t Addresses() const { return addrs_.size(); }
    // Peers the connection may send to besides the servers (0 for an unknown one).
    size_t PeersOf(ConnId id) const;
    bool MaySend(ConnId id, const Endpoint& to) const;
    // What waits for the browser's WebSocket: its bytes and kQueuedMessageCost a message.
    size_t QueuedBytes(ConnId id) const;
    size_t TotalQueuedBytes() const { return total_queued_; }

  private:
    struct Bucket {
        double tokens = 0;
        double stamp = 0;
        void Refill(double rate, double burst, double now);
        bool Take(double amount, double rate, double burst, double now);
    };
    struct Peer {
        Endpoint at;
        uint64_t used = 0;
    };
    struct Conn {
        uint32_t ip = 0;
        double last_heard = 0;
        Bucket datagrams, bytes, inbound;
        std::vector<Peer> peers;
        uint64_t use = 0;
        size_t queued = 0;
    };
    struct Address {
        size_t connections = 0;
        Bucket datagrams, bytes;
    };

    bool IsServer(const Endpoint& e) const;
    void Allow(Conn& c, const Endpoint& e);
    void LearnIntroduction(Conn& c, const uint8_t* data, size_t size);
    void Note(std::string line);

    Limits limits_;
    std::vector<Endpoint> servers_;
    std::unordered_map<ConnId, Conn> conns_;
    std::unordered_map<uint32_t, Address> addrs_;
    size_t total_queued_ = 0;
    ConnId next_ = 1;
    double now_ = 0;
    Counters count_;
    Counters summarised_;
    double summary_at_ = 0;
    Bucket log_;
    uint64_t suppressed_ = 0;
    std::vector<std::string> log_lines_;
};

}  // namespace gateway
