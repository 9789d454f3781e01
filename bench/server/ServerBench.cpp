// Datagrams per second through the real rendezvous server loop on loopback, beside a
// bare UDP echo loop measured the same way in the same run. The ratio of the two shows
// what the protocol handling costs on top of the socket work (goal: at least 0.5).
//
// Then the real executable, with its default limits, under a flood from 1000 loopback
// addresses (id requests, registrations of ever new names, joins, keep-alives): how often
// an honest device's requests are answered within the second after which the app asks
// again, and the server's memory and log after the flood. The flood lasts
// $TAVLIO_FLOOD_SECONDS seconds (default 10).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerProcess.h"

#include "runtime/Udp.h"
#include "runtime/Wire.h"
#include "server/ServerLoop.h"

namespace {

// Datagrams kept in flight by the client; small enough that loopback buffers never drop.
constexpr int kWindow = 32;

// Rates measured by the benchmarks, for the ratio printed at the end.
std::map<std::string, double>& Rates() {
    static std::map<std::string, double> rates;
    return rates;
}

class StopPipe {
  public:
    StopPipe() {
        if (::pipe(fds_) != 0) std::abort();
    }
    ~StopPipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }
    void Stop() {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(fds_[1], &c, 1);
    }

  private:
    int fds_[2];
};

// The echo side: receive, send the same bytes back, nothing else.
void EchoLoop(rt::UdpSocket& sock, int stop_fd) {
    pollfd fds[2] = {{sock.Fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        ::poll(fds, 2, 1000);
        if (fds[1].revents) return;
        while (auto d = sock.Receive())
            sock.SendTo(d->addr, d->port, d->data.data(), d->data.size());
    }
}

std::vector<uint8_t> Base64Message(uint8_t code, const std::string& body) {
    rt::ByteWriter w;
    w.U8(code);
    w.Text(rt::Base64Encode(body));
    return w.Take();
}

// Keeps kWindow requests in flight against `port` and counts answers.
void Drive(benchmark::State& state, rt::UdpSocket& client, uint16_t port,
           const std::vector<uint8_t>& msg, const std::string& name) {
    int64_t answers = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kWindow; ++i) client.SendTo("127.0.0.1", port, msg.data(), msg.size());
        int got = 0;
        while (got < kWindow) {
            if (client.Receive()) {
                ++got;
                continue;
            }
            pollfd p{client.Fd(), POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) break;  // a lost datagram: count what came
        }
        answers += got;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(answers);
    Rates()[name] = answers / secs;
}

void BM_EchoLoop(benchmark::State& state) {
    rt::UdpSocket echo, client;
    if (!echo.Bind("127.0.0.1", 0) || !client.Bind("127.0.0.1", 0)) {
        state.SkipWithError("cannot bind");
        return;
    }
    StopPipe stop;
    std::thread t(EchoLoop, std::ref(echo), stop.ReadEnd());
    Drive(state, client, echo.LocalPort(), Base64Message(7, rt::IdField(4242)), "echo");
    stop.Stop();
    t.join();
}

