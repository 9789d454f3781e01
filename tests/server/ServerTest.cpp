// The real tavlio-rendezvous executable on a free loopback port, spoken to over UDP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "ServerProcess.h"
#include "runtime/Wire.h"
#include "server/StateFile.h"

namespace {

using namespace std::chrono_literals;
using rvtest::Client;
using rvtest::ServerProcess;
namespace fs = std::filesystem;

// Whatever arrives within a short while, for checks that something stays unanswered.
constexpr auto kQuiet = 300ms;

// mkdtemp writes the unique name into the template, which therefore has to be a writable array,
// and creates the folder.
fs::path TempDir() {
    char tmpl[] = "/tmp/tavlio-rdv-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of throwing.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// gtest builds a new fixture for each test, so every test has its own folder and its own server_.
// TearDown runs before the members are destroyed; a server the test left running is killed after
// that, by the destructor of server_.
class RendezvousServer : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = TempDir(); }
    void TearDown() override { fs::remove_all(dir_); }

    // Port 0 leaves the choice to the system, and Start learns the real port from the log, so
    // tests can run side by side. The state file lies in the test's own folder, which lets a
    // second server in the same test pick it up.
    void Launch(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--bind", "127.0.0.1", "--port",
                                      "0",      "--state",   State().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server_.Start(args));
    }
    fs::path State() const { return dir_ / "rendezvous.state"; }
    uint16_t Port() const { return server_.Port(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failure is
    // recorded and 0 comes back, which lies below the lowest id the tests accept, 1.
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
        // Stays -1 unless code, address and port could all be read, so a cut-off answer cannot
        // pass for a 4 or a 9.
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
    // The answer has to end with its text; trailing bytes would be an error.
    EXPECT_EQ(r.Remaining(), 0u);
    auto decoded = rt::Base64Decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_GE(decoded->size(), 22u);
    uint32_t first = *rvtest::IdFromAnswer(*d);
    // Formatting the parsed id again must give the same ten characters, which also checks the
    // leading zeros that parsing loses.
    EXPECT_EQ(decoded->substr(3, 10), rt::IdField(first));

    std::set<uint32_t> ids{first};
    for (int i = 0; i < 20; ++i) ids.insert(NewId(c));
    // The first id and twenty more make 21. The set drops duplicates, so an id issued twice would
    // leave it smaller.
    EXPECT_EQ(ids.size(), 21u);
    for (uint32_t id : ids) {
        EXPECT_GE(id, 1u);
        // 0xF0000000 is the exclusive upper end of the ids; the test of the exhausted id space
        // below runs right up to it.
        EXPECT_LT(id, 0xF0000000u);
    }
}

// The codes checked here are 4 for an accepted registration, 6 for a name that another host holds,
// and 5 for a request refused for another reason, such as a bad body or an id live elsewhere.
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
    // The cases run in order against one server and lean on the registration of 1001 made above.
    // "Kitchen Table" is 13 characters, padded here with 7 spaces to the field's 20. 3000000000 is
    // below the ceiling of 4026531840 but was not issued by this server. 'MDAw' is proper base64,
    // so that message fails for its missing zero byte.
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
    // The log comes through a pipe and another thread, so the line may arrive after the answer and
    // has to be waited for.
    EXPECT_TRUE(server_.WaitForLog("register id=0000001001"));
}

