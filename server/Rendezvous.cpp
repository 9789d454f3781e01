#include "server/Rendezvous.h"

#include <algorithm>
#include <cmath>

#include "runtime/Utf8.h"
#include "runtime/Wire.h"

namespace rendezvous {

namespace {

constexpr size_t kIdFieldLen = 10;
constexpr size_t kNameFieldLen = 20;
constexpr char kHex[] = "0123456789abcdef";

// Base64 length of n bytes with padding.
constexpr size_t B64Len(size_t n) {
    return (n + 2) / 3 * 4;
}

// The single text that follows the code, base64-decoded. Anything after the text, a
// missing zero byte or a bad encoding makes the datagram malformed.
std::optional<std::string> ReadBase64Body(rt::ByteReader& r, size_t max_decoded) {
    std::string text;
    if (!r.Text(text) || r.Remaining() != 0 || text.size() > B64Len(max_decoded))
        return std::nullopt;
    return rt::Base64Decode(text);
}

std::string Endpoint(const Peer& p) {
    return p.addr + ":" + std::to_string(p.port);
}

std::optional<uint32_t> ParseIPv4(std::string_view text) {
    uint32_t value = 0;
    if (!ParseAddress(text, value)) return std::nullopt;
    return value;
}

// The numeric address of a peer that has passed Answerable (or the local address, which
// the kernel reports as a dotted quad); 0 for anything else.
uint32_t AddressOf(const std::string& addr) {
    return ParseIPv4(addr).value_or(0);
}

// The /24 network an address belongs to; anything unparsable shares one key.
uint32_t NetworkOf(const std::string& addr) {
    auto ip = ParseIPv4(addr);
    return ip ? *ip >> 8 : 0xFFFFFFFFu;
}

// The id answer: the app reads characters 4 to 13 (counting from 1) as the id's digits
// and needs at least 22 characters.
std::string IdAnswerText(uint32_t id) {
    return "ID:" + rt::IdField(id) + ":tavlio-rdv";
}

// The answer to a client that asked where a host is.
std::vector<uint8_t> WhereAnswer(const Peer& host) {
    rt::ByteWriter w;
    w.U8(kAccept);
    w.Text(host.addr);
    w.U16(host.port);
    return w.Take();
}

}  // namespace

std::string ExhaustedLine() {
    return "ids: every id below " + std::to_string(kIdLimit) +
           " has been issued; id requests get 5";
}

std::optional<uint32_t> ParseIdField(std::string_view field) {
    if (field.size() != kIdFieldLen) return std::nullopt;
    uint64_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

std::optional<std::string> ParseNameField(std::string_view field) {
    if (field.size() != kNameFieldLen) return std::nullopt;
    // Names are in every alphabet: well-formed UTF-8 without control characters.
    for (size_t i = 0; i < field.size();) {
        const size_t at = i;
        const uint32_t c = rt::Utf8Next(field, i);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
        if (c == rt::ReplacementChar && i == at + 1) return std::nullopt;  // not UTF-8
    }
    std::string name = rt::TrimSpaces(field);
    if (name.empty()) return std::nullopt;
    return name;
}

bool Answerable(std::string_view addr) {
    auto ip = ParseIPv4(addr);
    if (!ip) return false;
    const uint32_t first = *ip >> 24;
    return first != 0 && first < 224 && *ip != 0x7FFFFFFFu;
}

std::string Quote(std::string_view text) {
    std::string q = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += ch;
        } else if (c < 0x20 || c > 0x7E) {
            q += "\\x";
            q += kHex[c >> 4];
            q += kHex[c & 15];
        } else {
            q += ch;
        }
    }
    return q + "\"";
}

