// The gateway's relay rules with a virtual clock: who a browser may send to, the limits of
// a connection and of an address, and what closes a connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/Wire.h"
#include "server/Relay.h"

using namespace gateway;

namespace {

// Exercises a Relay through plain calls, with addresses as numbers and time as a double that the
// tests move forward by hand. The relay tests adjust the fixture's limits, build a Relay whose one
// server is kServer, open connections and push datagrams through them: Send for browser to
// network, Hear for peer to browser. They then check verdicts, counters, peer counts and queued
// bytes. Limits have to be set before Make, which builds the Relay from them. The last test covers
// endpoints as text and needs no Relay.
const Endpoint kServer{0x7F000001u, 5833};   // 127.0.0.1:5833
const Endpoint kHost{0x7F000002u, 5888};     // 127.0.0.2:5888
const Endpoint kClient{0x7F000003u, 41000};  // 127.0.0.3:41000
// Browsers are given by address alone, without a port, because Open and the per-address limits
// work on the address.
const uint32_t kBrowserIp = 0x7F00000Au;     // 127.0.0.10
const uint32_t kOtherBrowserIp = 0x7F00000Bu;

// Builds what a browser sends: the destination in a header of kHeader bytes, then the datagram. An
// empty datagram gives a message that is only a header, which the malformed-message test relies
// on.
std::vector<uint8_t> Msg(const Endpoint& to, const std::string& datagram) {
    std::vector<uint8_t> m(kHeader);
    WriteHeader(to, m.data());
    m.insert(m.end(), datagram.begin(), datagram.end());
    return m;
}

// The server's answer to a join (4) or its notice to a host (9), naming `peer`, written
// with the wire's own writer as the server writes it.
std::string Introduction(uint8_t code, const Endpoint& peer) {
    rt::ByteWriter w;
    w.U8(code);
    w.Text(AddressText(peer.ip));
    w.U16(peer.port);
    // Code 9 is two bytes longer than code 4. The length matters, because an answer with a byte
    // too many or too few introduces nobody.
    if (code == 9) w.U16(0);
    const std::vector<uint8_t> bytes = w.Take();
    return std::string(bytes.begin(), bytes.end());
}

// Every call gets its time from `now`, so buckets refill and idle time passes only when a test
// changes it.
struct RelayFixture : ::testing::Test {
    Limits limits;
    double now = 100;

    Relay Make() { return Relay(limits, {kServer}); }

    // Returns the verdict alone; the datagram the relay hands out for sending is thrown away.
    Relay::Verdict Send(Relay& r, ConnId id, const Endpoint& to, const std::string& d) {
        auto m = Msg(to, d);
        Relay::Datagram out;
        return r.FromBrowser(id, m.data(), m.size(), now, out);
    }
    // Reports an accepted message as written at once, so nothing stays queued and the queue limits
    // do not disturb tests of other rules. Tests of the queue call FromPeer directly instead.
    bool Hear(Relay& r, ConnId id, const Endpoint& from, const std::string& d) {
        std::vector<uint8_t> framed;
        const bool ok =
            r.FromPeer(id, from, reinterpret_cast<const uint8_t*>(d.data()), d.size(), now, framed);
        if (ok) r.Written(id, framed.size());
        return ok;
    }
};

TEST_F(RelayFixture, ABrowserSendsOnlyToItsServersAndToPeersItWasIntroducedTo) {
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Send(r, id, kHost, "\x03join"), Relay::Verdict::kDrop);
    EXPECT_EQ(r.Count().not_introduced, 1u);
    EXPECT_EQ(Send(r, id, kServer, "\x03join"), Relay::Verdict::kSend);
    // The server names the host: from then on the browser may send to it.
    ASSERT_TRUE(Hear(r, id, kServer, Introduction(4, kHost)));
    EXPECT_EQ(Send(r, id, kHost, "\x03join"), Relay::Verdict::kSend);
    // A hosting browser is told of a joining client the same way.
    EXPECT_EQ(Send(r, id, kClient, "\x01"), Relay::Verdict::kDrop);
    ASSERT_TRUE(Hear(r, id, kServer, Introduction(9, kClient)));
    EXPECT_EQ(Send(r, id, kClient, "\x01"), Relay::Verdict::kSend);
}

