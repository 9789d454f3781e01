// libFuzzer target: the server loop's datagram intake (source checks, id reservation on
// disk, the protocol handler, the log), without the socket.
//
// Input: [floor u8] then records of [sender u8][time step u8][length u8][length bytes].
// An odd floor byte starts the ids just below the top of the id space, so that running
// out is reached. A sender byte below 0xC0 picks one of a few endpoints (some of them
// broadcast, multicast or unspecified); from 0xC0 up the datagram's first bytes, up to
// the first zero, are the sender's address text, and the sender byte is its port. Limits
// are small so that every one of them is reached.
// Checks after every datagram: answers only go to single unicast addresses; ids rise,
// stay below the app's range and below the mark recorded on disk; log lines hold no
// control character and their quotes pair up; the handler's indexes agree.
#include <arpa/inet.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/LogLine.h"
#include "runtime/Wire.h"
#include "server/ServerLoop.h"

namespace {

namespace fs = std::filesystem;

struct Sender {
    const char* addr;
    uint16_t port;
};

const Sender kSenders[] = {
    {"10.0.0.1", 5888},  {"10.0.0.1", 5889},        {"10.0.0.2", 5888},
    {"10.0.1.7", 40000}, {"203.0.113.9", 40000},    {"255.255.255.255", 5888},
    {"224.0.0.1", 5888}, {"127.255.255.255", 5888}, {"0.0.0.0", 5888},
    {"10.0.0.3", 0},
};

void Check(bool ok) {
    if (!ok) std::abort();
}

// An address a reply may go to, decided here independently of the server's own check.
bool Unicast(const std::string& addr) {
    in_addr a;
    if (::inet_pton(AF_INET, addr.c_str(), &a) != 1) return false;
    const uint32_t ip = ntohl(a.s_addr);
    return (ip >> 24) != 0 && (ip >> 24) < 224 && ip != 0x7FFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string tmpl =
        (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/tavlio-in-XXXXXX");
    Check(::mkdtemp(tmpl.data()) != nullptr);
    const fs::path dir = tmpl;

    rendezvous::ServerConfig cfg;
    cfg.state_path = (dir / "state").string();
    if (data[0] & 1) cfg.id_floor = rendezvous::kIdLimit - 1 - data[0] * 4u;
    cfg.limits.expire_seconds = 3;
    cfg.limits.answers_per_second = 20;
    cfg.limits.answer_burst = 40;
    cfg.limits.ids_per_second = 5;
    cfg.limits.id_burst = 10;
    cfg.limits.ids_per_second_total = 20;
    cfg.limits.id_burst_total = 30;
    cfg.limits.hosts_per_address = 3;
    cfg.limits.max_hosts = 6;
    cfg.limits.max_tracked = 5;
    cfg.limits.log_lines_per_second = 2;
    cfg.limits.log_burst = 4;
    cfg.limits.log_summary_seconds = 2;
    std::vector<std::string> log;
    rendezvous::ServerLoop loop(cfg, [&](const std::string& l) { log.push_back(l); });
    std::string error;
    Check(loop.LoadState(error));

    uint32_t last_id = 0;
    double now = 1000;
    size_t at = 1;
    while (size - at >= 3) {
        const uint8_t who = data[at], step = data[at + 1];
        size_t n = std::min<size_t>(data[at + 2], size - at - 3);
        at += 3;
        rt::Datagram d;
        d.data.assign(data + at, data + at + n);
        at += n;
        if (who < 0xC0) {
            const Sender& s = kSenders[who % (sizeof(kSenders) / sizeof(kSenders[0]))];
            d.addr = s.addr;
            d.port = s.port;
        } else {
            size_t end = 0;
            while (end < d.data.size() && d.data[end] != 0) ++end;
            d.addr.assign(d.data.begin(), d.data.begin() + static_cast<long>(end));
            d.data.erase(d.data.begin(),
                         d.data.begin() + static_cast<long>(std::min(end + 1, d.data.size())));
            d.port = who;
        }
        d.local = (who & 1) ? "192.0.2.1" : "";
        now += step / 20.0;
        loop.Intake(d, now);

        rendezvous::Output& out = loop.Pending();
        for (const auto& o : out.send) {
            Check(o.to.port != 0 && Unicast(o.to.addr));
            Check(!o.data.empty());
            if (o.data[0] != rendezvous::kIdRequest) continue;
            rt::ByteReader r(o.data.data(), o.data.size());
            uint8_t code;
            std::string text;
            Check(r.U8(code) && r.Text(text) && r.Remaining() == 0);
            auto decoded = rt::Base64Decode(text);
            Check(decoded && decoded->size() >= 22);
            auto id = rendezvous::ParseIdField(decoded->substr(3, 10));
            Check(id && *id > last_id && *id < rendezvous::kIdLimit && *id < loop.Mark());
            last_id = *id;
        }
        for (const auto& l : out.log) CheckLogLine(l);
        out.Clear();
        Check(loop.Handler().Consistent());
    }
    for (const auto& l : log) CheckLogLine(l);
    // The mark on disk covers every id handed out.
    if (last_id != 0) {
        rendezvous::StateFile state(cfg.state_path);
        std::vector<std::string> lines;
        auto mark = state.Load(lines);
        Check(mark && *mark > last_id);
    }
    fs::remove_all(dir);
    return 0;
}
