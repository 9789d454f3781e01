// Three real tavlio-rendezvous instances sharing one real redis-server, all on loopback,
// spoken to over UDP as devices would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "ServerProcess.h"
#include "runtime/Wire.h"

namespace {

using namespace std::chrono_literals;
using rvtest::Client;
using rvtest::RedisProcess;
using rvtest::ServerProcess;
namespace fs = std::filesystem;

constexpr int kInstances = 3;

// A 4 or a 9 as the devices read it, with the port it came from.
struct Where {
    int code = -1;
    std::string addr;
    uint16_t port = 0;
    uint16_t from_port = 0;
};
Where ReadWhere(const std::optional<rt::Datagram>& d) {
    Where w;
    if (!d) return w;
    w.from_port = d->port;
    rt::ByteReader r(d->data.data(), d->data.size());
    uint8_t code;
    if (r.U8(code)) w.code = code;
    if (!r.Text(w.addr) || !r.U16(w.port)) w.addr.clear();
    return w;
}

class SharedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tavlio-store-XXXXXX";
        dir_ = fs::path(::mkdtemp(tmpl));
    }
    void TearDown() override {
        for (auto& s : servers_) s.Stop(SIGKILL);
        redis_.Kill();
        fs::remove_all(dir_);
    }

    void StartStore(std::vector<std::string> extra = {}, uint16_t port = 0) {
        ASSERT_TRUE(redis_.Start(dir_.string(), extra, port)) << "redis-server did not start";
    }
    // Three instances on the store, each waiting until it has reached it.
    void StartInstances(std::vector<std::string> extra = {}) {
        for (auto& s : servers_) {
            std::vector<std::string> args{"--bind", "127.0.0.1", "--port",
                                          "0",      "--store",   redis_.Address()};
            args.insert(args.end(), extra.begin(), extra.end());
            ASSERT_TRUE(s.Start(args));
        }
        for (auto& s : servers_) ASSERT_TRUE(s.WaitForLog("store: connected", 5000ms));
    }
    uint16_t Port(int i) const { return servers_[i].Port(); }

    fs::path dir_;
    RedisProcess redis_;
    ServerProcess servers_[kInstances];
};

TEST_F(SharedStore, AJoinThroughAnotherInstanceReachesTheHostFromItsOwn) {
    StartStore();
    StartInstances();
    Client host, client("127.0.0.2"), late("127.0.0.3");
    ASSERT_EQ(host.Ask(rvtest::Register(4100, "Far Table"), Port(0)), 4);
    const std::vector<uint8_t> asks[] = {rvtest::JoinByName("Far Table"),
                                         rvtest::JoinByName(" far TABLE"), rvtest::JoinById(4100)};
    for (int via : {1, 2}) {
        for (const auto& ask : asks) {
            client.Send(ask, Port(via));
            Where to_client = ReadWhere(client.Receive());
            EXPECT_EQ(to_client.code, 4);
            EXPECT_EQ(to_client.from_port, Port(via));
            EXPECT_EQ(to_client.addr, "127.0.0.1");
            EXPECT_EQ(to_client.port, host.Port());
            // The host hears of it from the instance it registered with, the only
            // sender the app takes it from.
            Where to_host = ReadWhere(host.Receive());
            EXPECT_EQ(to_host.code, 9);
            EXPECT_EQ(to_host.from_port, Port(0));
            EXPECT_EQ(to_host.addr, "127.0.0.2");
            EXPECT_EQ(to_host.port, client.Port());
        }
    }
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Near Table"), Port(1)), 37);
    EXPECT_EQ(client.Ask(rvtest::JoinById(4101), Port(2)), 37);
    // Its keep-alives and its close go to its own instance, as with one server.
    EXPECT_EQ(host.Ask(rvtest::Ping(4100), Port(0)), 7);
    EXPECT_EQ(host.Ask(rvtest::Close(4100, "Far Table"), Port(0)), 32);
    // The host hears 32 at once; the store lets the name go a moment later, and from then on
    // every instance finds it free. A join that still finds it meanwhile notifies the host.
    int answer = 4;
    for (int i = 0; i < 40 && answer == 4; ++i) {
        answer = late.Ask(rvtest::JoinByName("Far Table"), Port(1));
        if (answer == 4) {
            host.Receive();
            std::this_thread::sleep_for(50ms);
        }
    }
    EXPECT_EQ(answer, 37);
    EXPECT_EQ(late.Ask(rvtest::JoinById(4100), Port(2)), 37);
    EXPECT_EQ(late.Ask(rvtest::Register(4102, "Far Table"), Port(2)), 4);  // the name is free
    host.Drain();
    EXPECT_FALSE(host.Receive(300ms).has_value());  // no notice of the joins that failed
}

