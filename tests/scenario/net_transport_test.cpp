// The transport between a device and a bare socket that plays its host or its client:
// messages taken strictly in order, early ones kept and replayed, gaps asked for, the
// resend store and its upkeep, and datagrams that do not fit their code.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Network.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"
#include "ui/Popup.h"

namespace {

// A device with its socket open and the numbered messages of code 38 that it takes noted.
struct NetDevice {
    NetDevice() {
        d.GoToEmptyTable();
        EXPECT_EQ(ScrUdpSetup(g()), 1);
        g().SeverState = 1;
        g().NetTakers[NetCode::TextMessage] = [this](Game&, const uint8_t* b, size_t n, int64_t) {
            rt::Datagram copy;
            copy.data.assign(b, b + n);
            taken.push_back(NetU32(copy, 1));
        };
    }
    Game& g() { return d.G(); }
    TestDevice d;
    std::vector<uint32_t> taken;
};

// A client whose host is the peer, having taken every message up to `upTo`.
struct ClientRig : NetDevice {
    explicit ClientRig(int64_t upTo = 4) {
        g().NetType = NetRole::Client;
        g().HostAddress = "127.0.0.1";
        g().HostPort = host.Port();
        g().MsgNumRcv = upTo;
        g().MsgMax = upTo;
        ScrUdpServTimer(g(), NetTimer::InOrder, 1);
    }
    void FromHost(const std::vector<uint8_t>& bytes) {
        host.Send(bytes, g().PortNum);
        d.Frames(1);
    }
    NetPeer host;
};

// A host with one client, the peer, that has sent `taken` numbered messages.
struct HostRig : NetDevice {
    explicit HostRig(int64_t taken = 6) {
        g().NetType = NetRole::Host;
        const int row = g().PGrid.AddRow();
        for (int c = 0; c < 9; ++c) g().PGrid.Set(c, row, 0);
        g().PGrid.Set(PCol::Id, row, ClientId);
        g().PGrid.Set(PCol::Name, row, "Bo");
        g().PGrid.Set(PCol::Addr, row, "127.0.0.1");
        g().PGrid.Set(PCol::Port, row, client.Port());
        g().PGrid.Set(PCol::ClientMsgNum, row, static_cast<double>(taken));
    }
    void FromClient(const std::vector<uint8_t>& bytes) {
        client.Send(bytes, g().PortNum);
        d.Frames(1);
    }
    static constexpr int64_t ClientId = 4000000001;
    NetPeer client;
};

}  // namespace