TEST_F(RendezvousServer, KeepAliveAnswersWhileKnownAndExpiresWhenItStops) {
    Launch({"--expire", "1"});
    Client host, rival;
    ASSERT_EQ(host.Ask(rvtest::Register(77, "Quiet Host"), Port()), 4);
    // Keep-alives well inside the expiry keep the host.
    for (int i = 0; i < 8; ++i) {
        // Eight rounds of 250 ms take about two seconds, twice the expiry. Without the keep-alives
        // the host would be gone before the loop ends.
        EXPECT_EQ(host.Ask(rvtest::Ping(77), Port()), 7);
        std::this_thread::sleep_for(250ms);
    }
    // 6 shows that the name is still held after the loop. The ping for 4242, an id that nobody
    // registered, gets 8 instead of 7.
    EXPECT_EQ(rival.Ask(rvtest::Register(78, "Quiet Host"), Port()), 6);
    EXPECT_EQ(rival.Ask(rvtest::Ping(4242), Port()), 8);

    // No more pings are sent for 77, so it runs out. Afterwards its id is unknown (8), a join by
    // its name finds nothing (37), and the name can be registered by another host.
    ASSERT_TRUE(server_.WaitForLog("expire id=0000000077", 5000ms));
    EXPECT_EQ(host.Ask(rvtest::Ping(77), Port()), 8);
    EXPECT_EQ(rival.Ask(rvtest::JoinByName("Quiet Host"), Port()), 37);
    EXPECT_EQ(rival.Ask(rvtest::Register(78, "Quiet Host"), Port()), 4);  // the name is free
}

TEST_F(RendezvousServer, JoinByNameAndByIdTellsBothSides) {
    Launch();
    // The two sides sit on different loopback addresses, so the address text in each message shows
    // which side it describes.
    Client host, client("127.0.0.2");
    ASSERT_EQ(host.Ask(rvtest::Register(555, "Garden"), Port()), 4);
    // The same host asked for in three ways: by exact name, by a name with leading spaces and
    // mixed case, and by id.
    const std::vector<uint8_t> asks[] = {rvtest::JoinByName("Garden"),
                                         rvtest::JoinByName("  gArDeN"), rvtest::JoinById(555)};
    for (const auto& ask : asks) {
        client.Send(ask, Port());
        Where to_client = ReadWhere(client.Receive());
        EXPECT_EQ(to_client.code, 4);
        EXPECT_EQ(to_client.addr, "127.0.0.1");
        EXPECT_EQ(to_client.port, host.Port());
        // Each round reads both messages, the 4 to the client and the 9 to the host, so that none
        // is left over to be mistaken for the next round's.
        Where to_host = ReadWhere(host.Receive());
        EXPECT_EQ(to_host.code, 9);
        EXPECT_EQ(to_host.addr, "127.0.0.2");
        EXPECT_EQ(to_host.port, client.Port());
        // The message to the host carries at least two more bytes after the port, unlike the
        // minimum ReadWhere needs.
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
    // Empties the queue first, then listens for a while: a join notice sent for either failed
    // request would show up here.
    host.Drain();
    EXPECT_FALSE(host.Receive(kQuiet).has_value());  // the host heard of no join
}

// A closed host is in a state between live and expired: joins by name or id get 37 and its name is
// free for others, yet its pings are still answered with 7. Registering again makes it joinable.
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
    // The rival takes the name while 31 is still known to the server, which is why the renewal
    // below comes with a different name.
    EXPECT_EQ(rival.Ask(rvtest::Register(32, "Closing Time"), Port()), 4);
    // A renewal offers the host again, under a name of its own.
    EXPECT_EQ(host.Ask(rvtest::Register(31, "Reopened"), Port()), 4);
    EXPECT_EQ(client.Ask(rvtest::JoinById(31), Port()), 4);
}

