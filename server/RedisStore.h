// The shared registry of several rendezvous servers in Redis, spoken to through hiredis's
// asynchronous API on the server's own poll loop: requests are written to the socket and
// their answers handled when they arrive, so a slow or absent store delays no datagram.
//
// Two connections: one for commands (Lua scripts, each atomic in Redis), one subscribed
// to this instance's channel, on which other instances ask it to tell its hosts of joins.
// While either is down, requests fail at once (the handler answers 5) and the
// connections are made again with a growing pause; a request unanswered for too long
// drops the connection, so a store that hangs is treated as one that is gone.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Rendezvous.h"

struct redisAsyncContext;
struct redisReply;

namespace rendezvous {

struct StoreConfig {
    std::string host;
    uint16_t port = 6379;
    int db = 0;
    std::string password;  // empty: none
};

// redis://HOST[:PORT][/DB]. A password in the address is refused: a command line is
// visible to every user of the machine.
std::optional<StoreConfig> ParseStoreAddress(std::string_view url, std::string& error);

class RedisStore : public SharedStore {
  public:
    using LogFn = std::function<void(const std::string&)>;
    using JoinFn = std::function<void(uint32_t id, const Peer& host, const Peer& client)>;

    // `id_floor`: no id below it is issued (the operator's --id-floor, or 1).
    RedisStore(StoreConfig config, uint32_t id_floor, LogFn log);
    ~RedisStore() override;
    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    // Called for each join that another instance forwards to this one.
    void OnJoin(JoinFn fn) { on_join_ = std::move(fn); }
    // Called each time the store can be used again after it could not.
    void OnReturn(std::function<void()> fn) { on_return_ = std::move(fn); }

    // The loop's side: the descriptors to watch, what they reported (the same entries,
    // in the same order), and the timers (connecting, time-outs), with when they next
    // need a call.
    void AddPollFds(std::vector<pollfd>& fds) const;
    void HandlePoll(const pollfd* fds, size_t count, double now);
    void Tick(double now);
    double NextTick() const;
    bool Ready() const;
    // Requests written and not yet answered.
    size_t InFlight() const;

    void NewId(IdDone done) override;
    void Register(const Claim& claim, ClaimDone done) override;
    void Release(uint32_t id, const std::string& key, const Peer& host, bool whole) override;
    void Find(uint32_t id, const std::string& key, FindDone done) override;
    void TellJoin(const std::string& instance, uint32_t id, const Peer& host,
                  const Peer& client) override;
    const std::string& Instance() const override { return instance_; }

    // Where a name key and an address are indexed: one of a fixed number of hashes, so
    // that each stays in Redis's compact encoding (exposed for the tests and the bench).
    static std::string NameBucket(std::string_view key);
    static std::string AddressBucket(std::string_view addr);

  private:
    enum class State { kDown, kStarting, kReady };
    struct Conn {
        RedisStore* owner = nullptr;
        bool subscriber = false;
        redisAsyncContext* ctx = nullptr;
        bool want_read = false;
        bool want_write = false;
        State state = State::kDown;
        bool failed = false;  // a step of the start-up failed: drop and try again
        int starting = 0;     // start-up answers still awaited
        double next_try = 0;
        double pause = 0;
        double since = 0;         // when the connection was begun
        std::deque<double> sent;  // when each awaited request was written
    };
    struct Call;

    static void OnReply(redisAsyncContext* ctx, void* reply, void* priv);
    static void OnMessage(redisAsyncContext* ctx, void* reply, void* priv);
    static void AddRead(void* priv);
    static void DelRead(void* priv);
    static void AddWrite(void* priv);
    static void DelWrite(void* priv);
    static void Cleanup(void* priv);

    void Connect(Conn& c, double now);
    void Drop(Conn& c, const std::string& why);
    void StartUp(Conn& c);
    void StartStep(Conn& c, std::vector<std::string> args, std::function<bool(redisReply*)> check);
    bool Command(Conn& c, const std::vector<std::string>& args,
                 std::function<void(redisReply*)> done);
    bool Script(int which, const std::vector<std::string>& keys,
                const std::vector<std::string>& args, std::function<void(redisReply*)> done);
    void Warn(const std::string& line);
    void Message(redisReply* reply);

    StoreConfig config_;
    uint32_t id_floor_;
    LogFn log_;
    JoinFn on_join_;
    std::function<void()> on_return_;
    bool ever_ready_ = false;
    std::string instance_;
    std::string channel_prefix_;
    Conn cmd_;
    Conn sub_;
    std::vector<std::string> shas_;
    double now_ = 0;
    double last_warn_ = -1e9;
    uint64_t warns_held_ = 0;
    double next_ping_ = 0;
    double next_sweep_ = 0;
    std::string sweep_cursor_ = "0";
    bool was_ready_ = false;
};

}  // namespace rendezvous