// Runs the real server loop in a thread, its rate limit lifted for the one client; with
// a store address, as one of several instances sharing it.
class ServerThread {
  public:
    explicit ServerThread(std::optional<rendezvous::StoreConfig> store = std::nullopt)
        : dir_(std::filesystem::temp_directory_path() /
               ("tavlio-rdv-bench-" + std::to_string(::getpid()) + "-" +
                std::to_string(Serial()++))) {
        std::filesystem::create_directories(dir_);
        rendezvous::ServerConfig cfg;
        cfg.bind = "127.0.0.1";
        cfg.port = 0;
        cfg.state_path = (dir_ / "state").string();
        cfg.limits.answers_per_second = 1e9;
        cfg.limits.answer_burst = 1e9;
        cfg.store = store;
        loop_ = std::make_unique<rendezvous::ServerLoop>(cfg, [this](const std::string& line) {
            if (line.find("store: connected") != std::string::npos) connected_ = true;
        });
        std::string error;
        ok_ = loop_->Start(error);
        if (ok_) thread_ = std::thread([this] { loop_->Run(stop_.ReadEnd()); });
    }
    // Waits until the store has been reached (at once without a store).
    bool Connected() const {
        for (int i = 0; i < 500 && !connected_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return connected_;
    }
    ~ServerThread() {
        stop_.Stop();
        if (thread_.joinable()) thread_.join();
        std::filesystem::remove_all(dir_);
    }
    bool Ok() const { return ok_; }
    uint16_t Port() const { return loop_->Port(); }

  private:
    static int& Serial() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
    std::atomic<bool> connected_{false};
    StopPipe stop_;
    std::unique_ptr<rendezvous::ServerLoop> loop_;
    std::thread thread_;
    bool ok_ = false;
};

// Waits for the server's answer; generous, so that a loaded machine (a parallel test run)
// does not turn a slow answer into a failed run.
bool Await(rt::UdpSocket& s, uint8_t code) {
    pollfd p{s.Fd(), POLLIN, 0};
    ::poll(&p, 1, 10000);
    auto d = s.Receive();
    return d && !d->data.empty() && d->data[0] == code;
}

// Registers the bench's host (id 4242, "Bench Table") from `host` at `port`. False, with
// the benchmark marked as failed, when it is not accepted.
bool RegisterBenchTable(benchmark::State& state, rt::UdpSocket& host, uint16_t port) {
    auto reg = Base64Message(2, rt::IdField(4242) + rt::NameField("Bench Table"));
    host.SendTo("127.0.0.1", port, reg.data(), reg.size());
    if (Await(host, 4)) return true;
    state.SkipWithError("registration failed");
    return false;
}

// Empties a host's socket in a thread while it lives, counting the join notices (9).
class HostDrain {
  public:
    explicit HostDrain(rt::UdpSocket& host)
        : thread_([this, &host] {
              pollfd fds[2] = {{host.Fd(), POLLIN, 0}, {stop_.ReadEnd(), POLLIN, 0}};
              for (;;) {
                  ::poll(fds, 2, 1000);
                  if (fds[1].revents) return;
                  while (auto d = host.Receive()) notices_ += !d->data.empty() && d->data[0] == 9;
              }
          }) {}
    ~HostDrain() {
        stop_.Stop();
        thread_.join();
    }
    int64_t Notices() const { return notices_.load(); }