TEST_F(SharedStore, RegistrationRulesHoldAcrossInstances) {
    StartStore();
    StartInstances({"--hosts-per-address", "2"});
    Client host, rival("127.0.0.2"), cafe1("127.0.0.3"), cafe2("127.0.0.3"), cafe3("127.0.0.3");
    ASSERT_EQ(host.Ask(rvtest::Register(5001, "Kitchen"), Port(0)), 4);
    struct Case {
        const char* what;
        Client* from;
        int via;
        std::vector<uint8_t> msg;
        int want;
    };
    const Case cases[] = {
        {"renewal through another instance", &host, 1, rvtest::Register(5001, "Kitchen"), 4},
        {"name held through another instance", &rival, 2, rvtest::Register(5002, "KITCHEN"), 6},
        {"id live at another address", &rival, 2, rvtest::Register(5001, "Elsewhere"), 5},
        {"first of an address", &cafe1, 0, rvtest::Register(5011, "Cafe One"), 4},
        {"second of an address", &cafe2, 1, rvtest::Register(5012, "Cafe Two"), 4},
        {"third of an address, over its limit", &cafe3, 2, rvtest::Register(5013, "Cafe Three"), 5},
        {"a renewal is not a new one", &cafe1, 2, rvtest::Register(5011, "Cafe One"), 4},
        {"the same socket's name under a new id", &cafe2, 1, rvtest::Register(5014, "Cafe Two"), 4},
    };
    for (const auto& c : cases) EXPECT_EQ(c.from->Ask(c.msg, Port(c.via)), c.want) << c.what;
    // The replaced id is gone everywhere; the new one is offered.
    Client asker("127.0.0.9");
    EXPECT_EQ(asker.Ask(rvtest::JoinById(5012), Port(0)), 37);
    EXPECT_EQ(asker.Ask(rvtest::JoinById(5014), Port(2)), 4);
}

// Two hosts send the same new name at the same moment to two instances: the store lets
// exactly one of them have it.
TEST_F(SharedStore, OneNameRegisteredAtOnceThroughTwoInstancesGoesToOne) {
    StartStore();
    StartInstances();
    for (int round = 0; round < 25; ++round) {
        Client a("127.0.1." + std::to_string(round + 1)), b("127.0.2." + std::to_string(round + 1));
        const std::string name = "Race " + std::to_string(round);
        const auto ra = rvtest::Register(6000 + 2 * round, name);
        const auto rb = rvtest::Register(6001 + 2 * round, name);
        std::thread ta([&] { a.Send(ra, Port(round % 3)); });
        std::thread tb([&] { b.Send(rb, Port((round + 1) % 3)); });
        ta.join();
        tb.join();
        auto da = a.Receive(), db = b.Receive();
        ASSERT_TRUE(da && db);
        std::multiset<int> codes{da->data[0], db->data[0]};
        EXPECT_EQ(codes, (std::multiset<int>{4, 6})) << name;
    }
}

