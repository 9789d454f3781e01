#include "server/GatewayLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

#include <uv.h>

#include <libwebsockets.h>

#include "runtime/Udp.h"

namespace gateway {

namespace {

// Subprotocol the web build asks for; a connection that names none is served the same.
constexpr const char* kProtocol = "tavlio-gateway";
constexpr const char* kUdpProtocol = "tavlio-udp";
// Datagrams read from one socket per wake, so that one busy peer cannot starve the rest;
// also the most taken by one system call.
constexpr size_t kReadsPerWake = 64;
// WebSocket messages written to one browser per wake, for the same reason.
constexpr int kWritesPerWake = 64;
// A browser's datagrams wait for the end of the loop's pass and leave together; this many
// waiting leave at once.
constexpr size_t kSendsPerBatch = 64;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// One browser: its WebSocket, its UDP socket and what waits to be written to it.
struct Session {
    ConnId id = 0;
    lws* ws = nullptr;
    lws* raw = nullptr;  // the socket as lws watches it
    rt::UdpSocket udp;
    std::vector<uint8_t> in;               // a message being assembled from fragments
    std::deque<std::vector<uint8_t>> out;  // each LWS_PRE bytes then a framed datagram
    int close_status = 0;                  // non-zero: close with it at the next write
    std::string close_reason;
};

// What lws keeps for each WebSocket: a pointer to its session.
struct PerSocket {
    Session* session;
    uint32_t browser_ip;  // found before the upgrade, when the headers can be read
};

struct Ticker {
    lws_sorted_usec_list_t sul;  // first, so the callback's pointer is the ticker's
    GatewayLoop::Impl* impl;
};

struct GatewayLoop::Impl {
    Options opt;
    LogFn log;
    Relay relay;
    // lws runs on libuv's loop (epoll), not on its own poll() of every descriptor: with
    // thousands of quiet browsers each pass of the loop would otherwise look at them all.
    uv_loop_t loop{};
    bool loop_open = false;
    lws_context* ctx = nullptr;
    lws_vhost* vhost = nullptr;
    lws_protocols protocols[3] = {};
    std::unordered_map<ConnId, std::unique_ptr<Session>> sessions;
    Ticker ticker{};
    std::vector<uint8_t> framed;
    // Browsers' datagrams waiting for the end of the loop's pass, in the order they came:
    // their bytes one after the other, and whose socket each leaves from and where to.
    struct Unsent {
        Session* from;
        Endpoint to;
        size_t at, size;  // in unsent_bytes
    };
    std::vector<Unsent> unsent;
    std::vector<uint8_t> unsent_bytes;
    std::vector<rt::UdpSocket::Packet> packets;
    // Where a wake's datagrams are received: one slot each, a byte longer than the largest
    // datagram allowed, so that a longer one shows as such.
    std::vector<uint8_t> slots;
    rt::UdpSocket::Arrival arrivals[kReadsPerWake];

    Impl(Options o, LogFn l)
        : opt(std::move(o)),
          log(std::move(l)),
          relay(opt.limits, opt.servers),
          slots(kReadsPerWake * (opt.limits.max_datagram + 1)) {}

    void Flush() {
        for (const std::string& line : relay.TakeLog(Now())) log(line);
    }

    static uint32_t TcpPeer(lws* wsi) {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        const int fd = lws_get_socket_fd(wsi);
        if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
            sa.sin_family != AF_INET) {
            return 0;
        }
        return ntohl(sa.sin_addr.s_addr);
    }

    // The browser's address: the TCP peer, or, when that is a proxy we trust, the address
    // the proxy put last in X-Forwarded-For (earlier entries are the browser's own word).
    // 0 when a trusted proxy named none.
    uint32_t BrowserIp(lws* wsi) {
        const uint32_t peer = TcpPeer(wsi);
        const auto& proxies = opt.trusted_proxies;
        if (std::find(proxies.begin(), proxies.end(), peer) == proxies.end()) return peer;
        char buf[512];
        const int n = lws_hdr_copy(wsi, buf, sizeof buf, WSI_TOKEN_X_FORWARDED_FOR);
        if (n <= 0) return 0;
        std::string_view list(buf, static_cast<size_t>(n));
        const size_t comma = list.rfind(',');
        std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
        while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
        return ParseAddress(last).value_or(0);
    }

