// The rendezvous protocol as a pure state machine: a datagram, its sender and the time
// go in, the datagrams to send (and log lines) come out. No sockets, no files, no clock
// here, so that tests and the fuzzer drive it directly; ServerLoop wraps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/HostTable.h"

namespace rendezvous {

// Ids this server hands out stay below the range the app uses for its own random ids.
constexpr uint32_t kFirstId = 1;
constexpr uint32_t kIdLimit = 0xF0000000u;  // first id never issued

// Message codes of the exchange with devices.
enum Code : uint8_t {
    kIdRequest = 1,
    kRegister = 2,
    kJoin = 3,
    kAccept = 4,
    kError = 5,
    kNameInUse = 6,
    kPing = 7,
    kPingRefused = 8,
    kJoinViaServer = 9,
    kClose = 32,
    kNoHost = 37,
};

// One side of a datagram. `local` is this server's address that the datagram reached
// (empty when unknown); answers leave from it so that they come from where the device
// sent to.
struct Peer {
    std::string addr;
    uint16_t port = 0;
    std::string local;
};

struct Outgoing {
    Peer to;
    std::vector<uint8_t> data;
};

struct Output {
    std::vector<Outgoing> send;
    std::vector<std::string> log;
    void Clear() {
        send.clear();
        log.clear();
    }
};

struct Limits {
    double expire_seconds = 30;
    // Datagrams sent to one IP address; a household or café shares one address.
    double answers_per_second = 500;
    double answer_burst = 1000;
    // New ids for one IP address, and for everybody together: the id space is large but
    // not endless, and an id request costs the server a state write now and then. The
    // total is shared fairly between source networks (/24): each network that asked
    // lately may hold at most an equal part of `id_burst_total` in recent use, so a
    // flood from a few networks leaves the others their part.
    double ids_per_second = 20;
    double id_burst = 100;
    double ids_per_second_total = 1000;
    double id_burst_total = 5000;
    // Live registrations: for one IP address (many devices can share one behind a NAT)
    // and for the whole server. Registrations beyond either get 5.
    size_t hosts_per_address = 32;
    size_t max_hosts = 50000;
    // Addresses (and networks) whose rate buckets are kept. When the table is full, new
    // addresses share one bucket, so a spray of forged sources cannot grow memory.
    size_t max_tracked = 100000;
    // Event lines (registrations, joins, closes, expiries) per second and in a burst;
    // beyond that, and for every refusal, lines are counted and summarised.
    double log_lines_per_second = 20;
    double log_burst = 200;
    double log_summary_seconds = 10;
};

// A registry shared by several instances of this server, so that they answer as one
// service: the id counter, the registrations and the per-address count live there.
// Every call answers through its callback, later, on the thread of the loop that
// drives the store (or at once when the store cannot be asked). The handler never waits
// for it: a datagram that needs the store is answered when the store has answered.
class SharedStore {
  public:
    virtual ~SharedStore() = default;

    // A fresh id, never issued before by any instance; 0 when every id below kIdLimit
    // has been issued. `ok` false: the store could not be asked.
    using IdDone = std::function<void(bool ok, uint32_t id)>;
    virtual void NewId(IdDone done) = 0;

    // A registration (or, with `keep_alive`, the renewal of one this instance holds,
    // recreated if the store lost it): exactly one of two concurrent claims of a name wins.
    struct Claim {
        uint32_t id = 0;
        std::string name;  // trimmed, as registered
        std::string key;   // NameKey(name)
        Peer host;
        bool keep_alive = false;
        bool offered = true;  // for a keep-alive: whether the name is still offered
        double expire_seconds = 30;
        size_t hosts_per_address = 32;
    };
    enum class Verdict {
        kAccepted,   // new registration
        kRenewed,    // the same id from the same address
        kReplaced,   // the same address's registration of the name under another id
        kNameInUse,  // another live host holds the name
        kIdElsewhere,
        kAddressFull,
        kLost,  // a keep-alive's registration now belongs to another host or instance
        kUnavailable,
    };
    using ClaimDone = std::function<void(Verdict verdict, uint32_t replaced_id)>;
    virtual void Register(const Claim& claim, ClaimDone done) = 0;

    // Withdraws the offer of a registration made through this instance (`whole` false,
    // a close) or removes it (`whole` true, an expiry). Nothing is answered.
    virtual void Release(uint32_t id, const std::string& key, const Peer& host, bool whole) = 0;

    // The offered host of an id (`key` empty) or of a name key.
    struct Found {
        bool ok = false;     // the store answered
        bool found = false;  // and a host is offered under it
        uint32_t id = 0;
        std::string name;
        Peer host;
        std::string instance;  // the instance it registered through
    };
    using FindDone = std::function<void(const Found&)>;
    virtual void Find(uint32_t id, const std::string& key, FindDone done) = 0;

    // Asks `instance` to tell its host `id` at `host` that `client` wants to join.
    virtual void TellJoin(const std::string& instance, uint32_t id, const Peer& host,
                          const Peer& client) = 0;
    // This instance's own name in the store.
    virtual const std::string& Instance() const = 0;
};

class Rendezvous {
  public:
    explicit Rendezvous(Limits limits);

    // Shares ids and registrations through `store` from now on; answers that complete
    // later are appended to `sink` (the loop sends them). Without a store the handler
    // keeps everything itself.
    void UseStore(SharedStore* store, Output* sink);
    // Another instance's client asks to join a host registered through this one: the
    // host hears it from here, the address it registered with.
    void OnRemoteJoin(uint32_t id, const Peer& host, const Peer& client, Output& out);
    // Writes every registration held here to the store again at its next keep-alive.
    void RewriteToStore();