TEST_F(SharedStore, ARegistrationExpiresForEveryInstanceWhenItsKeepAlivesStop) {
    StartStore();
    StartInstances({"--expire", "1"});
    Client host, client("127.0.0.2"), rival("127.0.0.3");
    ASSERT_EQ(host.Ask(rvtest::Register(7100, "Fading"), Port(0)), 4);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(host.Ask(rvtest::Ping(7100), Port(0)), 7);
        std::this_thread::sleep_for(250ms);
    }
    // Kept alive past its first second, it is still found through every instance.
    for (int via : {1, 2}) EXPECT_EQ(client.Ask(rvtest::JoinByName("Fading"), Port(via)), 4) << via;
    host.Drain();
    ASSERT_TRUE(servers_[0].WaitForLog("expire id=0000007100", 3000ms));
    for (int via : {0, 1, 2}) {
        EXPECT_EQ(client.Ask(rvtest::JoinByName("Fading"), Port(via)), 37) << via;
        EXPECT_EQ(client.Ask(rvtest::JoinById(7100), Port(via)), 37) << via;
    }
    EXPECT_EQ(rival.Ask(rvtest::Register(7101, "Fading"), Port(2)), 4);
    host.Drain();
    EXPECT_EQ(host.Ask(rvtest::Ping(7100), Port(0)), 8);
}

// An expiry frees its place in the address's share and no other: what is still live from
// that address goes on counting, through every instance.
TEST_F(SharedStore, AnExpiryFreesOnlyItsOwnPlaceInTheAddressLimit) {
    StartStore();
    StartInstances({"--expire", "1", "--hosts-per-address", "2"});
    Client kept("127.0.0.5"), fading("127.0.0.5"), next("127.0.0.5"), over("127.0.0.5");
    ASSERT_EQ(kept.Ask(rvtest::Register(7301, "Kept"), Port(0)), 4);
    ASSERT_EQ(fading.Ask(rvtest::Register(7302, "Fading Too"), Port(1)), 4);
    for (int i = 0; i < 40 && !servers_[1].WaitForLog("expire id=0000007302", 0ms); ++i) {
        kept.Ask(rvtest::Ping(7301), Port(0), 100ms);
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(servers_[1].WaitForLog("expire id=0000007302", 0ms));
    EXPECT_EQ(kept.Ask(rvtest::Ping(7301), Port(0)), 7);
    EXPECT_EQ(next.Ask(rvtest::Register(7303, "Next"), Port(2)), 4);
    EXPECT_EQ(over.Ask(rvtest::Register(7304, "Over"), Port(1)), 5);
}

// An instance that fails leaves its registrations in the store; they expire there, and the
// instances left sweep them out of its memory.
TEST_F(SharedStore, TheRegistrationsOfAFailedInstanceLeaveTheStore) {
    StartStore();
    StartInstances({"--expire", "1"});
    Client host("127.0.0.6"), client("127.0.0.7");
    ASSERT_EQ(host.Ask(rvtest::Register(7400, "Orphan"), Port(0)), 4);
    ASSERT_EQ(host.Ask(rvtest::Register(7401, "Orphan Two"), Port(0)), 4);
    servers_[0].Stop(SIGKILL);
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Orphan"), Port(1)), 4);  // still known
    auto keys = [&] { return redis_.Command({"KEYS", "tavlio:[rna]:*"}); };
    EXPECT_NE(keys(), "");
    bool swept = false;
    for (int i = 0; i < 60 && !swept; ++i) {
        std::this_thread::sleep_for(100ms);
        swept = keys().empty();
    }
    EXPECT_TRUE(swept) << keys();
    client.Drain();
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Orphan"), Port(2)), 37);
}

// Asks for ids from many loopback addresses (the id rate is limited per address, per
// network and per instance) until `count` have come, from several threads at once.
std::vector<uint32_t> GatherIds(const uint16_t* ports, int instances, size_t count, int first_net) {
    std::vector<uint32_t> ids;
    std::mutex mutex;
    std::atomic<size_t> got{0};
    const int kThreads = 6, kPerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Client>> clients;
            for (int i = 0; i < kPerThread; ++i)
                clients.push_back(
                    std::make_unique<Client>("127.3." + std::to_string(first_net + t * 5 + i / 10) +
                                             "." + std::to_string(i % 10 + 1)));
            std::vector<uint32_t> mine;
            // Bounded, so that a server that stops giving ids fails the test instead of
            // holding it.
            const auto give_up = std::chrono::steady_clock::now() + 60s;
            for (int round = 0; got.load() < count && std::chrono::steady_clock::now() < give_up;
                 ++round) {
                for (int i = 0; i < kPerThread; ++i)
                    clients[i]->Send(rvtest::IdRequest(), ports[(round + i + t) % instances]);
                bool any = false;
                for (auto& c : clients) {
                    while (auto d = c->Receive(any ? 1ms : 50ms)) {
                        if (auto id = rvtest::IdFromAnswer(*d)) {
                            mine.push_back(*id);
                            any = true;
                            ++got;
                        }
                    }
                }
                if (!any) std::this_thread::sleep_for(20ms);
            }
            std::lock_guard<std::mutex> lock(mutex);
            ids.insert(ids.end(), mine.begin(), mine.end());
        });
    }
    for (auto& th : threads) th.join();
    return ids;
}

