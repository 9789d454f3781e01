#include "platform/GatewaySocket.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace {

// The handle the runtime watches the socket by. No system descriptor lies behind it; it is
// far above any the page's file system hands out, so that nothing mistakes it for one.
constexpr int kHandle = 1 << 20;
constexpr size_t kHeader = 6;

// A dotted quad, exactly: four numbers of 0 to 255 without leading zeros' ambiguity.
std::optional<uint32_t> ParseQuad(const std::string& text) {
    uint32_t ip = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
        const size_t from = i;
        uint32_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - from < 3)
            v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
        if (i == from || v > 255 || (i - from > 1 && text[from] == '0')) return std::nullopt;
        ip = (ip << 8) | v;
    }
    if (i != text.size()) return std::nullopt;
    return ip;
}

// The gateway sends to no unspecified, multicast or reserved address and to no loopback
// broadcast; a socket without broadcast refuses them the same way.
bool Sendable(uint32_t ip) {
    const uint32_t top = ip >> 24;
    return top != 0 && top < 224 && ip != 0x7FFFFFFFu;
}

std::string QuadText(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
           std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

bool Printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

std::optional<GatewaySetting> CheckGatewaySetting(const std::string& gateway,
                                                  const std::string& server, std::string* why) {
    const auto fail = [why](const std::string& reason) -> std::optional<GatewaySetting> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const bool ws = gateway.rfind("ws://", 0) == 0, wss = gateway.rfind("wss://", 0) == 0;
    if (!ws && !wss) return fail("the gateway is no ws:// or wss:// address");
    if (gateway.size() == (ws ? 5u : 6u) || gateway.size() > 2048 || !Printable(gateway))
        return fail("the gateway's address is not a plain address");
    GatewaySetting s;
    s.gateway = gateway;
    std::string addr = server;
    if (const size_t colon = server.find(':'); colon != std::string::npos) {
        addr = server.substr(0, colon);
        const std::string port = server.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail("the server's port is no number");
        s.serverPort = std::stoi(port);
        if (s.serverPort < 1 || s.serverPort > 65535)
            return fail("the server's port is out of range");
    }
    const auto ip = ParseQuad(addr);
    if (!ip || !Sendable(*ip)) return fail("the server is no IPv4 address of a device");
    s.server = addr;
    return s;
}

GatewaySocket::GatewaySocket(std::string url, std::unique_ptr<WebSocketLink> link,
                             std::function<double()> clock)
    : url_(std::move(url)), link_(std::move(link)), clock_(std::move(clock)), handle_(kHandle) {}

bool GatewaySocket::Bind(const std::string& addr, uint16_t port) {
    (void)addr;
    Close();
    if (url_.empty() || !link_) return false;
    bound_ = true;
    // A socket asked for "any free port" still needs a name of its own.
    port_ = port != 0 ? port : 5888;
    retryPause_ = FirstRetry;
    waitingRetry_ = false;
    link_->Open(url_);
    return true;
}

void GatewaySocket::Close() {
    if (bound_ && link_) link_->Close();
    bound_ = false;
    connected_ = false;
    waiting_.clear();
    port_ = 0;
}

void GatewaySocket::Follow() {
    if (!bound_) return;
    const WebSocketLink::State s = link_->Now();
    if (s == WebSocketLink::State::Open) {
        if (!connected_) {
            connected_ = true;
            ++connections_;
            retryPause_ = FirstRetry;
            Flush();
        }
        return;
    }
    if (s == WebSocketLink::State::Connecting) return;
    // Closed: the gateway went away, refused us or could not be reached. What was sent on the
    // old connection is gone, as datagrams on a dropped network are. A new connection is made
    // once there is something to send (a device that sends nothing needs none: the gateway
    // would close it again as idle), and each try waits a little longer than the last, so
    // that an unreachable gateway is not hammered.
    const double now = clock_();
    if (connected_ || !waitingRetry_) {
        connected_ = false;
        waitingRetry_ = true;
        retryAt_ = now + retryPause_;
        retryPause_ = std::min(LongestRetry, retryPause_ * 2);
        return;
    }
    if (now >= retryAt_ && !waiting_.empty()) {
        waitingRetry_ = false;
        link_->Open(url_);
    }
}

void GatewaySocket::Flush() {
    while (!waiting_.empty()) {
        if (!link_->Send(waiting_.front().data(), waiting_.front().size())) ++lost_;
        waiting_.pop_front();
    }
}

bool GatewaySocket::SendTo(const std::string& addr, uint16_t port, const uint8_t* data,
                           size_t size) {
    if (!bound_ || port == 0 || size > MaxDatagram || (size > 0 && !data)) return false;
    const auto ip = ParseQuad(addr);
    if (!ip || !Sendable(*ip)) return false;
    std::vector<uint8_t> msg(kHeader + size);
    msg[0] = static_cast<uint8_t>(*ip >> 24);
    msg[1] = static_cast<uint8_t>(*ip >> 16);
    msg[2] = static_cast<uint8_t>(*ip >> 8);
    msg[3] = static_cast<uint8_t>(*ip);
    msg[4] = static_cast<uint8_t>(port >> 8);
    msg[5] = static_cast<uint8_t>(port);
    std::copy(data, data + size, msg.begin() + kHeader);
    Follow();
    if (connected_) {
        if (link_->Send(msg.data(), msg.size())) return true;
        ++lost_;
        return true;  // handed on; lost on the way, as a datagram may be
    }
    if (waiting_.size() >= MaxWaiting) {
        ++lost_;
        return true;
    }
    waiting_.push_back(std::move(msg));
    Follow();  // a connection due to be tried again is tried now
    return true;
}

std::optional<rt::Datagram> GatewaySocket::Receive() {
    Follow();
    if (!bound_) return std::nullopt;
    while (auto msg = link_->Take()) {
        if (msg->size() <= kHeader) {
            ++malformed_;
            continue;
        }
        const uint8_t* m = msg->data();
        const uint32_t ip = (uint32_t{m[0]} << 24) | (uint32_t{m[1]} << 16) |
                            (uint32_t{m[2]} << 8) | uint32_t{m[3]};
        const uint16_t port = static_cast<uint16_t>((m[4] << 8) | m[5]);
        if (port == 0) {
            ++malformed_;
            continue;
        }
        rt::Datagram d;
        d.addr = QuadText(ip);
        d.port = port;
        d.data.assign(msg->begin() + kHeader, msg->end());
        return d;
    }
    return std::nullopt;
}

}  // namespace plat