TEST(NetOrder, AnEarlyMessageIsKeptAndTakenInItsTurn) {
    ClientRig c(4);
    c.FromHost(NetNumbered(7));
    EXPECT_TRUE(c.g().Files.Exists("HostBuff/7"));
    c.FromHost(NetNumbered(5));
    EXPECT_EQ(c.taken, (std::vector<uint32_t>{5}));
    // The kept one is taken in the frame its turn comes.
    c.FromHost(NetNumbered(6));
    EXPECT_EQ(c.taken, (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(c.g().MsgNumRcv, 7);
    c.d.Frames(Game::Frames(0.2));
    EXPECT_TRUE(c.g().Files.List("HostBuff").empty());
}

TEST(NetOrder, ADuplicateIsIgnoredButStillCountsAsASignOfLife) {
    ClientRig c(4);
    c.FromHost(NetNumbered(5));
    c.d.Frames(Game::Frames(10));
    const int before = ScrUdpServTimerLeft(c.g(), NetTimer::Watch);
    c.FromHost(NetNumbered(5));
    c.FromHost(NetNumbered(3));
    EXPECT_EQ(c.taken, (std::vector<uint32_t>{5}));
    EXPECT_EQ(c.g().MsgNumRcv, 5);
    // The lost-host watch starts again from 30 s.
    EXPECT_GT(ScrUdpServTimerLeft(c.g(), NetTimer::Watch), before + Game::Frames(9));
}

TEST(NetOrder, AClientAsksForExactlyTheMissingRange) {
    struct Case {
        std::vector<uint32_t> kept;
        uint32_t first, last;
    };
    for (const Case& k : {Case{{13, 14}, 11, 12}, Case{{}, 11, 15}}) {
        ClientRig c(10);
        for (uint32_t n : k.kept) c.FromHost(NetNumbered(n));
        // The host's ping tells how many messages exist.
        c.FromHost(NetBytes(NetCode::Ping, {15}));
        c.host.Take();
        c.d.Frames(Game::Frames(0.2) + 1);
        std::vector<rt::Datagram> asks = c.host.Take(NetCode::MissingMsg);
        ASSERT_FALSE(asks.empty());
        EXPECT_EQ(asks.back().data.size(), 9u);
        EXPECT_EQ(NetU32(asks.back(), 1), k.first);
        EXPECT_EQ(NetU32(asks.back(), 5), k.last);
    }
}

TEST(NetOrder, AHostAsksAClientForWhatItSkipped) {
    // A numbered message past the next one, and a ping that says more were sent.
    struct Case {
        int64_t taken;
        std::vector<uint8_t> bytes;
        uint32_t first, last;
    };
    for (const Case& k :
         {Case{6, NetNumbered(9), 7, 9}, Case{10, NetBytes(NetCode::Ping, {12}), 11, 12}}) {
        HostRig h(k.taken);
        h.FromClient(k.bytes);
        std::vector<rt::Datagram> asks = h.client.Take(NetCode::MissingMsg);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(NetU32(asks[0], 1), k.first);
        EXPECT_EQ(NetU32(asks[0], 5), k.last);
        EXPECT_TRUE(h.taken.empty());
        EXPECT_EQ(h.g().PGrid.Get(PCol::ClientMsgNum, 1).Number(), k.taken);
    }
}

TEST(NetOrder, AHostTakesAClientsMessagesInOrderAndAnswersWithItsCount) {
    HostRig h(6);
    h.FromClient(NetNumbered(7));
    h.FromClient(NetNumbered(7));
    h.FromClient(NetNumbered(8));
    EXPECT_EQ(h.taken, (std::vector<uint32_t>{7, 8}));
    std::vector<rt::Datagram> pings = h.client.Take(NetCode::Ping);
    ASSERT_EQ(pings.size(), 3u);
    EXPECT_EQ(NetU32(pings[0], 1), h.g().MsgNumSend);
    // A sender the table does not hold is told so.
    NetPeer stranger;
    stranger.Send(NetBytes(NetCode::Ping, {1}), h.g().PortNum);
    h.d.Frames(1);
    EXPECT_EQ(stranger.Take(NetCode::PingRefused).size(), 1u);
}

TEST(NetStore, MessagesAreResentFromTheStoreUntilTheirTimeIsUp) {
    HostRig h(1);
    const int64_t num = NetSendNumbered(h.g());
    h.d.Frames(1);
    std::vector<rt::Datagram> sent = h.client.Take(NetCode::TextMessage);
    ASSERT_EQ(sent.size(), 1u);
    // The file is written behind the frame.
    h.g().FlushSaves();
    EXPECT_TRUE(h.g().Files.Exists("TempBuff/" + std::to_string(num)));

    // Asked for again, the same bytes come back.
    h.FromClient(
        NetBytes(NetCode::MissingMsg, {static_cast<uint32_t>(num), static_cast<uint32_t>(num)}));
    std::vector<rt::Datagram> again = h.client.Take(NetCode::TextMessage);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data, sent[0].data);

    // 31 s later the next upkeep has let it go.
    h.d.Frames(Game::Frames(31 + 5));
    h.g().FlushSaves();
    EXPECT_FALSE(h.g().Files.Exists("TempBuff/" + std::to_string(num)));
    EXPECT_FALSE(h.g().BufferMap.Has(std::to_string(num)));
}

// Messages that arrive together are written together: once they are all handled, the file
// holds the table they left.
TEST(NetStore, TheHostsFileHoldsWhatEveryMessageOfAFrameDid) {
    HostRig h;
    std::vector<int64_t> cards;
    for (int i = 0; i < 3; ++i) {
        ObjCard& c = h.g().Create<ObjCard>(100 + 40 * i, 200);
        c.ImgNum = i;
        cards.push_back(c.NetId);
    }
    h.d.Frames(2);
    h.g().FlushSaves();
    const rt::DsMap before = h.g().Files.LoadMap(AutosaveFile).map;
    for (uint32_t i = 0; i < 3; ++i)
        h.client.Send(NetCardDrop(7 + i, cards[i], 300 + 20 * static_cast<int>(i), 400),
                      h.g().PortNum);
    h.d.Frames(1);
    ASSERT_EQ(h.g().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 9) << "all three were taken";
    h.g().FlushSaves();
    const rt::DsMap saved = h.g().Files.LoadMap(AutosaveFile).map;
    EXPECT_FALSE(saved == before);
    EXPECT_TRUE(saved == ScrTableToMap(h.g()));
}

// A full resend of a big table is one burst of several hundred datagrams; the receiving
// socket holds all of them until its next frame, so nothing has to be asked for again.
TEST(NetStore, AFullResendOf540CardsArrivesWhole) {
    HostRig h;
    for (int i = 0; i < 540; ++i) {
        ObjCard& c = h.g().Create<ObjCard>(100 + (i % 30) * 20, 100 + (i / 30) * 20);
        c.ImgNum = i % 54;
    }
    h.d.Frames(1);
    h.client.Take();
    const int64_t first = h.g().MsgNumSend + 1;
    ScrSendEverything(h.g(), AllClients);
    const int64_t last = h.g().MsgNumSend;
    ASSERT_GE(last - first + 1, 540);
    std::set<int64_t> got;
    for (const rt::Datagram& d : h.client.Take()) {
        const int64_t n = NetU32(d, 1);
        if (d.data[0] != NetCode::Ping && n >= first && n <= last) got.insert(n);
    }
    EXPECT_EQ(static_cast<int64_t>(got.size()), last - first + 1)
        << "the first missing is " << [&] {
               for (int64_t n = first; n <= last; ++n)
                   if (!got.count(n)) return n;
               return int64_t{0};
           }();
}

TEST(NetStore, AClientWhoseGapIsNoLongerHeldIsAcceptedAfreshAloneAndTheOthersStepOverIt) {
    HostRig h(1);
    // A second client, who must not take the first one's acceptance for its own.
    NetPeer other;
    const int row = h.g().PGrid.AddRow();
    for (int c = 0; c < 9; ++c) h.g().PGrid.Set(c, row, 0);
    h.g().PGrid.Set(PCol::Id, row, 4000000002.0);
    h.g().PGrid.Set(PCol::Name, row, "Cy");
    h.g().PGrid.Set(PCol::Addr, row, "127.0.0.1");
    h.g().PGrid.Set(PCol::Port, row, other.Port());
    h.g().PGrid.Set(PCol::ClientMsgNum, row, 1);
    h.g().MsgNumSend = 40;  // what the client asks for is long gone

    h.FromClient(NetBytes(NetCode::MissingMsg, {3, 5}));
    std::vector<rt::Datagram> got = h.client.Take();
    std::vector<rt::Datagram> numbered;
    for (rt::Datagram& d : got)
        if (d.data[0] != NetCode::Ping) numbered.push_back(d);
    ASSERT_GE(numbered.size(), 3u);
    // The acceptance, then the whole table from the player records on, under the numbers
    // that follow, then the step-over that ends it.
    EXPECT_EQ(numbered[0].data[0], NetCode::JoinAccept);
    EXPECT_EQ(NetU32(numbered[0], 1), 41u);
    EXPECT_EQ(numbered[1].data[0], NetCode::PlayerFirst);
    const rt::Datagram& last = numbered.back();
    ASSERT_EQ(last.data[0], NetCode::StepOver);
    const uint32_t end = NetU32(last, 9);
    EXPECT_EQ(end, static_cast<uint32_t>(41 + numbered.size() - 1));
    EXPECT_EQ(h.g().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 1);

    // The other client is sent no part of it: only the step-over, under the acceptance's
    // number, which takes it past all of it at once.
    std::vector<rt::Datagram> step;
    for (rt::Datagram& d : other.Take())
        if (d.data[0] != NetCode::Ping) step.push_back(d);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].data[0], NetCode::StepOver);
    EXPECT_EQ(NetU32(step[0], 1), 4000000001u);
    EXPECT_EQ(NetU32(step[0], 5), 41u);
    EXPECT_EQ(NetU32(step[0], 9), end);

    // The other client asks for all of it: it gets the step-over, nothing else.
    other.Send(NetBytes(NetCode::MissingMsg, {41, end}), h.g().PortNum);
    h.d.Frames(1);
    std::vector<rt::Datagram> resent = other.Take(NetCode::StepOver);
    ASSERT_EQ(resent.size(), 1u);
    for (const rt::Datagram& d : other.Take()) EXPECT_EQ(d.data[0], NetCode::Ping);

    // Asked again at once, the whole table is not sent again: the request is dropped and
    // counted. A few seconds later it is answered again.
    const int64_t refused = h.g().NetResendsDropped;
    h.FromClient(NetBytes(NetCode::MissingMsg, {3, 5}));
    EXPECT_TRUE(h.client.Take(NetCode::JoinAccept).empty());
    EXPECT_EQ(h.g().NetResendsDropped, refused + 1);
    h.d.Frames(Game::Frames(FullResendSeconds));
    h.FromClient(NetBytes(NetCode::MissingMsg, {3, 5}));
    EXPECT_EQ(h.client.Take(NetCode::JoinAccept).size(), 1u);
}