TEST_F(RelayFixture, APeerThatSentFirstMayBeAnswered) {
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    EXPECT_EQ(Send(r, id, kClient, "\x07ping"), Relay::Verdict::kDrop);
    ASSERT_TRUE(Hear(r, id, kClient, "\x03hello"));
    EXPECT_EQ(Send(r, id, kClient, "\x07ping"), Relay::Verdict::kSend);
    // What one connection learnt is its own.
    const ConnId other = r.Open(kOtherBrowserIp, now);
    EXPECT_EQ(Send(r, other, kClient, "\x07ping"), Relay::Verdict::kDrop);
}

TEST_F(RelayFixture, OnlyAServersExactAnswerIntroducesAPeer) {
    // Has the server's port but another address, so a relay that compared ports only would fail
    // the first case.
    const Endpoint stranger{0x7F000009u, 5833};
    struct Case {
        const char* what;
        Endpoint from;
        std::string datagram;
    };
    const std::string good = Introduction(4, kHost);
    // The port's two bytes are cut from a real answer, so the altered cases keep the wire's byte
    // order and differ from a good answer only in the part under test.
    const std::string hostPort = good.substr(good.size() - 2);
    // Where digits follow the code byte, the literal is split or joined with +, because a \x
    // escape takes in all the hex digits after it.
    const std::vector<Case> cases = {
        {"the answer from a peer that is not a server", stranger, good},
        {"a byte too many", kServer, good + "x"},
        {"a byte short", kServer, good.substr(0, good.size() - 1)},
        {"no zero byte", kServer,
         "\x04"
         "127.0.0.2"},
        {"not a dotted quad", kServer, std::string("\x04") + "host.example" + '\0' + hostPort},
        {"a leading zero", kServer, std::string("\x04") + "127.0.0.02" + '\0' + hostPort},
        {"port 0", kServer, std::string("\x04") + "127.0.0.2" + '\0' + '\0' + '\0'},
        {"a broadcast address", kServer, std::string("\x04") + "255.255.255.255" + '\0' + hostPort},
        {"another code", kServer, std::string("\x07") + "127.0.0.2" + '\0' + hostPort},
    };
    for (const Case& c : cases) {
        // A new relay for each case, so that nothing learnt from one datagram can hide or cause a
        // failure in the next.
        Relay r = Make();
        const ConnId id = r.Open(kBrowserIp, now);
        // The result is ignored: whether the datagram is passed on to the browser is a separate
        // matter from whether it introduces a peer.
        Hear(r, id, c.from, c.datagram);
        // The host's port read either way round.
        const Endpoint named{0x7F000002u, 0x0017};
        EXPECT_FALSE(r.MaySend(id, kHost) || r.MaySend(id, named)) << c.what;
        // The stranger counts as one peer because it sent something itself, though the host it
        // named stays unknown. Servers are not counted as peers, so the other cases leave 0.
        EXPECT_EQ(r.PeersOf(id), c.from == stranger ? 1u : 0u) << c.what;
    }
}

TEST_F(RelayFixture, BroadcastAndUnspecifiedDestinationsAreNeverSent) {
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    for (uint32_t ip : {0xFFFFFFFFu, 0x7FFFFFFFu, 0xE0000001u, 0x00000000u, 0x00FFFFFFu}) {
        EXPECT_EQ(Send(r, id, Endpoint{ip, 5888}, "\x01"), Relay::Verdict::kDrop) << ip;
    }
    // Even the server's own address is refused with port 0. With the five above this makes the six
    // counted as bad_address.
    EXPECT_EQ(Send(r, id, Endpoint{kServer.ip, 0}, "\x01"), Relay::Verdict::kDrop);
    EXPECT_EQ(r.Count().bad_address, 6u);
    EXPECT_EQ(r.Count().relayed_out, 0u);
}

