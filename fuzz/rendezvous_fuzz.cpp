// libFuzzer target: a whole conversation with the rendezvous handler per input.
//
// Input: records of [sender u8][time step u8][length u8][length bytes]. The sender picks
// one of a few endpoints (two sharing an address, two that are no single device's), the
// time step advances the clock in tenths of a second. Every answer must be well formed
// and go to a device's address, log lines must keep peer text inside their quotes, and
// the handler's indexes must agree after every datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/LogLine.h"

#include "runtime/Wire.h"
#include "server/Rendezvous.h"

namespace {

const rendezvous::Peer kPeers[] = {
    {"10.0.0.1", 5888, "192.0.2.1"}, {"10.0.0.1", 5889, "192.0.2.1"},
    {"10.0.0.2", 5888, "192.0.2.2"}, {"203.0.113.9", 40000, ""},
    {"255.255.255.255", 5888, ""},   {"224.0.0.1", 5888, ""},
};

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckAnswer(const rendezvous::Outgoing& o) {
    if (o.to.addr.rfind("10.", 0) != 0 && o.to.addr != "203.0.113.9") std::abort();
    rt::ByteReader r(o.data.data(), o.data.size());
    uint8_t code;
    Check(r.U8(code));
    std::string text;
    uint16_t port;
    switch (code) {
        case rendezvous::kIdRequest: {
            Check(r.Text(text) && r.Remaining() == 0);
            auto decoded = rt::Base64Decode(text);
            Check(decoded && decoded->size() >= 22);
            auto id = rendezvous::ParseIdField(decoded->substr(3, 10));
            Check(id && *id < rendezvous::kIdLimit);
            break;
        }
        case rendezvous::kAccept:
            Check(r.Remaining() == 0 || (r.Text(text) && r.U16(port) && r.Remaining() == 0));
            break;
        case rendezvous::kJoinViaServer:
            Check(r.Text(text) && r.U16(port) && r.Remaining() == 2);
            break;
        default:
            Check(r.Remaining() == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Base64 on its own: whatever decodes must encode back to the same text.
    std::string_view whole(reinterpret_cast<const char*>(data), size);
    if (auto decoded = rt::Base64Decode(whole)) Check(rt::Base64Encode(*decoded) == whole);

    rendezvous::Limits limits;
    limits.expire_seconds = 3;
    limits.answer_burst = 40;
    limits.answers_per_second = 20;
    limits.hosts_per_address = 3;
    limits.max_hosts = 5;
    limits.max_tracked = 3;
    limits.log_burst = 3;
    limits.log_lines_per_second = 1;
    limits.log_summary_seconds = 2;
    rendezvous::Rendezvous rdv(limits);
    rdv.GrantIds(rendezvous::kIdLimit - 3, rendezvous::kIdLimit);
    rendezvous::Output out;
    double now = 0;
    size_t at = 0;
    while (size - at >= 3) {
        const uint8_t who = data[at], step = data[at + 1];
        size_t n = data[at + 2];
        at += 3;
        if (n > size - at) n = size - at;
        now += step / 10.0;
        out.Clear();
        // A buffer of exactly the datagram's size, so a read past its end is caught.
        std::vector<uint8_t> datagram(data + at, data + at + n);
        rdv.Handle(datagram.data(), datagram.size(), kPeers[who % 6], now, out);
        at += n;
        for (const auto& o : out.send) CheckAnswer(o);
        for (const auto& l : out.log) CheckLogLine(l);
        Check(rdv.Consistent());
        if (auto next = rdv.NextExpiry()) Check(*next > now);
    }
    return 0;
}