TEST_F(RendezvousServer, KeepAliveAndCloseFromAForeignAddressChangeNothing) {
    Launch({"--expire", "1"});
    // `foreign` differs from the host in IP address, `other_port` in port alone. Either difference
    // must be enough to have the request ignored.
    Client host, foreign("127.0.0.2"), other_port, client;
    ASSERT_EQ(host.Ask(rvtest::Register(64, "Mine"), Port()), 4);
    for (Client* f : {&foreign, &other_port}) {
        f->Send(rvtest::Close(64, "Mine"), Port());
        f->Send(rvtest::Ping(64), Port());
        // Silence is expected, not an error code: neither the 32 of a close nor the 7 or 8 of a
        // ping may come back.
        EXPECT_FALSE(f->Receive(kQuiet).has_value());
    }
    client.Send(rvtest::JoinByName("Mine"), Port());
    // The host can still be joined, so the foreign close had no effect.
    EXPECT_EQ(ReadWhere(client.Receive()).code, 4);
    // The join above also sent a notice to the host, which is cleared away here.
    host.Drain();

    // Foreign keep-alives do not keep the host either: it expires on time.
    for (int i = 0; i < 10 && !server_.WaitForLog("expire id=0000000064", 0ms); ++i) {
        // At most ten rounds of 250 ms. The 0ms wait in the loop condition looks at the log once,
        // so the loop ends soon after the expiry is logged.
        foreign.Send(rvtest::Ping(64), Port());
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(server_.WaitForLog("expire id=0000000064", 3000ms));
}

TEST_F(RendezvousServer, MalformedDatagramsAreDropped) {
    Launch();
    Client c, host;
    ASSERT_EQ(host.Ask(rvtest::Register(12, "Dealer"), Port()), 4);
    // These are sent without reading in between; the one quiet wait after the loop covers them
    // all. An id field is ten characters wide, so "00000012" is too short, while "000000001x" has
    // the width but a wrong character.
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
    // A well-formed ping with one extra byte behind its text.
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
    // An exit status of 0 means that the server handled SIGTERM and left by itself; death by the
    // signal would give -1.
    EXPECT_EQ(server_.Stop(SIGTERM), 0);
    // Stop has joined the log reader, so the log is complete and one look is enough.
    EXPECT_TRUE(server_.WaitForLog("stopped", 0ms));

    ServerProcess again;
    // Started after the first server has gone, on the same state file, which is what carries the
    // issued ids over.
    ASSERT_TRUE(again.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string()}));
    for (int i = 0; i < 5; ++i) {
        c.Send(rvtest::IdRequest(), again.Port());
        auto d = c.Receive();
        ASSERT_TRUE(d.has_value());
        uint32_t id = *rvtest::IdFromAnswer(*d);
        // The set is sorted, so rbegin is the highest id so far, from both runs. The comparison
        // has to come before the insert, or the id would be compared with itself.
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

    // The file now holds a single line that would put the limit at 1. If the server believed it,
    // ids could start again from the bottom and repeat `before`.
    ServerProcess again;
    ASSERT_TRUE(again.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string()}));
    EXPECT_TRUE(again.WaitForLog("is damaged", 0ms));
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir_)) {
        // The kept copy has a varying ending after ".damaged-", so the folder is searched. Its
        // content must be exactly the damaged text, which shows that it was preserved and not
        // rewritten.
        if (e.path().filename().string().find(".damaged-") != std::string::npos) {
            kept = ReadFile(e.path()) == "issued-below 1\n";
        }
    }
    EXPECT_TRUE(kept);
    c.Send(rvtest::IdRequest(), again.Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    // The overwritten file no longer says how far the first run got, so an id above `before` has
    // to rest on the backup.
    EXPECT_GT(*rvtest::IdFromAnswer(*d), before);
}

TEST_F(RendezvousServer, WithEveryCopyDamagedNoIdIsIssuedUntilAFloorIsGiven) {
    { std::ofstream(State()) << "garbage"; }
    { std::ofstream(State().string() + ".bak") << "more garbage"; }
    // Both files are written before the launch because the server judges its state at the start.
    // It still comes up, as Launch asserts.
    Launch();
    Client c, host;
    // Id requests are refused with 5, while registrations, which bring their own id, go on
    // working.
    EXPECT_EQ(c.Ask(rvtest::IdRequest(), Port()), 5);
    EXPECT_EQ(host.Ask(rvtest::Register(8, "Still Works"), Port()), 4);
    ASSERT_EQ(server_.Stop(SIGTERM), 0);

    ServerProcess floor;
    ASSERT_TRUE(floor.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string(),
                             "--id-floor", "500000"}));
    c.Send(rvtest::IdRequest(), floor.Port());
    auto d = c.Receive();
    ASSERT_TRUE(d.has_value());
    // value_or(0) turns an answer without an id into a failed comparison.
    EXPECT_GE(rvtest::IdFromAnswer(*d).value_or(0), 500000u);
}