TEST_F(RelayFixture, AFloodFromOneConnectionIsCutToItsShareWhileAnotherIsServed) {
    limits.datagrams_per_second = 100;
    limits.datagram_burst = 200;
    Relay r = Make();
    const ConnId flood = r.Open(kBrowserIp, now);
    const ConnId honest = r.Open(kOtherBrowserIp, now);
    int flood_sent = 0, honest_sent = 0;
    // Ten seconds: the flood tries 10,000 a second, the honest browser 20.
    for (int tick = 0; tick < 1000; ++tick) {
        now += 0.01;
        for (int i = 0; i < 100; ++i) {
            flood_sent += Send(r, flood, kServer, "\x07x") == Relay::Verdict::kSend;
        }
        if (tick % 5 == 0)
            honest_sent += Send(r, honest, kServer, "\x07x") == Relay::Verdict::kSend;
    }
    // The burst of 200 plus 100 a second for 10 seconds is 1200; the extra 1 allows for rounding
    // in the sum of the 0.01 steps. Of 100,000 tries at least 98,799 are then refused, well over
    // the 90,000 asked for below.
    EXPECT_LE(flood_sent, 200 + 100 * 10 + 1);
    EXPECT_GE(flood_sent, 100 * 10);
    // One try in every fifth of 1000 ticks is 200 tries, and all must pass.
    EXPECT_EQ(honest_sent, 200);
    EXPECT_GT(r.Count().rate_out, 90000u);
}

TEST_F(RelayFixture, AnAddressesConnectionsShareOneRate) {
    limits.datagrams_per_second = 100;
    limits.datagram_burst = 100;
    limits.address_datagrams_per_second = 150;
    limits.address_datagram_burst = 150;
    Relay r = Make();
    std::vector<ConnId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(r.Open(kBrowserIp, now));
    int sent = 0;
    for (int i = 0; i < 100; ++i) {
        for (ConnId id : ids) sent += Send(r, id, kServer, "\x07x") == Relay::Verdict::kSend;
    }
    // The clock stands still, so only the bursts count. Four connections with 100 each could send
    // 400, but their address has 150. Taking turns, no connection gets more than 38 through, so it
    // is the shared limit that stops them.
    EXPECT_EQ(sent, 150);
}

TEST_F(RelayFixture, BytesCountAsWellAsDatagrams) {
    limits.bytes_per_second = 1000;
    limits.byte_burst = 2000;
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    const std::string big(1000, 'x');
    // Two datagrams of 1000 bytes use up the burst of 2000 exactly and the third finds nothing
    // left. One second later 1000 bytes are back, enough for one more.
    EXPECT_EQ(Send(r, id, kServer, big), Relay::Verdict::kSend);
    EXPECT_EQ(Send(r, id, kServer, big), Relay::Verdict::kSend);
    EXPECT_EQ(Send(r, id, kServer, big), Relay::Verdict::kDrop);
    now += 1;
    EXPECT_EQ(Send(r, id, kServer, big), Relay::Verdict::kSend);
}

TEST_F(RelayFixture, ConnectionsBeyondAnAddressesLimitAndTheTotalAreRefused) {
    limits.connections_per_address = 3;
    limits.max_connections = 5;
    Relay r = Make();
    std::vector<ConnId> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(r.Open(kBrowserIp, now));
    // MayOpen only asks. The refusal counter is 1 after the Open that follows, so this question
    // was not counted.
    EXPECT_FALSE(r.MayOpen(kBrowserIp));
    EXPECT_EQ(r.Open(kBrowserIp, now), 0u);
    EXPECT_EQ(r.Count().refused_address, 1u);
    // A closed one frees its place.
    r.Close(mine[0]);
    EXPECT_NE(r.Open(kBrowserIp, now), 0u);
    EXPECT_NE(r.Open(kOtherBrowserIp, now), 0u);
    EXPECT_NE(r.Open(kOtherBrowserIp, now), 0u);
    // The first address holds 3 connections and the other 2, which makes the total of 5. This
    // third address has none, so only the total can refuse it.
    EXPECT_FALSE(r.MayOpen(0x7F000063u));
    EXPECT_EQ(r.Open(0x7F000063u, now), 0u);
    EXPECT_EQ(r.Count().refused_full, 1u);
    EXPECT_EQ(r.Connections(), 5u);
}