    std::string Origin(lws* wsi) {
        char buf[256];
        const int n = lws_hdr_copy(wsi, buf, sizeof buf, WSI_TOKEN_ORIGIN);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

    bool OriginAllowed(const std::string& origin) const {
        if (opt.origins.empty()) return true;
        for (const std::string& o : opt.origins) {
            if (o == origin) return true;
        }
        return false;
    }

    // Before the upgrade: the origin must be on the list and the address below its limit.
    int Filter(lws* wsi, PerSocket* ps) {
        const uint32_t ip = BrowserIp(wsi);
        if (ps) ps->browser_ip = ip;
        if (ip == 0) {
            log("refused a connection through a trusted proxy that named no browser address");
            return 1;
        }
        const std::string origin = Origin(wsi);
        if (!OriginAllowed(origin)) {
            relay.RefusedOrigin(origin, ip);
            return 1;
        }
        if (!relay.MayOpen(ip)) {
            relay.Open(ip, Now());  // counts and logs the refusal
            return 1;
        }
        return 0;
    }

    int Established(lws* wsi, PerSocket* ps) {
        ps->session = nullptr;
        const ConnId id = relay.Open(ps->browser_ip ? ps->browser_ip : BrowserIp(wsi), Now());
        if (id == 0) return -1;
        // Game messages are small and wanted at once: no waiting to fill a segment.
        int one = 1;
        ::setsockopt(lws_get_socket_fd(wsi), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto s = std::make_unique<Session>();
        s->id = id;
        s->ws = wsi;
        if (!s->udp.Bind(opt.udp_bind, 0)) {
            log("cannot open a UDP socket for connection " + std::to_string(id) + ": " +
                std::strerror(errno));
            relay.Close(id);
            return -1;
        }
        // A browser's datagrams go to single devices: without SO_BROADCAST the kernel
        // refuses any to a broadcast address.
        int off = 0;
        ::setsockopt(s->udp.Fd(), SOL_SOCKET, SO_BROADCAST, &off, sizeof(off));
        lws_adopt_desc_t d{};
        d.vh = lws_get_vhost(wsi);
        d.type = LWS_ADOPT_RAW_FILE_DESC;
        // lws watches the descriptor and closes it with the child connection (also when
        // the adoption fails); the session sends and reads through it until then.
        d.fd.filefd = s->udp.Fd();
        d.vh_prot_name = kUdpProtocol;
        d.parent = wsi;
        d.opaque = s.get();
        s->raw = lws_adopt_descriptor_vhost_via_info(&d);
        if (!s->raw) {
            s->udp.Release();
            log("cannot watch the UDP socket of connection " + std::to_string(id));
            relay.Close(id);
            return -1;
        }
        ps->session = s.get();
        sessions[id] = std::move(s);
        return 0;
    }

    void Closed(PerSocket* ps) {
        if (!ps || !ps->session) return;
        Session* s = ps->session;
        const ConnId id = s->id;
        ps->session = nullptr;
        // The child that watches the socket may outlive this callback by a moment; it
        // closes the descriptor.
        if (s->raw) lws_set_opaque_user_data(s->raw, nullptr);
        // Nothing may wait to leave from a socket that is going.
        SendAllWaiting();
        s->udp.Release();
        relay.Close(id);
        sessions.erase(id);
    }

    void CloseSoon(Session& s, int status, std::string reason) {
        s.close_status = status;
        s.close_reason = std::move(reason);
        lws_callback_on_writable(s.ws);
    }

    int Receive(lws* wsi, PerSocket* ps, const void* in, size_t len) {
        Session* s = ps->session;
        if (!s) return -1;
        if (lws_is_first_fragment(wsi)) s->in.clear();
        const size_t cap = kHeader + opt.limits.max_datagram;
        if (!lws_frame_is_binary(wsi) || s->in.size() + len > cap) {
            Relay::Datagram unused;
            // An oversized message closes the connection; so does text, which no browser
            // of ours sends.
            std::vector<uint8_t> big(cap + 1);
            if (!lws_frame_is_binary(wsi)) big.resize(1);
            relay.FromBrowser(s->id, big.data(), big.size(), Now(), unused);
            lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE,
                             reinterpret_cast<unsigned char*>(const_cast<char*>("too large")), 9);
            return -1;
        }
        const auto* bytes = static_cast<const uint8_t*>(in);
        s->in.insert(s->in.end(), bytes, bytes + len);
        if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
        Relay::Datagram d;
        switch (relay.FromBrowser(s->id, s->in.data(), s->in.size(), Now(), d)) {
            case Relay::Verdict::kClose:
                lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
                return -1;
            case Relay::Verdict::kDrop:
                break;
            case Relay::Verdict::kSend:
                Queue(*s, d);
                break;
        }
        s->in.clear();
        return 0;
    }

    // A browser's datagram to the UDP side waits for the end of the loop's pass, so that
    // all that one read of its WebSocket brought leave in one system call.
    void Queue(Session& s, const Relay::Datagram& d) {
        const size_t at = unsent_bytes.size();
        unsent_bytes.insert(unsent_bytes.end(), d.data, d.data + d.size);
        unsent.push_back({&s, d.to, at, d.size});
        if (unsent.size() >= kSendsPerBatch) SendAllWaiting();
    }

    // At the end of each pass of the loop: each run of datagrams from one socket in one call.
    void SendAllWaiting() {
        for (size_t i = 0; i < unsent.size();) {
            Session* from = unsent[i].from;
            packets.clear();
            for (; i < unsent.size() && unsent[i].from == from; ++i) {
                const Unsent& u = unsent[i];
                packets.push_back({u.to.ip, u.to.port, unsent_bytes.data() + u.at, u.size});
            }
            from->udp.SendPackets(packets.data(), packets.size());
        }
        unsent.clear();
        unsent_bytes.clear();
    }

    void Readable(lws* raw) {
        auto* s = static_cast<Session*>(lws_get_opaque_user_data(raw));
        if (!s) return;
        const double now = Now();
        const size_t slot = opt.limits.max_datagram + 1;
        const size_t n = s->udp.ReceivePackets(slots.data(), slot, arrivals, kReadsPerWake);
        bool queued = false;
        for (size_t i = 0; i < n; ++i) {
            const rt::UdpSocket::Arrival& a = arrivals[i];
            // A cut datagram was longer than its slot, so longer than the relay takes.
            const size_t size = a.cut ? slot : a.size;
            if (relay.FromPeer(s->id, Endpoint{a.ip, a.port}, slots.data() + i * slot, size, now,
                               framed)) {
                std::vector<uint8_t> buf(LWS_PRE + framed.size());
                std::memcpy(buf.data() + LWS_PRE, framed.data(), framed.size());
                s->out.push_back(std::move(buf));
                queued = true;
            }
        }
        if (queued) lws_callback_on_writable(s->ws);
        // More may wait than one wake takes: lws reports the socket readable again.
    }

    int Writeable(PerSocket* ps) {
        Session* s = ps->session;
        if (!s) return -1;
        if (s->close_status) {
            lws_close_reason(s->ws, static_cast<lws_close_status>(s->close_status),
                             reinterpret_cast<unsigned char*>(s->close_reason.data()),
                             s->close_reason.size());
            return -1;
        }
        if (s->out.empty()) return 0;
        // Several messages a wake, corked so that they leave in as few segments as they fill.
        // lws takes a write the system refuses in part and sends the rest itself; after
        // that, nothing more is written until it has.
        const int fd = lws_get_socket_fd(s->ws);
        const bool cork = s->out.size() > 1;
        int on = 1;
        if (cork) ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof(on));
        int result = 0;
        for (int i = 0; i < kWritesPerWake && !s->out.empty(); ++i) {
            std::vector<uint8_t>& buf = s->out.front();
            const size_t n = buf.size() - LWS_PRE;
            if (lws_write(s->ws, buf.data() + LWS_PRE, n, LWS_WRITE_BINARY) < static_cast<int>(n)) {
                result = -1;
                break;
            }
            relay.Written(s->id, n);
            s->out.pop_front();
            if (lws_partial_buffered(s->ws)) break;
        }
        int off = 0;
        if (cork) ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof(off));
        if (result == 0 && !s->out.empty()) lws_callback_on_writable(s->ws);
        return result;
    }

