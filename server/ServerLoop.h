// The rendezvous server on a real socket: binds, keeps the id reservation on disk ahead
// of the ids handed out, and runs the protocol handler in a poll() loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Udp.h"
#include "server/RedisStore.h"
#include "server/Rendezvous.h"
#include "server/StateFile.h"

namespace rendezvous {

struct ServerConfig {
    std::string bind = "0.0.0.0";
    uint16_t port = 5833;
    std::string state_path;
    // Operator's override after the state was lost: never issue an id below this.
    std::optional<uint32_t> id_floor;
    Limits limits;
    // Several instances share ids and registrations through this store; without it the
    // server keeps them itself (and its ids in the state file).
    std::optional<StoreConfig> store;
};

class ServerLoop {
  public:
    using LogFn = std::function<void(const std::string&)>;
    ServerLoop(ServerConfig config, LogFn log);

    // Loads the state, reserves the first block of ids and binds. False with a reason
    // in `error` when the server cannot run.
    bool Start(std::string& error);
    uint16_t Port() const { return socket_.LocalPort(); }
    // Serves until `stop_fd` becomes readable (a signal handler or another thread
    // writes to it).
    void Run(int stop_fd);

    // The parts of Start and Run without the socket, for the fuzzer: LoadState is Start
    // without binding; Intake takes one received datagram at time `now` (seconds, as
    // Run's clock) and leaves the answers and log lines in Pending().
    bool LoadState(std::string& error);
    void Intake(const rt::Datagram& d, double now);
    Output& Pending() { return out_; }
    // Every id issued so far lies below this recorded mark (0 while the state is unknown).
    uint32_t Mark() const { return mark_; }
    const Rendezvous& Handler() const { return rdv_; }

  private:
    void TopUpIds(double now);
    bool Reserve(uint32_t first, std::string& error);
    void Flush();
    static double Now();

    std::vector<rt::UdpSocket::Outgoing> batch_;
    ServerConfig config_;
    LogFn log_;
    Rendezvous rdv_;
    StateFile state_;
    rt::UdpSocket socket_;
    Output out_;
    // Broadcast addresses of this machine's interfaces, read at start: datagrams claiming
    // to come from them are dropped.
    std::vector<std::string> broadcasts_;
    bool state_known_ = false;
    uint32_t mark_ = 0;
    double next_save_try_ = 0;
    bool exhausted_logged_ = false;
    // Declared last so that it goes first: its pending answers reach a live handler.
    std::unique_ptr<RedisStore> store_;
};

}  // namespace rendezvous
