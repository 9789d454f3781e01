#include "runtime/Udp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rt {

namespace {

bool ToSockaddr(const std::string& addr, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, addr.c_str(), &out.sin_addr) == 1;
}

std::string ToText(const in_addr& a) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof(buf));
    return buf;
}

#ifdef TAVLIO_LOOPBACK_ONLY
// Whether this process runs on a test's network of its own: the test that made the network
// namespace says so (TAVLIO_TEST_NETNS), and the namespace has no way out (no default route,
// so only its own bridge's neighbours can be reached).
bool OnTestNetwork() {
    const char* said = std::getenv("TAVLIO_TEST_NETNS");
    if (!said || !*said) return false;
    FILE* f = std::fopen("/proc/net/route", "r");
    if (!f) return false;
    char line[256];
    bool wayOut = false;
    while (std::fgets(line, sizeof line, f)) {
        char iface[64] = {};
        unsigned dest = 1, gateway = 0, flags = 0, refs = 0, use = 0, metric = 0, mask = 1;
        if (std::sscanf(line, "%63s %x %x %x %u %u %u %x", iface, &dest, &gateway, &flags, &refs,
                        &use, &metric, &mask) == 8 &&
            dest == 0 && mask == 0)
            wayOut = true;
    }
    std::fclose(f);
    return !wayOut;
}

// The subnets of this namespace's own interfaces on a test's network; else none.
const std::vector<std::pair<uint32_t, uint32_t>>& TestSubnets() {
    static const std::vector<std::pair<uint32_t, uint32_t>> nets = [] {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        if (!OnTestNetwork()) return out;
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0) return out;
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET) continue;
            const uint32_t addr =
                ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            const uint32_t mask =
                ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
            if ((addr >> 24) != 127 && mask != 0) out.emplace_back(addr & mask, mask);
        }
        ::freeifaddrs(list);
        // A test may route further subnets through a namespace of its own (a router); they
        // are part of its network too. A default route never gets here (it is no test's).
        if (FILE* f = std::fopen("/proc/net/route", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                char iface[64] = {};
                unsigned dest = 0, gateway = 0, flags = 0, refs = 0, use = 0, metric = 0, mask = 0;
                if (std::sscanf(line, "%63s %x %x %x %u %u %u %x", iface, &dest, &gateway, &flags,
                                &refs, &use, &metric, &mask) == 8 &&
                    mask != 0)
                    out.emplace_back(ntohl(dest) & ntohl(mask), ntohl(mask));
            }
            std::fclose(f);
        }
        return out;
    }();
    return nets;
}
#endif

// Lets a datagram go to this destination. A test build stops here, before the system call,
// at the first destination beyond this machine: anything but loopback, or, on a test's
// network of its own, the subnets of its own interfaces.
void CheckDestination(const sockaddr_in& to) {
#ifdef TAVLIO_LOOPBACK_ONLY
    const uint32_t dest = ntohl(to.sin_addr.s_addr);
    if ((dest >> 24) == 127) return;
    for (const auto& [net, mask] : TestSubnets())
        if ((dest & mask) == net) return;
    std::fprintf(stderr,
                 "tavlio: refused to send a datagram to %s:%u: this is a test build "
                 "(TAVLIO_LOOPBACK_ONLY), which sends only to loopback (127.0.0.0/8)\n",
                 ToText(to.sin_addr).c_str(), static_cast<unsigned>(ntohs(to.sin_port)));
    std::fflush(stderr);
    std::abort();
#else
    (void)to;
#endif
}

// Largest UDP payload over IPv4.
constexpr size_t kMaxDatagram = 65507;

// Socket buffers asked for on every socket. A full resend of a big table is a few hundred
// datagrams in one burst; the system's default receive buffer (about 200 KiB, which small
// datagrams fill at a few hundred) overflows with it, and what it drops comes back only
// after a missing-message request. The system may grant less (net.core.rmem_max); what it
// grants is used.
constexpr int kSocketBuffer = 1 << 20;

}  // namespace

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_), local_info_(other.local_info_) {
    other.fd_ = -1;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        local_info_ = other.local_info_;
        other.fd_ = -1;
    }
    return *this;
}