    void Tick() {
        for (ConnId id : relay.Idle(Now())) {
            auto it = sessions.find(id);
            if (it != sessions.end()) CloseSoon(*it->second, LWS_CLOSE_STATUS_GOINGAWAY, "idle");
        }
        Flush();
        lws_sul_schedule(ctx, 0, &ticker.sul, OnTick, LWS_US_PER_SEC / 4);
    }

    static void OnTick(lws_sorted_usec_list_t* sul) {
        reinterpret_cast<Ticker*>(sul)->impl->Tick();
    }

    static Impl* Of(lws* wsi) { return static_cast<Impl*>(lws_context_user(lws_get_context(wsi))); }

    static int OnWebSocket(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                           size_t len) {
        Impl* self = Of(wsi);
        auto* ps = static_cast<PerSocket*>(user);
        int r = 0;
        switch (reason) {
            case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
                r = self->Filter(wsi, ps);
                break;
            case LWS_CALLBACK_ESTABLISHED:
                r = self->Established(wsi, ps);
                break;
            case LWS_CALLBACK_RECEIVE:
                r = self->Receive(wsi, ps, in, len);
                break;
            case LWS_CALLBACK_SERVER_WRITEABLE:
                r = self->Writeable(ps);
                break;
            case LWS_CALLBACK_CLOSED:
                self->Closed(ps);
                break;
            case LWS_CALLBACK_HTTP:
                // Plain HTTP gets nothing here: this port speaks WebSocket only.
                lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, "WebSocket only");
                r = -1;
                break;
            default:
                break;
        }
        self->Flush();
        return r;
    }

    static int OnUdp(lws* wsi, lws_callback_reasons reason, void*, void*, size_t) {
        if (reason == LWS_CALLBACK_RAW_RX_FILE) Of(wsi)->Readable(wsi);
        if (reason == LWS_CALLBACK_RAW_CLOSE_FILE) {
            // lws closes the descriptor now: the session must not use it again, and a browser
            // without its socket is closed too.
            if (auto* s = static_cast<Session*>(lws_get_opaque_user_data(wsi))) {
                // What the browser sent before it went still leaves (lws closes the socket
                // before it reports the WebSocket closed).
                Of(wsi)->SendAllWaiting();
                s->raw = nullptr;
                s->udp.Release();
                Of(wsi)->CloseSoon(*s, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION, "socket lost");
            }
        }
        return 0;
    }
};

