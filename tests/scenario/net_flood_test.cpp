// A host under a flood from one connected client, and a client under a hostile host: what the
// flood costs in datagrams, bytes and stored messages stays bounded, and the honest players
// keep playing while it lasts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "table/Cards.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetRig.h"

namespace {

constexpr int64_t EveId = 4100000000;
// The flooding client's address: another than the honest players' 127.0.0.1.
const char* const EveAddr = "127.0.0.2";

struct Traffic {
    size_t datagrams = 0, bytes = 0, accepts = 0, stepOvers = 0;
    void Add(const std::vector<rt::Datagram>& got) {
        for (const rt::Datagram& d : got) {
            ++datagrams;
            bytes += d.data.size();
            if (d.data[0] == NetCode::JoinAccept) ++accepts;
            if (d.data[0] == NetCode::StepOver) ++stepOvers;
        }
    }
};

// Ten seconds of a flood from Eve, a connected client, at 1,000 datagrams a second, while
// Bo drops the card somewhere else every second and Cy must show it each time within half
// a second. Returns what Eve was sent; what Eve sent is in `sent`.
Traffic Flood(NetRig& rig, NetPeer& eve, const std::vector<uint8_t>& request, size_t& sent) {
    Game& h = rig.H();
    const int64_t card = rig.DrawCard();
    EXPECT_NE(card, rt::None);
    eve.Take();
    Traffic atEve;
    sent = 0;
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    for (int second = 0; second < 10; ++second) {
        const double x = cx + (second % 2 ? 60 : -60), y = cy + 80;
        rig.Drop(0, card, x, y);
        int shownAt = -1;
        for (int frame = 0; frame < 60; ++frame) {
            for (int i = 0; i < 17; ++i) eve.Send(request, h.PortNum);
            sent += 17 * request.size();
            rig.Frame();
            atEve.Add(eve.Take());
            if (shownAt < 0 && NetRig::Shows(rig.C(1), card, x, y)) shownAt = frame;
        }
        EXPECT_GE(shownAt, 0) << "second " << second << ": Cy never showed the drop";
        EXPECT_LT(shownAt, 30) << "second " << second;
    }
    return atEve;
}

// The host's resend store and its files stay within their bounds.
void ExpectStoreBounded(NetRig& rig) {
    Game& h = rig.H();
    h.FlushSaves();
    EXPECT_LE(h.BufferBytes.size(), KeepMostMessages);
    EXPECT_LE(h.BufferKeptBytes, static_cast<double>(KeepMostBytes));
    EXPECT_LE(h.Files.List("TempBuff").size(), KeepMostMessages);
    EXPECT_EQ(h.BufferMap.Size(), h.BufferBytes.size());
}

}  // namespace

TEST(NetFlood, MissingMessageRequestsOfAGoneNumberBringOneClientItsTableEveryFewSecondsOnly) {
    NetRig rig(2);
    NetPeer eve(EveAddr);
    rig.AddPeer(eve, EveAddr, EveId, "Eve");
    // 0 is never held: each request asks for what is gone, which is answered with a fresh
    // acceptance and the whole table.
    const std::vector<uint8_t> request = NetBytes(NetCode::MissingMsg, {0, 0});
    size_t sent = 0;
    const Traffic atEve = Flood(rig, eve, request, sent);

    // Ten seconds: the whole table at most once every three seconds.
    EXPECT_GE(atEve.accepts, 1u);
    EXPECT_LE(atEve.accepts, 4u);
    EXPECT_LE(atEve.bytes, sent / 10) << atEve.datagrams << " datagrams";
    EXPECT_GT(rig.H().NetResendsDropped, 1000);
    // Beyond its share a second, Eve's datagrams are not even read.
    EXPECT_GT(rig.H().NetFloodDropped, 3000);
    ExpectStoreBounded(rig);
    EXPECT_TRUE(rig.Settle());
}

TEST(NetFlood, MissingMessageRequestsOfHeldNumbersCostNoMoreThanTwiceWhatTheClientIsOwed) {
    NetRig rig(2);
    NetPeer eve(EveAddr);
    rig.AddPeer(eve, EveAddr, EveId, "Eve");
    // Everything the store holds, asked for again and again.
    const int64_t first = rig.H().BufferBytes.begin()->first;
    const std::vector<uint8_t> request =
        NetBytes(NetCode::MissingMsg, {static_cast<uint32_t>(first), 4000000000u});
    size_t sent = 0;
    const Traffic atEve = Flood(rig, eve, request, sent);

    // What Eve could be owed: everything that was kept, once, and a little for its losses.
    const double owed = rig.H().NetKeptTotal;
    EXPECT_LE(static_cast<double>(atEve.bytes), 2 * owed + 2 * ResendCreditLeast + 20000)
        << atEve.datagrams << " datagrams";
    EXPECT_GT(rig.H().NetResendsDropped, 0);
    ExpectStoreBounded(rig);
    EXPECT_TRUE(rig.Settle());
}