bool UdpSocket::Bind(const std::string& addr, uint16_t port) {
    Close();
    sockaddr_in sa;
    if (!ToSockaddr(addr.empty() ? "0.0.0.0" : addr, port, sa)) return false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int off = 0, on = 1;
    bool ok = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof(off)) == 0 &&
              setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0 &&
              bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    if (!ok) {
        ::close(fd);
        return false;
    }
    // Larger buffers are a help, not a need: a refusal leaves the defaults.
    const int want = kSocketBuffer;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof(want));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &want, sizeof(want));
    fd_ = fd;
    return true;
}

int UdpSocket::ReceiveBufferBytes() const {
    int size = 0;
    socklen_t len = sizeof(size);
    if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &len) != 0) return 0;
    return size;
}

uint16_t UdpSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool UdpSocket::SendTo(const std::string& addr, uint16_t port, const uint8_t* data, size_t size) {
    sockaddr_in sa;
    if (fd_ < 0 || !ToSockaddr(addr, port, sa)) return false;
    CheckDestination(sa);
    ssize_t n;
    do {
        n = sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

bool UdpSocket::EnableLocalAddress() {
    int on = 1;
    if (fd_ < 0 || setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on)) != 0) return false;
    local_info_ = true;
    return true;
}

bool UdpSocket::SendFrom(const std::string& local, const std::string& addr, uint16_t port,
                         const uint8_t* data, size_t size) {
    if (!local_info_ || local.empty()) return SendTo(addr, port, data, size);
    sockaddr_in sa;
    in_pktinfo info{};
    if (fd_ < 0 || !ToSockaddr(addr, port, sa) ||
        inet_pton(AF_INET, local.c_str(), &info.ipi_spec_dst) != 1)
        return false;
    CheckDestination(sa);
    iovec iov{const_cast<uint8_t*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof(sa);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    std::memcpy(CMSG_DATA(c), &info, sizeof(info));
    ssize_t n;
    do {
        n = sendmsg(fd_, &msg, 0);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

size_t UdpSocket::SendBatch(const std::vector<Outgoing>& batch) {
    if (fd_ < 0 || batch.empty()) return 0;
    constexpr size_t kControl = CMSG_SPACE(sizeof(in_pktinfo));
    const size_t n = batch.size();
    std::vector<mmsghdr> msgs(n);
    std::vector<iovec> iovs(n);
    std::vector<sockaddr_in> names(n);
    std::vector<char> control(n * kControl, 0);
    size_t ready = 0;
    for (const Outgoing& o : batch) {
        if (!ToSockaddr(*o.addr, o.port, names[ready])) continue;
        CheckDestination(names[ready]);
        iovs[ready] = {const_cast<uint8_t*>(o.data), o.size};
        msghdr& m = msgs[ready].msg_hdr;
        m = {};
        m.msg_name = &names[ready];
        m.msg_namelen = sizeof(sockaddr_in);
        m.msg_iov = &iovs[ready];
        m.msg_iovlen = 1;
        in_pktinfo info{};
        if (local_info_ && o.local && !o.local->empty() &&
            inet_pton(AF_INET, o.local->c_str(), &info.ipi_spec_dst) == 1) {
            m.msg_control = &control[ready * kControl];
            m.msg_controllen = kControl;
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            std::memcpy(CMSG_DATA(c), &info, sizeof(info));
        }
        ++ready;
    }
    size_t sent = 0, at = 0;
    while (at < ready) {
        const int r =
            sendmmsg(fd_, &msgs[at], static_cast<unsigned>(std::min<size_t>(ready - at, 1024)), 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            ++at;  // this one cannot go; the rest still may
            continue;
        }
        at += static_cast<size_t>(r);
        sent += static_cast<size_t>(r);
    }
    return sent;
}

bool SendWithTtl(int fd, const std::string& addr, uint16_t port, const uint8_t* data, size_t size,
                 int ttl) {
    sockaddr_in sa;
    int before = 0;
    socklen_t len = sizeof(before);
    if (fd < 0 || ttl < 1 || ttl > 255 || !ToSockaddr(addr, port, sa) ||
        getsockopt(fd, IPPROTO_IP, IP_TTL, &before, &len) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl)) != 0)
        return false;
    CheckDestination(sa);
    ssize_t n;
    do {
        n = sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    } while (n < 0 && errno == EINTR);
    setsockopt(fd, IPPROTO_IP, IP_TTL, &before, sizeof(before));
    return n == static_cast<ssize_t>(size);
}

#ifndef __EMSCRIPTEN__
// (The web build links this file for its address helpers only; the page has no socket.)
size_t UdpSocket::SendPackets(const Packet* packets, size_t count) {
    constexpr size_t kChunk = 64;
    size_t sent = 0;
    for (size_t base = 0; fd_ >= 0 && base < count; base += kChunk) {
        const size_t n = std::min(kChunk, count - base);
        mmsghdr msgs[kChunk];
        iovec iovs[kChunk];
        sockaddr_in names[kChunk];
        for (size_t i = 0; i < n; ++i) {
            const Packet& p = packets[base + i];
            names[i] = {};
            names[i].sin_family = AF_INET;
            names[i].sin_port = htons(p.port);
            names[i].sin_addr.s_addr = htonl(p.ip);
            CheckDestination(names[i]);
            iovs[i] = {const_cast<uint8_t*>(p.data), p.size};
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = &names[i];
            msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            msgs[i].msg_hdr.msg_iov = &iovs[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        size_t at = 0;
        while (at < n) {
            const int r = sendmmsg(fd_, &msgs[at], static_cast<unsigned>(n - at), 0);
            if (r < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;  // the buffer is full
                ++at;  // this one cannot go; the rest still may
                continue;
            }
            at += static_cast<size_t>(r);
            sent += static_cast<size_t>(r);
        }
    }
    return sent;
}

size_t UdpSocket::ReceivePackets(uint8_t* slots, size_t slot_size, Arrival* from, size_t count) {
    constexpr size_t kChunk = 64;
    count = std::min(count, kChunk);
    if (fd_ < 0 || count == 0) return 0;
    mmsghdr msgs[kChunk];
    iovec iovs[kChunk];
    sockaddr_in names[kChunk];
    for (size_t i = 0; i < count; ++i) {
        iovs[i] = {slots + i * slot_size, slot_size};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_name = &names[i];
        msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        msgs[i].msg_hdr.msg_iov = &iovs[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    int r;
    do {
        r = recvmmsg(fd_, msgs, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    for (size_t i = 0; i < static_cast<size_t>(r); ++i) {
        from[i].ip = ntohl(names[i].sin_addr.s_addr);
        from[i].port = ntohs(names[i].sin_port);
        from[i].size = msgs[i].msg_len;
        from[i].cut = (msgs[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    }
    return static_cast<size_t>(r);
}
#endif

std::optional<Datagram> UdpSocket::Receive() {
    if (fd_ < 0) return std::nullopt;
    // Received on the stack and copied out at its real size, so a datagram does not
    // carry a 64 KiB allocation around.
    uint8_t buf[kMaxDatagram];
    sockaddr_in sa{};
    iovec iov{buf, sizeof(buf)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof(sa);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t n;
    do {
        n = recvmsg(fd_, &msg, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    Datagram d;
    d.data.assign(buf, buf + n);
    d.addr = ToText(sa.sin_addr);
    d.port = ntohs(sa.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof(info));
            d.local = ToText(info.ipi_addr);
        }
    }
    return d;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    local_info_ = false;
}

std::optional<std::string> ResolveIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
#ifdef TAVLIO_LOOPBACK_ONLY
    // A name lookup may ask a server elsewhere; a test build resolves no names but this one.
    if (host != "localhost") hints.ai_flags = AI_NUMERICHOST;
#endif
    addrinfo* res = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return std::nullopt;
    std::string out = ToText(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr);
    freeaddrinfo(res);
    return out;
}

bool UdpLoopbackOnly() {
#ifdef TAVLIO_LOOPBACK_ONLY
    return true;
#else
    return false;
#endif
}

}  // namespace rt
