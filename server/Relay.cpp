/*
 * Holds the gateway's per-connection bookkeeping and gives a verdict on each message in either
 * direction. Open creates a connection's record, FromBrowser and FromPeer look it up by id, and
 * Close removes it. What a server sends in through FromPeer, and which peers write first, fills
 * the peer list that FromBrowser later tests a destination against. The queue charge FromPeer
 * makes is given back by Written or Close, so the caller must report each message it has sent. All
 * calls share one clock, now_, which only moves forward, and a log that TakeLog empties.
 */
#include "server/Relay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "server/Rendezvous.h"

namespace gateway {

namespace {

// The server's answer to a join: 4, the host's address as text with its zero byte, and
// the host's port. Its notice to a host: 9, the client's address and port, and a
// reserved u16.
constexpr uint8_t kJoinAnswer = 4;
constexpr uint8_t kJoinNotice = 9;

// A dotted quad followed by its zero byte and `tail` more bytes, the first two of them a
// port, least significant byte first as every field of the devices' wire: the endpoint,
// when the datagram is exactly that.
std::optional<Endpoint> IntroducedPeer(const uint8_t* data, size_t size, size_t tail) {
    const auto* text = reinterpret_cast<const char*>(data);
    const auto* end = static_cast<const char*>(std::memchr(text, 0, size));
    if (!end) return std::nullopt;
    const size_t text_len = static_cast<size_t>(end - text);
    // Equality, not a minimum: it proves that the port bytes read below lie inside the datagram,
    // since both callers pass a tail of at least 2.
    if (text_len + 1 + tail != size) return std::nullopt;
    auto ip = ParseAddress(std::string_view(text, text_len));
    if (!ip) return std::nullopt;
    const uint8_t* p = data + text_len + 1;
    // Bytes 0x39 0x30 give 0x3039, port 12345. The gateway's own header in WriteHeader has the
    // opposite byte order, so the two readers can't be exchanged.
    Endpoint e{*ip, static_cast<uint16_t>(p[0] | p[1] << 8)};
    // The same test FromBrowser makes on a destination; an endpoint it would drop anyway must not
    // take a place in the peer list.
    if (e.port == 0 || !Sendable(e.ip)) return std::nullopt;
    return e;
}

// 10 as "10", 0.5 as "0.5".
std::string SecondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

}  // namespace

std::string AddressText(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 255) + "." +
           std::to_string(ip >> 8 & 255) + "." + std::to_string(ip & 255);
}

std::string EndpointText(const Endpoint& e) {
    return AddressText(e.ip) + ":" + std::to_string(e.port);
}

// Builds the address from the left, shifting 8 bits for each part, so 1, 2, 3, 4 give 0x01020304.
// Empty text, a missing part or anything left over gives nullopt.
std::optional<uint32_t> ParseAddress(std::string_view text) {
    uint32_t ip = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
        // One to three digits, no sign, no leading zero before another digit.
        const char* digits = p;
        unsigned v = 0;
        auto [next, ec] = std::from_chars(p, end, v);
        // The value alone isn't enough: 0001 is in range but has four digits, while 256 has three
        // digits and is out of range. from_chars accepts neither a plus sign nor leading blanks,
        // and no minus for an unsigned value.
        if (ec != std::errc() || next == digits || next - digits > 3 || v > 255) {
            return std::nullopt;
        }
        // A lone 0 passes and 01 doesn't, so each address has exactly one accepted spelling.
        if (*digits == '0' && next - digits > 1) return std::nullopt;
        ip = ip << 8 | v;
        p = next;
    }
    if (p != end) return std::nullopt;
    return ip;
}