TEST(NetOrder, AStepOverIsTakenUnderThePrivateNumberByOthersAndUnderItsOwnByItsReceiver) {
    // Another client's acceptance is 5, its step-over 6; this client has taken 4.
    ClientRig c(4);
    const uint32_t me = static_cast<uint32_t>(c.g().Setting("TempId"));
    c.FromHost(NetNumbered(7));
    c.FromHost(NetBytes(NetCode::StepOver, {me + 1, 5, 6}));
    // Both numbers are taken, and the kept 7 right after them.
    EXPECT_EQ(c.taken, (std::vector<uint32_t>{7}));
    EXPECT_EQ(c.g().MsgNumRcv, 7);

    // Its own private message was 8 (taken); the step-over 9 is checked under 9.
    ClientRig mine(8);
    mine.FromHost(
        NetBytes(NetCode::StepOver, {static_cast<uint32_t>(mine.g().Setting("TempId")), 8, 9}));
    EXPECT_EQ(mine.g().MsgNumRcv, 9);
}

TEST(NetDispatch, DatagramsThatDoNotFitTheirCodeOrSenderAreDroppedAndCounted) {
    ClientRig c(4);
    NetPeer stranger;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromHost;
    };
    rt::ByteWriter unterminated;
    unterminated.U8(NetCode::CastHost);
    unterminated.U16(5000);
    unterminated.U32(7);
    for (int i = 0; i < 21; ++i) unterminated.U8('a');
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"a ping one byte short", NetBytes(NetCode::Ping, {}), true},
        {"a numbered message one byte short", {38, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}, true},
        {"a step-over one byte short", {19, 1, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0}, true},
        {"a missing-message request one byte short", {18, 1, 0, 0, 0, 2, 0, 0}, true},
        {"an acceptance of 6 bytes", {14, 5, 0, 0, 0, 0}, true},
        {"a host cast whose name has no end", unterminated.Take(), true},
        {"a code nobody sends", {10, 1, 2, 3}, true},
        {"a numbered message from another address", NetNumbered(5), false},
        {"a disconnect from another address", {33}, false},
        {"a missing-message request from another address", NetBytes(NetCode::MissingMsg, {1, 1}),
         false},
        {"a server's answer from a device", {37}, false},
    };
    for (const Case& k : cases) {
        const int64_t dropped = c.g().NetDropped;
        (k.fromHost ? c.host : stranger).Send(k.bytes, c.g().PortNum);
        c.d.Frames(1);
        EXPECT_EQ(c.g().NetDropped, dropped + 1) << k.what;
        EXPECT_EQ(c.g().MsgNumRcv, 4) << k.what;
        EXPECT_EQ(c.g().NetType, NetRole::Client) << k.what;
        EXPECT_EQ(c.g().HostPort, c.host.Port()) << k.what;
    }
    EXPECT_TRUE(c.taken.empty());
    EXPECT_EQ(ScrPopupShown(c.g()), nullptr);
}

