#include "server/RedisStore.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace rendezvous {

namespace {

// A request unanswered this long means the store hangs: the connection is dropped.
constexpr double kRequestTimeout = 2.0;
// A connection (with its start-up) that takes longer than this is given up.
constexpr double kConnectTimeout = 2.0;
// Pauses between attempts to reach the store: doubling from the first to the last.
constexpr double kFirstPause = 0.1;
constexpr double kLastPause = 5.0;
// An idle connection is asked this often whether the store is still there.
constexpr double kPingEvery = 1.0;
// The store is swept this often, this many of its keys at a time (a pass over the keys of
// a million registrations takes each instance about ten minutes).
constexpr double kSweepEvery = 1.0;
constexpr int kSweepKeys = 64;
// Requests in flight beyond this fail at once: a flood cannot grow the queue without end.
constexpr size_t kMaxInFlight = 100000;
// Fixed numbers of hashes for names and addresses. With a million registrations each holds
// about 60 entries, under Redis's default of 128 for the compact (listpack) encoding.
constexpr uint32_t kBuckets = 16384;

// Shared by every script: the store's own clock in tenths of a second (so instances never
// compare clocks), and the registration records. A record lives in the hash of its id's
// block of 128 ids, under the id's place in the block, as
// "<expiry> <addr>:<port> <instance> <offered 0|1><name>" (at most 63 bytes, under the
// listpack's 64-byte value limit). A record past its expiry counts as absent and is
// removed where it is met; the name and address indexes are checked against the records
// when read, so an entry left behind by a failed instance misleads nobody.
constexpr const char* kPrelude = R"lua(
local P = 'tavlio:'
local t = redis.call('TIME')
local now = (tonumber(t[1]) - 1577836800) * 10 + math.floor(tonumber(t[2]) / 100000)
local function rkey(i) return P .. 'r:' .. tostring(math.floor(i / 128)) end
local function rfield(i) return tostring(i % 128) end
local function live(i)
  local v = redis.call('HGET', rkey(i), rfield(i))
  if not v then return nil end
  local exp, a, p, n, o, nm = string.match(v, '^(%d+) ([%d%.]+):(%d+) (%x+) ([01])(.*)$')
  if not exp or tonumber(exp) <= now then
    redis.call('HDEL', rkey(i), rfield(i))
    return nil
  end
  return {exp = tonumber(exp), addr = a, ep = a .. ':' .. p, inst = n, offered = o == '1',
          name = nm}
end
local function put(i, exp, ep, inst, offered, name)
  redis.call('HSET', rkey(i), rfield(i),
             string.format('%d %s %s %s%s', exp, ep, inst, offered and '1' or '0', name))
end
)lua";

// KEYS[1] the counter. ARGV: the floor, the first id never issued.
constexpr const char* kNewId = R"lua(
local v = tonumber(redis.call('GET', KEYS[1]) or '0')
local floor = tonumber(ARGV[1])
if v < floor - 1 then v = floor - 1 end
if v + 1 >= tonumber(ARGV[2]) then return 0 end
redis.call('SET', KEYS[1], string.format('%d', v + 1))
return v + 1
)lua";

// KEYS[1] the name's hash, KEYS[2] the address's hash.
// ARGV: id, name key, name, addr, port, instance, lifetime (tenths), per-address limit,
// keep-alive (1/0), offered (1/0).
constexpr const char* kRegister = R"lua(
local id = tonumber(ARGV[1])
local key, name, addr, inst = ARGV[2], ARGV[3], ARGV[4], ARGV[6]
local ep = addr .. ':' .. ARGV[5]
local ttl, limit = tonumber(ARGV[7]), tonumber(ARGV[8])
local keep, offered = ARGV[9] == '1', ARGV[10] == '1'
local mine = live(id)
if mine and mine.ep ~= ep then return keep and 'lost' or 'elsewhere' end
if keep and mine then
  if mine.inst ~= inst then return 'lost' end
  put(id, now + ttl, ep, inst, mine.offered, mine.name)
  return 'renewed'
