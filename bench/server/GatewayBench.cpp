// The browsers' gateway on loopback, the real executable, driven by WebSocket clients
// (libwebsockets' client side) as browsers would drive it:
//
// - BM_GatewayBesideEcho: datagrams a second relayed to a UDP echo and back, beside the
//   same echo reached directly over UDP in the same run, with the same number of clients
//   and the same number in flight (goal: the gateway at least 0.5 of the bare echo), and the
//   CPU time an answer costs each;
// - BM_GatewayAddedLatency: one datagram at a time, the round trip through the gateway
//   minus the direct one, median and 99th percentile (goal: under 1 ms at the 99th);
// - BM_GatewayIdleConnections: the gateway's resident memory with 10,000 idle
//   connections open, each with its UDP socket (goal: under 200 MB).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <libwebsockets.h>

#include "runtime/Udp.h"
#include "server/Relay.h"
#include "tests/server/ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
// Seconds each way is measured for.
constexpr double kSeconds = 2.0;

// The gateway built beside this benchmark, or another build of it named by TAVLIO_GATEWAY
// (to compare two builds on one machine in one sitting).
std::string GatewayExe() {
    const char* other = std::getenv("TAVLIO_GATEWAY");
    return other && *other ? other : TAVLIO_GATEWAY_EXE;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// 10,000 browsers cost this process 10,000 descriptors and the gateway (which inherits the
// limit) 20,000: ask for more where the system lets us, else take what it allows.
void RaiseDescriptorLimit() {
    rlimit want{100000, 100000};
    if (::setrlimit(RLIMIT_NOFILE, &want) == 0) return;
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

// The echo: every datagram back to where it came from, in a thread of its own.
class Echo {
  public:
    Echo() {
        sock_.Bind("127.0.0.1", 0);
        thread_ = std::thread([this] {
            pollfd p{sock_.Fd(), POLLIN, 0};
            while (!stop_) {
                if (::poll(&p, 1, 100) <= 0) continue;
                while (auto d = sock_.Receive())
                    sock_.SendTo(d->addr, d->port, d->data.data(), d->data.size());
            }
        });
    }
    ~Echo() {
        stop_ = true;
        thread_.join();
    }
    uint16_t Port() const { return sock_.LocalPort(); }
    // CPU seconds the echo's thread has used so far.
    double CpuSeconds() {
        clockid_t clock;
        timespec t{};
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
            clock_gettime(clock, &t) != 0)
            return 0;
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

  private:
    rt::UdpSocket sock_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Browsers: WebSocket connections to the gateway, each sending what it is given and
// counting what comes back. One thread services them all.
class Browsers {
  public:
    explicit Browsers(int gateway_port) : port_(gateway_port) {
        protocols_[0] = {"tavlio-gateway", OnEvent, 0, 65536, 0, nullptr, 0};
        lws_set_log_level(LLL_ERR, nullptr);
        lws_context_creation_info info{};
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = protocols_;
        info.user = this;
        ctx_ = lws_create_context(&info);
        // lws sleeps until an event; a lost datagram is no event, so a timer wakes the
        // loop that waits for it.
        tick_.owner = this;
        if (ctx_) lws_sul_schedule(ctx_, 0, &tick_.sul, OnTick, 100);
    }
    ~Browsers() {
        if (ctx_) lws_context_destroy(ctx_);
    }

    struct Conn {
        Browsers* owner = nullptr;
        lws* wsi = nullptr;
        bool open = false;
        bool failed = false;
        std::deque<std::vector<uint8_t>> out;  // LWS_PRE bytes, then the message
        uint64_t received = 0;
        Clock::time_point last_received;
    };

    // Opens `n` connections and serves until all are open (or `limit` seconds pass).
    bool Open(size_t n, double limit) {
        conns_.reserve(conns_.size() + n);
        for (size_t i = 0; i < n; ++i) {
            conns_.push_back(std::make_unique<Conn>());
            Conn* c = conns_.back().get();
            c->owner = this;
            lws_client_connect_info ci{};
            ci.context = ctx_;
            ci.address = "127.0.0.1";
            ci.port = port_;
            ci.path = "/";
            ci.host = "127.0.0.1";
            ci.origin = "127.0.0.1";
            ci.protocol = "tavlio-gateway";
            ci.opaque_user_data = c;
            ci.pwsi = &c->wsi;
            if (!lws_client_connect_via_info(&ci)) {
                c->failed = true;
                ++failed_;
            }
            // Connect in batches so that the listen backlog never overflows.
            if (i % 256 == 255) ServeUntil([&] { return Pending() == 0; }, limit);
        }
        return ServeUntil([&] { return Pending() == 0; }, limit) && Failed() == 0;
    }

    size_t Pending() const {
        return static_cast<size_t>(std::count_if(conns_.begin(), conns_.end(),
                                                 [](auto& c) { return !c->open && !c->failed; }));
    }
    size_t Failed() const {
        return static_cast<size_t>(
            std::count_if(conns_.begin(), conns_.end(), [](auto& c) { return c->failed; }));
    }
    Conn& At(size_t i) { return *conns_[i]; }
    lws_context* Context() { return ctx_; }

    void Send(Conn& c, const std::vector<uint8_t>& msg) {
        std::vector<uint8_t> buf(LWS_PRE + msg.size());
        std::memcpy(buf.data() + LWS_PRE, msg.data(), msg.size());
        c.out.push_back(std::move(buf));
        lws_callback_on_writable(c.wsi);
    }

    template <class Done>
    bool ServeUntil(Done done, double limit) {
        const auto end = Clock::now() + std::chrono::duration<double>(limit);
        while (!done()) {
            if (Clock::now() > end) return false;
            lws_service(ctx_, 0);
        }
        return true;
    }

  private:
    struct Tick {
        lws_sorted_usec_list_t sul;
        Browsers* owner;
    };
    static void OnTick(lws_sorted_usec_list_t* sul) {
        auto* t = reinterpret_cast<Tick*>(sul);
        lws_sul_schedule(t->owner->ctx_, 0, &t->sul, OnTick, 100);
    }

    static int OnEvent(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len) {
        auto* c = static_cast<Conn*>(lws_get_opaque_user_data(wsi));
        (void)in;
        (void)len;
        if (!c) return 0;
        switch (reason) {
            case LWS_CALLBACK_CLIENT_ESTABLISHED: {
                c->open = true;
                ++c->owner->opened_;
                int one = 1;
                ::setsockopt(lws_get_socket_fd(wsi), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                break;
            }
            case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            case LWS_CALLBACK_CLIENT_CLOSED:
                if (c->open) --c->owner->opened_;
                if (!c->failed) ++c->owner->failed_;
                c->failed = true;
                c->open = false;
                break;
            case LWS_CALLBACK_CLIENT_RECEIVE:
                ++c->received;
                c->last_received = Clock::now();
                break;
            case LWS_CALLBACK_CLIENT_WRITEABLE: {
                // All that waits, corked, as a browser's WebSocket writes what a frame sent:
                // the client side must not be what limits the rate measured.
                const int fd = lws_get_socket_fd(wsi);
                const bool cork = c->out.size() > 1;
                int on = 1, off = 0;
                if (cork) ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof(on));
                while (!c->out.empty()) {
                    auto& buf = c->out.front();
                    lws_write(wsi, buf.data() + LWS_PRE, buf.size() - LWS_PRE, LWS_WRITE_BINARY);
                    c->out.pop_front();
                    if (lws_partial_buffered(wsi)) break;
                }
                if (cork) ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof(off));
                if (!c->out.empty()) lws_callback_on_writable(wsi);
                break;
            }
            default:
                break;
        }
        return 0;
    }

    int port_;
    lws_protocols protocols_[2] = {};
    lws_context* ctx_ = nullptr;
    Tick tick_{};
    size_t opened_ = 0;
    size_t failed_ = 0;
    std::vector<std::unique_ptr<Conn>> conns_;
};

std::vector<uint8_t> Framed(uint16_t port, size_t size) {
    std::vector<uint8_t> m(gateway::kHeader + size, 'x');
    gateway::WriteHeader({0x7F000001u, port}, m.data());
    m[gateway::kHeader] = 24;  // shaped like a card message
    return m;
}

// The gateway with its limits lifted for one heavy client; the echo is its "server", to
// which every browser may send.
bool StartGateway(rvtest::ServerProcess& gw, uint16_t echo_port, const std::string& extra = {}) {
    std::vector<std::string> args = {"--bind",
                                     "127.0.0.1",
                                     "--port",
                                     "0",
                                     "--server",
                                     "127.0.0.1:" + std::to_string(echo_port),
                                     "--rate",
                                     "10000000",
                                     "--byte-rate",
                                     "1e11",
                                     "--connections-per-address",
                                     "20000"};
    if (!extra.empty()) args.push_back(extra);
    return gw.Start(args);
}

// Datagrams answered a second by one socket keeping `window` in flight; a window that
// stalls for 50 ms counts its missing datagrams as lost.
uint64_t DirectAnswers(uint16_t echo_port, double seconds, size_t size, int window) {
    rt::UdpSocket sock;
    sock.Bind("127.0.0.1", 0);
    std::vector<uint8_t> msg(size, 'x');
    int inflight = 0;
    uint64_t answers = 0;
    const auto start = Clock::now();
    while (Seconds(Clock::now() - start) < seconds) {
        for (; inflight < window; ++inflight) sock.SendTo("127.0.0.1", echo_port, msg.data(), size);
        pollfd p{sock.Fd(), POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            inflight = 0;
            continue;
        }
        while (sock.Receive()) {
            --inflight;
            ++answers;
        }
    }
    return answers;
}

// The same through the gateway: one browser connection, its own client loop.
uint64_t RelayAnswers(int gateway_port, uint16_t echo_port, double seconds, size_t size,
                      int window) {
    Browsers b(gateway_port);
    if (!b.Open(1, 5)) return 0;
    auto& c = b.At(0);
    const auto msg = Framed(echo_port, size);
    uint64_t sent = 0;
    const auto start = Clock::now();
    auto heard = start;
    uint64_t last = 0;
    while (Seconds(Clock::now() - start) < seconds) {
        for (; sent - c.received < static_cast<uint64_t>(window); ++sent) b.Send(c, msg);
        if (c.received != last) {
            last = c.received;
            heard = Clock::now();
        } else if (Seconds(Clock::now() - heard) > 0.05) {
            sent = c.received;
            heard = Clock::now();
        }
        lws_service(b.Context(), 0);
    }
    return c.received;
}

// `clients` of the kind above at once, each in a thread of its own: answers a second.
template <class Client>
double InParallel(int clients, double seconds, Client client) {
    std::vector<uint64_t> answers(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = client(); });
    for (auto& t : threads) t.join();
    uint64_t total = 0;
    for (uint64_t a : answers) total += a;
    return static_cast<double>(total) / seconds;
}

double CpuSeconds(int pid);

void BM_GatewayBesideEcho(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const int clients = static_cast<int>(state.range(1));
    const int window = static_cast<int>(state.range(2));
    const size_t idle = static_cast<size_t>(state.range(3));
    if (idle) RaiseDescriptorLimit();
    Echo echo;
    rvtest::ServerProcess gw(GatewayExe());
    if (!StartGateway(gw, echo.Port())) {
        state.SkipWithError("the gateway did not start");
        return;
    }
    // Browsers that hold their connections open and send nothing, as most do most of the
    // time: the gateway's loop watches their sockets too.
    Browsers quiet(gw.Port());
    if (idle && !quiet.Open(idle, 60)) {
        state.SkipWithError("cannot open the idle connections");
        return;
    }
    double direct = 0, relayed = 0, cpu = 0, echo_cpu = 0;
    for (auto _ : state) {
        double cpu0 = echo.CpuSeconds();
        direct = InParallel(clients, kSeconds,
                            [&] { return DirectAnswers(echo.Port(), kSeconds, size, window); });
        echo_cpu = echo.CpuSeconds() - cpu0;
        cpu0 = CpuSeconds(gw.Pid());
        relayed = InParallel(clients, kSeconds, [&] {
            return RelayAnswers(gw.Port(), echo.Port(), kSeconds, size, window);
        });
        cpu = CpuSeconds(gw.Pid()) - cpu0;
    }
    // How busy the echo and the gateway were: the share of one core each had. On a machine
    // whose cores are all taken a single thread gets only its share, so the rates alone say
    // little; the CPU time one answer costs the echo and the gateway does not depend on it.
    state.counters["echo_cpu"] = echo_cpu / kSeconds;
    state.counters["gateway_cpu"] = cpu / kSeconds;
    state.counters["echo_per_s"] = direct;
    state.counters["gateway_per_s"] = relayed;
    state.counters["ratio"] = direct > 0 ? relayed / direct : 0;
    const double echo_us = direct > 0 ? echo_cpu * 1e6 / (direct * kSeconds) : 0;
    const double gateway_us = relayed > 0 ? cpu * 1e6 / (relayed * kSeconds) : 0;
    state.counters["echo_us"] = echo_us;
    state.counters["gateway_us"] = gateway_us;
    // The ratio two idle cores would give, one for each.
    state.counters["cpu_ratio"] = gateway_us > 0 ? echo_us / gateway_us : 0;
    gw.Stop(SIGTERM);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_GatewayAddedLatency(benchmark::State& state) {
    Echo echo;
    rvtest::ServerProcess gw(GatewayExe());
    if (!StartGateway(gw, echo.Port())) {
        state.SkipWithError("the gateway did not start");
        return;
    }
    Browsers b(gw.Port());
    if (!b.Open(1, 5)) {
        state.SkipWithError("cannot connect to the gateway");
        return;
    }
    rt::UdpSocket client;
    client.Bind("127.0.0.1", 0);
    const auto msg = Framed(echo.Port(), 100);
    const std::vector<uint8_t> plain(msg.begin() + gateway::kHeader, msg.end());
    std::vector<double> direct, relayed;
    auto& c = b.At(0);
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            auto t0 = Clock::now();
            client.SendTo("127.0.0.1", echo.Port(), plain.data(), plain.size());
            pollfd p{client.Fd(), POLLIN, 0};
            while (!client.Receive()) ::poll(&p, 1, 100);
            direct.push_back(Seconds(Clock::now() - t0) * 1e3);
            const uint64_t before = c.received;
            t0 = Clock::now();
            b.Send(c, msg);
            if (b.ServeUntil([&] { return c.received > before; }, 0.5)) {
                relayed.push_back(Seconds(c.last_received - t0) * 1e3);
            }
        }
    }
    const double d50 = Percentile(direct, 0.5), d99 = Percentile(direct, 0.99);
    const double r50 = Percentile(relayed, 0.5), r99 = Percentile(relayed, 0.99);
    state.counters["direct_p50_ms"] = d50;
    state.counters["direct_p99_ms"] = d99;
    state.counters["gateway_p50_ms"] = r50;
    state.counters["gateway_p99_ms"] = r99;
    state.counters["added_p50_ms"] = r50 - d50;
    state.counters["added_p99_ms"] = r99 - d99;
    gw.Stop(SIGTERM);
}

