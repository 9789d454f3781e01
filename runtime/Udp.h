// A small non-blocking IPv4 UDP socket over POSIX, used by the app and by the
// rendezvous server. Addresses are numeric dotted quads; the broadcast address is
// always given by the caller (it is a setting), never chosen here.
//
// A test build (TAVLIO_LOOPBACK_ONLY) sends only to this machine: every send to an address
// outside 127.0.0.0/8 is refused, named on stderr, and stops the process, so the test that
// tried it fails where it happened and nothing leaves the machine. In a network namespace
// that a test made (it sets TAVLIO_TEST_NETNS) and that has no route out, it also sends to
// the subnets of that namespace's own interfaces: the test's bridge, which leads nowhere. Such a
// build also resolves only dotted quads and "localhost", so that no name lookup leaves it either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/DatagramSocket.h"

namespace rt {

class UdpSocket final : public DatagramSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket() override { Close(); }
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a non-blocking socket bound to addr:port (port 0 picks a free one). Address
    // reuse is off, so a port that another socket holds fails; broadcast is allowed. The
    // send and receive buffers are enlarged so that a burst of a few hundred datagrams fits.
    // Closes any socket this object held before.
    bool Bind(const std::string& addr, uint16_t port) override;
    uint16_t LocalPort() const override;
    // The receive buffer the system granted (bytes, as it counts them); 0 when closed.
    int ReceiveBufferBytes() const;
    bool SendTo(const std::string& addr, uint16_t port, const uint8_t* data, size_t size) override;
    // Nothing waiting: nullopt. Never blocks.
    std::optional<Datagram> Receive() override;
    int Fd() const override { return fd_; }
    bool IsOpen() const override { return fd_ >= 0; }
    void Close() override;
    // Forgets the descriptor without closing it, for an event loop that watches it and
    // closes it itself; the socket is closed from then on.
    void Release() {
        fd_ = -1;
        local_info_ = false;
    }

    // A socket bound to 0.0.0.0 on a machine with several addresses would otherwise
    // answer from whichever address the kernel picks. With this on, Receive() reports
    // the address each datagram was sent to and SendFrom() answers from it.
    bool EnableLocalAddress();
    bool SendFrom(const std::string& local, const std::string& addr, uint16_t port,
                  const uint8_t* data, size_t size);

    // One datagram of a batch; local as for SendFrom ("" = any).
    struct Outgoing {
        const std::string* local;
        const std::string* addr;
        uint16_t port;
        const uint8_t* data;
        size_t size;
    };
    // Sends a batch in as few system calls as the kernel allows; a datagram that cannot
    // go (a bad address) is skipped. Returns how many were sent.
    size_t SendBatch(const std::vector<Outgoing>& batch);

    // Datagrams by numeric address (host byte order), for a loop that keeps its addresses
    // as numbers and moves many datagrams a wake (the browsers' gateway): one system call
    // for a batch instead of one a datagram.
    struct Packet {
        uint32_t ip;
        uint16_t port;
        const uint8_t* data;
        size_t size;
    };
    // Sends `count` packets; one that cannot go is skipped. Returns how many were sent.
    size_t SendPackets(const Packet* packets, size_t count);
    struct Arrival {
        uint32_t ip;
        uint16_t port;
        size_t size;  // bytes kept in the slot
        bool cut;     // the datagram was longer than the slot
    };
    // Receives up to `count` (at most 64) waiting datagrams: the i-th into
    // slots + i * slot_size, its sender and size into from[i]. Never blocks; returns how
    // many arrived (0: none waiting).
    size_t ReceivePackets(uint8_t* slots, size_t slot_size, Arrival* from, size_t count);

  private:
    int fd_ = -1;
    bool local_info_ = false;
};

// Sends one datagram on an open socket's descriptor with this IP time-to-live (1 to 255),
// so that it passes at most ttl - 1 routers on its way and dies at the next; the socket's own
// time-to-live is the same again afterwards. False when it could not go (nothing was sent, or
// not whole).
bool SendWithTtl(int fd, const std::string& addr, uint16_t port, const uint8_t* data, size_t size,
                 int ttl);

// Resolves a host name or dotted quad to a dotted quad (blocking; call it once, when a
// setting changes, not in the frame loop).
std::optional<std::string> ResolveIPv4(const std::string& host);

// True in a test build, whose sockets send only to loopback.
bool UdpLoopbackOnly();

}  // namespace rt
