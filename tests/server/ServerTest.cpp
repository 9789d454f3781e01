// The real tavlio-rendezvous executable on a free loopback port, spoken to over UDP.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "ServerProcess.h"
#include "runtime/Wire.h"

namespace {

using namespace std::chrono_literals;
using rvtest::Client;
using rvtest::ServerProcess;
namespace fs = std::filesystem;

// Whatever arrives within a short while, for checks that something stays unanswered.
constexpr auto kQuiet = 300ms;

fs::path TempDir() {
    char tmpl[] = "/tmp/tavlio-rdv-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RendezvousServer : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = TempDir(); }
    void TearDown() override { fs::remove_all(dir_); }

    void Launch(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--bind", "127.0.0.1", "--port",
                                      "0",      "--state",   State().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server_.Start(args));
    }
    fs::path State() const { return dir_ / "rendezvous.state"; }
    uint16_t Port() const { return server_.Port(); }

    uint32_t NewId(Client& c) {
        c.Send(rvtest::IdRequest(), Port());
        auto d = c.Receive();
        EXPECT_TRUE(d.has_value());
        auto id = d ? rvtest::IdFromAnswer(*d) : std::nullopt;
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // Reads a 4 or 9: code, address text, u16 port; returns the trailing byte count too.
    struct Where {
        int code = -1;
        std::string addr;
        uint16_t port = 0;
        size_t rest = 0;
    };
    static Where ReadWhere(const std::optional<rt::Datagram>& d) {
        Where w;
        if (!d) return w;
        rt::ByteReader r(d->data.data(), d->data.size());
        uint8_t code;
        if (r.U8(code) && r.Text(w.addr) && r.U16(w.port)) w.code = code;
        w.rest = r.Remaining();
        return w;
    }

    fs::path dir_;
    ServerProcess server_;
};

TEST_F(RendezvousServer, IdAnswersCarryFreshIdsInCharactersFourToThirteen) {
    Launch();
    Client c;
    c.Send(rvtest::IdRequest(), Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    rt::ByteReader r(d->data.data(), d->data.size());
    uint8_t code;
    std::string text;
    ASSERT_TRUE(r.U8(code) && r.Text(text));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(r.Remaining(), 0u);
    auto decoded = rt::Base64Decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_GE(decoded->size(), 22u);
    uint32_t first = *rvtest::IdFromAnswer(*d);
    EXPECT_EQ(decoded->substr(3, 10), rt::IdField(first));

    std::set<uint32_t> ids{first};
    for (int i = 0; i < 20; ++i) ids.insert(NewId(c));
    EXPECT_EQ(ids.size(), 21u);
    for (uint32_t id : ids) {
        EXPECT_GE(id, 1u);
        EXPECT_LT(id, 0xF0000000u);
    }
}

TEST_F(RendezvousServer, RegistrationAnswers) {
    Launch();
    Client host, other, third("127.0.0.2");
    ASSERT_EQ(host.Ask(rvtest::Register(1001, "Kitchen Table"), Port()), 4);
    struct Case {
        const char* what;
        Client* from;
        std::vector<uint8_t> msg;
        int want;
    };
    const Case cases[] = {
        {"renewal from the same address", &host, rvtest::Register(1001, "Kitchen Table"), 4},
        {"name held by another host", &other, rvtest::Register(1002, "Kitchen Table"), 6},
        {"names compare without case", &other, rvtest::Register(1002, "KITCHEN table"), 6},
        {"names compare trimmed", &third,
         rvtest::Base64Message(2, rt::IdField(1003) + "Kitchen Table       "), 6},
        {"id live at another address", &other, rvtest::Register(1001, "Elsewhere"), 5},
        {"id this server never issued", &other, rvtest::Register(3000000000u, "Moved Here"), 4},
        {"body too short", &other, rvtest::Base64Message(2, rt::IdField(1004) + "Ann"), 5},
        {"id not digits", &other, rvtest::Base64Message(2, "00000x0042" + rt::NameField("A")), 5},
        {"name all spaces", &other, rvtest::Register(1005, ""), 5},
        {"not base64", &other, {2, '*', '*', '*', '*', 0}, 5},
        {"text unterminated", &other, {2, 'M', 'D', 'A', 'w'}, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from->Ask(c.msg, Port()), c.want) << c.what;
    }
    EXPECT_TRUE(server_.WaitForLog("register id=0000001001"));
}

TEST_F(RendezvousServer, KeepAliveAnswersWhileKnownAndExpiresWhenItStops) {
    Launch({"--expire", "1"});
    Client host, rival;
    ASSERT_EQ(host.Ask(rvtest::Register(77, "Quiet Host"), Port()), 4);
    // Keep-alives well inside the expiry keep the host.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(host.Ask(rvtest::Ping(77), Port()), 7);
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_EQ(rival.Ask(rvtest::Register(78, "Quiet Host"), Port()), 6);
    EXPECT_EQ(rival.Ask(rvtest::Ping(4242), Port()), 8);

    ASSERT_TRUE(server_.WaitForLog("expire id=0000000077", 5000ms));
    EXPECT_EQ(host.Ask(rvtest::Ping(77), Port()), 8);
    EXPECT_EQ(rival.Ask(rvtest::JoinByName("Quiet Host"), Port()), 37);
    EXPECT_EQ(rival.Ask(rvtest::Register(78, "Quiet Host"), Port()), 4);  // the name is free
}

TEST_F(RendezvousServer, JoinByNameAndByIdTellsBothSides) {
    Launch();
    Client host, client("127.0.0.2");
    ASSERT_EQ(host.Ask(rvtest::Register(555, "Garden"), Port()), 4);
    const std::vector<uint8_t> asks[] = {rvtest::JoinByName("Garden"),
                                         rvtest::JoinByName("  gArDeN"), rvtest::JoinById(555)};
    for (const auto& ask : asks) {
        client.Send(ask, Port());
        Where to_client = ReadWhere(client.Receive());
        EXPECT_EQ(to_client.code, 4);
        EXPECT_EQ(to_client.addr, "127.0.0.1");
        EXPECT_EQ(to_client.port, host.Port());
        Where to_host = ReadWhere(host.Receive());
        EXPECT_EQ(to_host.code, 9);
        EXPECT_EQ(to_host.addr, "127.0.0.2");
        EXPECT_EQ(to_host.port, client.Port());
        EXPECT_GE(to_host.rest, 2u);
    }
    EXPECT_TRUE(server_.WaitForLog("join id=0000000555"));
}

TEST_F(RendezvousServer, NoSuchHostIsAnswered37) {
    Launch();
    Client host, client;
    ASSERT_EQ(host.Ask(rvtest::Register(9, "Known"), Port()), 4);
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Unknown"), Port()), 37);
    EXPECT_EQ(client.Ask(rvtest::JoinById(10), Port()), 37);
    host.Drain();
    EXPECT_FALSE(host.Receive(kQuiet).has_value());  // the host heard of no join
}

TEST_F(RendezvousServer, CloseStopsOfferingTheHost) {
    Launch();
    Client host, client, rival;
    ASSERT_EQ(host.Ask(rvtest::Register(31, "Closing Time"), Port()), 4);
    EXPECT_EQ(host.Ask(rvtest::Close(31, "Closing Time"), Port()), 32);
    EXPECT_EQ(host.Ask(rvtest::Close(31, "Closing Time"), Port()), 32);  // repeats confirmed
    EXPECT_EQ(client.Ask(rvtest::JoinByName("Closing Time"), Port()), 37);
    EXPECT_EQ(client.Ask(rvtest::JoinById(31), Port()), 37);
    // Still known, so its keep-alive does not make it register again.
    EXPECT_EQ(host.Ask(rvtest::Ping(31), Port()), 7);
    EXPECT_EQ(rival.Ask(rvtest::Register(32, "Closing Time"), Port()), 4);
    // A renewal offers the host again, under a name of its own.
    EXPECT_EQ(host.Ask(rvtest::Register(31, "Reopened"), Port()), 4);
    EXPECT_EQ(client.Ask(rvtest::JoinById(31), Port()), 4);
}

TEST_F(RendezvousServer, KeepAliveAndCloseFromAForeignAddressChangeNothing) {
    Launch({"--expire", "1"});
    Client host, foreign("127.0.0.2"), other_port, client;
    ASSERT_EQ(host.Ask(rvtest::Register(64, "Mine"), Port()), 4);
    for (Client* f : {&foreign, &other_port}) {
        f->Send(rvtest::Close(64, "Mine"), Port());
        f->Send(rvtest::Ping(64), Port());
        EXPECT_FALSE(f->Receive(kQuiet).has_value());
    }
    client.Send(rvtest::JoinByName("Mine"), Port());
    EXPECT_EQ(ReadWhere(client.Receive()).code, 4);
    host.Drain();

    // Foreign keep-alives do not keep the host either: it expires on time.
    for (int i = 0; i < 10 && !server_.WaitForLog("expire id=0000000064", 0ms); ++i) {
        foreign.Send(rvtest::Ping(64), Port());
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(server_.WaitForLog("expire id=0000000064", 3000ms));
}

TEST_F(RendezvousServer, MalformedDatagramsAreDropped) {
    Launch();
    Client c, host;
    ASSERT_EQ(host.Ask(rvtest::Register(12, "Dealer"), Port()), 4);
    const std::vector<uint8_t> cases[] = {
        {},
        {200},
        {7},
        {7, 'M', 'D', 'A', 'w'},                         // no zero byte
        {7, '!', '!', '!', '!', 0},                      // not base64
        rvtest::Base64Message(7, "00000012"),            // short id field
        rvtest::Base64Message(7, "000000001x"),          // not digits
        rvtest::Base64Message(3, "Dealer"),              // neither width
        rvtest::Base64Message(3, std::string(20, ' ')),  // empty name
        rvtest::Base64Message(32, rt::IdField(12)),      // close without name
        rvtest::Base64Message(10, rt::IdField(12)),      // unused code
    };
    for (const auto& msg : cases) c.Send(msg, Port());
    std::vector<uint8_t> trailing = rvtest::Ping(12);
    trailing.push_back(0);
    c.Send(trailing, Port());
    EXPECT_FALSE(c.Receive(kQuiet).has_value());
    EXPECT_EQ(host.Ask(rvtest::Ping(12), Port()), 7);  // still serving
}

TEST_F(RendezvousServer, IdsStayUniqueAcrossRestarts) {
    Launch();
    Client c;
    std::set<uint32_t> ids;
    for (int i = 0; i < 5; ++i) ids.insert(NewId(c));
    EXPECT_EQ(server_.Stop(SIGTERM), 0);
    EXPECT_TRUE(server_.WaitForLog("stopped", 0ms));

    ServerProcess again;
    ASSERT_TRUE(again.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string()}));
    for (int i = 0; i < 5; ++i) {
        c.Send(rvtest::IdRequest(), again.Port());
        auto d = c.Receive();
        ASSERT_TRUE(d.has_value());
        uint32_t id = *rvtest::IdFromAnswer(*d);
        EXPECT_GT(id, *ids.rbegin());
        EXPECT_TRUE(ids.insert(id).second);
    }
    EXPECT_EQ(again.Stop(SIGINT), 0);
}

TEST_F(RendezvousServer, DamagedStateIsKeptAsideAndIdsGoOnAboveTheBackup) {
    Launch();
    Client c;
    uint32_t before = NewId(c);
    ASSERT_EQ(server_.Stop(SIGTERM), 0);
    { std::ofstream(State(), std::ios::trunc) << "issued-below 1\n"; }

    ServerProcess again;
    ASSERT_TRUE(again.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string()}));
    EXPECT_TRUE(again.WaitForLog("is damaged", 0ms));
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir_)) {
        if (e.path().filename().string().find(".damaged-") != std::string::npos) {
            kept = ReadFile(e.path()) == "issued-below 1\n";
        }
    }
    EXPECT_TRUE(kept);
    c.Send(rvtest::IdRequest(), again.Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    EXPECT_GT(*rvtest::IdFromAnswer(*d), before);
}