end
local replaced = 0
if offered then
  local hid = tonumber(redis.call('HGET', KEYS[1], key) or '0')
  if hid ~= id and hid ~= 0 then
    local h = live(hid)
    if h and h.offered and string.lower(h.name) == key then
      if keep or h.ep ~= ep then return keep and 'lost' or 'name' end
      replaced = hid
    end
  end
end
if not mine then
  local kept = {}
  for s in string.gmatch(redis.call('HGET', KEYS[2], addr) or '', '%d+') do
    local i = tonumber(s)
    if i ~= id and i ~= replaced then
      local r = live(i)
      if r and r.addr == addr then kept[#kept + 1] = s end
    end
  end
  if replaced == 0 and #kept >= limit then return keep and 'lost' or 'full' end
  kept[#kept + 1] = ARGV[1]
  redis.call('HSET', KEYS[2], addr, table.concat(kept, ' '))
end
if replaced ~= 0 then redis.call('HDEL', rkey(replaced), rfield(replaced)) end
put(id, now + ttl, ep, inst, offered, name)
if offered then redis.call('HSET', KEYS[1], key, ARGV[1]) end
if replaced ~= 0 then return 'replaced ' .. tostring(replaced) end
if mine then return 'renewed' end
return 'accepted'
)lua";

// KEYS[1] the name's hash, KEYS[2] the address's hash.
// ARGV: id, name key, addr, port, instance, whole (1: remove, 0: withdraw the offer).
constexpr const char* kRelease = R"lua(
local id = tonumber(ARGV[1])
local r = live(id)
if not r or r.ep ~= ARGV[3] .. ':' .. ARGV[4] or r.inst ~= ARGV[5] then return 0 end
if tonumber(redis.call('HGET', KEYS[1], ARGV[2]) or '0') == id then
  redis.call('HDEL', KEYS[1], ARGV[2])
end
if ARGV[6] ~= '1' then
  put(id, r.exp, r.ep, r.inst, false, r.name)
  return 1
end
redis.call('HDEL', rkey(id), rfield(id))
local kept = {}
for s in string.gmatch(redis.call('HGET', KEYS[2], ARGV[3]) or '', '%d+') do
  if tonumber(s) ~= id then kept[#kept + 1] = s end
end
if #kept == 0 then
  redis.call('HDEL', KEYS[2], ARGV[3])
else
  redis.call('HSET', KEYS[2], ARGV[3], table.concat(kept, ' '))
end
return 1
)lua";

// By id: no keys, ARGV id and ''. By name: KEYS[1] the name's hash, ARGV '0' and the key.
// Returns id, addr:port, instance and name of the offered host, or nil.
constexpr const char* kFind = R"lua(
local id = tonumber(ARGV[1])
if id == 0 then id = tonumber(redis.call('HGET', KEYS[1], ARGV[2]) or '0') end
if id == 0 then return false end
local r = live(id)
if not r or not r.offered then return false end
if ARGV[2] ~= '' and string.lower(r.name) ~= ARGV[2] then return false end
return {tostring(id), r.ep, r.inst, r.name}
)lua";