TEST_F(RendezvousServer, AnExhaustedIdSpaceIsNeverReusedAcrossRestarts) {
    // The floor is 0xF0000000 - 2 = 0xEFFFFFFE, which leaves exactly two ids, 0xEFFFFFFE and
    // 0xEFFFFFFF. The third request must be refused.
    Launch({"--id-floor", std::to_string(0xF0000000u - 2)});
    Client c;
    EXPECT_EQ(NewId(c), 0xEFFFFFFEu);
    EXPECT_EQ(NewId(c), 0xEFFFFFFFu);
    EXPECT_EQ(c.Ask(rvtest::IdRequest(), Port()), 5);
    EXPECT_TRUE(server_.WaitForLog("has been issued"));
    ASSERT_EQ(server_.Stop(SIGTERM), 0);
    // The expected file content once every id below 0xF0000000 counts as issued. The same text is
    // compared again after the restart, when the refused requests must have left it unchanged.
    const std::string record = rendezvous::StateFile::Format(0xF0000000u);
    EXPECT_EQ(ReadFile(State()), record);

    ServerProcess again;
    // Started without --id-floor, so the knowledge that the ids are used up has to come from the
    // state file.
    ASSERT_TRUE(again.Start({"--bind", "127.0.0.1", "--port", "0", "--state", State().string()}));
    for (int i = 0; i < 3; ++i) {
        c.Send(rvtest::IdRequest(), again.Port());
        auto d = c.Receive();
        ASSERT_TRUE(d.has_value());
        // A refusal is the single byte 5. A longer datagram maps to -1 and fails, and the message
        // then names the id that was wrongly issued.
        EXPECT_EQ(d->data.size() == 1 ? d->data[0] : -1, 5)
            << "issued id " << rvtest::IdFromAnswer(*d).value_or(0);
    }
    EXPECT_TRUE(again.WaitForLog("has been issued"));
    EXPECT_EQ(again.Stop(SIGTERM), 0);
    EXPECT_EQ(ReadFile(State()), record);
    EXPECT_EQ(ReadFile(State().string() + ".bak"), record);
}

TEST_F(RendezvousServer, AFullServerRefusesNewRegistrationsUntilOneExpires) {
    Launch({"--max-hosts", "3", "--expire", "1"});
    Client a, b("127.0.0.2"), c("127.0.0.3"), late("127.0.0.4");
    EXPECT_EQ(a.Ask(rvtest::Register(1, "One"), Port()), 4);
    EXPECT_EQ(b.Ask(rvtest::Register(2, "Two"), Port()), 4);
    EXPECT_EQ(c.Ask(rvtest::Register(3, "Three"), Port()), 4);
    // With 1, 2 and 3 registered the limit of 3 is reached, so a valid new registration gets 5,
    // the same code as a malformed one.
    EXPECT_EQ(late.Ask(rvtest::Register(4, "Four"), Port()), 5);
    EXPECT_TRUE(server_.WaitForLog("3 live registrations, the limit"));
    // Renewals of what is held still go through.
    EXPECT_EQ(a.Ask(rvtest::Register(1, "One"), Port()), 4);
    // Once the others fall silent and expire, there is room again.
    for (int i = 0; i < 20 && !server_.WaitForLog("expire id=0000000002", 0ms); ++i) {
        // A round takes at most about 250 ms, 100 for the answer and 150 asleep, so host 1 stays
        // well inside its expiry while 2 and 3 run out.
        a.Ask(rvtest::Ping(1), Port(), 100ms);
        std::this_thread::sleep_for(150ms);
    }
    // The loop ended on the expiry of host 2; host 3 registered a moment later and may still need
    // some time.
    ASSERT_TRUE(server_.WaitForLog("expire id=0000000003", 1000ms));
    EXPECT_EQ(late.Ask(rvtest::Register(4, "Four"), Port()), 4);
}