TEST_F(RelayFixture, AnOversizedOrEmptyMessageClosesTheConnection) {
    limits.max_datagram = 100;
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    EXPECT_EQ(Send(r, id, kServer, std::string(100, 'x')), Relay::Verdict::kSend);
    EXPECT_EQ(Send(r, id, kServer, std::string(101, 'x')), Relay::Verdict::kClose);
    // Only a header arrives here, and below only 3 bytes, less than a header. Both count as
    // malformed, not as oversize.
    EXPECT_EQ(Send(r, id, kServer, ""), Relay::Verdict::kClose);
    std::vector<uint8_t> shortMsg(3);
    Relay::Datagram out;
    EXPECT_EQ(r.FromBrowser(id, shortMsg.data(), shortMsg.size(), now, out),
              Relay::Verdict::kClose);
    EXPECT_EQ(r.Count().closed_oversize, 1u);
    EXPECT_EQ(r.Count().closed_malformed, 2u);
    // Nothing a peer sends may be larger than the limit either.
    EXPECT_TRUE(Hear(r, id, kServer, std::string(100, 'x')));
    EXPECT_FALSE(Hear(r, id, kServer, std::string(101, 'x')));
    EXPECT_EQ(r.Count().oversize_in, 1u);
    // A closed connection takes nothing more either way.
    r.Close(id);
    EXPECT_FALSE(Hear(r, id, kServer, "x"));
    // Covers a write that is reported after its connection has closed. The dead id then gets
    // kDrop, not kClose.
    r.Written(id, 10);
    EXPECT_EQ(Send(r, id, kServer, "x"), Relay::Verdict::kDrop);
}

TEST_F(RelayFixture, WhatWaitsForASlowBrowserIsBounded) {
    const std::string d(94, 'x');
    const size_t cost = 100 + kQueuedMessageCost;  // 100 bytes framed
    // Room for six messages and 50 bytes over, too little for a seventh. Of 50 tries 6 are queued
    // and 44 counted as queue_full.
    limits.max_queued_bytes = 6 * cost + 50;
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    std::vector<uint8_t> framed;
    auto hear = [&] {
        return r.FromPeer(id, kClient, reinterpret_cast<const uint8_t*>(d.data()), d.size(), now,
                          framed);
    };
    int queued = 0;
    for (int i = 0; i < 50; ++i) queued += hear();
    EXPECT_EQ(queued, 6);
    EXPECT_EQ(r.QueuedBytes(id), 6 * cost);
    EXPECT_EQ(r.Count().queue_full, 44u);
    // Written is given the framed size, 100 bytes, and the relay takes off the fixed cost per
    // message as well, so a whole `cost` is freed. This needs `framed` to keep its size through
    // the refused calls.
    r.Written(id, framed.size());
    EXPECT_EQ(r.QueuedBytes(id), 5 * cost);
    EXPECT_TRUE(hear());
    EXPECT_FALSE(hear());
}

// Tiny datagrams cost more than their bytes to hold: they fill a queue sooner.
TEST_F(RelayFixture, EachWaitingMessageCountsWhatHoldingItCosts) {
    // Each message is one byte of data, but is charged the header and the fixed cost too, so
    // exactly ten fit.
    limits.max_queued_bytes = 10 * (kHeader + 1 + kQueuedMessageCost);
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    std::vector<uint8_t> framed;
    int queued = 0;
    for (int i = 0; i < 100; ++i)
        queued += r.FromPeer(id, kClient, reinterpret_cast<const uint8_t*>("x"), 1, now, framed);
    EXPECT_EQ(queued, 10);
}