// ARGV: the scan's cursor, how many keys to look at. Removes what the readers would skip
// anyway (records past their expiry, index entries that no live record backs), so that the
// registrations of an instance that failed do not stay in the store's memory. Returns the
// next cursor.
constexpr const char* kSweep = R"lua(
local res = redis.call('SCAN', ARGV[1], 'MATCH', P .. '[rna]:*', 'COUNT', ARGV[2])
for _, k in ipairs(res[2]) do
  local kind = string.sub(k, #P + 1, #P + 1)
  local all = redis.call('HGETALL', k)
  for j = 1, #all, 2 do
    local f, v = all[j], all[j + 1]
    if kind == 'r' then
      local exp = tonumber(string.match(v, '^(%d+) '))
      if not exp or exp <= now then redis.call('HDEL', k, f) end
    elseif kind == 'n' then
      local i = tonumber(v)
      local r = i and live(i)
      if not r or not r.offered or string.lower(r.name) ~= f then redis.call('HDEL', k, f) end
    else
      local kept = {}
      for s in string.gmatch(v, '%d+') do
        local r = live(tonumber(s))
        if r and r.addr == f then kept[#kept + 1] = s end
      end
      local left = table.concat(kept, ' ')
      if left == '' then
        redis.call('HDEL', k, f)
      elseif left ~= v then
        redis.call('HSET', k, f, left)
      end
    end
  end
end
return res[1]
)lua";

enum Script { kScriptNewId, kScriptRegister, kScriptRelease, kScriptFind, kScriptSweep, kScripts };

const char* ScriptBody(int which) {
    switch (which) {
        case kScriptNewId:
            return kNewId;
        case kScriptRegister:
            return kRegister;
        case kScriptRelease:
            return kRelease;
        case kScriptSweep:
            return kSweep;
        default:
            return kFind;
    }
}

uint32_t Fnv1a(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

std::string ReplyText(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS &&
               r->type != REDIS_REPLY_ERROR))
        return {};
    return std::string(r->str, r->len);
}

// "a.b.c.d:port" into a peer; false for anything else.
bool SplitEndpoint(const std::string& ep, Peer& p) {
    auto colon = ep.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= ep.size()) return false;
    char* end = nullptr;
    long port = std::strtol(ep.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port <= 0 || port > 65535) return false;
    p.addr = ep.substr(0, colon);
    p.port = static_cast<uint16_t>(port);
    return true;
}

std::string Tenths(double seconds) {
    return std::to_string(std::max<long long>(1, static_cast<long long>(seconds * 10 + 0.5)));
}

}  // namespace

std::optional<StoreConfig> ParseStoreAddress(std::string_view url, std::string& error) {
    constexpr std::string_view kScheme = "redis://";
    if (url.substr(0, kScheme.size()) != kScheme) {
        error = "the store must be given as redis://HOST:PORT[/DB]";
        return std::nullopt;
    }
    std::string_view rest = url.substr(kScheme.size());
    if (rest.find('@') != std::string_view::npos) {
        error =
            "no password in the store's address (it would show in the process list); "
            "use --store-password-file or TAVLIO_STORE_PASSWORD";
        return std::nullopt;
    }
    StoreConfig cfg;
    auto slash = rest.find('/');
    std::string_view where = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        std::string db(rest.substr(slash + 1));
        char* end = nullptr;
        long n = std::strtol(db.c_str(), &end, 10);
        if (db.empty() || *end != '\0' || n < 0 || n > 1000000) {
            error = "bad database number in the store's address";
            return std::nullopt;
        }
        cfg.db = static_cast<int>(n);
    }
    auto colon = where.rfind(':');
    cfg.host = std::string(where.substr(0, colon));
    if (colon != std::string_view::npos) {
        std::string port(where.substr(colon + 1));
        char* end = nullptr;
        long n = std::strtol(port.c_str(), &end, 10);
        if (port.empty() || *end != '\0' || n <= 0 || n > 65535) {
            error = "bad port in the store's address";
            return std::nullopt;
        }
        cfg.port = static_cast<uint16_t>(n);
    }
    if (cfg.host.empty()) {
        error = "no host in the store's address";
        return std::nullopt;
    }
    return cfg;
}

struct RedisStore::Call {
    Conn* conn;
    std::function<void(redisReply*)> done;
};

RedisStore::RedisStore(StoreConfig config, uint32_t id_floor, LogFn log)
    : config_(std::move(config)), id_floor_(std::max<uint32_t>(id_floor, 1)), log_(std::move(log)) {
    // A name no other instance picks: what the store's records and channels call this one.
    std::random_device rd;
    char name[16];
    std::snprintf(name, sizeof(name), "%08x", rd());
    instance_ = name;
    channel_prefix_ = "tavlio:" + std::to_string(config_.db) + ":join:";
    cmd_.owner = sub_.owner = this;
    sub_.subscriber = true;
    shas_.resize(kScripts);
}