TEST(NetFlood, RepeatedJoinsFromAKnownClientBringItsTableEveryFewSecondsOnly) {
    NetRig rig(2);
    NetPeer eve(EveAddr);
    rig.AddPeer(eve, EveAddr, EveId, "Eve");
    rt::ByteWriter join;
    join.U8(NetCode::Join);
    join.U32(static_cast<uint32_t>(EveId));
    join.Text(rt::NameField("Eve"));
    size_t sent = 0;
    const Traffic atEve = Flood(rig, eve, join.Take(), sent);

    EXPECT_GE(atEve.accepts, 1u);
    EXPECT_LE(atEve.accepts, 4u);
    // What is left is a ping for each join read, within Eve's share a second.
    EXPECT_LE(atEve.bytes, sent / 4) << atEve.datagrams << " datagrams";
    EXPECT_GT(rig.H().NetResendsDropped, 1000);
    ExpectStoreBounded(rig);
    EXPECT_EQ(rig.H().PGrid.Height(), 4);
    EXPECT_TRUE(rig.Settle());
}

TEST(NetFlood, BusyHonestClientsOnALossyLinkStayFarBelowTheAddressLimit) {
    // Three clients on one address (as behind one router) play through links that lose 30%.
    NetRig rig(3, 30, 7);
    Game& h = rig.H();
    const int64_t card = rig.DrawCard();
    ASSERT_NE(card, rt::None);
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    for (int i = 0; i < 40; ++i) {
        const size_t who = static_cast<size_t>(i % 3);
        rig.Drop(who, card, cx + (i % 5) * 30 - 60, cy + (i % 4) * 30);
        rig.Frames(6);
    }
    EXPECT_TRUE(rig.Settle(30));
    EXPECT_EQ(h.NetFloodDropped, 0);
    EXPECT_LT(h.NetAddrPeak * 4, AddrDatagramsPerSecond) << h.NetAddrPeak;
}

TEST(NetFlood, AHostileHostCannotFillAClientsEarlyMessageStore) {
    // Many small messages meet the bound in files; fewer large ones the bound in bytes.
    struct Case {
        const char* what;
        size_t size;
    };
    for (const Case& k : {Case{"small", 11}, Case{"large", 211}}) {
        SCOPED_TRACE(k.what);
        TestDevice dev;
        dev.GoToEmptyTable();
        Game& g = dev.G();
        ASSERT_EQ(ScrUdpSetup(g), 1);
        g.SeverState = 1;
        NetPeer host;
        g.NetType = NetRole::Client;
        g.HostAddress = "127.0.0.1";
        g.HostPort = host.Port();
        g.MsgNumRcv = g.MsgMax = 4;
        std::vector<uint32_t> taken;
        g.NetTakers[NetCode::DeckCards] = [&](Game&, const uint8_t* b, size_t, int64_t) {
            rt::Datagram d;
            d.data.assign(b, b + 5);
            taken.push_back(NetU32(d, 1));
        };
        // A deck's cards, the smallest or the largest part.
        auto message = [&](uint32_t num) {
            rt::ByteWriter w;
            w.U8(NetCode::DeckCards);
            w.U32(num);
            w.S32(7);
            w.U8(1);
            const size_t cards = k.size - 11;
            w.U8(static_cast<uint8_t>(cards));
            for (size_t i = 0; i < cards; ++i) w.U8(3);
            return w.Take();
        };
        // 5 is held back; one numbered far beyond arrives, and 3,000 after 5, the latest
        // first: the store keeps those nearest to the gap.
        const uint32_t last = 3005;
        host.Send(message(4000000000u), g.PortNum);
        for (uint32_t n = last; n >= 6; --n) {
            host.Send(message(n), g.PortNum);
            if (n % 200 == 0) dev.Frames(1);
        }
        dev.Frames(2);
        const std::vector<std::string> files = g.Files.List("HostBuff");
        size_t bytes = 0;
        for (const std::string& f : files) bytes += g.Files.Load("HostBuff/" + f)->size();
        EXPECT_LE(files.size(), HostBuffMostFiles);
        EXPECT_LE(bytes, HostBuffMostBytes);
        EXPECT_GT(g.HostBuffDropped, 0);

        // 5 comes: everything kept after it is taken in order, and the first dropped one is
        // asked for at once.
        host.Take();
        host.Send(message(5), g.PortNum);
        dev.Frames(1);
        ASSERT_GE(taken.size(), 2u);
        for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], 5 + i);
        const uint32_t next = taken.back() + 1;
        EXPECT_LT(next, last);
        std::vector<rt::Datagram> asks = host.Take(NetCode::MissingMsg);
        ASSERT_FALSE(asks.empty());
        EXPECT_EQ(NetU32(asks.back(), 1), next);
    }
}