TEST_F(RendezvousServer, WithEveryCopyDamagedNoIdIsIssuedUntilAFloorIsGiven) {
    { std::ofstream(State()) << "garbage"; }
    { std::ofstream(State().string() + ".bak") << "more garbage"; }
    Launch();
    Client c, host;
    EXPECT_EQ(c.Ask(rvtest::IdRequest(), Port()), 5);
    EXPECT_EQ(host.Ask(rvtest::Register(8, "Still Works"), Port()), 4);
    ASSERT_EQ(server_.Stop(SIGTERM), 0);

    ServerProcess floor;
    ASSERT_TRUE(floor.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string(),
                             "--id-floor", "500000"}));
    c.Send(rvtest::IdRequest(), floor.Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    EXPECT_GE(rvtest::IdFromAnswer(*d).value_or(0), 500000u);
}

TEST_F(RendezvousServer, AnswersLeaveFromTheAddressTheyWereSentTo) {
    ASSERT_TRUE(server_.Start({"--bind", "0.0.0.0", "--port", "0", "--state", State().string()}));
    Client c("127.0.0.1");
    for (const char* to : {"127.0.0.2", "127.0.0.3"}) {
        c.Send(rvtest::Ping(1), server_.Port(), to);
        auto d = c.Receive();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->addr, to);
        EXPECT_EQ(d->port, server_.Port());
    }
}

