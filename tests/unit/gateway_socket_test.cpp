// The browser's datagram socket over the gateway's WebSocket, on a scripted WebSocket: what
// the network code sees must be what a UDP socket shows it (whole datagrams with their
// senders, nothing blocking, sends lost while the network is down), and the messages must
// carry the gateway's header.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/GatewaySocket.h"

namespace {

using plat::GatewaySocket;
using plat::WebSocketLink;
using Bytes = std::vector<uint8_t>;

// A WebSocket whose state the test sets, keeping what was sent on it.
struct FakeLink final : WebSocketLink {
    // The socket owns its FakeLink through a unique_ptr, so a test keeps the other end of this
    // shared state to script the connection and to read what the socket did with it.
    struct Shared {
        State state = State::Closed;
        std::vector<std::string> opened;
        std::vector<Bytes> sent;
        std::deque<Bytes> inbox;
        int closes = 0;
    };
    explicit FakeLink(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    // Gets no further than Connecting. The test decides how the try ends by setting the state to
    // Open or Closed itself.
    void Open(const std::string& url) override {
        s_->opened.push_back(url);
        s_->state = State::Connecting;
    }
    // Copies the bytes, since the caller's buffer need not outlive the call. Refusing in every
    // state but Open means that whatever is in `sent` went out on an open connection.
    bool Send(const uint8_t* data, size_t size) override {
        if (s_->state != State::Open) return false;
        s_->sent.emplace_back(data, data + size);
        return true;
    }
    void Close() override {
        ++s_->closes;
        s_->state = State::Closed;
    }
    State Now() const override { return s_->state; }
    // Hands out messages in arrival order and whatever the state, even Closed, so a test can tell
    // that it is the socket that holds a message back and not this fake.
    std::optional<Bytes> Take() override {
        if (s_->inbox.empty()) return std::nullopt;
        Bytes b = s_->inbox.front();
        s_->inbox.pop_front();
        return b;
    }
    std::shared_ptr<Shared> s_;
};

// A socket with its scripted link and a clock that moves only when a test moves it. `link` must
// stay declared before `socket`: members are initialised in that order and the socket's link is
// made from it. The clock lambda holds `this`, so a Rig has to stay where it was built.
struct Rig {
    std::shared_ptr<FakeLink::Shared> link = std::make_shared<FakeLink::Shared>();
    double now = 100;
    GatewaySocket socket{"ws://127.0.0.1:5834/", std::make_unique<FakeLink>(link),
                         [this] { return now; }};
    // Changing the state tells the socket nothing; it finds out on its next call, hence the
    // Receive. The result is thrown away, so fill the inbox after Up or its first datagram is
    // lost.
    void Up() {
        link->state = WebSocketLink::State::Open;
        socket.Receive();
    }
};

// Builds a gateway message: four address bytes, two port bytes, then the datagram. A body given as
// a literal ends at its first zero byte.
Bytes Msg(std::initializer_list<uint8_t> header, const std::string& body) {
    Bytes b(header);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(GatewaySocket, SendsEachDatagramBehindThePeersAddressAndPort) {
    Rig r;
    ASSERT_TRUE(r.socket.Bind("0.0.0.0", 5888));
    EXPECT_EQ(r.socket.LocalPort(), 5888);
    EXPECT_TRUE(r.socket.IsOpen());
    EXPECT_GE(r.socket.Fd(), 0);
    r.Up();
    const std::string body = "\x03hello";
    ASSERT_TRUE(r.socket.SendTo("203.0.113.5", 5833, reinterpret_cast<const uint8_t*>(body.data()),
                                body.size()));
    ASSERT_EQ(r.link->sent.size(), 1u);
    // The port goes high byte first: 0x16C9 = 22 * 256 + 201 = 5833.
    EXPECT_EQ(r.link->sent[0], Msg({203, 0, 113, 5, 0x16, 0xC9}, body));
}

TEST(GatewaySocket, ReceivesWholeDatagramsWithTheirSenders) {
    Rig r;
    r.socket.Bind("0.0.0.0", 5888);
    r.Up();
    // The body is two literals because a, b, c and d are hex digits, which a single literal would
    // read as part of the \x0e escape. The port bytes 0x17 0x00 make 23 * 256 = 5888.
    r.link->inbox.push_back(Msg({10, 0, 0, 7, 0x17, 0x00},
                                "\x0e"
                                "abcd"));
    // Messages that cannot be a datagram from a peer are dropped, not handed on.
    r.link->inbox.push_back(Msg({10, 0, 0, 7, 0x17}, ""));         // a header cut short
    r.link->inbox.push_back(Msg({10, 0, 0, 7, 0x17, 0x00}, ""));   // no datagram
    r.link->inbox.push_back(Msg({10, 0, 0, 7, 0x00, 0x00}, "x"));  // from port 0
    r.link->inbox.push_back(Msg({198, 51, 100, 7, 0x16, 0xC9}, "\x04"));
    auto a = r.socket.Receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->addr, "10.0.0.7");
    EXPECT_EQ(a->port, 5888);
    EXPECT_EQ(a->data, (Bytes{0x0e, 'a', 'b', 'c', 'd'}));
    // One call has to step over all three bad messages to reach this one. An empty result in their
    // place would look to the caller like nothing more had arrived.
    auto b = r.socket.Receive();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->addr, "198.51.100.7");
    EXPECT_EQ(b->port, 5833);
    EXPECT_EQ(b->data, Bytes{0x04});
    EXPECT_FALSE(r.socket.Receive());
    EXPECT_EQ(r.socket.Malformed(), 3u);
}

TEST(GatewaySocket, RefusesWhatAUdpSocketWithoutBroadcastRefuses) {
    Rig r;
    const uint8_t one = 1;
    EXPECT_FALSE(r.socket.SendTo("127.0.0.1", 5833, &one, 1)) << "not bound yet";
    r.socket.Bind("0.0.0.0", 5888);
    r.Up();
    const Bytes big(GatewaySocket::MaxDatagram + 1, 7);
    const Bytes most(GatewaySocket::MaxDatagram, 7);
    struct Case {
        const char* addr;
        uint16_t port;
        const Bytes* data;
        bool taken;
    };
    const Bytes small{1};
    const Case cases[] = {
        {"255.255.255.255", 5888, &small, false},  // the local network's broadcast
        {"127.255.255.255", 5888, &small, false},  // loopback's broadcast
        {"224.0.0.1", 5888, &small, false},        // multicast
        {"0.0.0.0", 5888, &small, false},
        {"127.0.0.1", 0, &small, false},
        {"cards.example", 5833, &small, false},  // names are not looked up here
        {"127.0.0.1.5", 5833, &small, false},
        {"127.0.0.01", 5833, &small, false},
        {"256.0.0.1", 5833, &small, false},
        {"127.0.0.1", 5833, &big, false},  // the gateway would close the connection
        {"127.0.0.1", 5833, &most, true},
        {"192.168.1.255", 5888, &small, true},  // a subnet's broadcast looks like any address
    };
    // Counts the datagrams that should have gone out so far, so a refused one that still reached
    // the link fails at its own row.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addr);
        EXPECT_EQ(r.socket.SendTo(c.addr, c.port, c.data->data(), c.data->size()), c.taken);
        if (c.taken) ++sent;
        EXPECT_EQ(r.link->sent.size(), sent);
    }
}

