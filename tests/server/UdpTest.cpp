#include <gtest/gtest.h>

#include <poll.h>

#include "runtime/Udp.h"

namespace {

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
    EXPECT_FALSE(b.Bind("0.0.0.0", a.LocalPort()));
    EXPECT_FALSE(b.IsOpen());
    a.Close();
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
    uint16_t port = a.LocalPort();
    rt::UdpSocket b = std::move(a);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.LocalPort(), port);
    rt::UdpSocket c;
    ASSERT_TRUE(c.Bind("127.0.0.1", 0));
    c = std::move(b);
    EXPECT_EQ(c.LocalPort(), port);
    // The port is still held: the moved-from objects did not close it.
    rt::UdpSocket d;
    EXPECT_FALSE(d.Bind("127.0.0.1", port));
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

}  // namespace