TEST_F(SharedStore, IdsNeverRepeatAcrossInstancesNorAcrossAStoreCrash) {
    // Every write reaches the append-only file before it is answered, so a crash loses
    // no increment of the counter.
    StartStore({"--appendonly", "yes", "--appendfsync", "always"});
    StartInstances();
    const uint16_t ports[] = {Port(0), Port(1), Port(2)};
    std::vector<uint32_t> ids = GatherIds(ports, kInstances, 30000, 0);
    std::set<uint32_t> unique(ids.begin(), ids.end());
    EXPECT_GE(ids.size(), 30000u);
    EXPECT_EQ(unique.size(), ids.size()) << "an id was issued twice";
    for (int i = 0; i < kInstances; ++i) EXPECT_GT(servers_[i].CountLog("store: connected"), 0u);

    const uint16_t store_port = redis_.Port();
    redis_.Kill();
    StartStore({"--appendonly", "yes", "--appendfsync", "always"}, store_port);
    for (auto& s : servers_) ASSERT_TRUE(s.WaitForLog("store: connected", 10000ms, 2));
    std::vector<uint32_t> after = GatherIds(ports, kInstances, 3000, 40);
    size_t repeated = 0;
    for (uint32_t id : after) repeated += !unique.insert(id).second;
    EXPECT_EQ(repeated, 0u) << "ids issued again after the store's restart";
    EXPECT_GT(*std::min_element(after.begin(), after.end()),
              *std::max_element(ids.begin(), ids.end()));
}