// Without a colon the default port stands; with one, the port must be written out, so a trailing
// colon is refused instead of falling back to the default.
std::optional<Endpoint> ParseEndpoint(std::string_view text, uint16_t default_port) {
    const size_t colon = text.rfind(':');
    Endpoint e;
    e.port = default_port;
    if (colon != std::string_view::npos) {
        const std::string_view port = text.substr(colon + 1);
        unsigned v = 0;
        auto [next, ec] = std::from_chars(port.data(), port.data() + port.size(), v);
        // The empty test comes before port[0] is read. The first-digit test refuses leading zeros
        // such as 080, which from_chars would take as 80.
        if (port.empty() || ec != std::errc() || next != port.data() + port.size() || v == 0 ||
            v > 65535 || port[0] < '1' || port[0] > '9') {
            return std::nullopt;
        }
        e.port = static_cast<uint16_t>(v);
        text = text.substr(0, colon);
    }
    auto ip = ParseAddress(text);
    // The port can be 0 here only through default_port, which is then refused as well.
    if (!ip || e.port == 0) return std::nullopt;
    e.ip = *ip;
    return e;
}

bool Sendable(uint32_t ip) {
    const uint32_t first = ip >> 24;
    if (first == 0 || first >= 224) return false;
    return ip != 0x7FFFFFFFu;  // 127.255.255.255
}

// `out` must have room for kHeader bytes. Shifting instead of copying memory gives network order
// whatever the machine's own byte order.
void WriteHeader(const Endpoint& e, uint8_t* out) {
    out[0] = static_cast<uint8_t>(e.ip >> 24);
    out[1] = static_cast<uint8_t>(e.ip >> 16);
    out[2] = static_cast<uint8_t>(e.ip >> 8);
    out[3] = static_cast<uint8_t>(e.ip);
    out[4] = static_cast<uint8_t>(e.port >> 8);
    out[5] = static_cast<uint8_t>(e.port);
}

Endpoint ReadHeader(const uint8_t* in) {
    Endpoint e;
    // Each byte is widened before its shift: a plain uint8_t becomes a signed int, and 200 << 24
    // doesn't fit in one.
    e.ip = uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3];
    e.port = static_cast<uint16_t>(in[4] << 8 | in[5]);
    return e;
}

void Relay::Bucket::Refill(double rate, double burst, double now) {
    // A step of the clock backwards counts as no time passing.
    if (now > stamp) {
        // At 200 tokens a second and a burst of 400, an empty bucket holds 100 after half a second
        // and stays at 400 from two seconds on.
        tokens = std::min(burst, tokens + (now - stamp) * rate);
        stamp = now;
    }
}

// A refusal takes nothing, but the refill it made is kept.
bool Relay::Bucket::Take(double amount, double rate, double burst, double now) {
    Refill(rate, burst, now);
    if (tokens < amount) return false;
    tokens -= amount;
    return true;
}

Relay::Relay(Limits limits, std::vector<Endpoint> servers)
    : limits_(limits), servers_(std::move(servers)) {
    // A Bucket starts with no tokens, so without this the first lines could be suppressed when the
    // caller's clock starts near 0.
    log_.tokens = limits_.log_burst;
}

// Makes the tests of Open without counting, logging or reserving a place, so Open makes them
// again.
bool Relay::MayOpen(uint32_t ip) const {
    if (conns_.size() >= limits_.max_connections) return false;
    auto a = addrs_.find(ip);
    return a == addrs_.end() || a->second.connections < limits_.connections_per_address;
}

ConnId Relay::Open(uint32_t ip, double now) {
    now_ = std::max(now_, now);
    if (conns_.size() >= limits_.max_connections) {
        // The count equals its value at the last summary only for the first refusal since then, so
        // a full gateway logs one such line an interval however many it turns away.
        if (count_.refused_full++ == summarised_.refused_full) {
            Note("full: " + std::to_string(conns_.size()) + " connections, refusing new ones");
        }
        return 0;
    }
    auto a = addrs_.find(ip);
    if (a != addrs_.end() && a->second.connections >= limits_.connections_per_address) {
        ++count_.refused_address;
        return 0;
    }
    // Reached only after both refusals, so a refused address leaves no entry behind. An entry with
    // no connections is therefore one just made, and its buckets start full.
    Address& addr = addrs_[ip];
    if (addr.connections == 0) {
        addr.datagrams = {limits_.address_datagram_burst, now_};
        addr.bytes = {limits_.address_byte_burst, now_};
    }
    ++addr.connections;
    // Ids begin at 1 and aren't used again, which leaves 0 to mean refused and lets a late call
    // for a closed connection find nothing.
    const ConnId id = next_++;
    Conn& c = conns_[id];
    c.ip = ip;
    c.last_heard = now_;
    c.datagrams = {limits_.datagram_burst, now_};
    c.bytes = {limits_.byte_burst, now_};
    c.inbound = {limits_.inbound_datagram_burst, now_};
    ++count_.connections;
    Note("open " + std::to_string(id) + " from " + AddressText(ip));
    return id;
}

