// Datagrams per second through the real rendezvous server loop on loopback, beside a
// bare UDP echo loop measured the same way in the same run. The ratio of the two shows
// what the protocol handling costs on top of the socket work (goal: at least 0.5).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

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

// Runs the real server loop in a thread, its rate limit lifted for the one client.
class ServerThread {
  public:
    ServerThread() : dir_(std::filesystem::temp_directory_path() / "tavlio-rdv-bench") {
        std::filesystem::create_directories(dir_);
        rendezvous::ServerConfig cfg;
        cfg.bind = "127.0.0.1";
        cfg.port = 0;
        cfg.state_path = (dir_ / "state").string();
        cfg.limits.answers_per_second = 1e9;
        cfg.limits.answer_burst = 1e9;
        loop_ = std::make_unique<rendezvous::ServerLoop>(cfg, [](const std::string&) {});
        std::string error;
        ok_ = loop_->Start(error);
        if (ok_) thread_ = std::thread([this] { loop_->Run(stop_.ReadEnd()); });
    }
    ~ServerThread() {
        stop_.Stop();
        if (thread_.joinable()) thread_.join();
        std::filesystem::remove_all(dir_);
    }
    bool Ok() const { return ok_; }
    uint16_t Port() const { return loop_->Port(); }

  private:
    std::filesystem::path dir_;
    StopPipe stop_;
    std::unique_ptr<rendezvous::ServerLoop> loop_;
    std::thread thread_;
    bool ok_ = false;
};

bool Await(rt::UdpSocket& s, uint8_t code) {
    pollfd p{s.Fd(), POLLIN, 0};
    ::poll(&p, 1, 2000);
    auto d = s.Receive();
    return d && !d->data.empty() && d->data[0] == code;
}

void BM_ServerKeepAlive(benchmark::State& state) {
    ServerThread server;
    rt::UdpSocket client;
    if (!server.Ok() || !client.Bind("127.0.0.1", 0)) {
        state.SkipWithError("cannot start the server");
        return;
    }
    auto reg = Base64Message(2, rt::IdField(4242) + rt::NameField("Bench Table"));
    client.SendTo("127.0.0.1", server.Port(), reg.data(), reg.size());
    if (!Await(client, 4)) {
        state.SkipWithError("registration failed");
        return;
    }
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
    auto reg = Base64Message(2, rt::IdField(4242) + rt::NameField("Bench Table"));
    host.SendTo("127.0.0.1", server.Port(), reg.data(), reg.size());
    if (!Await(host, 4)) {
        state.SkipWithError("registration failed");
        return;
    }
    StopPipe stop;
    std::thread drain([&] {
        pollfd fds[2] = {{host.Fd(), POLLIN, 0}, {stop.ReadEnd(), POLLIN, 0}};
        for (;;) {
            ::poll(fds, 2, 1000);
            if (fds[1].revents) return;
            while (host.Receive()) {
            }
        }
    });
    Drive(state, client, server.Port(), Base64Message(3, rt::NameField("bench table")), "join");
    stop.Stop();
    drain.join();
}

BENCHMARK(BM_EchoLoop)->UseRealTime();
BENCHMARK(BM_ServerKeepAlive)->UseRealTime();
BENCHMARK(BM_ServerJoinByName)->UseRealTime();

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
    }
    if (r.count("join")) {
        std::printf("(a join sends two datagrams, the answer and the host's notice: %.0f out/s)\n",
                    2 * r["join"]);
    }
    return 0;
}