RedisStore::~RedisStore() {
    for (Conn* c : {&cmd_, &sub_}) {
        if (c->ctx) redisAsyncFree(c->ctx);
    }
}

std::string RedisStore::NameBucket(std::string_view key) {
    return "tavlio:n:" + std::to_string(Fnv1a(key) % kBuckets);
}

std::string RedisStore::AddressBucket(std::string_view addr) {
    return "tavlio:a:" + std::to_string(Fnv1a(addr) % kBuckets);
}

bool RedisStore::Ready() const {
    return cmd_.state == State::kReady && sub_.state == State::kReady;
}

size_t RedisStore::InFlight() const {
    return cmd_.sent.size();
}

// Trouble with the store is logged at most once a second; what was held back is counted
// in the next line.
void RedisStore::Warn(const std::string& line) {
    if (now_ - last_warn_ < 1.0) {
        ++warns_held_;
        return;
    }
    std::string text = "store: " + line;
    if (warns_held_ > 0) text += " (" + std::to_string(warns_held_) + " more such lines held back)";
    log_(text);
    warns_held_ = 0;
    last_warn_ = now_;
}

void RedisStore::AddRead(void* priv) {
    static_cast<Conn*>(priv)->want_read = true;
}
void RedisStore::DelRead(void* priv) {
    static_cast<Conn*>(priv)->want_read = false;
}
void RedisStore::AddWrite(void* priv) {
    static_cast<Conn*>(priv)->want_write = true;
}
void RedisStore::DelWrite(void* priv) {
    static_cast<Conn*>(priv)->want_write = false;
}
// hiredis frees a context by itself when the connection breaks; this is the one hook it
// calls on every way out.
void RedisStore::Cleanup(void* priv) {
    Conn* c = static_cast<Conn*>(priv);
    c->ctx = nullptr;
    c->want_read = c->want_write = false;
    c->sent.clear();
    RedisStore& store = *c->owner;
    c->next_try = store.now_ + c->pause;
    if (c->state == State::kReady) {
        store.Warn("connection lost; reconnecting");
    } else if (c->state == State::kStarting) {
        store.Warn("cannot reach " + store.config_.host + ":" + std::to_string(store.config_.port) +
                   "; trying again");
    }
    c->state = State::kDown;
    c->pause = std::min(kLastPause, std::max(kFirstPause, c->pause * 2));
}

void RedisStore::Connect(Conn& c, double now) {
    c.failed = false;
    c.starting = 0;
    c.since = now;
    c.sent.clear();
    redisAsyncContext* ctx = redisAsyncConnect(config_.host.c_str(), config_.port);
    if (!ctx) {
        Warn("cannot make a connection");
        c.next_try = now + std::max(kFirstPause, c.pause);
        return;
    }
    if (ctx->err) {
        Warn(std::string("cannot reach ") + config_.host + ":" + std::to_string(config_.port) +
             ": " + ctx->errstr);
        redisAsyncFree(ctx);
        c.next_try = now + c.pause;
        c.pause = std::min(kLastPause, std::max(kFirstPause, c.pause * 2));
        return;
    }
    c.ctx = ctx;
    c.state = State::kStarting;
    ctx->ev.data = &c;
    ctx->ev.addRead = AddRead;
    ctx->ev.delRead = DelRead;
    ctx->ev.addWrite = AddWrite;
    ctx->ev.delWrite = DelWrite;
    ctx->ev.cleanup = Cleanup;
    // Connecting is complete when the socket becomes writable.
    c.want_write = true;
    StartUp(c);
}

