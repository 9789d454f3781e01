#include "tests/support/NetPeer.h"

#include <stdexcept>
#include <utility>

#include "game/Game.h"
#include "net/Transport.h"

NetPeer::NetPeer(const std::string& addr) {
    if (!socket_.Bind(addr, 0)) throw std::runtime_error("cannot bind a test socket");
}

void NetPeer::Send(const std::vector<uint8_t>& bytes, int port) {
    socket_.SendTo("127.0.0.1", static_cast<uint16_t>(port), bytes.data(), bytes.size());
}

std::vector<rt::Datagram> NetPeer::Take() {
    std::vector<rt::Datagram> out;
    while (auto d = socket_.Receive()) out.push_back(std::move(*d));
    return out;
}

std::vector<rt::Datagram> NetPeer::Take(uint8_t code) {
    std::vector<rt::Datagram> out;
    for (rt::Datagram& d : Take())
        if (!d.data.empty() && d.data[0] == code) out.push_back(std::move(d));
    return out;
}

std::vector<uint8_t> NetBytes(uint8_t code, std::initializer_list<uint32_t> numbers) {
    rt::ByteWriter w;
    w.U8(code);
    for (uint32_t n : numbers) w.U32(n);
    return w.Take();
}

std::vector<uint8_t> NetNumbered(uint32_t num) {
    rt::ByteWriter w;
    w.U8(38);
    w.U32(num);
    w.Text("hello");
    return w.Take();
}

std::vector<uint8_t> NetCardDrop(uint32_t num, int64_t NetId, int x, int y, uint8_t seat) {
    rt::ByteWriter w;
    w.U8(NetCode::Card);
    w.U32(num);
    w.S32(static_cast<int32_t>(NetId));
    w.U8(0);
    w.S16(static_cast<int16_t>(x));
    w.S16(static_cast<int16_t>(y));
    w.S16(0);
    w.U8(seat);
    w.Bool(true);
    w.U8(0);
    w.S32(rt::None);  // no deck
    w.U8(0);
    w.S32(rt::None);  // no hand
    w.S16(-1);
    return w.Take();
}

uint32_t NetU32(const rt::Datagram& d, size_t at) {
    if (d.data.size() < at + 4) return 0;
    return static_cast<uint32_t>(d.data[at]) | static_cast<uint32_t>(d.data[at + 1]) << 8 |
           static_cast<uint32_t>(d.data[at + 2]) << 16 |
           static_cast<uint32_t>(d.data[at + 3]) << 24;
}

LossyRelay::LossyRelay(int farPort, uint64_t seed, int dropPercent, int duplicatePercent,
                       int holdPercent)
    : farPort_(farPort),
      state_(seed * 2 + 1),
      drop_(dropPercent),
      dup_(duplicatePercent),
      hold_(holdPercent) {
    if (!near_.Bind("127.0.0.1", 0) || !far_.Bind("127.0.0.1", 0))
        throw std::runtime_error("cannot bind the relay's sockets");
}

int LossyRelay::Roll() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % 100);
}

void LossyRelay::Send(bool toFar, const std::vector<uint8_t>& bytes) {
    if (toFar)
        far_.SendTo("127.0.0.1", static_cast<uint16_t>(farPort_), bytes.data(), bytes.size());
    else if (nearPeerPort_ != 0)
        near_.SendTo("127.0.0.1", nearPeerPort_, bytes.data(), bytes.size());
    ++forwarded_;
}

void LossyRelay::Pass(bool toFar, std::vector<uint8_t> bytes) {
    if (Roll() < drop_) {
        ++dropped_;
        return;
    }
    if (Roll() < hold_) {
        // Held back until the next step: what comes after it overtakes it.
        ++held_;
        waiting_.push_back({toFar, std::move(bytes)});
        return;
    }
    Send(toFar, bytes);
    if (Roll() < dup_) {
        ++duplicated_;
        Send(toFar, bytes);
    }
}

void LossyRelay::Step() {
    std::vector<Late> late = std::move(waiting_);
    waiting_.clear();
    while (auto d = near_.Receive()) {
        nearPeerPort_ = d->port;
        Pass(true, std::move(d->data));
    }
    while (auto d = far_.Receive()) Pass(false, std::move(d->data));
    for (Late& h : late) Send(h.toFar, h.bytes);
}

int64_t NetSendNumbered(Game& g, const char* text) {
    const int64_t n = ScrNetBegin(g, NetCode::TextMessage);
    g.BufferNet.Text(text);
    ScrNetFinish(g, n);
    return n;
}