// CPU seconds (user and system) a process has used so far.
double CpuSeconds(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ResidentMiB(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_GatewayIdleConnections(benchmark::State& state) {
    RaiseDescriptorLimit();
    // The gateway holds two descriptors a browser (its WebSocket and its UDP socket): where
    // the system allows fewer than the count asks for, as many as fit are opened and the
    // counters say how many.
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    const size_t fit = r.rlim_cur > 128 ? static_cast<size_t>(r.rlim_cur - 64) / 2 : 0;
    const size_t n = std::min(static_cast<size_t>(state.range(0)), fit);
    Echo echo;
    rvtest::ServerProcess gw(GatewayExe());
    if (!StartGateway(gw, echo.Port())) {
        state.SkipWithError("the gateway did not start");
        return;
    }
    const double before = ResidentMiB(gw.Pid());
    double with = 0;
    for (auto _ : state) {
        Browsers b(gw.Port());
        if (!b.Open(n, 60)) {
            state.SkipWithError(
                ("only " + std::to_string(n - b.Pending() - b.Failed()) + " connections opened")
                    .c_str());
            return;
        }
        // Each connection has sent once, so that it holds a peer and its socket has been used.
        const auto msg = Framed(echo.Port(), 20);
        for (size_t i = 0; i < n; ++i) b.Send(b.At(i), msg);
        b.ServeUntil([] { return false; }, 2.0);
        with = ResidentMiB(gw.Pid());
    }
    state.counters["connections"] = static_cast<double>(n);
    state.counters["rss_before_mib"] = before;
    state.counters["rss_mib"] = with;
    state.counters["kib_per_connection"] = (with - before) * 1024.0 / static_cast<double>(n);
    gw.Stop(SIGTERM);
}

}  // namespace

BENCHMARK(BM_GatewayBesideEcho)
    // Datagram size, clients (each a thread of its own, the same number each way), datagrams
    // each keeps in flight (32: the rate a round trip allows; 256: enough that the echo and
    // the gateway are the limit, not the wait for answers), quiet connections beside them.
    ->ArgNames({"size", "clients", "window", "idle"})
    ->Args({100, 1, 32, 0})
    ->Args({100, 4, 32, 0})
    ->Args({1000, 4, 32, 0})
    ->Args({100, 1, 256, 0})
    ->Args({100, 4, 256, 0})
    ->Args({100, 4, 32, 5000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_GatewayAddedLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GatewayIdleConnections)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