TEST(NetSocket, TakesTheNextFreePortAndNamesTheFirstWhenAllSixAreTaken) {
    TestDevice d;
    d.GoToEmptyTable();
    const int base = d.G().PortNum;
    std::vector<rt::UdpSocket> taken(6);
    ASSERT_TRUE(taken[0].Bind("0.0.0.0", static_cast<uint16_t>(base)));
    EXPECT_EQ(ScrUdpSetup(d.G()), 1);
    EXPECT_EQ(d.G().PortNum, base + 1);
    ScrUdpClose(d.G());
    for (int i = 1; i < 6; ++i)
        ASSERT_TRUE(taken[i].Bind("0.0.0.0", static_cast<uint16_t>(base + i)));
    EXPECT_EQ(ScrUdpSetup(d.G()), 0);
    d.Frames(2);
    ObjPopupParent* p = ScrPopupShown(d.G());
    ASSERT_NE(p, nullptr);
    std::string text;
    for (const std::string& l : p->MyText) text += l + "#";
    EXPECT_NE(text.find("UDP port: " + std::to_string(base) + "?"), std::string::npos) << text;
}

TEST(NetDispatch, AMessageItsReaderRefusesIsNeitherCountedNorTakenAndIsAskedForAgain) {
    ClientRig c(4);
    // 5 comes with a byte left over after its text: it is dropped before anything counts it.
    std::vector<uint8_t> longer = NetNumbered(5);
    longer.push_back('x');
    const int64_t dropped = c.g().NetDropped;
    c.FromHost(longer);
    EXPECT_EQ(c.g().NetDropped, dropped + 1);
    EXPECT_EQ(c.g().MsgNumRcv, 4);
    EXPECT_TRUE(c.taken.empty());
    // 6 comes whole: it is kept, and 5 is asked for at once, as a lost one is.
    c.host.Take();
    c.FromHost(NetNumbered(6));
    std::vector<rt::Datagram> asks = c.host.Take(NetCode::MissingMsg);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(NetU32(asks[0], 1), 5u);
    EXPECT_EQ(NetU32(asks[0], 5), 5u);
    c.FromHost(NetNumbered(5));
    EXPECT_EQ(c.taken, (std::vector<uint32_t>{5, 6}));

    // At a host: a client's card a byte short leaves the client's count where it was, and
    // the card is not made.
    HostRig h(1);
    const size_t cards = h.g().All<ObjCard>().size();
    std::vector<uint8_t> shorter = NetCardDrop(2, -900, 100, 100);
    shorter.pop_back();
    h.FromClient(shorter);
    EXPECT_EQ(h.g().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 1);
    EXPECT_EQ(h.g().All<ObjCard>().size(), cards);
    h.FromClient(NetNumbered(2));
    EXPECT_EQ(h.g().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 2);
}