TEST_F(RendezvousServer, AnswersToOneAddressAreRateLimited) {
    Launch({"--rate", "5"});
    Client c;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) c.Send(rvtest::Ping(99), Port());
    int answers = 0;
    while (c.Receive(kQuiet)) ++answers;
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(answers, 1);
    EXPECT_LE(answers, 10 + static_cast<int>(5 * elapsed) + 1);  // burst + refill
}

TEST_F(RendezvousServer, CommandLine) {
    {
        ServerProcess p;
        EXPECT_FALSE(p.Start({"--port", "70000"}));
        EXPECT_EQ(p.Wait(), 2);
    }
    {
        rt::UdpSocket taken;
        ASSERT_TRUE(taken.Bind("127.0.0.1", 0));
        ServerProcess p;
        EXPECT_FALSE(p.Start({"--bind", "127.0.0.1", "--port", std::to_string(taken.LocalPort()),
                              "--state", State().string()}));
        EXPECT_EQ(p.Wait(), 1);
        EXPECT_TRUE(p.WaitForLog("cannot bind", 0ms));
    }
    {
        // A state file whose folder cannot be made, even by root.
        ServerProcess p;
        EXPECT_FALSE(p.Start({"--state", "/proc/no-such-tavlio-folder/state", "--port", "0",
                              "--bind", "127.0.0.1"}));
        EXPECT_EQ(p.Wait(), 1);
    }
}

}  // namespace