// An unknown or already closed id is ignored, so closing twice doesn't lower the address's count
// twice.
void Relay::Close(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    auto a = addrs_.find(it->second.ip);
    if (a != addrs_.end() && --a->second.connections == 0) addrs_.erase(a);
    total_queued_ -= it->second.queued;  // thrown away with the connection
    conns_.erase(it);
    Note("close " + std::to_string(id));
}

void Relay::RefusedOrigin(std::string_view origin, uint32_t ip) {
    ++count_.refused_origin;
    Note("refused origin " + rendezvous::Quote(origin) + " from " + AddressText(ip));
}

bool Relay::IsServer(const Endpoint& e) const {
    return std::find(servers_.begin(), servers_.end(), e) != servers_.end();
}

// Servers are accepted before the id is looked up, so an unknown id gets true for them;
// FromBrowser checks the id itself first.
bool Relay::MaySend(ConnId id, const Endpoint& to) const {
    if (IsServer(to)) return true;
    auto it = conns_.find(id);
    if (it == conns_.end()) return false;
    const auto& peers = it->second.peers;
    return std::any_of(peers.begin(), peers.end(), [&](const Peer& p) { return p.at == to; });
}

// Servers take no place in the list. Recency is a counter per connection, not the time, so uses
// within the same instant still have an order. With 64 peers listed, a 65th overwrites the one
// with the lowest `used`. The call from FromBrowser only renews a peer's rank, as MaySend has
// already found it.
void Relay::Allow(Conn& c, const Endpoint& e) {
    if (IsServer(e)) return;
    for (Peer& p : c.peers) {
        if (p.at == e) {
            p.used = ++c.use;
            return;
        }
    }
    if (c.peers.size() >= limits_.max_peers) {
        auto oldest =
            std::min_element(c.peers.begin(), c.peers.end(),
                             [](const Peer& a, const Peer& b) { return a.used < b.used; });
        *oldest = {e, ++c.use};
        return;
    }
    c.peers.push_back({e, ++c.use});
}

// To be called only for datagrams from a configured server: any other sender could otherwise open
// the way to endpoints of its choice. Types other than these two, and malformed ones, teach
// nothing but are still relayed.
void Relay::LearnIntroduction(Conn& c, const uint8_t* data, size_t size) {
    if (size < 1) return;
    std::optional<Endpoint> peer;
    if (data[0] == kJoinAnswer) peer = IntroducedPeer(data + 1, size - 1, 2);
    if (data[0] == kJoinNotice) peer = IntroducedPeer(data + 1, size - 1, 4);
    if (peer) Allow(c, *peer);
}