TEST(GatewaySocket, KeepsWhatIsSentWhileConnectingAndLosesTheRestAsANetworkDoes) {
    Rig r;
    r.socket.Bind("0.0.0.0", 5888);
    // Five more than the queue holds. SendTo still answers true for those five, as a network gives
    // no word of a loss. The byte carries the index, which works only while MaxWaiting is at most
    // 256.
    for (size_t i = 0; i < GatewaySocket::MaxWaiting + 5; ++i) {
        const uint8_t b = static_cast<uint8_t>(i);
        EXPECT_TRUE(r.socket.SendTo("127.0.0.1", 5833, &b, 1));
    }
    EXPECT_TRUE(r.link->sent.empty());
    r.Up();
    ASSERT_EQ(r.link->sent.size(), GatewaySocket::MaxWaiting);
    EXPECT_EQ(r.link->sent.front().back(), 0) << "in the order they were sent";
    // The last one kept has index MaxWaiting - 1, so a full queue turns away the newest datagrams
    // and keeps the oldest.
    EXPECT_EQ(r.link->sent.back().back(), GatewaySocket::MaxWaiting - 1);
    EXPECT_EQ(r.socket.Lost(), 5u);
}

TEST(GatewaySocket, ConnectsAgainAfterADropWhenThereIsSomethingToSendWaitingLongerEachTime) {
    Rig r;
    r.socket.Bind("0.0.0.0", 5888);
    r.Up();
    EXPECT_EQ(r.socket.Connections(), 1);
    ASSERT_EQ(r.link->opened.size(), 1u);

    // The gateway goes away. With nothing to send no new connection is made, however long
    // it stays so (the gateway would close an idle one again).
    r.link->state = WebSocketLink::State::Closed;
    r.socket.Receive();
    r.now += 300;
    r.socket.Receive();
    EXPECT_EQ(r.link->opened.size(), 1u);
    const uint8_t b = 9;
    // Something to send: a try at once (its pause is long over), and then after each failure
    // a pause that doubles up to a bound; the socket stays open for the code above.
    r.socket.SendTo("127.0.0.1", 5833, &b, 1);
    // SendTo opens the connection by itself; no Receive has run since.
    ASSERT_EQ(r.link->opened.size(), 2u);
    r.link->state = WebSocketLink::State::Closed;
    // The drop itself started the first pause, of 1, which ran out during the 300. Doubling
    // therefore goes on from 2 and stops at 8.
    const double pauses[] = {2, 4, 8, 8};
    for (const double pause : pauses) {
        SCOPED_TRACE(pause);
        const size_t tries = r.link->opened.size();
        // Must come before the clock moves, as the socket can only time the pause from the call
        // that shows it the failure. For a pause of 4, the check at 3.99 finds no new try and the
        // one at 4.01 finds it.
        r.socket.Receive();  // the failed try is seen
        r.now += pause - 0.01;
        r.socket.Receive();
        EXPECT_EQ(r.link->opened.size(), tries) << "too early";
        r.now += 0.02;
        r.socket.Receive();
        ASSERT_EQ(r.link->opened.size(), tries + 1);
        EXPECT_EQ(r.link->opened.back(), "ws://127.0.0.1:5834/");
        EXPECT_TRUE(r.socket.IsOpen());
        r.link->state = WebSocketLink::State::Closed;  // that try fails too
    }
    // Back: datagrams flow again and a later drop starts from the first pause.
    r.link->state = WebSocketLink::State::Connecting;
    r.socket.Receive();
    r.Up();
    // Open was called six times by now, but only the connections that were really established
    // count.
    EXPECT_EQ(r.socket.Connections(), 2);
    ASSERT_EQ(r.link->sent.size(), 1u) << "what waited goes on the new connection";
    r.socket.SendTo("127.0.0.1", 5833, &b, 1);
    EXPECT_EQ(r.link->sent.size(), 2u);
    r.link->state = WebSocketLink::State::Closed;
    const size_t tries = r.link->opened.size();
    // Sees the drop and starts the pause. Unlike the send after the long silence, the one below
    // falls inside the pause and has to wait for it.
    r.socket.Receive();
    r.socket.SendTo("127.0.0.1", 5833, &b, 1);
    r.now += 0.99;
    r.socket.Receive();
    EXPECT_EQ(r.link->opened.size(), tries) << "the first pause again";
    r.now += 0.02;
    r.socket.Receive();
    EXPECT_EQ(r.link->opened.size(), tries + 1);
}

