// Runs the real tavlio-rendezvous executable on a free loopback port and talks to it
// over UDP like a device would.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Udp.h"

namespace rvtest {

using namespace std::chrono_literals;

class ServerProcess {
  public:
    ServerProcess() = default;
    // Another of the servers (the gateway), started and read the same way.
    explicit ServerProcess(std::string executable) : exe_(std::move(executable)) {}
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server with these arguments (after the executable's path) and waits for
    // its "listening on" line. False when it exits or stays silent.
    bool Start(const std::vector<std::string>& args);
    // Sends the signal and returns the exit status (-1 when it did not exit normally).
    int Stop(int signal_number);
    // Waits for a server that stops by itself (a failed start) and returns its status.
    int Wait();
    uint16_t Port() const { return port_; }
    int Pid() const { return pid_; }
    std::vector<std::string> Log();
    // Bytes the server has written to its log so far.
    size_t LogBytes();
    // Waits until a log line contains `text` (at least `times` lines do).
    bool WaitForLog(const std::string& text, std::chrono::milliseconds limit = 3000ms,
                    size_t times = 1);
    // Log lines that contain `text`.
    size_t CountLog(const std::string& text);

  private:
    void ReadLog(int fd);

    std::string exe_ = TAVLIO_RENDEZVOUS_EXE;
    int pid_ = -1;
    uint16_t port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    size_t bytes_ = 0;
    bool eof_ = false;
};

// A real redis-server on a free loopback port, its files in `dir`, its output in
// dir/redis.log. Stopped (killed) when this goes.
class RedisProcess {
  public:
    RedisProcess() = default;
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Starts it (on `port`, or a free one when 0) with these extra arguments and waits
    // until it answers. False when it does not come up.
    bool Start(const std::string& dir, const std::vector<std::string>& extra = {},
               uint16_t port = 0);
    // Kills it at once (SIGKILL: what a crash does) and waits for it to be gone.
    void Kill();
    // Stops it answering without closing a connection (SIGSTOP), and lets it go on.
    void Pause();
    void Resume();
    uint16_t Port() const { return port_; }
    int Pid() const { return pid_; }
    std::string Address() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    // One command through a short-lived connection: the reply as text (integers in
    // decimal, arrays joined by spaces), or "" when it fails.
    std::string Command(const std::vector<std::string>& args,
                        const std::string& password = "") const;

  private:
    std::string exe_ = TAVLIO_RENDEZVOUS_EXE;
    int pid_ = -1;
    uint16_t port_ = 0;
};

// A free TCP port on loopback, as the kernel hands them out.
uint16_t FreeTcpPort();

// A device's socket on a loopback address.
class Client {
  public:
    explicit Client(const std::string& addr = "127.0.0.1");
    uint16_t Port() const { return socket_.LocalPort(); }
    const std::string& Addr() const { return addr_; }
    void Send(const std::vector<uint8_t>& bytes, uint16_t port,
              const std::string& to = "127.0.0.1");
    std::optional<rt::Datagram> Receive(std::chrono::milliseconds limit = 2000ms);
    // Sends and returns the first answer's code, or -1 when none comes.
    int Ask(const std::vector<uint8_t>& bytes, uint16_t port,
            std::chrono::milliseconds limit = 2000ms);
    // Drops whatever is waiting.
    void Drain();

  private:
    std::string addr_;
    rt::UdpSocket socket_;
};

// Requests as the app builds them.
std::vector<uint8_t> IdRequest();
std::vector<uint8_t> Register(uint32_t id, const std::string& name);
std::vector<uint8_t> Ping(uint32_t id);
std::vector<uint8_t> JoinById(uint32_t id);
std::vector<uint8_t> JoinByName(const std::string& name);
std::vector<uint8_t> Close(uint32_t id, const std::string& name);
// Code followed by base64 of `body` as a text.
std::vector<uint8_t> Base64Message(uint8_t code, const std::string& body);
// The id carried by an id answer (characters 4 to 13 of the decoded text).
std::optional<uint32_t> IdFromAnswer(const rt::Datagram& d);

}  // namespace rvtest