  private:
    StopPipe stop_;
    std::atomic<int64_t> notices_{0};
    std::thread thread_;
};

void BM_ServerKeepAlive(benchmark::State& state) {
    ServerThread server;
    rt::UdpSocket client;
    if (!server.Ok() || !client.Bind("127.0.0.1", 0)) {
        state.SkipWithError("cannot start the server");
        return;
    }
    if (!RegisterBenchTable(state, client, server.Port())) return;
    Drive(state, client, server.Port(), Base64Message(7, rt::IdField(4242)), "keep-alive");
}

// A join by name answers the client (counted) and tells the host (drained by a thread).
void BM_ServerJoinByName(benchmark::State& state) {
    ServerThread server;
    rt::UdpSocket host, client;
    if (!server.Ok() || !host.Bind("127.0.0.1", 0) || !client.Bind("127.0.0.1", 0)) {
        state.SkipWithError("cannot start the server");
        return;
    }
    if (!RegisterBenchTable(state, host, server.Port())) return;
    HostDrain drain(host);
    Drive(state, client, server.Port(), Base64Message(3, rt::NameField("bench table")), "join");
}

// A redis-server of its own in a fresh folder, for the benchmarks that share a store.
class Store {
  public:
    Store()
        : dir_(std::filesystem::temp_directory_path() /
               ("tavlio-rdv-store-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ok_ = redis_.Start(dir_.string());
    }
    ~Store() {
        redis_.Kill();
        std::filesystem::remove_all(dir_);
    }
    bool Ok() const { return ok_; }
    rendezvous::StoreConfig Config() const {
        rendezvous::StoreConfig c;
        c.host = "127.0.0.1";
        c.port = redis_.Port();
        return c;
    }
    rvtest::RedisProcess& Redis() { return redis_; }

  private:
    std::filesystem::path dir_;
    rvtest::RedisProcess redis_;
    bool ok_ = false;
};

// A host registered through one instance, joined by name through another: the client's
// answer comes from the instance it asked, the host's notice from its own, forwarded
// through the store.
void BM_SharedJoinByName(benchmark::State& state) {
    Store store;
    if (!store.Ok()) {
        state.SkipWithError("cannot start redis-server");
        return;
    }
    ServerThread a(store.Config()), b(store.Config());
    rt::UdpSocket host, client;
    if (!a.Ok() || !b.Ok() || !a.Connected() || !b.Connected() || !host.Bind("127.0.0.1", 0) ||
        !client.Bind("127.0.0.1", 0)) {
        state.SkipWithError("cannot start the instances");
        return;
    }
    if (!RegisterBenchTable(state, host, a.Port())) return;
    HostDrain drain(host);
    Drive(state, client, b.Port(), Base64Message(3, rt::NameField("bench table")),
          "join via another instance");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.counters["host_notices"] = static_cast<double>(drain.Notices());
}

// A value of /proc/PID/status in kB, 0 when unknown.
long StatusKb(int pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return 0;
}

// What the honest device saw: requests sent, answered within a second, and how long the
// answers took.
struct Honest {
    int asked = 0;
    int answered = 0;
    int ids_asked = 0;
    int ids_answered = 0;
    std::vector<double> waits_ms;
    double Rate() const { return asked ? 100.0 * answered / asked : 0; }
    double Median() const {
        if (waits_ms.empty()) return 0;
        std::vector<double> w = waits_ms;
        std::nth_element(w.begin(), w.begin() + static_cast<long>(w.size() / 2), w.end());
        return w[w.size() / 2];
    }
};

// The app's requests in turn, one every 100 ms for `seconds`, as a new device each round:
// an id request, a registration under the id it got, a keep-alive, a join by its own
// name. Each waits up to a second for its answer, as the app waits before asking again.
Honest HonestDevice(uint16_t port, double seconds) {
    Honest h;
    rt::UdpSocket s;
    if (!s.Bind("127.0.0.9", 0)) return h;
    uint32_t id = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
        const auto slot = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        std::vector<uint8_t> msg;
        switch (id == 0 ? 0 : step % 4) {
            case 0:
                msg = {1};
                break;
            case 1:
                msg = Base64Message(2, rt::IdField(id) + rt::NameField("Honest Host"));
                break;
            case 2:
                msg = Base64Message(7, rt::IdField(id));
                break;
            default:
                msg = Base64Message(3, rt::NameField("honest host"));
                break;
        }
        while (s.Receive()) {
        }
        const auto sent = std::chrono::steady_clock::now();
        s.SendTo("127.0.0.1", port, msg.data(), msg.size());
        ++h.asked;
        h.ids_asked += msg[0] == 1;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                sent + std::chrono::seconds(1) - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{s.Fd(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            auto d = s.Receive();
            if (!d || d->data.empty()) continue;
            ++h.answered;
            h.waits_ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                    .count());
            if (msg[0] == 1 && d->data[0] == 1) {
                id = rvtest::IdFromAnswer(*d).value_or(0);
                ++h.ids_answered;
            }
            break;
        }
        std::this_thread::sleep_until(slot);
    }
    return h;
}

// 1000 source addresses on one socket, `per_address` datagrams a second from each, sent
// evenly (a slice every millisecond) as datagrams from many machines arrive. Each address
// in turn sends an id request, a registration of a new name, a join by a name and a
// keep-alive; at any moment a quarter of the flood is id requests. Its registrations use
// ids of the app's own random range, so that they never take the id the honest device
// was just given.
void Flood(uint16_t port, double per_address, const std::atomic<bool>& stop, int64_t& sent) {
    rt::UdpSocket s;
    if (!s.Bind("0.0.0.0", 0) || !s.EnableLocalAddress()) return;
    constexpr uint32_t kSources = 1000;
    std::vector<std::string> sources;
    for (uint32_t i = 0; i < kSources; ++i)
        sources.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    const std::string server = "127.0.0.1";
    const auto per_ms = static_cast<size_t>(per_address * kSources / 1000);
    std::vector<std::vector<uint8_t>> msgs(per_ms);
    std::vector<rt::UdpSocket::Outgoing> batch(per_ms);
    auto next = std::chrono::steady_clock::now();
    for (uint32_t seq = 0; !stop.load();) {
        for (size_t k = 0; k < per_ms; ++k, ++seq) {
            const uint32_t i = seq % kSources, round = seq / kSources;
            const uint32_t n = 0xF0000000u + (seq & 0x0FFFFFFFu);
            switch ((i + round) % 4) {
                case 0:
                    msgs[k] = {1};
                    break;
                case 1:
                    msgs[k] =
                        Base64Message(2, rt::IdField(n) + rt::NameField("f" + std::to_string(n)));
                    break;
                case 2:
                    msgs[k] = Base64Message(3, rt::NameField("f" + std::to_string(n - 1)));
                    break;
                default:
                    msgs[k] = Base64Message(7, rt::IdField(n - 2));
                    break;
            }
            batch[k] = {&sources[i], &server, port, msgs[k].data(), msgs[k].size()};
        }
        sent += static_cast<int64_t>(s.SendBatch(batch));
        while (s.Receive()) {
        }
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
}

// Notes of the flood run, printed after the benchmarks.
std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

void BM_ServerDuringFlood(benchmark::State& state) {
    const double seconds = std::max(
        1.0, std::atof(std::getenv("TAVLIO_FLOOD_SECONDS") ? std::getenv("TAVLIO_FLOOD_SECONDS")
                                                           : "10"));
    const double per_address = static_cast<double>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "tavlio-rdv-flood";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        rvtest::ServerProcess server;
        if (!server.Start(
                {"--bind", "127.0.0.1", "--port", "0", "--state", (dir / "state").string()})) {
            state.SkipWithError("cannot start the server");
            return;
        }
        const int pid = server.Pid();
        const long rss_start = StatusKb(pid, "VmRSS");
        Honest quiet = HonestDevice(server.Port(), std::min(2.0, seconds));
        size_t log_before = server.LogBytes();
        std::atomic<bool> stop{false};
        int64_t sent = 0;
        std::thread flood(Flood, server.Port(), per_address, std::cref(stop), std::ref(sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood takes hold
        Honest during = HonestDevice(server.Port(), seconds);
        stop = true;
        flood.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long rss_after = StatusKb(pid, "VmRSS"), rss_peak = StatusKb(pid, "VmHWM");
        const size_t log_bytes = server.LogBytes() - log_before;
        server.Stop(SIGTERM);
        char line[512];
        std::snprintf(
            line, sizeof(line),
            "flood of %.0f datagrams/s from 1000 addresses for %.1f s (%lld sent): honest "
            "device answered %d/%d (%.1f%%, median %.2f ms; ids %d/%d); without flood %d/%d "
            "(%.1f%%, median %.2f ms; ids %d/%d)",
            per_address * 1000, seconds + 0.5, static_cast<long long>(sent), during.answered,
            during.asked, during.Rate(), during.Median(), during.ids_answered, during.ids_asked,
            quiet.answered, quiet.asked, quiet.Rate(), quiet.Median(), quiet.ids_answered,
            quiet.ids_asked);
        Notes().push_back(line);
        std::snprintf(line, sizeof(line),
                      "  server memory: %ld kB at start, %ld kB after the flood (peak %ld kB); "
                      "log grew by %zu bytes",
                      rss_start, rss_after, rss_peak, log_bytes);
        Notes().push_back(line);
        state.counters["honest_answered_pct"] = during.Rate();
        state.counters["rss_after_kB"] = static_cast<double>(rss_after);
    }
    std::filesystem::remove_all(dir);
}

// Options of a real instance for the memory and throughput runs: answers unlimited,
// registrations kept for an hour, room for every registration of the run.
std::vector<std::string> BigInstance(const std::string& state_or_store, bool store,
                                     size_t max_hosts) {
    return {"--bind",
            "127.0.0.1",
            "--port",
            "0",
            store ? "--store" : "--state",
            state_or_store,
            "--rate",
            "1000000000",
            "--expire",
            "3600",
            "--max-hosts",
            std::to_string(max_hosts),
            "--hosts-per-address",
            "100000000"};
}

// The loopback address of registration i: one host per address, as most hosts are.
std::string SourceOf(size_t i) {
    return "127." + std::to_string(16 + i / 62500) + "." + std::to_string(i / 250 % 250) + "." +
           std::to_string(i % 250 + 1);
}

std::optional<size_t> IndexOf(const std::string& addr) {
    int a, b, c;
    if (std::sscanf(addr.c_str(), "127.%d.%d.%d", &a, &b, &c) != 3 || a < 16) return std::nullopt;
    return static_cast<size_t>(a - 16) * 62500 + static_cast<size_t>(b) * 250 +
           static_cast<size_t>(c - 1);
}

// Registers ids first..first+count-1 (names "h<id>") through the instances in turn, each
// from an address of its own, all on one socket, with a window of requests in flight. The
// answer arrives at the address it answers, which tells which registration it was; one
// without an answer is sent again. Returns how many were accepted.
size_t Register(const std::vector<uint16_t>& ports, uint32_t first, size_t count) {
    rt::UdpSocket s;
    if (!s.Bind("0.0.0.0", 0) || !s.EnableLocalAddress()) return 0;
    constexpr size_t kWindowed = 4096;
    const std::string to = "127.0.0.1";
    enum : uint8_t { kWaiting, kSent, kDone };
    std::vector<uint8_t> state(count, kWaiting);
    std::vector<std::chrono::steady_clock::time_point> sent_at(count);
    std::deque<size_t> in_flight;
    size_t next = 0, accepted = 0, open = 0;
    std::vector<std::string> sources;
    std::vector<rt::UdpSocket::Outgoing> batch;
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<size_t> batch_index;
    auto flush = [&] {
        batch.clear();
        for (size_t k = 0; k < batch_index.size(); ++k)
            batch.push_back({&sources[k], &to, ports[batch_index[k] % ports.size()],
                             bodies[k].data(), bodies[k].size()});
        s.SendBatch(batch);
        sources.clear();
        bodies.clear();
        batch_index.clear();
    };
    auto queue = [&](size_t i) {
        const uint32_t id = first + static_cast<uint32_t>(i);
        sources.push_back(SourceOf(i));
        bodies.push_back(
            Base64Message(2, rt::IdField(id) + rt::NameField("h" + std::to_string(id))));
        batch_index.push_back(i);
        sent_at[i] = std::chrono::steady_clock::now();
        in_flight.push_back(i);
        if (batch_index.size() == 256) flush();
    };
    for (int idle = 0; (next < count || open > 0) && idle < 100;) {
        sources.reserve(256);
        bodies.reserve(256);
        while (open < kWindowed && next < count) {
            state[next] = kSent;
            ++open;
            queue(next++);
        }
        // Those unanswered for half a second go again.
        const auto now = std::chrono::steady_clock::now();
        for (size_t n = in_flight.size(); n > 0 && !in_flight.empty(); --n) {
            const size_t i = in_flight.front();
            if (state[i] == kDone) {
                in_flight.pop_front();
                continue;
            }
            if (now - sent_at[i] < std::chrono::milliseconds(500)) break;
            in_flight.pop_front();
            queue(i);
        }
        flush();
        pollfd p{s.Fd(), POLLIN, 0};
        idle = ::poll(&p, 1, 50) > 0 ? 0 : idle + 1;
        while (auto d = s.Receive()) {
            auto i = IndexOf(d->local);
            if (!i || *i >= count || state[*i] != kSent) continue;
            state[*i] = kDone;
            --open;
            accepted += !d->data.empty() && d->data[0] == 4;
        }
    }
    return accepted;
}

size_t Registrations() {
    const char* n = std::getenv("TAVLIO_REGISTRATIONS");
    return n ? static_cast<size_t>(std::atol(n)) : 20000;
}

// The memory that live registrations take: one instance on its own, then three instances
// sharing a store (each instance's own memory, and the store's). The number is
// $TAVLIO_REGISTRATIONS (default 20000; the figures in server/README.md are for 1000000).
void BM_RegistrationMemory(benchmark::State& state) {
    const size_t n = Registrations();
    const auto dir = std::filesystem::temp_directory_path() / "tavlio-rdv-memory";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        {
            rvtest::ServerProcess alone;
            if (!alone.Start(BigInstance((dir / "state").string(), false, 2 * n + 10))) {
                state.SkipWithError("cannot start the server");
                return;
            }
            const long before = StatusKb(alone.Pid(), "VmRSS");
            const auto t0 = std::chrono::steady_clock::now();
            const size_t got = Register({alone.Port()}, 1, n);
            const double secs =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const long rss = StatusKb(alone.Pid(), "VmRSS");
            char line[512];
            std::snprintf(line, sizeof(line),
                          "one instance, %zu registrations (%zu accepted, %.0f/s): %ld kB "
                          "resident (%ld kB at start), %.0f bytes per registration",
                          n, got, got / secs, rss, before,
                          1024.0 * (rss - before) / std::max<size_t>(got, 1));
            Notes().push_back(line);
            state.counters["alone_rss_kB"] = static_cast<double>(rss);
        }
        Store store;
        if (!store.Ok()) {
            state.SkipWithError("cannot start redis-server");
            return;
        }
        auto used = [&] {
            std::string info = store.Redis().Command({"INFO", "memory"});
            auto at = info.find("used_memory:");
            return at == std::string::npos ? 0L : std::atol(info.c_str() + at + 12);
        };
        rvtest::ServerProcess inst[3];
        std::vector<uint16_t> ports;
        for (auto& p : inst) {
            if (!p.Start(BigInstance(store.Redis().Address(), true, n + 10)) ||
                !p.WaitForLog("store: connected", std::chrono::milliseconds(5000))) {
                state.SkipWithError("cannot start the instances");
                return;
            }
            ports.push_back(p.Port());
        }
        const long store_before = used();
        long inst_before[3];
        for (int i = 0; i < 3; ++i) inst_before[i] = StatusKb(inst[i].Pid(), "VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        const size_t got = Register(ports, 1, n);
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long store_after = used();
        char line[512];
        std::snprintf(line, sizeof(line),
                      "three instances and a store, %zu registrations (%zu accepted, %.0f/s): "
                      "store %.1f MB used (%.0f bytes per registration), redis-server %ld kB "
                      "resident",
                      n, got, got / secs, store_after / 1e6,
                      static_cast<double>(store_after - store_before) / std::max<size_t>(got, 1),
                      StatusKb(store.Redis().Pid(), "VmRSS"));
        Notes().push_back(line);
        for (int i = 0; i < 3; ++i) {
            const long rss = StatusKb(inst[i].Pid(), "VmRSS");
            std::snprintf(line, sizeof(line), "  instance %d: %ld kB resident (%ld kB at start)",
                          i + 1, rss, inst_before[i]);
            Notes().push_back(line);
        }
        // Whether the buckets kept the compact encoding.
        std::string enc = "  encodings:";
        for (const std::string& key :
             {"tavlio:r:" + std::to_string(n / 2 / 128), rendezvous::RedisStore::NameBucket("h7"),
              rendezvous::RedisStore::AddressBucket(SourceOf(7))})
            enc += " " + key + " " + store.Redis().Command({"OBJECT", "ENCODING", key});
        Notes().push_back(enc);
        state.counters["store_bytes_per_registration"] =
            static_cast<double>(store_after - store_before) / std::max<size_t>(got, 1);
    }
    std::filesystem::remove_all(dir);
}

// Keep-alives that three instances sharing a store answer together, each driven by its
// own client thread (the instances are separate processes, as in a deployment).
void BM_SharedKeepAlive(benchmark::State& state) {
    Store store;
    if (!store.Ok()) {
        state.SkipWithError("cannot start redis-server");
        return;
    }
    rvtest::ServerProcess inst[3];
    for (auto& p : inst) {
        if (!p.Start(BigInstance(store.Redis().Address(), true, 1000)) ||
            !p.WaitForLog("store: connected", std::chrono::milliseconds(5000))) {
            state.SkipWithError("cannot start the instances");
            return;
        }
    }
    const double seconds = 1.0;
    for (auto _ : state) {
        std::atomic<int64_t> total{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&, i] {
                rt::UdpSocket c;
                if (!c.Bind("127.0.0.1", 0)) return;
                const uint32_t id = 4242 + static_cast<uint32_t>(i);
                auto reg =
                    Base64Message(2, rt::IdField(id) + rt::NameField("Keep " + std::to_string(i)));
                c.SendTo("127.0.0.1", inst[i].Port(), reg.data(), reg.size());
                if (!Await(c, 4)) return;
                const auto ping = Base64Message(7, rt::IdField(id));
                const auto end =
                    std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
                int64_t answers = 0;
                while (std::chrono::steady_clock::now() < end) {
                    for (int k = 0; k < kWindow; ++k)
                        c.SendTo("127.0.0.1", inst[i].Port(), ping.data(), ping.size());
                    for (int got = 0; got < kWindow;) {
                        if (c.Receive()) {
                            ++got;
                            continue;
                        }
                        pollfd p{c.Fd(), POLLIN, 0};
                        if (::poll(&p, 1, 200) <= 0) break;
                    }
                    answers += kWindow;
                }
                total += answers;
            });
        }
        for (auto& t : threads) t.join();
        Rates()["three instances' keep-alives"] = static_cast<double>(total.load()) / seconds;
        state.counters["keep_alives_per_s"] = static_cast<double>(total.load()) / seconds;
    }
}

BENCHMARK(BM_EchoLoop)->UseRealTime();
BENCHMARK(BM_ServerKeepAlive)->UseRealTime();
BENCHMARK(BM_ServerJoinByName)->UseRealTime();
BENCHMARK(BM_SharedJoinByName)->UseRealTime();
BENCHMARK(BM_SharedKeepAlive)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RegistrationMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// Datagrams per address and second: 20 (every address at its id rate), 100 (100 000/s).
BENCHMARK(BM_ServerDuringFlood)
    ->Arg(20)
    ->Arg(100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& r = Rates();
    if (r.count("echo") && r["echo"] > 0) {
        for (const char* k : {"keep-alive", "join"}) {
            if (!r.count(k)) continue;
            std::printf("server %s / echo: %.0f / %.0f requests/s = %.2f (goal >= 0.50)\n", k, r[k],
                        r["echo"], r[k] / r["echo"]);
        }
        // With a store: a join takes two trips to it (the lookup, the notice to the host's
        // instance); keep-alives are answered by each instance alone.
        for (const char* k : {"join via another instance", "three instances' keep-alives"}) {
            if (!r.count(k)) continue;
            std::printf("%s / echo: %.0f / %.0f requests/s = %.2f\n", k, r[k], r["echo"],
                        r[k] / r["echo"]);
        }
    }
    if (r.count("join")) {
        std::printf("(a join sends two datagrams, the answer and the host's notice: %.0f out/s)\n",
                    2 * r["join"]);
    }
    for (const auto& n : Notes()) std::printf("%s\n", n.c_str());
    return 0;
}