TEST(NetDiscovery, AHostAnswersAClientCastWithItsOwnCastAtThePortItNames) {
    HostRig h(1);
    h.g().MapSettings.Set("MyName", "Ann");
    NetPeer asking, answerGoesHere;
    rt::ByteWriter cast;
    cast.U8(NetCode::CastClient);
    cast.U16(answerGoesHere.Port());
    asking.Send(cast.Take(), h.g().PortNum);
    h.d.Frames(1);
    std::vector<rt::Datagram> answers = answerGoesHere.Take(NetCode::CastHost);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<uint8_t>& a = answers[0].data;
    ASSERT_EQ(a.size(), 28u);
    EXPECT_EQ(a[1] | a[2] << 8, h.g().PortNum);
    EXPECT_EQ(NetU32(answers[0], 3), static_cast<uint32_t>(h.g().Setting("TempId")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[7])), std::string(17, ' ') + "Ann");

    // One byte too many is no client cast.
    const int64_t dropped = h.g().NetDropped;
    asking.Send({NetCode::CastClient, static_cast<uint8_t>(answerGoesHere.Port() & 255),
                 static_cast<uint8_t>(answerGoesHere.Port() >> 8), 0},
                h.g().PortNum);
    h.d.Frames(1);
    EXPECT_TRUE(answerGoesHere.Take().empty());
    EXPECT_EQ(h.g().NetDropped, dropped + 1);
}