Relay::Verdict Relay::FromBrowser(ConnId id, const uint8_t* msg, size_t size, double now,
                                  Datagram& out) {
    now_ = std::max(now_, now);
    auto it = conns_.find(id);
    if (it == conns_.end()) return Verdict::kDrop;
    Conn& c = it->second;
    // With the default limits the largest message accepted is 6 + 4096 = 4102 bytes.
    if (size > kHeader + limits_.max_datagram) {
        ++count_.closed_oversize;
        Note("close " + std::to_string(id) + ": a message of " + std::to_string(size) +
             " bytes, over the limit");
        return Verdict::kClose;
    }
    if (size <= kHeader) {
        ++count_.closed_malformed;
        Note("close " + std::to_string(id) + ": a message without a datagram");
        return Verdict::kClose;
    }
    // Set before the checks that drop, so a browser whose datagrams are being dropped still
    // doesn't count as idle.
    c.last_heard = now_;
    out.to = ReadHeader(msg);
    // Points into `msg` without copying: `out` is usable only while the caller's buffer is, and
    // only on kSend, since later checks may still drop it.
    out.data = msg + kHeader;
    out.size = size - kHeader;
    if (out.to.port == 0 || !Sendable(out.to.ip)) {
        ++count_.bad_address;
        return Verdict::kDrop;
    }
    if (!MaySend(id, out.to)) {
        ++count_.not_introduced;
        return Verdict::kDrop;
    }
    // Finds an existing entry: Open made it, and Close erases it only with the address's last
    // connection.
    Address& a = addrs_[c.ip];
    const double bytes = static_cast<double>(out.size);
    // Both the connection's and its address's buckets must hold the datagram; neither is
    // charged for one that is dropped.
    c.datagrams.Refill(limits_.datagrams_per_second, limits_.datagram_burst, now_);
    c.bytes.Refill(limits_.bytes_per_second, limits_.byte_burst, now_);
    a.datagrams.Refill(limits_.address_datagrams_per_second, limits_.address_datagram_burst, now_);
    a.bytes.Refill(limits_.address_bytes_per_second, limits_.address_byte_burst, now_);
    // Take would charge each bucket as it passed, so a refusal by the last would have spent the
    // others. Hence all four are refilled and tested before any is charged.
    if (c.datagrams.tokens < 1 || c.bytes.tokens < bytes || a.datagrams.tokens < 1 ||
        a.bytes.tokens < bytes) {
        ++count_.rate_out;
        return Verdict::kDrop;
    }
    c.datagrams.tokens -= 1;
    c.bytes.tokens -= bytes;
    a.datagrams.tokens -= 1;
    a.bytes.tokens -= bytes;
    // Whoever the browser talks to may answer it.
    Allow(c, out.to);
    ++count_.relayed_out;
    return Verdict::kSend;
}

bool Relay::FromPeer(ConnId id, const Endpoint& from, const uint8_t* data, size_t size, double now,
                     std::vector<uint8_t>& framed) {
    now_ = std::max(now_, now);
    auto it = conns_.find(id);
    if (it == conns_.end()) return false;
    Conn& c = it->second;
    if (size == 0 || from.port == 0) return false;
    if (size > limits_.max_datagram) {
        ++count_.oversize_in;
        return false;
    }
    // A datagram of 100 bytes costs 6 + 100 + 64 = 170; Written must arrive at the same figure.
    const size_t cost = kHeader + size + kQueuedMessageCost;
    // A connection's own limit is absolute, the shared one yields to the floor. With the total
    // full, a browser holding 1000 bytes still gets a cost of 170, as 1170 is under 16384. The
    // total can therefore pass its limit by up to one floor for each connection.
    if (c.queued + cost > limits_.max_queued_bytes ||
        (total_queued_ + cost > limits_.max_total_queued_bytes &&
         c.queued + cost > limits_.queue_floor_bytes)) {
        ++count_.queue_full;
        return false;
    }
    // Comes after the queue test, so a datagram refused for a full queue spends no token.
    if (!c.inbound.Take(1, limits_.inbound_datagrams_per_second, limits_.inbound_datagram_burst,
                        now_)) {
        ++count_.rate_in;
        return false;
    }
    // Peers are learned only from datagrams that will be delivered; one dropped above introduces
    // nobody.
    if (IsServer(from)) {
        LearnIntroduction(c, data, size);
    } else {
        Allow(c, from);
    }
    framed.resize(kHeader + size);
    WriteHeader(from, framed.data());
    std::copy(data, data + size, framed.begin() + kHeader);
    c.queued += cost;
    total_queued_ += cost;
    ++count_.relayed_in;
    return true;
}