// Browsers that stop reading share one bound between them; one that keeps up is still
// served, and what a closed connection held is free again.
TEST_F(RelayFixture, WhatWaitsForAllBrowsersIsBoundedAndOneThatKeepsUpIsServed) {
    const std::string d(94, 'x');
    const size_t cost = 100 + kQueuedMessageCost;
    limits.max_queued_bytes = 10 * cost;
    limits.max_total_queued_bytes = 15 * cost;
    limits.queue_floor_bytes = 2 * cost;
    Relay r = Make();
    const ConnId a = r.Open(kBrowserIp, now);
    const ConnId b = r.Open(kOtherBrowserIp, now);
    const ConnId c = r.Open(0x7F00000Cu, now);
    std::vector<uint8_t> framed;
    auto hear = [&](ConnId id, int n) {
        int got = 0;
        for (int i = 0; i < n; ++i)
            got += r.FromPeer(id, kClient, reinterpret_cast<const uint8_t*>(d.data()), d.size(),
                              now, framed);
        return got;
    };
    EXPECT_EQ(hear(a, 20), 10);  // its own limit
    EXPECT_EQ(hear(b, 20), 5);   // the rest of the total
    EXPECT_EQ(r.TotalQueuedBytes(), 15 * cost);
    // Beyond the total, a browser with little waiting still gets its floor's worth.
    EXPECT_EQ(hear(c, 5), 2);
    r.Written(c, framed.size());
    // c had 2 waiting and one was written, so it is one below its floor and gets one more. The
    // total goes from 17 to 16 and back to 17 messages, still over the limit of 15.
    EXPECT_EQ(hear(c, 5), 1);
    EXPECT_EQ(r.TotalQueuedBytes(), 17 * cost);
    // b is over its floor, so it waits for the total to fall; a's going frees it.
    EXPECT_EQ(hear(b, 1), 0);
    // a held 10 messages, so the total falls from 17 to 7.
    r.Close(a);
    EXPECT_EQ(r.TotalQueuedBytes(), 7 * cost);
    // This time b stops at its own limit of 10, having 5 already; the total of 12 is still below
    // 15.
    EXPECT_EQ(hear(b, 20), 5);
    EXPECT_EQ(r.TotalQueuedBytes(), 12 * cost);
}

TEST_F(RelayFixture, WhatReachesABrowserCarriesItsSendersAddress) {
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    std::vector<uint8_t> framed;
    // The literal is split because "ca" would otherwise be read as part of the hex escape.
    const std::string d =
        "\x18"
        "card";
    ASSERT_TRUE(
        r.FromPeer(id, kHost, reinterpret_cast<const uint8_t*>(d.data()), d.size(), now, framed));
    ASSERT_EQ(framed.size(), kHeader + d.size());
    EXPECT_EQ(ReadHeader(framed.data()), kHost);
    EXPECT_EQ(std::string(framed.begin() + kHeader, framed.end()), d);
}

TEST_F(RelayFixture, APeerFloodTowardsABrowserIsCutToTheInboundRate) {
    limits.inbound_datagrams_per_second = 100;
    limits.inbound_datagram_burst = 100;
    Relay r = Make();
    const ConnId id = r.Open(kBrowserIp, now);
    int passed = 0;
    for (int i = 0; i < 1000; ++i) passed += Hear(r, id, kClient, "\x18x");
    // The clock has not moved, so the burst of 100 is all that passes. Half a second later 50 more
    // are allowed, which makes 150.
    EXPECT_EQ(passed, 100);
    now += 0.5;
    for (int i = 0; i < 1000; ++i) passed += Hear(r, id, kClient, "\x18x");
    EXPECT_EQ(passed, 150);
}

TEST_F(RelayFixture, TheLeastRecentlyUsedPeerMakesRoomAndServersNeverCount) {
    limits.max_peers = 3;
    Relay r = Make();
    // The clock does not move in this test, so which peer is oldest has to follow from the order
    // of use, not from the time.
    const ConnId id = r.Open(kBrowserIp, now);
    const Endpoint p1{0x7F000011u, 1}, p2{0x7F000012u, 2}, p3{0x7F000013u, 3}, p4{0x7F000014u, 4};
    Hear(r, id, p1, "a");
    Hear(r, id, p2, "a");
    Hear(r, id, p3, "a");
    Send(r, id, p1, "b");  // p1 used again: p2 is now the oldest
    // If the server took a place, it would push out p2 here and p4 would then push out p3, so the
    // check on p3 below would fail.
    Hear(r, id, kServer, "\x04");
    Hear(r, id, p4, "a");
    EXPECT_EQ(r.PeersOf(id), 3u);
    EXPECT_TRUE(r.MaySend(id, p1));
    EXPECT_FALSE(r.MaySend(id, p2));
    EXPECT_TRUE(r.MaySend(id, p3));
    EXPECT_TRUE(r.MaySend(id, p4));
    EXPECT_TRUE(r.MaySend(id, kServer));
}