TEST(NetWatch, AClientThatHearsNothingFromItsHostFor30SecondsJoinsAgain) {
    ClientRig c(4);
    c.g().MapSettings.Set("MyName", "Bo");
    ScrUdpServTimer(c.g(), NetTimer::Watch, Game::Frames(30));
    ScrUdpServTimer(c.g(), NetTimer::KeepAlive, Game::Frames(2));
    c.d.Frames(Game::Frames(29));
    // Its keep-alives went out, and no join request yet.
    std::vector<rt::Datagram> before = c.host.Take();
    EXPECT_FALSE(before.empty());
    for (const rt::Datagram& d : before) EXPECT_EQ(d.data[0], NetCode::Ping);
    c.d.Frames(Game::Frames(1) + 1);
    std::string notices;
    for (ObjNotify* n : c.g().All<ObjNotify>())
        for (const std::string& l : n->DrawText) notices += l + "#";
    EXPECT_NE(notices.find("Lost connection with host.#Attempting to join again.#"),
              std::string::npos)
        << notices;
    std::vector<rt::Datagram> joins = c.host.Take(NetCode::Join);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].data.size(), 26u);
    EXPECT_EQ(NetU32(joins[0], 1), static_cast<uint32_t>(c.g().Setting("TempId")));
    EXPECT_EQ(c.g().ServerWait, NetWait::HostAccept);
    EXPECT_EQ(ScrUdpServTimerLeft(c.g(), NetTimer::KeepAlive), -1);
}

TEST(NetOrder, AHugeAnnouncedCountCostsTheClientNoMoreThanItsKeptMessages) {
    // A ping that claims billions of messages: the gap is asked for at once, whole.
    ClientRig c(4);
    c.FromHost(NetNumbered(9));
    c.FromHost(NetBytes(NetCode::Ping, {4000000000u}));
    c.d.Frames(Game::Frames(0.2) + 1);
    std::vector<rt::Datagram> asks = c.host.Take(NetCode::MissingMsg);
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(NetU32(asks.back(), 1), 5u);
    EXPECT_EQ(NetU32(asks.back(), 5), 8u);

    // A host asked for billions of numbers sends only what it has.
    HostRig h(1);
    for (int i = 0; i < 3; ++i) {
        NetSendNumbered(h.g());
    }
    h.d.Frames(1);
    h.client.Take();
    h.FromClient(NetBytes(NetCode::MissingMsg, {1, 4000000000u}));
    EXPECT_EQ(h.client.Take(NetCode::TextMessage).size(), 3u);
}