TEST(GatewaySocket, ClosingEndsTheConnectionAndForgetsWhatWaited) {
    Rig r;
    r.socket.Bind("0.0.0.0", 5888);
    const uint8_t b = 1;
    r.socket.SendTo("127.0.0.1", 5833, &b, 1);
    r.socket.Close();
    EXPECT_FALSE(r.socket.IsOpen());
    EXPECT_EQ(r.socket.Fd(), -1);
    EXPECT_EQ(r.link->closes, 1);
    // The link is forced open with a message ready, so only the socket's own closed state can
    // explain that nothing is received or sent below.
    r.link->state = WebSocketLink::State::Open;
    r.link->inbox.push_back(Msg({127, 0, 0, 1, 0x16, 0xC9}, "\x04"));
    EXPECT_FALSE(r.socket.Receive()) << "a closed socket hands out nothing";
    EXPECT_TRUE(r.link->sent.empty());
    r.now += 60;
    r.socket.Receive();
    EXPECT_EQ(r.link->opened.size(), 1u) << "a closed socket does not connect again";
}

TEST(GatewaySocket, WithoutAGatewayNothingBinds) {
    auto link = std::make_shared<FakeLink::Shared>();
    GatewaySocket s("", std::make_unique<FakeLink>(link), [] { return 0.0; });
    EXPECT_FALSE(s.Bind("0.0.0.0", 5888));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(link->opened.empty());
}

TEST(GatewaySetting, TakesAWebSocketAddressAndAnIPv4Server) {
    struct Case {
        const char* gateway;
        const char* server;
        bool ok;
        const char* addr;
        int port;
    };
    // A server without a port gets 5833, and 65535 is the highest port taken. In refused rows the
    // last two columns are not looked at.
    const Case cases[] = {
        {"wss://cards.example/ws", "203.0.113.5:5833", true, "203.0.113.5", 5833},
        {"ws://127.0.0.1:5834/", "127.0.0.1", true, "127.0.0.1", 5833},
        {"ws://127.0.0.1:5834/", "127.0.0.1:6000", true, "127.0.0.1", 6000},
        {"ws://127.0.0.1:5834/", "127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"https://cards.example/ws", "127.0.0.1", false, "", 0},
        {"ws://", "127.0.0.1", false, "", 0},
        {"ws://a b/", "127.0.0.1", false, "", 0},
        {"wss://cards.example/ws", "rendezvous.example:5833", false, "", 0},
        {"wss://cards.example/ws", "127.0.0.1:0", false, "", 0},
        {"wss://cards.example/ws", "127.0.0.1:65536", false, "", 0},
        {"wss://cards.example/ws", "127.0.0.1:", false, "", 0},
        {"wss://cards.example/ws", "127.0.0.1:58x", false, "", 0},
        {"wss://cards.example/ws", "255.255.255.255", false, "", 0},
        {"wss://cards.example/ws", "", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gateway) + " " + c.server);
        std::string why;
        const auto s = plat::CheckGatewaySetting(c.gateway, c.server, &why);
        ASSERT_EQ(s.has_value(), c.ok) << why;
        // A refusal must come with a reason, and skipping on keeps the checks below from reading
        // an empty result.
        if (!s) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(s->gateway, c.gateway);
        EXPECT_EQ(s->server, c.addr);
        EXPECT_EQ(s->serverPort, c.port);
    }
}

}  // namespace
