// A join by name as it must go for two homes behind routers, seen on loopback by a bare peer
// that reads each datagram's IP time-to-live: the host's first openers and the player's
// first joins go with a time-to-live of 2 (through the sender's own router, never as far as
// the other's), the later ones with the system's own; the player keeps asking the server
// (so that the host is told again) while the host does not answer, and its join goes in full
// at once when the host's opener comes.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/Hosting.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "tests/support/NetSession.h"
#include "tests/support/TestDevice.h"

namespace {

// A UDP endpoint on loopback that reports the time-to-live each datagram arrived with.
class TtlPeer {
  public:
    struct Got {
        std::vector<uint8_t> data;
        int ttl = -1;
        double at = 0;  // the devices' seconds (their frames) when it was read
    };

    TtlPeer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::setsockopt(fd_, IPPROTO_IP, IP_RECVTTL, &on, sizeof on) != 0)
            ADD_FAILURE() << "no loopback socket that reads time-to-live";
    }
    ~TtlPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    TtlPeer(const TtlPeer&) = delete;
    TtlPeer& operator=(const TtlPeer&) = delete;

    uint16_t Port() const {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        return ntohs(sa.sin_port);
    }
    void Send(const std::vector<uint8_t>& bytes, int port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // What arrived since the last call is added to `all`, read at the devices' second `now`.
    void Collect(double now = 0) {
        for (;;) {
            uint8_t buf[2048];
            iovec iov{buf, sizeof buf};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &msg, 0);
            if (n < 0) return;
            Got g;
            g.data.assign(buf, buf + n);
            g.at = now;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                    std::memcpy(&g.ttl, CMSG_DATA(c), sizeof g.ttl);
            all.push_back(std::move(g));
        }
    }
    std::vector<Got> Of(uint8_t code, size_t size) const {
        std::vector<Got> out;
        for (const Got& g : all)
            if (!g.data.empty() && g.data[0] == code && g.data.size() == size) out.push_back(g);
        return out;
    }
    size_t Count(uint8_t code) const {
        size_t n = 0;
        for (const Got& g : all) n += !g.data.empty() && g.data[0] == code;
        return n;
    }

    std::vector<Got> all;

  private:
    int fd_ = -1;
};

std::vector<uint8_t> WithText(uint8_t code, const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() + 2);
    out.push_back(code);
    for (const char ch : text) out.push_back(static_cast<uint8_t>(ch));
    out.push_back(0);
    return out;
}

class NetJoinTtl : public NetSessionTest {
  protected:
    // Steps the devices until `done` or for `seconds`, collecting what reaches the peer
    // frame by frame.
    bool RunWith(
        TtlPeer& peer, double seconds, const std::function<bool()>& done = [] { return false; }) {
        return RunUntil(
            [&] {
                peer.Collect(static_cast<double>(frames_++) / Game::Frames(1));
                return done();
            },
            seconds);
    }
    long frames_ = 0;
};

TEST_F(NetJoinTtl, TheHostsFirstOpenersGoNearAndTheLaterOnesInFull) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    // A player elsewhere asks the server where "Ann" hosts; the server tells the host.
    TtlPeer player;
    player.Send(WithText(NetCode::Join, rt::Base64Encode(rt::NameField("Ann"))), server_.Port());
    RunWith(player, 3.5);
    // One opener a second (the player asked once): near for the first second and a half.
    const std::vector<TtlPeer::Got> openers = player.Of(NetCode::Register, 1);
    ASSERT_GE(openers.size(), 3u);
    for (const TtlPeer::Got& o : openers) {
        SCOPED_TRACE(o.at - openers.front().at);
        EXPECT_EQ(o.ttl == JoinNearTtl, o.at - openers.front().at < OpenerNearSeconds);
    }
}

TEST_F(NetJoinTtl, AJoinByNameAsksTheServerEverySecondAndGoesInFullOnceTheHostIsHeard) {
    // A host registered under "Ann" that does not answer yet.
    TtlPeer host;
    host.Send({NetCode::IdRequest}, server_.Port());
    std::string id;
    for (int i = 0; i < 100 && id.empty(); ++i) {
        host.Collect();
        for (const TtlPeer::Got& g : host.all) {
            if (g.data.empty() || g.data[0] != NetCode::IdRequest) continue;
            const auto text = rt::Base64Decode(std::string(g.data.begin() + 1, g.data.end() - 1));
            if (text && text->size() >= 22)
                for (size_t k = 3; k < 13; ++k)
                    if (std::isdigit(static_cast<unsigned char>((*text)[k]))) id += (*text)[k];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(id.empty());
    host.Send(WithText(NetCode::Register,
                       rt::Base64Encode(rt::IdField(static_cast<uint32_t>(std::stoul(id))) +
                                        rt::NameField("Ann"))),
              server_.Port());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.Collect();
    ASSERT_GT(host.Count(NetCode::ServerAccept), 0u) << "the server took no registration";
    host.all.clear();

    TestDevice& client = Device("Bo", 2, true);
    Game& c = client.G();
    c.HostName = "Ann";
    ScrNetConnectNow(c);
    RunWith(host, 3.2);
    // Each second the player asked the server again, and the server told the host again.
    EXPECT_GE(host.Count(NetCode::JoinOnline), 3u);
    const std::vector<TtlPeer::Got> near = host.Of(NetCode::Join, 26);
    ASSERT_GE(near.size(), 3u);
    for (const TtlPeer::Got& j : near) EXPECT_EQ(j.ttl, JoinNearTtl);

    // The host's opener comes through: the next join goes at once (within a few frames, not
    // at the next second), in full.
    host.all.clear();
    host.Send({NetCode::Register}, c.PortNum);
    ASSERT_TRUE(RunWith(host, 0.1, [&] { return !host.Of(NetCode::Join, 26).empty(); }))
        << "no join came after the opener";
    EXPECT_GT(host.Of(NetCode::Join, 26).front().ttl, JoinNearTtl);
    RunWith(host, 1.5);
    for (const TtlPeer::Got& j : host.Of(NetCode::Join, 26)) EXPECT_GT(j.ttl, JoinNearTtl);
    EXPECT_EQ(c.ServerWait, NetWait::HostAccept);
}

}  // namespace
