#include "server/Rendezvous.h"

#include <algorithm>

#include "runtime/Wire.h"

namespace rendezvous {

namespace {

constexpr size_t kIdFieldLen = 10;
constexpr size_t kNameFieldLen = 20;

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

bool SameEndpoint(const Peer& a, const Peer& b) {
    return a.port == b.port && a.addr == b.addr;
}

// The id answer: the app reads characters 4 to 13 (counting from 1) as the id's digits
// and needs at least 22 characters.
std::string IdAnswerText(uint32_t id) {
    return "ID:" + rt::IdField(id) + ":tavlio-rdv";
}

}  // namespace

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
    for (char c : field) {
        if (c < 0x20 || c > 0x7E) return std::nullopt;
    }
    std::string name = rt::TrimSpaces(field);
    if (name.empty()) return std::nullopt;
    return name;
}

std::string NameKey(std::string_view name) {
    std::string key = rt::TrimSpaces(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

Rendezvous::Rendezvous(Limits limits) : limits_(limits), ids_total_(limits.id_burst_total) {}

void Rendezvous::GrantIds(uint32_t first, uint32_t end) {
    first = std::max(first, kFirstId);
    end = std::min(end, kIdLimit);
    if (first >= end) return;
    id_next_ = first;
    id_end_ = end;
}

void Rendezvous::Handle(const uint8_t* data, size_t size, const Peer& from, double now,
                        Output& out) {
    Expire(now, out);
    DropIdleBuckets();
    rt::ByteReader r(data, size);
    uint8_t code;
    if (!r.U8(code)) return;
    if (code == kIdRequest) {
        OnIdRequest(from, out);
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
    Host* h = Find(*id);
    if (h && !SameEndpoint(h->peer, from)) {
        Send(from, kError, out);  // the id is live at another address
        return;
    }
    std::string key = NameKey(*name);
    Host* holder = FindOffered(key);
    if (holder && holder->id != *id) {
        if (!SameEndpoint(holder->peer, from)) {
            Send(from, kNameInUse, out);
            return;
        }
        // The same socket registers the name under a new id (the device got a new one):
        // whoever holds the endpoint owns the old registration too.
        out.log.push_back("replace id=" + rt::IdField(holder->id) + " by id=" + rt::IdField(*id));
        Forget(*holder);
    }
    bool renewal = h != nullptr;
    if (!h) {
        Host fresh;
        fresh.id = *id;
        fresh.peer = from;
        fresh.offered = false;
        fresh.age = by_age_.insert(by_age_.end(), *id);
        h = &hosts_.emplace(*id, std::move(fresh)).first->second;
    }
    h->peer.local = from.local;
    Offer(*h, *name, key);
    Touch(*h);
    out.log.push_back(std::string(renewal ? "renew" : "register") + " id=" + rt::IdField(*id) +
                      " name=\"" + h->name + "\" from " + Endpoint(from));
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
    if (!SameEndpoint(h->peer, from)) return;
    h->peer.local = from.local;
    Touch(*h);
    Send(from, kPing, out);
}

void Rendezvous::OnJoin(std::string_view body, const Peer& from, Output& out) {
    Host* h = nullptr;
    if (body.size() == kIdFieldLen) {
        auto id = ParseIdField(body);
        if (!id) return;
        h = Find(*id);
        if (h && !h->offered) h = nullptr;
    } else if (body.size() == kNameFieldLen) {
        auto name = ParseNameField(body);
        if (!name) return;
        h = FindOffered(NameKey(*name));
    } else {
        return;
    }
    if (!h) {
        Send(from, kNoHost, out);
        return;
    }
    // The client's answer is what it asked for; without it the host is not bothered.
    if (!TakeAnswer(from.addr)) return;
    rt::ByteWriter w;
    w.U8(kAccept);
    w.Text(h->peer.addr);
    w.U16(h->peer.port);
    out.send.push_back({from, w.Take()});
    if (TakeAnswer(h->peer.addr)) {
        w.U8(kJoinViaServer);
        w.Text(from.addr);
        w.U16(from.port);
        w.U16(0);  // reserved; the host expects at least 4 bytes after the address
        out.send.push_back({h->peer, w.Take()});
    }
    out.log.push_back("join id=" + rt::IdField(h->id) + " name=\"" + h->name + "\" by " +
                      Endpoint(from));
}

void Rendezvous::OnClose(std::string_view body, const Peer& from, Output& out) {
    if (body.size() != kIdFieldLen + kNameFieldLen) return;
    auto id = ParseIdField(body.substr(0, kIdFieldLen));
    auto name = id ? ParseNameField(body.substr(kIdFieldLen)) : std::nullopt;
    if (!name) return;
    Host* h = Find(*id);
    if (h) {
        if (!SameEndpoint(h->peer, from)) return;  // not the registering address: ignored
        // A close for an older name (sent before a renewal under a new one) has nothing
        // left to close: confirm it and keep the new offer.
        if (h->offered && h->key == NameKey(*name)) {
            Withdraw(*h);
            out.log.push_back("close id=" + rt::IdField(h->id) + " name=\"" + h->name + "\" from " +
                              Endpoint(from));
        }
        Touch(*h);
    }
    // An unknown id is not offered either: confirm, so that the host stops repeating.
    Send(from, kClose, out);
}

void Rendezvous::Expire(double now, Output& out) {
    now_ = std::max(now_, now);
    while (!by_age_.empty()) {
        Host& h = hosts_.at(by_age_.front());
        if (h.last_seen + limits_.expire_seconds > now_) break;
        out.log.push_back("expire id=" + rt::IdField(h.id) + " name=\"" + h.name + "\" at " +
                          Endpoint(h.peer));
        Forget(h);
    }
}

std::optional<double> Rendezvous::NextExpiry() const {
    if (by_age_.empty()) return std::nullopt;
    return hosts_.at(by_age_.front()).last_seen + limits_.expire_seconds;
}

void Rendezvous::Send(const Peer& to, uint8_t code, Output& out) {
    Send(to, std::vector<uint8_t>{code}, out);
}

void Rendezvous::Send(const Peer& to, std::vector<uint8_t> data, Output& out) {
    if (TakeAnswer(to.addr)) out.send.push_back({to, std::move(data)});
}

Rendezvous::Bucket& Rendezvous::BucketFor(const std::string& addr) {
    auto it = buckets_.find(addr);
    if (it == buckets_.end()) {
        Bucket b;
        b.answers = limits_.answer_burst;
        b.ids = limits_.id_burst;
        b.stamp = now_;
        b.age = bucket_age_.insert(bucket_age_.end(), addr);
        return buckets_.emplace(addr, b).first->second;
    }
    Bucket& b = it->second;
    double dt = now_ - b.stamp;
    b.answers = std::min(limits_.answer_burst, b.answers + dt * limits_.answers_per_second);
    b.ids = std::min(limits_.id_burst, b.ids + dt * limits_.ids_per_second);
    b.stamp = now_;
    bucket_age_.splice(bucket_age_.end(), bucket_age_, b.age);
    return b;
}

bool Rendezvous::TakeAnswer(const std::string& addr) {
    Bucket& b = BucketFor(addr);
    if (b.answers < 1) return false;
    b.answers -= 1;
    return true;
}

bool Rendezvous::TakeId(const std::string& addr) {
    ids_total_ = std::min(limits_.id_burst_total,
                          ids_total_ + (now_ - ids_total_stamp_) * limits_.ids_per_second_total);
    ids_total_stamp_ = now_;
    Bucket& b = BucketFor(addr);
    if (b.ids < 1 || ids_total_ < 1) return false;
    b.ids -= 1;
    ids_total_ -= 1;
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
}

Rendezvous::Host* Rendezvous::Find(uint32_t id) {
    auto it = hosts_.find(id);
    return it == hosts_.end() ? nullptr : &it->second;
}

Rendezvous::Host* Rendezvous::FindOffered(const std::string& key) {
    auto it = names_.find(key);
    return it == names_.end() ? nullptr : Find(it->second);
}

void Rendezvous::Offer(Host& h, std::string name, std::string key) {
    Withdraw(h);
    h.name = std::move(name);
    h.key = std::move(key);
    h.offered = true;
    names_[h.key] = h.id;
}

void Rendezvous::Withdraw(Host& h) {
    if (!h.offered) return;
    auto it = names_.find(h.key);
    if (it != names_.end() && it->second == h.id) names_.erase(it);
    h.offered = false;
}

void Rendezvous::Touch(Host& h) {
    h.last_seen = now_;
    by_age_.splice(by_age_.end(), by_age_, h.age);
}

void Rendezvous::Forget(Host& h) {
    Withdraw(h);
    by_age_.erase(h.age);
    hosts_.erase(h.id);
}

bool Rendezvous::Consistent() const {
    if (by_age_.size() != hosts_.size()) return false;
    double last = -1e300;
    for (uint32_t id : by_age_) {
        auto it = hosts_.find(id);
        if (it == hosts_.end() || it->second.id != id) return false;
        if (it->second.last_seen < last) return false;
        last = it->second.last_seen;
        if (*it->second.age != id) return false;
    }
    size_t offered = 0;
    for (const auto& [id, h] : hosts_) {
        if (!h.offered) continue;
        ++offered;
        auto n = names_.find(h.key);
        if (n == names_.end() || n->second != id) return false;
    }
    if (offered != names_.size()) return false;
    if (buckets_.size() != bucket_age_.size()) return false;
    return id_next_ <= id_end_ && id_end_ <= kIdLimit;
}

}  // namespace rendezvous