GatewayLoop::GatewayLoop(Options options, LogFn log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(log))) {}

GatewayLoop::~GatewayLoop() {
    if (impl_->ctx) lws_context_destroy(impl_->ctx);
    if (impl_->loop_open) {
        // On a loop that is not its own, lws closes its handles there and frees the rest of
        // the context when asked again once they have finished closing.
        uv_run(&impl_->loop, UV_RUN_DEFAULT);
        if (impl_->ctx) lws_context_destroy(impl_->ctx);
        uv_loop_close(&impl_->loop);
    }
}

bool GatewayLoop::Start(std::string& why) {
    Impl& m = *impl_;
    // lws's own lines are for debugging lws; ours say what happened.
    lws_set_log_level(LLL_ERR, nullptr);
    const size_t rx = kHeader + m.opt.limits.max_datagram;
    m.protocols[0] = {kProtocol, Impl::OnWebSocket, sizeof(PerSocket), rx, 0, nullptr, 0};
    m.protocols[1] = {kUdpProtocol, Impl::OnUdp, 0, 0, 0, nullptr, 0};
    if (uv_loop_init(&m.loop) != 0) {
        why = "cannot make an event loop";
        return false;
    }
    m.loop_open = true;
    void* loops[] = {&m.loop};
    lws_context_creation_info info{};
    info.foreign_loops = loops;
    info.port = m.opt.port;
    info.iface = m.opt.bind == "0.0.0.0" ? nullptr : m.opt.bind.c_str();
    info.protocols = m.protocols;
    info.user = &m;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6 | LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND |
                   LWS_SERVER_OPTION_LIBUV;
    if (!m.opt.cert_file.empty()) {
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = m.opt.cert_file.c_str();
        info.ssl_private_key_filepath = m.opt.key_file.c_str();
    }
    m.ctx = lws_create_context(&info);
    if (!m.ctx) {
        why = "cannot listen on " + m.opt.bind + ":" + std::to_string(m.opt.port) +
              (m.opt.cert_file.empty() ? "" : " (or read the certificate and key)");
        return false;
    }
    m.vhost = lws_get_vhost_by_name(m.ctx, "default");
    m.ticker.impl = &m;
    lws_sul_schedule(m.ctx, 0, &m.ticker.sul, Impl::OnTick, LWS_US_PER_SEC / 4);
    return true;
}

int GatewayLoop::Port() const {
    return impl_->vhost ? lws_get_vhost_listen_port(impl_->vhost) : 0;
}

void GatewayLoop::Run(const volatile int* stop) {
    // Each pass waits for at least one event; the ticker brings one four times a second, so
    // a stop is seen within a quarter of a second.
    while (!*stop) {
        uv_run(&impl_->loop, UV_RUN_ONCE);
        impl_->SendAllWaiting();
    }
    impl_->SendAllWaiting();
    impl_->Flush();
}

void GatewayLoop::RunFor(double seconds) {
    const double end = Now() + seconds;
    while (Now() < end) {
        uv_run(&impl_->loop, UV_RUN_ONCE);
        impl_->SendAllWaiting();
    }
}

const Relay& GatewayLoop::relay() const {
    return impl_->relay;
}

}  // namespace gateway