TEST(NetStore, AClientResendsWhatItsHostAsksForAndJoinsAgainWhenItIsGone) {
    ClientRig c(4);
    c.g().MapSettings.Set("MyName", "Bo");
    c.g().MsgNumSend = 1;
    const int64_t n = NetSendNumbered(c.g());
    c.d.Frames(1);
    std::vector<rt::Datagram> sent = c.host.Take(NetCode::TextMessage);
    ASSERT_EQ(sent.size(), 1u);
    c.FromHost(NetBytes(NetCode::MissingMsg, {static_cast<uint32_t>(n), static_cast<uint32_t>(n)}));
    std::vector<rt::Datagram> again = c.host.Take(NetCode::TextMessage);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data, sent[0].data);
    // Number 1 was never kept here: the client starts its join again.
    c.FromHost(NetBytes(NetCode::MissingMsg, {1, 1}));
    EXPECT_EQ(c.host.Take(NetCode::Join).size(), 1u);
    EXPECT_EQ(c.g().ServerWait, NetWait::HostAccept);
}

TEST(NetWatch, TheEndOfTheOnlineWindowStopsTheServersKeepAliveButNotTheCasts) {
    HostRig h(1);
    h.g().ServerWait = NetWait::Online;
    ScrUdpServTimer(h.g(), NetTimer::KeepAlive, Game::Frames(5));
    ScrUdpServTimer(h.g(), NetTimer::Casts, 1);
    ScrUdpServTimer(h.g(), NetTimer::Watch, 2);
    h.d.Frames(3);
    EXPECT_EQ(ScrUdpServTimerLeft(h.g(), NetTimer::KeepAlive), -1);
    // After the cast already due, casts go out every 5 s.
    h.d.Frames(Game::Frames(1));
    EXPECT_GT(ScrUdpServTimerLeft(h.g(), NetTimer::Casts), Game::Frames(3));
    h.d.Frames(Game::Frames(5));
    EXPECT_GE(ScrUdpServTimerLeft(h.g(), NetTimer::Casts), 0);
}

TEST(NetDispatch, TableSettingsOfATableLargerThanItsRoomAreDropped) {
    ClientRig c(4);
    const double w = c.g().TableW, h = c.g().TableH;
    // The lock the host's messages would set: the other one.
    const bool lock = c.g().Setting("TableLock") == 0;
    auto settings = [lock](uint32_t num, uint16_t sideW, uint16_t sideH) {
        rt::ByteWriter b;
        b.U8(NetCode::TableSettings);
        b.U32(num);
        b.Bool(lock);
        b.Bool(false);
        b.U16(sideW);
        b.U16(sideH);
        return b.Take();
    };
    const int64_t dropped = c.g().NetDropped;
    c.FromHost(settings(5, 7169, 1200));
    c.FromHost(settings(6, 1500, 0));
    EXPECT_EQ(c.g().NetDropped, dropped + 2);
    EXPECT_EQ(c.g().TableW, w);
    EXPECT_EQ(c.g().TableH, h);
    EXPECT_EQ(c.g().Setting("TableLock") == 1, !lock);
    // Neither was counted: 5 is still the one awaited.
    EXPECT_EQ(c.g().MsgNumRcv, 4);
    c.FromHost(settings(5, 1500, 1200));
    EXPECT_EQ(c.g().TableW, 1500);
    EXPECT_EQ(c.g().TableH, 1200);
    EXPECT_EQ(c.g().Setting("TableLock") == 1, lock);
}

TEST(NetDispatch, AHandRequestWithAPinBeyondFourDigitsIsDropped) {
    const struct {
        int pin;
        bool asked;
    } cases[] = {{-2, false}, {-1, true}, {0, true}, {9999, true}, {10000, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pin);
        HostRig h(1);
        rt::ByteWriter b;
        b.U8(NetCode::Hand);
        b.U32(2);
        b.S16(static_cast<int16_t>(k.pin));
        b.Text("");
        const int64_t dropped = h.g().NetDropped;
        h.FromClient(b.Take());
        // Bo's own seat: the host's player is asked, unless the request does not read.
        EXPECT_EQ(ScrMsgWaiting(h.g()), k.asked ? 1 : 0);
        EXPECT_EQ(h.g().NetDropped, dropped + (k.asked ? 0 : 1));
    }
}
