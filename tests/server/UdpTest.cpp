/*
 * Exercises rt::UdpSocket with real sockets on the loopback interface: binding, single and batched
 * traffic, moves, address parsing, and the guard that refuses to send beyond this machine. Sockets
 * bind to port 0 and the tests read the chosen port back with LocalPort, so no fixed port has to
 * be free. Receive does not block, so single datagrams are awaited through WaitFor. The
 * loopback-only tests go through Send, which maps a Path to one of four sending calls, so refusal
 * and arrival are both checked on each of them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/Udp.h"

namespace {

// Waits up to two seconds for something to read, then tries Receive whatever poll said. A timeout
// therefore comes back as an empty optional, which the callers assert on.
std::optional<rt::Datagram> WaitFor(rt::UdpSocket& s) {
    pollfd p{s.Fd(), POLLIN, 0};
    ::poll(&p, 1, 2000);
    return s.Receive();
}

TEST(UdpSocket, SendsAndReceivesWithTheSendersAddress) {
    rt::UdpSocket a, b;
    ASSERT_TRUE(a.Bind("127.0.0.1", 0));
    ASSERT_TRUE(b.Bind("127.0.0.1", 0));
    EXPECT_FALSE(a.Receive().has_value());  // nothing waiting, and no blocking
    const uint8_t msg[] = {7, 1, 2, 3};
    ASSERT_TRUE(b.SendTo("127.0.0.1", a.LocalPort(), msg, sizeof(msg)));
    auto d = WaitFor(a);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->data, std::vector<uint8_t>(msg, msg + sizeof(msg)));
    EXPECT_EQ(d->addr, "127.0.0.1");
    EXPECT_EQ(d->port, b.LocalPort());
}

TEST(UdpSocket, ATakenPortFailsToBind) {
    rt::UdpSocket a, b;
    ASSERT_TRUE(a.Bind("0.0.0.0", 0));
    // Port 0 let the system choose, so LocalPort gives the number really held; asking for 0 again
    // would get another free port and not fail.
    EXPECT_FALSE(b.Bind("0.0.0.0", a.LocalPort()));
    EXPECT_FALSE(b.IsOpen());
    a.Close();
    // A failed Bind leaves the object usable: the same socket binds once it asks for a free port.
    EXPECT_TRUE(b.Bind("0.0.0.0", 0));
}

TEST(UdpSocket, BroadcastToTheLoopbackNetworkArrives) {
    rt::UdpSocket listener, sender;
    ASSERT_TRUE(listener.Bind("0.0.0.0", 0));
    ASSERT_TRUE(sender.Bind("127.0.0.1", 0));
    const uint8_t msg[] = {13, 0x10, 0x17};
    ASSERT_TRUE(sender.SendTo("127.255.255.255", listener.LocalPort(), msg, sizeof(msg)));
    auto d = WaitFor(listener);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->data.size(), sizeof(msg));
}

TEST(UdpSocket, MovingHandsTheSocketOver) {
    rt::UdpSocket a;
    ASSERT_TRUE(a.Bind("127.0.0.1", 0));
    // Read before the move, since afterwards `a` no longer has the socket to ask.
    uint16_t port = a.LocalPort();
    rt::UdpSocket b = std::move(a);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.LocalPort(), port);
    rt::UdpSocket c;
    ASSERT_TRUE(c.Bind("127.0.0.1", 0));
    // `c` already has a socket of its own here, so this covers assignment over an open socket, not
    // just into an empty one.
    c = std::move(b);
    EXPECT_EQ(c.LocalPort(), port);
    // The port is still held: the moved-from objects did not close it.
    rt::UdpSocket d;
    EXPECT_FALSE(d.Bind("127.0.0.1", port));
}

// Many datagrams in one call each way, in order, with their senders; one longer than its
// slot arrives cut and says so; nothing waiting gives none and does not block.
TEST(UdpSocket, PacketsGoAndComeInBatches) {
    rt::UdpSocket a, b;
    ASSERT_TRUE(a.Bind("127.0.0.1", 0));
    ASSERT_TRUE(b.Bind("127.0.0.1", 0));
    constexpr size_t kSlot = 8;
    // One flat buffer for 64 datagrams: number i starts at i * kSlot, so the third one begins at
    // byte 16.
    std::vector<uint8_t> slots(64 * kSlot);
    rt::UdpSocket::Arrival from[64];
    EXPECT_EQ(a.ReceivePackets(slots.data(), kSlot, from, 64), 0u);

    // 70 datagrams: more than one system call takes, so the sender splits them.
    std::vector<std::vector<uint8_t>> sent;
    // Each datagram is filled with its own index, which makes a swap or a loss visible. Lengths
    // run from 1 to 5, so they fit a slot: number 7 is three bytes of 7.
    for (uint8_t i = 0; i < 70; ++i) sent.push_back(std::vector<uint8_t>(1 + i % 5, i));
    // 11 bytes for an 8-byte slot: it must arrive as 8 bytes with `cut` set.
    sent[3].assign(kSlot + 3, 3);  // longer than a slot
    std::vector<rt::UdpSocket::Packet> packets;
    // A packet holds a pointer into `sent`, so `sent` must not change until SendPackets returns.
    // The address is a number in host byte order: 0x7F000001 is 127.0.0.1.
    for (const auto& d : sent) packets.push_back({0x7F000001u, a.LocalPort(), d.data(), d.size()});
    ASSERT_EQ(b.SendPackets(packets.data(), packets.size()), sent.size());

    size_t got = 0;
    // One call can return fewer datagrams than are on their way, and at most 64, so 70 need at
    // least two rounds.
    while (got < sent.size()) {
        pollfd p{a.Fd(), POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 2000), 0) << got << " arrived";
        const size_t n = a.ReceivePackets(slots.data(), kSlot, from, 64);
        ASSERT_LE(n, 64u);
        // `i` counts within this call and `got` across all calls. If the first call took 64, the
        // second starts with i = 0 and got = 64.
        for (size_t i = 0; i < n; ++i, ++got) {
            SCOPED_TRACE(got);
            const auto& want = sent[got];
            EXPECT_EQ(from[i].ip, 0x7F000001u);
            EXPECT_EQ(from[i].port, b.LocalPort());
            EXPECT_EQ(from[i].cut, want.size() > kSlot);
            EXPECT_EQ(from[i].size, std::min(want.size(), kSlot));
            EXPECT_EQ(
                std::vector<uint8_t>(slots.begin() + static_cast<long>(i * kSlot),
                                     slots.begin() + static_cast<long>(i * kSlot + from[i].size)),
                std::vector<uint8_t>(want.begin(), want.begin() + static_cast<long>(from[i].size)));
        }
    }
    // The three bytes cut from number 3 are gone; they do not turn up as a datagram of their own.
    EXPECT_EQ(a.ReceivePackets(slots.data(), kSlot, from, 64), 0u);
}

TEST(UdpSocket, RejectsAddressesThatAreNotDottedQuads) {
    rt::UdpSocket a;
    EXPECT_FALSE(a.Bind("not-an-address", 0));
    ASSERT_TRUE(a.Bind("127.0.0.1", 0));
    const uint8_t msg[] = {1};
    EXPECT_FALSE(a.SendTo("localhost", 5833, msg, 1));
    EXPECT_EQ(rt::ResolveIPv4("127.0.0.1"), "127.0.0.1");
    EXPECT_FALSE(rt::ResolveIPv4("").has_value());
}

// ---------------------------------------------------------------- loopback only

// The ways a datagram leaves a socket.
enum class Path { To, From, Batch, Packets };
constexpr Path kPaths[] = {Path::To, Path::From, Path::Batch, Path::Packets};

// Sends `text` by the chosen path and reduces the different results to one bool; the batch calls
// return a count, which must be 1. The batch entry points at `local` and `addr`, which both
// outlive the call.
bool Send(rt::UdpSocket& s, Path path, const std::string& addr, uint16_t port,
          const std::string& text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const std::string local = "127.0.0.1";
    switch (path) {
        case Path::To:
            return s.SendTo(addr, port, data, text.size());
        case Path::From:
            return s.SendFrom(local, addr, port, data, text.size());
        case Path::Batch:
            return s.SendBatch({{&local, &addr, port, data, text.size()}}) == 1;
        case Path::Packets: {
            in_addr a{};
            // This path takes a number, not text, so the address is parsed here; inet_pton gives
            // network byte order and ntohl turns it into the host order a Packet holds.
            if (inet_pton(AF_INET, addr.c_str(), &a) != 1) return false;
            const rt::UdpSocket::Packet p{ntohl(a.s_addr), port, data, text.size()};
            return s.SendPackets(&p, 1) == 1;
        }
    }
    return false;
}

const char* PathName(Path p) {
    switch (p) {
        case Path::To:
            return "SendTo";
        case Path::From:
            return "SendFrom";
        case Path::Batch:
            return "SendBatch";
        case Path::Packets:
            return "SendPackets";
    }
    return "?";
}

// Moves this process into a network of its own, with no way out: a send the guard failed to
// stop still goes nowhere.
bool EnterOwnNetwork() {
    // An unprivileged process can usually make a network namespace only together with a user
    // namespace, so that is tried first; the second form serves a privileged process where user
    // namespaces are turned off.
    return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 || unshare(CLONE_NEWNET) == 0;
}

// Tries it in a forked child, because unshare cannot simply be undone and the test process must
// keep its network. The child leaves with _exit so that it runs no exit handlers and flushes no
// output inherited from the parent. A failed fork counts as no.
bool CanEnterOwnNetwork() {
    const pid_t pid = fork();
    if (pid == 0) _exit(EnterOwnNetwork() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// gtest runs suites whose names end in DeathTest ahead of the others, which suits tests that fork.
TEST(UdpLoopbackOnlyDeathTest, EverySendBeyondThisMachineStopsTheTestNamingTheAddress) {
    ASSERT_TRUE(rt::UdpLoopbackOnly()) << "tests run only in a TAVLIO_LOOPBACK_ONLY build";
    // Each attempt runs in a child process inside a network namespace of its own, so that
    // even a broken guard sends nothing beyond this machine.
    if (!CanEnterOwnNetwork()) GTEST_SKIP() << "no network namespace can be made here";
    const char* const beyond[] = {"255.255.255.255", "8.8.8.8",   "0.0.0.0",
                                  "126.255.255.255", "128.0.0.1", "192.168.1.255"};
    for (const char* addr : beyond) {
        for (Path path : kPaths) {
            SCOPED_TRACE(std::string(PathName(path)) + " to " + addr);
            std::string pattern = std::string("refused to send a datagram to ") + addr + ":9:";
            // The pattern is a regular expression, so each dot gets a backslash to match only a
            // dot. The insertion moves the dot to at + 1, and the step of 2 goes past it; a
            // smaller step would find the same dot again for ever.
            for (size_t at = 0; (at = pattern.find('.', at)) != std::string::npos; at += 2)
                pattern.insert(at, "\\");
            // Passes only if the child ends abnormally or with a non-zero status and its error
            // output matches. Exiting with 0 fails the expectation, so a child that could not set
            // itself up is not mistaken for a refusal.
            EXPECT_DEATH(
                {
                    rt::UdpSocket s;
                    if (!EnterOwnNetwork() || !s.Bind("0.0.0.0", 0) || !s.EnableLocalAddress())
                        std::exit(0);
                    Send(s, path, addr, 9, "x");
                    std::exit(0);  // sent: the guard failed
                },
                pattern);
        }
    }
}

TEST(UdpLoopbackOnly, LoopbackDestinationsStillArriveByEveryPath) {
    rt::UdpSocket listener, sender;
    ASSERT_TRUE(listener.Bind("0.0.0.0", 0));
    ASSERT_TRUE(sender.Bind("127.0.0.1", 0));
    ASSERT_TRUE(sender.EnableLocalAddress());
    for (const char* addr : {"127.0.0.1", "127.255.255.255", "127.1.2.3"}) {
        for (Path path : kPaths) {
            // The text names both path and address, so a datagram left over from an earlier round
            // cannot pass for this one.
            const std::string text = std::string(PathName(path)) + " to " + addr;
            SCOPED_TRACE(text);
            ASSERT_TRUE(Send(sender, path, addr, listener.LocalPort(), text));
            auto got = WaitFor(listener);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(std::string(got->data.begin(), got->data.end()), text);
        }
    }
}

}  // namespace