std::string NameKey(std::string_view name) {
    std::string key = rt::TrimSpaces(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

Rendezvous::Rendezvous(Limits limits) : limits_(limits), log_tokens_(limits.log_burst) {
    overflow_.answers = limits_.answer_burst;
    overflow_.ids = limits_.id_burst;
}

void Rendezvous::UseStore(SharedStore* store, Output* sink) {
    store_ = store;
    sink_ = sink;
}

void Rendezvous::GrantIds(uint32_t first, uint32_t end) {
    first = std::max(first, kFirstId);
    end = std::min(end, kIdLimit);
    // An empty grant (the id space is used up) leaves nothing to hand out, and never
    // lets an earlier, already issued range count as left.
    if (first >= end) first = end = std::max(id_end_, end);
    id_next_ = first;
    id_end_ = end;
}

void Rendezvous::Handle(const uint8_t* data, size_t size, const Peer& from, double now,
                        Output& out) {
    Expire(now, out);
    DropIdleBuckets();
    // An answer to a broadcast, multicast or unspecified source would reach others than
    // the sender (or nobody): such datagrams are not served at all.
    if (from.port == 0 || !Answerable(from.addr)) return;
    rt::ByteReader r(data, size);
    uint8_t code;
    if (!r.U8(code)) return;
    if (code == kIdRequest) {
        if (store_) {
            OnSharedIdRequest(from, out);
        } else {
            OnIdRequest(from, out);
        }
        return;
    }
    // Every other request carries one base64 text; the largest body is id + name.
    auto body = ReadBase64Body(r, kIdFieldLen + kNameFieldLen);
    if (!body) {
        // A registration gets its error answer so that the host stops waiting; any other
        // malformed datagram is dropped.
        if (code == kRegister) Send(from, kError, out);
        return;
    }
    switch (code) {
        case kRegister:
            OnRegister(*body, from, out);
            break;
        case kPing:
            OnPing(*body, from, out);
            break;
        case kJoin:
            OnJoin(*body, from, out);
            break;
        case kClose:
            OnClose(*body, from, out);
            break;
        default:
            break;
    }
}

void Rendezvous::OnIdRequest(const Peer& from, Output& out) {
    if (IdsLeft() == 0) {
        Send(from, kError, out);
        return;
    }
    // Without an answer token nothing would go out anyway: do not spend an id on it.
    if (BucketFor(from.addr).answers < 1 || !TakeId(from.addr)) return;
    uint32_t id = id_next_++;
    rt::ByteWriter w;
    w.U8(kIdRequest);
    w.Text(rt::Base64Encode(IdAnswerText(id)));
    Send(from, w.Take(), out);
}

void Rendezvous::OnRegister(std::string_view body, const Peer& from, Output& out) {
    auto id = body.size() == kIdFieldLen + kNameFieldLen ? ParseIdField(body.substr(0, kIdFieldLen))
                                                         : std::nullopt;
    auto name = id ? ParseNameField(body.substr(kIdFieldLen)) : std::nullopt;
    if (!name) {
        Send(from, kError, out);
        return;
    }
    if (store_) {
        OnSharedRegister(*id, std::move(*name), from, out);
        return;
    }
    Host* h = Find(*id);
    if (h && !SameEndpoint(*h, from)) {
        Send(from, kError, out);  // the id is live at another address
        return;
    }
    std::string key = NameKey(*name);
    Host* holder = FindOffered(key);
    if (holder && holder->id != *id) {
        if (!SameEndpoint(*holder, from)) {
            Send(from, kNameInUse, out);
            return;
        }
    }
    const bool replacing = holder && holder->id != *id;
    if (!h && !replacing) {
        // A new registration: within the address's share and the server's total.
        if (HostsAt(from.addr) >= limits_.hosts_per_address) {
            Refuse(false, from, out);
            return;
        }
        if (hosts_.Size() >= limits_.max_hosts) {
            Refuse(true, from, out);
            return;
        }
    }
    if (replacing) {
        // The same socket registers the name under a new id (the device got a new one):
        // whoever holds the endpoint owns the old registration too.
        Note("replace id=" + rt::IdField(holder->id) + " by id=" + rt::IdField(*id), out);
        Forget(*holder);
    }
    bool renewal = h != nullptr;
    if (!h) h = &Create(*id, from);
    h->local = AddressOf(from.local);
    Offer(*h, *name);
    Touch(*h);
    Note(std::string(renewal ? "renew" : "register") + " id=" + rt::IdField(*id) +
             " name=" + Quote(h->Name()) + " from " + Endpoint(from),
         out);
    Send(from, kAccept, out);
}

void Rendezvous::OnPing(std::string_view body, const Peer& from, Output& out) {
    auto id = ParseIdField(body);
    if (!id) return;
    Host* h = Find(*id);
    if (!h) {
        Send(from, kPingRefused, out);
        return;
    }
    // Only the address that registered keeps a registration alive; to anybody else
    // the server says nothing.
    if (!SameEndpoint(*h, from)) return;
    h->local = AddressOf(from.local);
    Touch(*h);
    // The instance that holds the registration answers its keep-alives itself, also
    // while the store is away; the store's copy is renewed behind the answer.
    if (store_) KeepInStore(*h);
    Send(from, kPing, out);
}

void Rendezvous::OnJoin(std::string_view body, const Peer& from, Output& out) {
    Host* h = nullptr;
    uint32_t id = 0;
    std::string key;
    if (body.size() == kIdFieldLen) {
        auto parsed = ParseIdField(body);
        if (!parsed) return;
        id = *parsed;
        h = Find(id);
        if (h && !h->offered) h = nullptr;
    } else if (body.size() == kNameFieldLen) {
        auto name = ParseNameField(body);
        if (!name) return;
        key = NameKey(*name);
        h = FindOffered(key);
    } else {
        return;
    }
    if (!h && store_) {
        // Not registered through this instance: perhaps through another one.
        OnSharedJoin(id, std::move(key), from, out);
        return;
    }
    if (!h) {
        Send(from, kNoHost, out);
        return;
    }
    // The client's answer is what it asked for; without it the host is not bothered.
    if (!TakeAnswer(from.addr)) return;
    out.send.push_back({from, WhereAnswer(PeerOf(*h))});
    TellHost(*h, from, out);
    Note("join id=" + rt::IdField(h->id) + " name=" + Quote(h->Name()) + " by " + Endpoint(from),
         out);
}

void Rendezvous::TellHost(Host& h, const Peer& client, Output& out) {
    const Peer host = PeerOf(h);
    if (!TakeAnswer(host.addr)) return;
    rt::ByteWriter w;
    w.U8(kJoinViaServer);
    w.Text(client.addr);
    w.U16(client.port);
    w.U16(0);  // reserved; the host expects at least 4 bytes after the address
    out.send.push_back({host, w.Take()});
}

void Rendezvous::OnRemoteJoin(uint32_t id, const Peer& host, const Peer& client, Output& out) {
    // Only a host this instance holds, at the address it holds it at, is told, and only
    // of a client that can be answered: the notice goes where the registration came from.
    Host* h = Find(id);
    if (!h || !h->offered || !SameEndpoint(*h, host)) return;
    if (client.port == 0 || !Answerable(client.addr)) return;
    TellHost(*h, client, out);
}

void Rendezvous::RewriteToStore() {
    for (Host* h = hosts_.Oldest(); h; h = hosts_.Newer(*h)) h->stored = -1e300;
}

void Rendezvous::OnSharedIdRequest(const Peer& from, Output& out) {
    if (store_exhausted_logged_) {
        Send(from, kError, out);
        return;
    }
    if (BucketFor(from.addr).answers < 1 || !TakeId(from.addr)) return;
    store_->NewId([this, from](bool ok, uint32_t id) {
        Output& o = *sink_;
        if (ok && id == 0 && !store_exhausted_logged_) {
            o.log.push_back(ExhaustedLine());
            store_exhausted_logged_ = true;
        }
        if (!ok || id == 0) {
            Send(from, kError, o);
            return;
        }
        rt::ByteWriter w;
        w.U8(kIdRequest);
        w.Text(rt::Base64Encode(IdAnswerText(id)));
        Send(from, w.Take(), o);
    });
}

void Rendezvous::OnSharedRegister(uint32_t id, std::string name, const Peer& from, Output& out) {
    if (!Find(id) && hosts_.Size() >= limits_.max_hosts) {
        Refuse(true, from, out);
        return;
    }
    SharedStore::Claim claim;
    claim.id = id;
    claim.key = NameKey(name);
    claim.name = std::move(name);
    claim.host = from;
    claim.expire_seconds = StoreExpiry();
    claim.hosts_per_address = limits_.hosts_per_address;
    store_->Register(claim, [this, claim](SharedStore::Verdict v, uint32_t replaced) {
        using V = SharedStore::Verdict;
        Output& o = *sink_;
        switch (v) {
            case V::kAccepted:
            case V::kRenewed:
            case V::kReplaced:
                Accepted(claim.id, claim.name, claim.key, claim.host, v == V::kRenewed,
                         v == V::kReplaced ? replaced : 0, o);
                break;
            case V::kNameInUse:
                Send(claim.host, kNameInUse, o);
                break;
            case V::kAddressFull:
                Refuse(false, claim.host, o);
                break;
            default:
                Send(claim.host, kError, o);
                break;
        }
    });
}

// The store has given this instance the registration: it holds it from now on, answers
// its keep-alives and tells it of joins.
void Rendezvous::Accepted(uint32_t id, std::string name, std::string key, const Peer& from,
                          bool renewal, uint32_t replaced, Output& out) {
    if (Host* old = replaced ? Find(replaced) : nullptr) {
        Note("replace id=" + rt::IdField(old->id) + " by id=" + rt::IdField(id), out);
        Forget(*old);
    }
    Host* h = Find(id);
    if (h && !SameEndpoint(*h, from)) {
        Forget(*h);  // the store knows better: the id is now this address's
        h = nullptr;
    }
    // A name the store has just given to this registration is nobody else's here.
    if (Host* holder = FindOffered(key); holder && holder != h) Withdraw(*holder);
    if (!h) {
        if (hosts_.Size() >= limits_.max_hosts) {
            store_->Release(id, key, from, true);
            Refuse(true, from, out);
            return;
        }
        h = &Create(id, from);
    }
    h->local = AddressOf(from.local);
    Offer(*h, name);
    Touch(*h);
    h->stored = now_;
    Note(std::string(renewal ? "renew" : "register") + " id=" + rt::IdField(id) +
             " name=" + Quote(h->Name()) + " from " + Endpoint(from),
         out);
    Send(from, kAccept, out);
}

// Renews the store's copy of a registration this instance holds once per expiry period
// rather than at every keep-alive, so that the store's load grows with the hosts and not
// with their keep-alives. A registration that the store has given to somebody
// else in the meantime is forgotten here too: its next keep-alive gets 8.
void Rendezvous::KeepInStore(Host& h) {
    if (now_ - h.stored < limits_.expire_seconds) return;
    h.stored = now_;
    SharedStore::Claim claim;
    claim.id = h.id;
    claim.name = h.Name();
    claim.key = NameKey(claim.name);
    claim.host = PeerOf(h);
    claim.keep_alive = true;
    claim.offered = h.offered;
    claim.expire_seconds = StoreExpiry();
    claim.hosts_per_address = limits_.hosts_per_address;
    store_->Register(claim, [this, claim](SharedStore::Verdict v, uint32_t) {
        Host* x = Find(claim.id);
        if (!x || !SameEndpoint(*x, claim.host)) return;
        if (v == SharedStore::Verdict::kUnavailable) {
            x->stored = 0;  // try again at the next keep-alive
        } else if (v == SharedStore::Verdict::kLost) {
            Note("lost id=" + rt::IdField(x->id) + " name=" + Quote(x->Name()) +
                     " to another host in the store",
                 *sink_);
            Forget(*x);
        }
    });
}

// The store keeps a registration for twice the expiry, since it is renewed only once per
// expiry (and a failed renewal is tried again at the next keep-alive): the holder's own
// expiry removes it on time, and the registrations of a holder that died go at most that
// much later.
double Rendezvous::StoreExpiry() const {
    return limits_.expire_seconds * 2;
}

void Rendezvous::OnSharedJoin(uint32_t id, std::string key, const Peer& from, Output& out) {
    (void)out;
    store_->Find(id, key, [this, from](const SharedStore::Found& f) {
        Output& o = *sink_;
        if (!f.ok) {
            Send(from, kError, o);
            return;
        }
        if (!f.found) {
            Send(from, kNoHost, o);
            return;
        }
        if (!TakeAnswer(from.addr)) return;
        o.send.push_back({from, WhereAnswer(f.host)});
        if (f.instance == store_->Instance()) {
            OnRemoteJoin(f.id, f.host, from, o);
        } else {
            store_->TellJoin(f.instance, f.id, f.host, from);
        }
        Note("join id=" + rt::IdField(f.id) + " name=" + Quote(f.name) + " by " + Endpoint(from) +
                 " via " + f.instance,
             o);
    });
}

void Rendezvous::OnClose(std::string_view body, const Peer& from, Output& out) {
    if (body.size() != kIdFieldLen + kNameFieldLen) return;
    auto id = ParseIdField(body.substr(0, kIdFieldLen));
    auto name = id ? ParseNameField(body.substr(kIdFieldLen)) : std::nullopt;
    if (!name) return;
    Host* h = Find(*id);
    if (h) {
        if (!SameEndpoint(*h, from)) return;  // not the registering address: ignored
        // A close for an older name (sent before a renewal under a new one) has nothing
        // left to close: confirm it and keep the new offer.
        const std::string key = NameKey(h->Name());
        if (h->offered && key == NameKey(*name)) {
            Withdraw(*h);
            if (store_) store_->Release(h->id, key, PeerOf(*h), false);
            Note("close id=" + rt::IdField(h->id) + " name=" + Quote(h->Name()) + " from " +
                     Endpoint(from),
                 out);
        }
        Touch(*h);
    }
    // An unknown id is not offered either: confirm, so that the host stops repeating.
    Send(from, kClose, out);
}

void Rendezvous::Expire(double now, Output& out) {
    now_ = std::max(now_, now);
    while (Host* oldest = hosts_.Oldest()) {
        Host& h = *oldest;
        if (h.last_seen + limits_.expire_seconds > now_) break;
        const Peer at = PeerOf(h);
        Note("expire id=" + rt::IdField(h.id) + " name=" + Quote(h.Name()) + " at " + Endpoint(at),
             out);
        if (store_) store_->Release(h.id, NameKey(h.Name()), at, true);
        Forget(h);
    }
    if (full_logged_ && hosts_.Size() < limits_.max_hosts) full_logged_ = false;
    Summarise(false, out);
}

size_t Rendezvous::HostsAt(const std::string& addr) const {
    auto it = hosts_at_.find(AddressOf(addr));
    return it == hosts_at_.end() ? 0 : it->second;
}

// Event lines spend tokens of the log's own bucket; what does not fit is counted and
// goes into the next summary, so a flood cannot fill the disk with the log.
void Rendezvous::Note(std::string line, Output& out) {
    log_tokens_ = std::min(limits_.log_burst,
                           log_tokens_ + (now_ - log_stamp_) * limits_.log_lines_per_second);
    log_stamp_ = now_;
    if (log_tokens_ >= 1) {
        log_tokens_ -= 1;
        out.log.push_back(std::move(line));
    } else {
        ++quiet_.suppressed;
    }
}

void Rendezvous::Refuse(bool full, const Peer& from, Output& out) {
    if (full && !full_logged_) {
        out.log.push_back("hosts: " + std::to_string(hosts_.Size()) +
                          " live registrations, the limit; new ones get 5 until some expire");
        full_logged_ = true;
    }
    ++(full ? quiet_.refused_full : quiet_.refused_address);
    quiet_.last_refused = Endpoint(from);
    Send(from, kError, out);
}

// One line for everything held back during the last period (nothing when all was
// written).
void Rendezvous::Summarise(bool force, Output& out) {
    if (!force && now_ - quiet_.since < limits_.log_summary_seconds) return;
    if (quiet_.refused_address + quiet_.refused_full + quiet_.suppressed > 0) {
        std::string line = "summary: in the last " +
                           std::to_string(static_cast<long long>(now_ - quiet_.since)) + " s";
        if (quiet_.refused_address > 0)
            line += ", refused " + std::to_string(quiet_.refused_address) +
                    " registrations over the per-address limit";
        if (quiet_.refused_full > 0)
            line += ", refused " + std::to_string(quiet_.refused_full) +
                    " registrations with the server full";
        if (!quiet_.last_refused.empty()) line += " (latest from " + quiet_.last_refused + ")";
        if (quiet_.suppressed > 0)
            line += ", " + std::to_string(quiet_.suppressed) + " event lines not written";
        out.log.push_back(std::move(line));
    }
    quiet_ = Quiet{};
    quiet_.since = now_;
}

std::optional<double> Rendezvous::NextExpiry() const {
    const Host* oldest = hosts_.Oldest();
    if (!oldest) return std::nullopt;
    return oldest->last_seen + limits_.expire_seconds;
}

void Rendezvous::Send(const Peer& to, uint8_t code, Output& out) {
    Send(to, std::vector<uint8_t>{code}, out);
}

void Rendezvous::Send(const Peer& to, std::vector<uint8_t> data, Output& out) {
    if (to.port == 0 || !Answerable(to.addr)) return;
    if (TakeAnswer(to.addr)) out.send.push_back({to, std::move(data)});
}

void Rendezvous::Refill(Bucket& b) {
    double dt = now_ - b.stamp;
    b.answers = std::min(limits_.answer_burst, b.answers + dt * limits_.answers_per_second);
    b.ids = std::min(limits_.id_burst, b.ids + dt * limits_.ids_per_second);
    b.stamp = now_;
}

Rendezvous::Bucket& Rendezvous::BucketFor(const std::string& addr) {
    auto it = buckets_.find(addr);
    if (it == buckets_.end()) {
        // A full table: newcomers share one bucket rather than evicting a busy one (an
        // evicted bucket would come back full and lift the limit of its address).
        if (buckets_.size() >= limits_.max_tracked) {
            Refill(overflow_);
            return overflow_;
        }
        Bucket b;
        b.answers = limits_.answer_burst;
        b.ids = limits_.id_burst;
        b.stamp = now_;
        b.age = bucket_age_.insert(bucket_age_.end(), addr);
        return buckets_.emplace(addr, b).first->second;
    }
    Bucket& b = it->second;
    Refill(b);
    bucket_age_.splice(bucket_age_.end(), bucket_age_, b.age);
    return b;
}

Rendezvous::Net& Rendezvous::NetFor(uint32_t net) {
    const double tau = limits_.id_burst_total / std::max(limits_.ids_per_second_total, 1e-9);
    auto it = nets_.find(net);
    Net* n = nullptr;
    if (it != nets_.end()) {
        n = &it->second;
        net_age_.splice(net_age_.end(), net_age_, n->age);
    } else if (nets_.size() >= limits_.max_tracked) {
        n = &overflow_net_;
    } else {
        Net fresh;
        fresh.stamp = now_;
        fresh.age = net_age_.insert(net_age_.end(), net);
        n = &nets_.emplace(net, fresh).first->second;
    }
    n->used *= std::exp(-(now_ - n->stamp) / std::max(tau, 1e-9));
    n->stamp = now_;
    return *n;
}

bool Rendezvous::TakeAnswer(const std::string& addr) {
    Bucket& b = BucketFor(addr);
    if (b.answers < 1) return false;
    b.answers -= 1;
    return true;
}

// An id needs a token of the address's bucket and room in its network's fair share:
// the total burst split evenly between the networks that asked lately. A network that
// asked for nothing lately has used nothing, so a new device gets its id at once, however
// many other networks are flooding; each flooding network is held to its share.
bool Rendezvous::TakeId(const std::string& addr) {
    Bucket& b = BucketFor(addr);
    if (b.ids < 1) return false;
    Net& n = NetFor(NetworkOf(addr));
    const double share =
        limits_.id_burst_total / static_cast<double>(std::max<size_t>(nets_.size(), 1));
    if (n.used >= share) return false;
    b.ids -= 1;
    n.used += 1;
    return true;
}

// A bucket that has refilled completely behaves exactly like a new one, so it can go.
// The list is ordered by last use, so only its front is ever looked at.
void Rendezvous::DropIdleBuckets() {
    double full_after = std::max(limits_.answer_burst / std::max(limits_.answers_per_second, 1e-9),
                                 limits_.id_burst / std::max(limits_.ids_per_second, 1e-9));
    while (!bucket_age_.empty()) {
        auto it = buckets_.find(bucket_age_.front());
        if (now_ - it->second.stamp < full_after) break;
        buckets_.erase(it);
        bucket_age_.pop_front();
    }
    // A network whose recent use has decayed to almost nothing counts as new.
    const double tau = limits_.id_burst_total / std::max(limits_.ids_per_second_total, 1e-9);
    while (!net_age_.empty()) {
        auto it = nets_.find(net_age_.front());
        const Net& n = it->second;
        if (n.used * std::exp(-(now_ - n.stamp) / std::max(tau, 1e-9)) >= 0.01) break;
        nets_.erase(it);
        net_age_.pop_front();
    }
}

Host* Rendezvous::Find(uint32_t id) {
    return hosts_.Find(id);
}

Host* Rendezvous::FindOffered(const std::string& key) {
    return hosts_.FindName(key);
}

Host& Rendezvous::Create(uint32_t id, const Peer& from) {
    Host& h = hosts_.Add(id);
    h.addr = AddressOf(from.addr);
    h.port = from.port;
    ++hosts_at_[h.addr];
    return h;
}

Peer Rendezvous::PeerOf(const Host& h) {
    return Peer{AddressText(h.addr), h.port, h.local ? AddressText(h.local) : std::string()};
}

bool Rendezvous::SameEndpoint(const Host& h, const Peer& p) {
    return h.port == p.port && h.addr == AddressOf(p.addr);
}

void Rendezvous::Offer(Host& h, const std::string& name) {
    Withdraw(h);
    h.SetName(name);
    hosts_.Name(h);
}

void Rendezvous::Withdraw(Host& h) {
    hosts_.Unname(h);
}

void Rendezvous::Touch(Host& h) {
    h.last_seen = now_;
    hosts_.Touch(h);
}

void Rendezvous::Forget(Host& h) {
    auto at = hosts_at_.find(h.addr);
    if (at != hosts_at_.end() && --at->second == 0) hosts_at_.erase(at);
    hosts_.Remove(h);
}

bool Rendezvous::Consistent() const {
    size_t count = 0, offered = 0;
    double last = -1e300;
    std::unordered_map<uint32_t, uint32_t> at;
    for (const Host* h = hosts_.Oldest(); h; h = hosts_.Newer(*h)) {
        ++count;
        if (h->last_seen < last || hosts_.Find(h->id) != h) return false;
        last = h->last_seen;
        ++at[h->addr];
        if (!h->offered) continue;
        ++offered;
        if (hosts_.FindName(NameKey(h->Name())) != h) return false;
    }
    if (count != hosts_.Size() || offered != hosts_.Named()) return false;
    if (at != hosts_at_) return false;
    if (hosts_.Size() > limits_.max_hosts) return false;
    for (const auto& [addr, n] : at) {
        if (n > limits_.hosts_per_address) return false;
    }
    if (buckets_.size() != bucket_age_.size() || buckets_.size() > limits_.max_tracked)
        return false;
    if (nets_.size() != net_age_.size() || nets_.size() > limits_.max_tracked) return false;
    return id_next_ <= id_end_ && id_end_ <= kIdLimit;
}

}  // namespace rendezvous
