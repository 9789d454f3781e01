#pragma once
// The datagram socket the network code talks through. On a desktop it is a UDP socket
// (runtime/Udp.h); a platform without UDP (a browser) hands out a transport of its own
// that keeps the same contract: non-blocking, whole datagrams, the sender's address and port
// with each one received.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct Datagram {
    std::vector<uint8_t> data;
    std::string addr;   // sender's address
    uint16_t port = 0;  // sender's port
    // The local address the datagram was sent to; filled only where the transport knows it
    // (UdpSocket::EnableLocalAddress).
    std::string local;
};

class DatagramSocket {
  public:
    virtual ~DatagramSocket() = default;
    // Opens the socket at addr:port (port 0 picks a free one); a port already held fails.
    // Closes any socket this object held before.
    virtual bool Bind(const std::string& addr, uint16_t port) = 0;
    virtual uint16_t LocalPort() const = 0;
    virtual bool SendTo(const std::string& addr, uint16_t port, const uint8_t* data,
                        size_t size) = 0;
    // Nothing waiting: nullopt. Never blocks.
    virtual std::optional<Datagram> Receive() = 0;
    // A number naming the open socket (the system's descriptor for UDP); -1 when closed.
    virtual int Fd() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

}  // namespace rt
