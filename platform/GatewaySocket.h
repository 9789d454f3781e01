#pragma once
// A datagram socket over one WebSocket to a gateway (tavlio-gateway), for a device that has
// no UDP of its own (a browser). The gateway gives the WebSocket a UDP socket on its own
// address and relays datagrams both ways; every message, either way, is the peer's IPv4
// address (4 bytes) and port (2 bytes, network order) followed by the datagram. To the code
// above it behaves as a UDP socket: whole datagrams, never blocking, the sender's address and
// port with each one received, and datagrams lost while there is no connection.
//
// The WebSocket itself is the page's (WebSocketLink); everything else lives here, so that it
// is the same code in a browser and in the tests.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/DatagramSocket.h"

namespace plat {

// One WebSocket of the page, binary messages only.
class WebSocketLink {
  public:
    enum class State { Connecting, Open, Closed };
    virtual ~WebSocketLink() = default;
    // Starts connecting to url (any earlier connection of this link is closed first).
    virtual void Open(const std::string& url) = 0;
    // Sends one binary message on the open connection; false when it cannot.
    virtual bool Send(const uint8_t* data, size_t size) = 0;
    virtual void Close() = 0;
    // Where the latest Open stands; a connection that failed or dropped is Closed.
    virtual State Now() const = 0;
    // The next message received on the latest connection, if any.
    virtual std::optional<std::vector<uint8_t>> Take() = 0;
};

// What the site's configuration names, checked: the gateway's WebSocket address and the
// rendezvous server browsers use through it.
struct GatewaySetting {
    std::string gateway;  // ws:// or wss://
    std::string server;   // a dotted quad
    int serverPort = 5833;
};
// Checks the two values of the site's configuration; nullopt with the reason in *why when
// either cannot be used. The server must be an IPv4 address (the gateway relays to
// addresses, and the devices compare senders with it), with an optional port.
std::optional<GatewaySetting> CheckGatewaySetting(const std::string& gateway,
                                                  const std::string& server, std::string* why);

class GatewaySocket final : public rt::DatagramSocket {
  public:
    // The gateway's limit on one datagram: anything larger would make it close the
    // connection, so it is refused here as a UDP socket refuses an oversized datagram.
    static constexpr size_t MaxDatagram = 4096;
    // Datagrams kept while the connection is being made; beyond them sends are lost, as
    // they would be on a network that is down.
    static constexpr size_t MaxWaiting = 64;
    // Seconds before the first reconnection after a drop, and the most between two tries.
    static constexpr double FirstRetry = 1, LongestRetry = 8;

    GatewaySocket(std::string url, std::unique_ptr<WebSocketLink> link,
                  std::function<double()> clock);
    ~GatewaySocket() override { Close(); }

    // Connects to the gateway (or keeps connecting). The port is only this side's name for
    // the socket: the devices see the port the gateway gave the connection.
    bool Bind(const std::string& addr, uint16_t port) override;
    uint16_t LocalPort() const override { return port_; }
    bool SendTo(const std::string& addr, uint16_t port, const uint8_t* data, size_t size) override;
    // Also drives the connection: a drop is noticed here, and a new connection is tried once
    // something is to be sent, after a pause that doubles with every failure.
    std::optional<rt::Datagram> Receive() override;
    int Fd() const override { return bound_ ? handle_ : -1; }
    bool IsOpen() const override { return bound_; }
    void Close() override;

    // Whether the WebSocket is up now; how many connections have been made so far.
    bool Connected() const { return connected_; }
    int Connections() const { return connections_; }
    // Messages from the gateway that were no datagram (too short), and sends lost.
    uint64_t Malformed() const { return malformed_; }
    uint64_t Lost() const { return lost_; }

  private:
    void Follow();
    void Flush();

    std::string url_;
    std::unique_ptr<WebSocketLink> link_;
    std::function<double()> clock_;
    bool bound_ = false, connected_ = false;
    uint16_t port_ = 0;
    int handle_;
    int connections_ = 0;
    double retryAt_ = 0, retryPause_ = FirstRetry;
    bool waitingRetry_ = false;
    std::deque<std::vector<uint8_t>> waiting_;
    uint64_t malformed_ = 0, lost_ = 0;
};

}  // namespace plat