// The checksum of an IPv4 header.
uint16_t HeaderChecksum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    // Adds up 16-bit words, high byte first. The 32-bit sum has ample room for the carries of the
    // ten words of a 20-byte header.
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    // The loop above folds the carries back in: 0x1A2B3 becomes 0xA2B3 + 1 = 0xA2B4, and the
    // complement 0x5D4B is the checksum.
    return static_cast<uint16_t>(~sum);
}

// A datagram whose source claims to be loopback's broadcast address: its answer would go
// to every socket listening on that port.
TEST_F(RendezvousServer, ASourceThatIsABroadcastAddressGetsNoAnswer) {
    Launch();
    // With IPPROTO_RAW the sender supplies the IP header itself, which is what lets the test
    // choose the source address. Opening such a socket takes a privilege, so the test is skipped
    // without it.
    int raw = ::socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (raw < 0) GTEST_SKIP() << "raw sockets need CAP_NET_RAW";
    // Whatever is sent to the broadcast address on this port arrives here.
    rt::UdpSocket listener;
    ASSERT_TRUE(listener.Bind("127.255.255.255", 0));
    // The packets name this port as their source, so an answer sent to the broadcast address would
    // reach the listener.
    const uint16_t src_port = listener.LocalPort();
    // Three requests that get an answer when they come from an ordinary address.
    for (const auto& payload : {rvtest::Ping(77), rvtest::IdRequest(), rvtest::Register(7, "B")}) {
        // 28 bytes of headers: 20 for IP and 8 for UDP.
        std::vector<uint8_t> packet(28 + payload.size(), 0);
        iphdr ip{};
        ip.version = 4;
        // The header length is counted in 32-bit words: 5 * 4 = 20 bytes.
        ip.ihl = 5;
        ip.ttl = 64;
        ip.protocol = IPPROTO_UDP;
        ip.tot_len = htons(static_cast<uint16_t>(packet.size()));
        ip.saddr = htonl(0x7FFFFFFFu);
        ip.daddr = htonl(0x7F000001u);
        std::memcpy(packet.data(), &ip, sizeof(ip));
        // Computed while the checksum field, bytes 10 and 11, is still zero, as the IPv4 rule
        // demands, and then stored there high byte first.
        const uint16_t sum = HeaderChecksum(packet.data(), 20);
        packet[10] = static_cast<uint8_t>(sum >> 8);
        packet[11] = static_cast<uint8_t>(sum);
        udphdr udp{};
        udp.source = htons(src_port);
        udp.dest = htons(Port());
        // The UDP length includes its own 8-byte header. The checksum stays zero, which over IPv4
        // means that none was computed.
        udp.len = htons(static_cast<uint16_t>(8 + payload.size()));
        std::memcpy(packet.data() + 20, &udp, sizeof(udp));
        std::memcpy(packet.data() + 28, payload.data(), payload.size());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(0x7F000001u);
        ASSERT_EQ(::sendto(raw, packet.data(), packet.size(), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof(to)),
                  static_cast<ssize_t>(packet.size()));
    }
    ::close(raw);
    pollfd p{listener.Fd(), POLLIN, 0};
    // poll returns 0 when the time runs out with nothing to read.
    EXPECT_EQ(::poll(&p, 1, static_cast<int>(kQuiet.count())), 0);
    auto heard = listener.Receive();
    EXPECT_FALSE(heard.has_value()) << "answer code " << (heard ? int(heard->data[0]) : -1);
    Client c;
    EXPECT_EQ(c.Ask(rvtest::Ping(77), Port()), 8);  // still serving
}