// Writes the start-up requests at once (they go when the connection is made): the
// password, the database, and the scripts or the subscription. The connection counts as
// ready when every answer has come and none was an error.
void RedisStore::StartUp(Conn& c) {
    if (!config_.password.empty()) {
        StartStep(c, {"AUTH", config_.password},
                  [](redisReply* r) { return r && r->type != REDIS_REPLY_ERROR; });
    }
    if (config_.db != 0 && !c.subscriber) {
        StartStep(c, {"SELECT", std::to_string(config_.db)},
                  [](redisReply* r) { return r && r->type != REDIS_REPLY_ERROR; });
    }
    if (!c.subscriber) {
        for (int i = 0; i < kScripts; ++i) {
            StartStep(c, {"SCRIPT", "LOAD", std::string(kPrelude) + ScriptBody(i)},
                      [this, i](redisReply* r) {
                          if (!r || r->type != REDIS_REPLY_STRING) return false;
                          shas_[static_cast<size_t>(i)] = ReplyText(r);
                          return true;
                      });
        }
        return;
    }
    // The subscription's callback stays for every message of the channel.
    const std::string channel = channel_prefix_ + instance_;
    const char* argv[] = {"SUBSCRIBE", channel.c_str()};
    const size_t lens[] = {9, channel.size()};
    ++c.starting;
    if (redisAsyncCommandArgv(c.ctx, OnMessage, &c, 2, argv, lens) != REDIS_OK) c.failed = true;
}

void RedisStore::StartStep(Conn& c, std::vector<std::string> args,
                           std::function<bool(redisReply*)> check) {
    ++c.starting;
    Conn* conn = &c;
    bool sent = Command(c, args, [this, conn, check = std::move(check)](redisReply* r) {
        if (!r) return;  // the connection is going; its clean-up follows
        if (!check(r)) {
            if (!conn->failed)
                Warn("start-up refused by the store: " +
                     (r && r->type == REDIS_REPLY_ERROR ? ReplyText(r) : std::string("no answer")));
            conn->failed = true;
        }
        if (--conn->starting == 0 && !conn->failed) {
            conn->state = State::kReady;
            conn->pause = 0;
        }
    });
    if (!sent) c.failed = true;
}

void RedisStore::OnMessage(redisAsyncContext* ctx, void* reply, void* priv) {
    (void)ctx;
    Conn* c = static_cast<Conn*>(priv);
    auto* r = static_cast<redisReply*>(reply);
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 3) return;
    const std::string kind = ReplyText(r->element[0]);
    if (kind == "subscribe") {
        if (c->ctx && --c->starting == 0 && !c->failed) {
            c->state = State::kReady;
            c->pause = 0;
        }
    } else if (kind == "message") {
        c->owner->Message(r->element[2]);
    }
}

// "<id> <host addr> <host port> <client addr> <client port>" from another instance.
void RedisStore::Message(redisReply* payload) {
    const std::string text = ReplyText(payload);
    char host[64], client[64];
    unsigned long id = 0;
    unsigned host_port = 0, client_port = 0;
    if (std::sscanf(text.c_str(), "%lu %63s %u %63s %u", &id, host, &host_port, client,
                    &client_port) != 5 ||
        id == 0 || id > 0xFFFFFFFFul || host_port == 0 || host_port > 65535 || client_port == 0 ||
        client_port > 65535)
        return;
    if (on_join_)
        on_join_(static_cast<uint32_t>(id), Peer{host, static_cast<uint16_t>(host_port), ""},
                 Peer{client, static_cast<uint16_t>(client_port), ""});
}

void RedisStore::OnReply(redisAsyncContext* ctx, void* reply, void* priv) {
    (void)ctx;
    Call* call = static_cast<Call*>(priv);
    if (!call->conn->sent.empty()) call->conn->sent.pop_front();
    call->done(static_cast<redisReply*>(reply));
    delete call;
}

bool RedisStore::Command(Conn& c, const std::vector<std::string>& args,
                         std::function<void(redisReply*)> done) {
    if (!c.ctx || c.sent.size() >= kMaxInFlight) return false;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* call = new Call{&c, std::move(done)};
    if (redisAsyncCommandArgv(c.ctx, OnReply, call, static_cast<int>(argv.size()), argv.data(),
                              lens.data()) != REDIS_OK) {
        delete call;
        return false;
    }
    c.sent.push_back(now_);
    return true;
}