// A server that ran alone moves to a store: the store's ids continue above its state.
TEST_F(SharedStore, IdsContinueAboveTheStateOfAServerThatRanAlone) {
    const std::string state = (dir_ / "alone.state").string();
    uint32_t before = 0;
    {
        ServerProcess alone;
        ASSERT_TRUE(alone.Start(
            {"--bind", "127.0.0.1", "--port", "0", "--state", state, "--id-floor", "700000"}));
        Client c;
        c.Send(rvtest::IdRequest(), alone.Port());
        auto d = c.Receive();
        ASSERT_TRUE(d.has_value());
        before = rvtest::IdFromAnswer(*d).value_or(0);
        ASSERT_GE(before, 700000u);
    }
    StartStore();
    ServerProcess shared;
    ASSERT_TRUE(shared.Start(
        {"--bind", "127.0.0.1", "--port", "0", "--store", redis_.Address(), "--state", state}));
    ASSERT_TRUE(shared.WaitForLog("store: connected", 5000ms));
    Client c;
    c.Send(rvtest::IdRequest(), shared.Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    EXPECT_GT(rvtest::IdFromAnswer(*d).value_or(0), before);
}

TEST_F(SharedStore, WhileTheStoreIsGoneRequestsGetFiveAndKeepAlivesAnAnswer) {
    StartStore();
    StartInstances();
    Client host, client("127.0.0.2"), newcomer("127.0.0.3");
    ASSERT_EQ(host.Ask(rvtest::Register(8100, "Steady"), Port(0)), 4);
    const uint16_t store_port = redis_.Port();
    redis_.Kill();
    for (auto& s : servers_) ASSERT_TRUE(s.WaitForLog("store: ", 3000ms, 2));

    for (int via = 0; via < kInstances; ++via) {
        EXPECT_EQ(newcomer.Ask(rvtest::IdRequest(), Port(via)), 5) << via;
        EXPECT_EQ(newcomer.Ask(rvtest::Register(8200 + via, "Newcomer"), Port(via)), 5) << via;
        EXPECT_EQ(client.Ask(rvtest::JoinByName("Nobody Knows"), Port(via)), 5) << via;
    }
    // The instance that holds the host answers its keep-alives and its joins itself.
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(host.Ask(rvtest::Ping(8100), Port(0)), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "a keep-alive waited";
    client.Send(rvtest::JoinByName("Steady"), Port(0));
    EXPECT_EQ(ReadWhere(client.Receive()).code, 4);
    EXPECT_EQ(ReadWhere(host.Receive()).code, 9);
    // Errors are logged, but not once per request or per attempt.
    std::this_thread::sleep_for(1500ms);
    for (auto& s : servers_) EXPECT_LE(s.CountLog("store: "), 5u);

    // The store comes back empty (no persistence): the host's next keep-alives give it
    // back its registration, and every instance finds it again.
    StartStore({}, store_port);
    for (auto& s : servers_) ASSERT_TRUE(s.WaitForLog("store: connected", 10000ms, 2));
    EXPECT_EQ(host.Ask(rvtest::Ping(8100), Port(0)), 7);
    bool found = false;
    for (int i = 0; i < 50 && !found; ++i) {
        host.Ask(rvtest::Ping(8100), Port(0), 100ms);
        client.Drain();
        found = client.Ask(rvtest::JoinByName("Steady"), Port(2)) == 4;
        if (!found) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(found) << "the registration did not come back to the store";
    EXPECT_EQ(newcomer.Ask(rvtest::Register(8300, "Newcomer"), Port(1)), 4);
    EXPECT_EQ(newcomer.Ask(rvtest::IdRequest(), Port(2)), 1);
    for (auto& s : servers_) EXPECT_EQ(::kill(s.Pid(), 0), 0) << "an instance stopped";
}

TEST_F(SharedStore, AnInstanceStartedBeforeItsStoreServesOnceItComes) {
    const uint16_t store_port = rvtest::FreeTcpPort();
    ServerProcess early;
    ASSERT_TRUE(early.Start({"--bind", "127.0.0.1", "--port", "0", "--store",
                             "redis://127.0.0.1:" + std::to_string(store_port)}));
    ASSERT_TRUE(early.WaitForLog("store: cannot reach", 3000ms));
    const auto first_said = std::chrono::steady_clock::now();
    Client host;
    EXPECT_EQ(host.Ask(rvtest::Register(8700, "Early Bird"), early.Port()), 5);
    EXPECT_EQ(host.Ask(rvtest::IdRequest(), early.Port()), 5);
    // Tries every so often, but says so at most once a second: one line at first, and one
    // more for each second since (a slow machine may stretch the wait, never the rate).
    std::this_thread::sleep_for(2500ms);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - first_said)
                             .count();
    EXPECT_LE(early.CountLog("store: "), static_cast<size_t>(seconds) + 2u);
    StartStore({}, store_port);
    ASSERT_TRUE(early.WaitForLog("store: connected", 10000ms));
    EXPECT_EQ(host.Ask(rvtest::Register(8700, "Early Bird"), early.Port()), 4);
}

// A store that hangs (it keeps its connections but answers nothing) is found out by its
// silence: what waited on it gets 5, and nothing else waits.
TEST_F(SharedStore, AStoreThatHangsDelaysNoOtherDevice) {
    StartStore();
    StartInstances();
    Client host, client("127.0.0.2"), other("127.0.0.3");
    ASSERT_EQ(host.Ask(rvtest::Register(8500, "Patient"), Port(0)), 4);
    redis_.Pause();
    client.Send(rvtest::JoinByName("Patient"), Port(1));
    auto started = std::chrono::steady_clock::now();
    // Meanwhile the instances serve whatever needs no store at once.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(host.Ask(rvtest::Ping(8500), Port(0), 500ms), 7);
        EXPECT_EQ(other.Ask(rvtest::Ping(8599), Port(1), 500ms), 8);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    auto answer = client.Receive(6000ms);
    ASSERT_TRUE(answer.has_value()) << "the waiting join was never answered";
    EXPECT_EQ(answer->data[0], 5);
    EXPECT_EQ(other.Ask(rvtest::JoinByName("Patient"), Port(2), 3000ms), 5);

    redis_.Resume();
    EXPECT_TRUE(servers_[1].WaitForLog("store: connected", 10000ms, 2));
    bool joined = false;
    for (int i = 0; i < 50 && !joined; ++i) {
        joined = client.Ask(rvtest::JoinByName("Patient"), Port(1)) == 4;
        if (!joined) std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(joined);
}

TEST_F(SharedStore, ThePasswordComesFromAFileOrTheEnvironmentNeverTheCommandLine) {
    const std::string secret = "s3cret-for-the-store";
    StartStore({"--requirepass", secret});
    const fs::path file = dir_ / "password";
    { std::ofstream(file) << secret << "\n"; }
    ::chmod(file.c_str(), 0600);
    ServerProcess good;
    ASSERT_TRUE(good.Start({"--bind", "127.0.0.1", "--port", "0", "--store", redis_.Address(),
                            "--store-password-file", file.string()}));
    ASSERT_TRUE(good.WaitForLog("store: connected", 5000ms));
    Client host;
    EXPECT_EQ(host.Ask(rvtest::Register(9100, "Locked"), good.Port()), 4);
    // Another instance with the password in its environment shares the registry.
    ::setenv("TAVLIO_STORE_PASSWORD", secret.c_str(), 1);
    ServerProcess other;
    const bool other_started =
        other.Start({"--bind", "127.0.0.1", "--port", "0", "--store", redis_.Address()});
    ::unsetenv("TAVLIO_STORE_PASSWORD");
    ASSERT_TRUE(other_started);
    ASSERT_TRUE(other.WaitForLog("store: connected", 5000ms));
    Client client("127.0.0.2");
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Locked"), other.Port()), 4);
    // Neither process shows the password in its command line.
    for (int pid : {good.Pid(), other.Pid()}) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        std::string cmdline(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(cmdline.find(secret), std::string::npos);
    }

    // A wrong password: refused by the store, said in the log without the password.
    const fs::path wrong = dir_ / "wrong";
    { std::ofstream(wrong) << "not-it\n"; }
    ::chmod(wrong.c_str(), 0600);
    ServerProcess bad;
    ASSERT_TRUE(bad.Start({"--bind", "127.0.0.1", "--port", "0", "--store", redis_.Address(),
                           "--store-password-file", wrong.string()}));
    ASSERT_TRUE(bad.WaitForLog("refused by the store", 5000ms));
    host.Drain();
    EXPECT_EQ(host.Ask(rvtest::Register(9101, "Locked Out"), bad.Port()), 5);
    for (const auto& line : bad.Log()) EXPECT_EQ(line.find("not-it"), std::string::npos) << line;

    // Refused before it starts: a password in the address, a file others can read.
    ::chmod(file.c_str(), 0644);
    const std::vector<std::string> refused[] = {
        {"--store", "redis://:" + secret + "@127.0.0.1:" + std::to_string(redis_.Port())},
        {"--store", redis_.Address(), "--store-password-file", file.string()},
        {"--store", "http://127.0.0.1:6379"},
        {"--store-password-file", file.string()},
    };
    for (const auto& args : refused) {
        ServerProcess p;
        std::vector<std::string> all{"--bind", "127.0.0.1", "--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_FALSE(p.Start(all)) << args[1];
        EXPECT_EQ(p.Wait(), 2) << args[1];
    }
}

}  // namespace