TEST_F(RelayFixture, ASilentBrowserIsClosedAfterTheIdleTime) {
    limits.idle_seconds = 60;
    Relay r = Make();
    const ConnId quiet = r.Open(kBrowserIp, now);
    const ConnId busy = r.Open(kOtherBrowserIp, now);
    now += 59;
    Send(r, busy, kServer, "\x07");
    // Datagrams towards a browser do not keep it open: only its own sending does.
    Hear(r, quiet, kClient, "x");
    EXPECT_TRUE(r.Idle(now).empty());
    now += 1;
    // The limit is inclusive: opened at 100, quiet is idle at exactly 160 and was not at 159. busy
    // sent at 159 and stays.
    EXPECT_EQ(r.Idle(now), std::vector<ConnId>{quiet});
    EXPECT_EQ(r.Count().closed_idle, 1u);
}

TEST_F(RelayFixture, LogLinesAreRateLimitedAndSummarised) {
    limits.log_lines_per_second = 1;
    limits.log_burst = 5;
    limits.summary_seconds = 10;
    Relay r = Make();
    // The result is not used. The call sets a first TakeLog at the starting time, 10 seconds
    // before the one that must bring the summary.
    r.TakeLog(now);
    for (int i = 0; i < 20; ++i) r.RefusedOrigin("https://evil.example\n\"x", kBrowserIp);
    auto lines = r.TakeLog(now);
    ASSERT_EQ(lines.size(), 5u);
    // Peer text is quoted: no line break or bare quote from the origin reaches the log.
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    // In the log the line break reads \x0a and the origin's quote reads \", followed by the x and
    // the closing quote.
    EXPECT_NE(lines[0].find("\\x0a\\\"x\""), std::string::npos) << lines[0];
    now += 10;
    lines = r.TakeLog(now);
    // The 15 lines over the burst are gone for good: although the line budget has refilled, only
    // their number appears, in the summary.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("summary: in the last 10 s, ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("refused 20 connections; 15 event lines not written"),
              std::string::npos)
        << lines[0];
    now += 10;
    // A period in which nothing happened gives no summary.
    EXPECT_TRUE(r.TakeLog(now).empty());
}

TEST_F(RelayFixture, ASummaryNamesItsPeriodAsGiven) {
    limits.summary_seconds = 2.5;
    Relay r = Make();
    r.TakeLog(now);
    r.RefusedOrigin("https://evil.example", kBrowserIp);
    now += 2.5;
    const auto lines = r.TakeLog(now);
    ASSERT_FALSE(lines.empty());
    // The summary is looked for at the end, since the refusal's own line may come before it in the
    // same batch.
    EXPECT_EQ(lines.back().rfind("summary: in the last 2.5 s, ", 0), 0u) << lines.back();
}

TEST(RelayText, EndpointsAreReadExactly) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:5833", true, 0x7F000001u, 5833},
        {"203.0.113.5", true, 0xCB007105u, 5833},
        {"10.0.0.1:1", true, 0x0A000001u, 1},
        {"10.0.0.1:65535", true, 0x0A000001u, 65535},
        {"10.0.0.1:65536", false, 0, 0},
        {"10.0.0.1:0", false, 0, 0},
        {"10.0.0.1:", false, 0, 0},
        {"10.0.0.1:+5", false, 0, 0},
        {"10.0.0.1:05", false, 0, 0},
        {"10.0.0:5833", false, 0, 0},
        {"10.0.0.1.1", false, 0, 0},
        {"256.0.0.1", false, 0, 0},
        {"01.0.0.1", false, 0, 0},
        {" 1.2.3.4", false, 0, 0},
        {"cards.example:5833", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The second argument is the port for text that names none, as with 203.0.113.5.
        auto e = ParseEndpoint(c.text, 5833);
        EXPECT_EQ(e.has_value(), c.ok) << c.text;
        // Checks `e` as well, so that a wrongly refused text fails the test above without reading
        // an empty optional.
        if (e && c.ok) {
            EXPECT_EQ(e->ip, c.ip) << c.text;
            EXPECT_EQ(e->port, c.port) << c.text;
            // The default port is 1 here, so if EndpointText left the port out, 5833 would come
            // back as 1 and the comparison would fail.
            EXPECT_EQ(ParseEndpoint(EndpointText(*e), 1), e) << c.text;
        }
    }
}

}  // namespace