    // Gives this server the ids [first, end) to hand out. Whoever owns the persistent
    // state records `end` before granting, so no id can be handed out twice.
    void GrantIds(uint32_t first, uint32_t end);
    uint32_t IdsLeft() const { return id_end_ - id_next_; }
    uint32_t NextId() const { return id_next_; }

    // Handles one datagram; answers and log lines are appended to `out`. `now` is in
    // seconds on any clock that does not go backwards (a step back is treated as no
    // time passing).
    void Handle(const uint8_t* data, size_t size, const Peer& from, double now, Output& out);
    // Forgets hosts whose keep-alives stopped. Handle does this too; the loop calls it
    // when no datagram comes so that expiries are logged on time.
    void Expire(double now, Output& out);
    // When the next host expires, if any host is known.
    std::optional<double> NextExpiry() const;

    size_t HostCount() const { return hosts_.Size(); }
    size_t BucketCount() const { return buckets_.size(); }
    size_t NetworkCount() const { return nets_.size(); }
    // Live registrations made from this IP address.
    size_t HostsAt(const std::string& addr) const;
    // True when the indexes agree with each other; used by tests and the fuzzer.
    bool Consistent() const;

  private:
    struct Bucket {
        double answers = 0;
        double ids = 0;
        double stamp = 0;
        std::list<std::string>::iterator age;
    };
    // Ids recently taken by one source network, decaying with the time constant of the
    // total id burst.
    struct Net {
        double used = 0;
        double stamp = 0;
        std::list<uint32_t>::iterator age;
    };
    // What was not written line by line since the last summary.
    struct Quiet {
        uint64_t refused_address = 0;  // over the per-address registration limit
        uint64_t refused_full = 0;     // the server held max_hosts
        uint64_t suppressed = 0;       // event lines over the log rate
        std::string last_refused;      // the endpoint of the latest refusal
        double since = 0;
    };

    void OnIdRequest(const Peer& from, Output& out);
    void OnRegister(std::string_view body, const Peer& from, Output& out);
    void OnPing(std::string_view body, const Peer& from, Output& out);
    void OnJoin(std::string_view body, const Peer& from, Output& out);
    void OnClose(std::string_view body, const Peer& from, Output& out);
    // The same requests when a store shares the registry.
    void OnSharedIdRequest(const Peer& from, Output& out);
    void OnSharedRegister(uint32_t id, std::string name, const Peer& from, Output& out);
    void OnSharedJoin(uint32_t id, std::string key, const Peer& from, Output& out);
    void Accepted(uint32_t id, std::string name, std::string key, const Peer& from, bool renewal,
                  uint32_t replaced, Output& out);
    void KeepInStore(Host& h);
    double StoreExpiry() const;
    void TellHost(Host& h, const Peer& client, Output& out);

    void Send(const Peer& to, uint8_t code, Output& out);
    void Send(const Peer& to, std::vector<uint8_t> data, Output& out);
    Bucket& BucketFor(const std::string& addr);
    void Refill(Bucket& b);
    bool TakeAnswer(const std::string& addr);
    bool TakeId(const std::string& addr);
    Net& NetFor(uint32_t net);
    void DropIdleBuckets();
    void Note(std::string line, Output& out);
    void Refuse(bool full, const Peer& from, Output& out);
    void Summarise(bool force, Output& out);

    Host* Find(uint32_t id);
    Host* FindOffered(const std::string& key);
    Host& Create(uint32_t id, const Peer& from);
    static Peer PeerOf(const Host& h);
    static bool SameEndpoint(const Host& h, const Peer& p);
    void Offer(Host& h, const std::string& name);
    void Withdraw(Host& h);
    void Touch(Host& h);
    void Forget(Host& h);

    Limits limits_;
    double now_ = 0;
    uint32_t id_next_ = 0;
    uint32_t id_end_ = 0;

    HostTable hosts_;
    std::unordered_map<uint32_t, uint32_t> hosts_at_;  // live registrations per IP
    std::unordered_map<std::string, Bucket> buckets_;
    std::list<std::string> bucket_age_;  // least recently used first
    Bucket overflow_;                    // shared by addresses beyond max_tracked
    std::unordered_map<uint32_t, Net> nets_;
    std::list<uint32_t> net_age_;  // least recently used first
    Net overflow_net_;
    double log_tokens_ = 0;
    double log_stamp_ = 0;
    Quiet quiet_;
    bool full_logged_ = false;
    SharedStore* store_ = nullptr;
    Output* sink_ = nullptr;
    bool store_exhausted_logged_ = false;
};

// True for an address this server may send to: a dotted quad that is not unspecified
// (0.0.0.0/8), multicast or reserved (224.0.0.0 and above, which holds the limited
// broadcast), nor the loopback network's broadcast.
bool Answerable(std::string_view addr);
// Peer text as it goes into the log: in double quotes, with quotes and backslashes
// escaped and every byte outside printable ASCII written as \xNN.
std::string Quote(std::string_view text);

// The log line of a server that has issued every id it may.
std::string ExhaustedLine();

// Parsers of the fixed-width fields, shared with the tests.
// Exactly 10 decimal digits of a non-zero 32-bit id.
std::optional<uint32_t> ParseIdField(std::string_view field);
// Exactly 20 bytes of UTF-8 without control characters, not all spaces; returns them trimmed.
std::optional<std::string> ParseNameField(std::string_view field);
// The key under which names compare: trimmed, ASCII letters folded to lower case.
std::string NameKey(std::string_view name);

}  // namespace rendezvous