// A script, if the store is ready; otherwise `done` hears of the failure at once.
bool RedisStore::Script(int which, const std::vector<std::string>& keys,
                        const std::vector<std::string>& args,
                        std::function<void(redisReply*)> done) {
    if (Ready()) {
        std::vector<std::string> argv{"EVALSHA", shas_[static_cast<size_t>(which)],
                                      std::to_string(keys.size())};
        argv.insert(argv.end(), keys.begin(), keys.end());
        argv.insert(argv.end(), args.begin(), args.end());
        if (Command(cmd_, argv, done)) return true;
    }
    done(nullptr);
    return false;
}

void RedisStore::NewId(IdDone done) {
    Script(kScriptNewId, {"tavlio:id"}, {std::to_string(id_floor_), std::to_string(kIdLimit)},
           [done = std::move(done)](redisReply* r) {
               if (!r || r->type != REDIS_REPLY_INTEGER || r->integer < 0 ||
                   r->integer >= static_cast<long long>(kIdLimit)) {
                   done(false, 0);
                   return;
               }
               done(true, static_cast<uint32_t>(r->integer));
           });
}

void RedisStore::Register(const Claim& claim, ClaimDone done) {
    Script(kScriptRegister, {NameBucket(claim.key), AddressBucket(claim.host.addr)},
           {std::to_string(claim.id), claim.key, claim.name, claim.host.addr,
            std::to_string(claim.host.port), instance_, Tenths(claim.expire_seconds),
            std::to_string(claim.hosts_per_address), claim.keep_alive ? "1" : "0",
            claim.offered ? "1" : "0"},
           [done = std::move(done)](redisReply* r) {
               const std::string v = ReplyText(r);
               if (!r || r->type != REDIS_REPLY_STRING) {
                   done(Verdict::kUnavailable, 0);
               } else if (v == "accepted") {
                   done(Verdict::kAccepted, 0);
               } else if (v == "renewed") {
                   done(Verdict::kRenewed, 0);
               } else if (v.rfind("replaced ", 0) == 0) {
                   done(Verdict::kReplaced,
                        static_cast<uint32_t>(std::strtoul(v.c_str() + 9, nullptr, 10)));
               } else if (v == "name") {
                   done(Verdict::kNameInUse, 0);
               } else if (v == "elsewhere") {
                   done(Verdict::kIdElsewhere, 0);
               } else if (v == "full") {
                   done(Verdict::kAddressFull, 0);
               } else if (v == "lost") {
                   done(Verdict::kLost, 0);
               } else {
                   done(Verdict::kUnavailable, 0);
               }
           });
}

void RedisStore::Release(uint32_t id, const std::string& key, const Peer& host, bool whole) {
    Script(kScriptRelease, {NameBucket(key), AddressBucket(host.addr)},
           {std::to_string(id), key, host.addr, std::to_string(host.port), instance_,
            whole ? "1" : "0"},
           [](redisReply*) {});
}

void RedisStore::Find(uint32_t id, const std::string& key, FindDone done) {
    std::vector<std::string> keys;
    if (id == 0) keys.push_back(NameBucket(key));
    Script(kScriptFind, keys, {std::to_string(id), key}, [done = std::move(done)](redisReply* r) {
        Found f;
        f.ok = r && (r->type == REDIS_REPLY_NIL || r->type == REDIS_REPLY_ARRAY);
        if (f.ok && r->type == REDIS_REPLY_ARRAY && r->elements == 4) {
            const unsigned long id = std::strtoul(ReplyText(r->element[0]).c_str(), nullptr, 10);
            f.found =
                id > 0 && id <= 0xFFFFFFFFul && SplitEndpoint(ReplyText(r->element[1]), f.host);
            f.id = static_cast<uint32_t>(id);
            f.instance = ReplyText(r->element[2]);
            f.name = ReplyText(r->element[3]);
        }
        done(f);
    });
}

