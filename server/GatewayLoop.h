// The gateway's event loop: a WebSocket server (libwebsockets) whose every connection
// gets a UDP socket of its own, with the Relay deciding what passes. One thread serves
// everything; the UDP sockets are watched by the same loop as the WebSockets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/Relay.h"

namespace gateway {

struct Options {
    std::string bind = "0.0.0.0";
    int port = 5834;  // 0 picks a free one
    // The address the browsers' UDP sockets are bound to (each on a port of its own):
    // the gateway's public address, which devices see as the browser's.
    std::string udp_bind = "0.0.0.0";
    std::vector<Endpoint> servers;
    // Origins whose pages may connect ("https://cards.example"); empty: any.
    std::vector<std::string> origins;
    // Reverse proxies whose X-Forwarded-For names the browser (host order).
    std::vector<uint32_t> trusted_proxies;
    // TLS: both set, the gateway speaks wss: itself.
    std::string cert_file;
    std::string key_file;
    Limits limits;
};

class GatewayLoop {
  public:
    using LogFn = std::function<void(const std::string&)>;
    GatewayLoop(Options options, LogFn log);
    ~GatewayLoop();
    GatewayLoop(const GatewayLoop&) = delete;
    GatewayLoop& operator=(const GatewayLoop&) = delete;

    // Listens; false with the reason when it cannot.
    bool Start(std::string& why);
    // The TCP port it listens on (after Start).
    int Port() const;
    // Serves until `stop` becomes non-zero (a signal handler may set it).
    void Run(const volatile int* stop);
    // Serves for about `seconds` (tests and the benchmark).
    void RunFor(double seconds);

    const Relay& relay() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gateway