// `framed_size` includes the header, so 106 bytes give back the 170 charged for a datagram of 100.
// An id closed meanwhile is ignored, because Close has already taken its bytes off the total.
void Relay::Written(ConnId id, size_t framed_size) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    // The cap keeps the unsigned counts from wrapping below zero, and taking the same amount from
    // both keeps total_queued_ the sum of all connections' queues.
    const size_t cost = std::min(it->second.queued, framed_size + kQueuedMessageCost);
    it->second.queued -= cost;
    total_queued_ -= cost;
}

std::vector<ConnId> Relay::Idle(double now) {
    now_ = std::max(now_, now);
    std::vector<ConnId> idle;
    for (const auto& [id, c] : conns_) {
        // Only messages from the browser renew last_heard; traffic from peers doesn't keep a
        // connection open.
        if (now_ - c.last_heard >= limits_.idle_seconds) idle.push_back(id);
    }
    // Connections still open at the next call are returned and counted again, so the caller has to
    // close them before that.
    count_.closed_idle += idle.size();
    return idle;
}

// Spends from the log's bucket at now_, which is why callers that are given a time store it first.
void Relay::Note(std::string line) {
    if (log_.Take(1, limits_.log_lines_per_second, limits_.log_burst, now_)) {
        log_lines_.push_back(std::move(line));
    } else {
        ++suppressed_;
    }
}

std::vector<std::string> Relay::TakeLog(double now) {
    now_ = std::max(now_, now);
    // Zero means no deadline yet: the first call only starts the interval.
    if (summary_at_ == 0) summary_at_ = now_ + limits_.summary_seconds;
    if (now_ >= summary_at_) {
        // Counted from now, not from the missed deadline, so a late call yields one summary and
        // not several in a row.
        summary_at_ = now_ + limits_.summary_seconds;
        const Counters& a = count_;
        const Counters& b = summarised_;
        const uint64_t dropped = (a.not_introduced - b.not_introduced) +
                                 (a.bad_address - b.bad_address) + (a.rate_out - b.rate_out) +
                                 (a.rate_in - b.rate_in) + (a.queue_full - b.queue_full) +
                                 (a.oversize_in - b.oversize_in);
        const uint64_t refused = (a.refused_address - b.refused_address) +
                                 (a.refused_full - b.refused_full) +
                                 (a.refused_origin - b.refused_origin);
        // A quiet interval writes no line. The summary is pushed directly, not through Note, so it
        // appears even when the log's bucket is empty.
        if (dropped || refused || suppressed_) {
            log_lines_.push_back(
                "summary: in the last " + SecondsText(limits_.summary_seconds) + " s, dropped " +
                std::to_string(a.not_introduced - b.not_introduced) +
                " datagrams to peers nobody introduced, " +
                std::to_string(a.rate_out - b.rate_out) + " over a browser's rate, " +
                std::to_string(a.rate_in - b.rate_in) + " over the inbound rate, " +
                std::to_string(a.queue_full - b.queue_full) + " for a full queue, " +
                std::to_string((a.bad_address - b.bad_address) + (a.oversize_in - b.oversize_in)) +
                " malformed; refused " + std::to_string(refused) + " connections; " +
                std::to_string(suppressed_) + " event lines not written; " +
                std::to_string(conns_.size()) + " connections open");
            suppressed_ = 0;
        }
        // The next interval's differences start here, and Open may log its "full" line again.
        summarised_ = count_;
    }
    std::vector<std::string> out;
    // Hands over the waiting lines and leaves the member empty, so each line is returned once.
    out.swap(log_lines_);
    return out;
}

size_t Relay::PeersOf(ConnId id) const {
    auto it = conns_.find(id);
    return it == conns_.end() ? 0 : it->second.peers.size();
}

size_t Relay::QueuedBytes(ConnId id) const {
    auto it = conns_.find(id);
    return it == conns_.end() ? 0 : it->second.queued;
}

}  // namespace gateway