void RedisStore::TellJoin(const std::string& instance, uint32_t id, const Peer& host,
                          const Peer& client) {
    if (!Ready()) return;
    Command(cmd_,
            {"PUBLISH", channel_prefix_ + instance,
             std::to_string(id) + " " + host.addr + " " + std::to_string(host.port) + " " +
                 client.addr + " " + std::to_string(client.port)},
            [](redisReply*) {});
}

void RedisStore::AddPollFds(std::vector<pollfd>& fds) const {
    for (const Conn* c : {&cmd_, &sub_}) {
        if (!c->ctx) continue;
        short events = 0;
        if (c->want_read) events |= POLLIN;
        if (c->want_write) events |= POLLOUT;
        fds.push_back({c->ctx->c.fd, events, 0});
    }
}

void RedisStore::HandlePoll(const pollfd* fds, size_t count, double now) {
    now_ = std::max(now_, now);
    size_t at = 0;
    for (Conn* c : {&cmd_, &sub_}) {
        if (!c->ctx) continue;
        if (at >= count) return;
        const pollfd& p = fds[at++];
        if (p.fd != c->ctx->c.fd) continue;
        if (p.revents & (POLLIN | POLLERR | POLLHUP)) redisAsyncHandleRead(c->ctx);
        // The read may have found the connection closed and freed the context.
        if (c->ctx && (p.revents & (POLLOUT | POLLERR))) redisAsyncHandleWrite(c->ctx);
    }
}

void RedisStore::Drop(Conn& c, const std::string& why) {
    if (!c.ctx) return;
    Warn(why);
    c.state = State::kDown;  // said already: the clean-up need not say it again
    redisAsyncFree(c.ctx);   // every awaiting callback hears "no answer"
}

void RedisStore::Tick(double now) {
    now_ = std::max(now_, now);
    for (Conn* c : {&cmd_, &sub_}) {
        if (!c->ctx) {
            if (now_ >= c->next_try) Connect(*c, now_);
            continue;
        }
        if (c->state == State::kStarting && (c->failed || now_ - c->since > kConnectTimeout)) {
            Drop(*c, c->failed ? "start-up failed; trying again"
                               : "no connection to " + config_.host + ":" +
                                     std::to_string(config_.port) + " yet; trying again");
        } else if (!c->sent.empty() && now_ - c->sent.front() > kRequestTimeout) {
            Drop(*c, "no answer for " + std::to_string(static_cast<int>(kRequestTimeout)) +
                         " s; reconnecting");
        }
    }
    // A store that stopped answering is noticed on an idle connection too, and the
    // subscription (which sends nothing) goes with the command connection.
    if (Ready() && now_ >= next_sweep_) {
        next_sweep_ = now_ + kSweepEvery;
        Script(kScriptSweep, {}, {sweep_cursor_, std::to_string(kSweepKeys)},
               [this](redisReply* r) {
                   if (r && r->type == REDIS_REPLY_STRING) sweep_cursor_ = ReplyText(r);
               });
    }
    if (cmd_.state == State::kReady && cmd_.sent.empty() && now_ >= next_ping_) {
        next_ping_ = now_ + kPingEvery;
        Command(cmd_, {"PING"}, [](redisReply*) {});
    }
    if (sub_.ctx && !cmd_.ctx && sub_.state == State::kReady) {
        Drop(sub_, "command connection lost; subscribing again");
    }
    const bool ready = Ready();
    if (ready && !was_ready_) {
        log_("store: connected to " + config_.host + ":" + std::to_string(config_.port) +
             " as instance " + instance_);
        if (ever_ready_ && on_return_) on_return_();
        ever_ready_ = true;
    }
    was_ready_ = ready;
}

double RedisStore::NextTick() const {
    double next = now_ + 1.0;
    for (const Conn* c : {&cmd_, &sub_}) {
        if (!c->ctx) {
            next = std::min(next, c->next_try);
        } else if (c->state == State::kStarting) {
            next = std::min(next, c->since + kConnectTimeout);
        } else if (!c->sent.empty()) {
            next = std::min(next, c->sent.front() + kRequestTimeout);
        }
    }
    return next;
}

}  // namespace rendezvous