// Requests forged with one victim's address as their source, as answers and as join
// notices to a "host" at that address: what reaches the victim stays within the bound
// that server/README.md states (per second: the rate in datagrams of at most 34 bytes,
// after a burst of twice the rate).
TEST_F(RendezvousServer, AVictimAddressReceivesNoMoreThanTheStatedBound) {
    const int rate = 100;
    Launch({"--rate", std::to_string(rate)});
    const std::string victim = "127.5.5.5";
    // Sockets on every address: the forged requests leave from `victim`, so the answers
    // come back to these sockets, where they are counted.
    rt::UdpSocket attacker[2];
    for (auto& a : attacker) ASSERT_TRUE(a.Bind("0.0.0.0", 0));
    auto forged = [&](rt::UdpSocket& s, const std::vector<uint8_t>& msg) {
        s.SendFrom(victim, "127.0.0.1", Port(), msg.data(), msg.size());
    };
    // Registers id 900 at the victim's address with the first socket's port, so that joins for 900
    // send their notices there as well.
    forged(attacker[0], rvtest::Register(900, "Victim"));
    std::vector<rt::UdpSocket> joiners(8);
    for (size_t i = 0; i < joiners.size(); ++i)
        ASSERT_TRUE(joiners[i].Bind("127.6.0." + std::to_string(i + 1), 0));

    size_t datagrams = 0, bytes = 0, largest = 0;
    // Empties both sockets and adds up what arrived. It runs during the flood as well, so that
    // full receive buffers do not hide answers from the count.
    auto count = [&] {
        for (auto& a : attacker) {
            while (auto d = a.Receive()) {
                ++datagrams;
                bytes += d->data.size();
                largest = std::max(largest, d->data.size());
            }
        }
    };
    // Covers different answers: an id, a ping for a known and for an unknown host, a join by name,
    // a registration with a name already taken and a malformed one.
    const std::vector<uint8_t> mix[] = {rvtest::IdRequest(),
                                        rvtest::Ping(900),
                                        rvtest::Ping(901),
                                        rvtest::JoinByName("Victim"),
                                        rvtest::Register(902, "Victim"),
                                        {2, 'x'}};
    const auto join = rvtest::JoinById(900);
    auto start = std::chrono::steady_clock::now();
    const auto span = 1500ms;
    for (int round = 0; std::chrono::steady_clock::now() - start < span; ++round) {
        for (auto& a : attacker) {
            for (const auto& m : mix) forged(a, m);
        }
        for (auto& j : joiners) j.SendTo("127.0.0.1", Port(), join.data(), join.size());
        if (round % 4 == 0) {
            count();
            std::this_thread::sleep_for(1ms);
        }
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Lets late answers arrive before the last count. These 200 ms are the 0.2 added to the
    // elapsed time in the bound.
    std::this_thread::sleep_for(200ms);
    count();
    // For an elapsed time of 1.5 s this gives 200 + 100 * 1.7 + 1 = 371 datagrams, and at 34 bytes
    // each 12614 bytes.
    const double bound = 2.0 * rate + rate * (elapsed + 0.2) + 1;
    EXPECT_GE(datagrams, static_cast<size_t>(rate));  // the flood did reach the limit
    EXPECT_LE(datagrams, bound);
    EXPECT_LE(largest, 34u);
    EXPECT_LE(bytes, 34 * bound);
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
    // All 200 pings go out at once, far more than the burst of 10 that a rate of 5 allows.
    for (int i = 0; i < 200; ++i) c.Send(rvtest::Ping(99), Port());
    int answers = 0;
    while (c.Receive(kQuiet)) ++answers;
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(answers, 1);
    // If 0.4 s passed, the limit is 10 + 2 + 1 = 13 answers. The elapsed time includes the final
    // quiet wait that ends the loop.
    EXPECT_LE(answers, 10 + static_cast<int>(5 * elapsed) + 1);  // burst + refill
}

// Start returns false in each block but keeps the child, so Wait can fetch its exit status: 2 for
// an argument that is not accepted, 1 for a server that could not set itself up.
TEST_F(RendezvousServer, CommandLine) {
    {
        ServerProcess p;
        // 70000 is above 65535, the highest port.
        EXPECT_FALSE(p.Start({"--port", "70000"}));
        EXPECT_EQ(p.Wait(), 2);
    }
    {
        // Holds the port until the end of the block, so the server's own bind to it must fail.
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
