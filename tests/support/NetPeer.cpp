/*
 * Plays the far side of a device's connection over loopback UDP, so that a test sees the real
 * bytes a device sends and can answer with bytes of its own. A peer first takes a side, which
 * writes the joined state straight into the device's Game and picks the descriptions by which
 * TakeMessages reads what arrives. Free functions build and pick apart single datagrams. The relay
 * stands between two devices and moves nothing until it is stepped, so the test decides when
 * datagrams travel.
 */
#include "tests/support/NetPeer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "game/Game.h"
#include "game/PlayerTable.h"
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

// Empties the socket like Take(): datagrams of other codes are gone afterwards, and a later
// TakeMessages will not see them.
std::vector<rt::Datagram> NetPeer::Take(uint8_t code) {
    std::vector<rt::Datagram> out;
    for (rt::Datagram& d : Take())
        if (!d.data.empty() && d.data[0] == code) out.push_back(std::move(d));
    return out;
}

int NetAddClientRow(Game& host, int64_t id, const std::string& Name, const std::string& addr,
                    int port) {
    const int row = host.PGrid.AddRow();
    // Each column starts as the number 0, so the ones not filled below hold a number too.
    for (int c = 0; c < 9; ++c) host.PGrid.Set(c, row, 0);
    host.PGrid.Set(PCol::Id, row, static_cast<double>(id));
    host.PGrid.Set(PCol::Name, row, Name);
    host.PGrid.Set(PCol::Addr, row, addr);
    host.PGrid.Set(PCol::Port, row, port);
    host.PGrid.Set(PCol::Deal, row, 1);
    // Matches the MsgNumSend of 1 a freshly joined client starts with, so neither side is behind.
    host.PGrid.Set(PCol::ClientMsgNum, row, 1);
    host.PGrid.Set(PCol::Ping, row, host.P.Now());
    return row;
}

void NetPeer::JoinAsClient(Game& host, int64_t id, const std::string& Name) {
    // A socket that is already open is kept, and with it the port the test may have handed out.
    if (host.UdpServ < 0) ScrUdpSetup(host);
    host.SeverState = 1;
    host.NetType = NetRole::Host;
    NetAddClientRow(host, id, Name, "127.0.0.1", Port());
    reads_ = Toward::Client;
}

void NetPeer::ServeAsHost(Game& client) {
    if (client.UdpServ < 0) ScrUdpSetup(client);
    client.SeverState = 1;
    client.NetType = NetRole::Client;
    client.HostAddress = "127.0.0.1";
    client.HostPort = Port();
    // Number 1 counts as already received and sent, so numbering goes on from there in both
    // directions.
    client.MsgNumRcv = client.MsgMax = 1;
    client.MsgNumSend = 1;
    reads_ = Toward::Host;
}

std::vector<NetMsg> NetPeer::TakeMessages() {
    std::vector<NetMsg> out;
    for (const rt::Datagram& d : Take()) {
        NetMsg m;
        if (!ScrNetRead(d.data.data(), d.data.size(), reads_, m)) {
            ++unreadable_;
            continue;
        }
        if (!m.layout->numbered) continue;
        // A repeat is recognised by its whole content, not by its number: two messages with the
        // same number but different bytes are both kept. seen_ outlives the call, so a repeat that
        // arrives later is dropped as well.
        if (std::find(seen_.begin(), seen_.end(), d.data) != seen_.end()) continue;
        seen_.push_back(d.data);
        out.push_back(std::move(m));
    }
    // A step-over carries its own number among its fields.
    auto number = [](const NetMsg& m) {
        return m.code == NetCode::StepOver ? static_cast<uint32_t>(m.Num("Own")) : m.num;
    };
    // Only this call's messages are sorted; one that arrives late comes out in a later call, even
    // with a lower number. Equal numbers stay in order of arrival.
    std::stable_sort(out.begin(), out.end(),
                     [&](const NetMsg& a, const NetMsg& b) { return number(a) < number(b); });
    return out;
}

std::vector<int> NetCodes(const std::vector<NetMsg>& msgs) {
    std::vector<int> out;
    for (const NetMsg& m : msgs) out.push_back(m.code);
    return out;
}

std::vector<NetMsg> NetOfCode(const std::vector<NetMsg>& msgs, uint8_t code) {
    std::vector<NetMsg> out;
    for (const NetMsg& m : msgs)
        if (m.code == code) out.push_back(m);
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

// The fields must keep this order and these widths, which add up to the 30 bytes. x and y travel
// as 16-bit whole numbers, so they must lie between -32768 and 32767.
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

// Lowest byte first: 2C 01 00 00 reads as 44 + 1 * 256 = 300. Offset 1 gives the number of a
// numbered message, just after its code. The casts come before the shifts because a byte of 128 or
// more shifted by 24 would not fit a signed int.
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

// A linear congruential generator that wraps at 64 bits; the high bits are used because the low
// ones repeat after short cycles. The result is 0 to 99, so "Roll() < percent" never holds for 0
// and holds each time for 100. The same seed gives the same row of rolls.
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

// Each roll applies to what the one before let through: with 10 percent dropped and 10 held, 10 of
// 100 are lost on average and 9 of the other 90 held. A datagram that was held goes out later
// without further rolls, so it is neither lost nor doubled then.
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
    // Taken out before anything new is read, so what Pass holds back during this step waits for
    // the next one.
    std::vector<Late> late = std::move(waiting_);
    waiting_.clear();
    while (auto d = near_.Receive()) {
        // The near device's port is learned from its own datagrams. Until the first one has come,
        // nothing can be passed back to it, which is why this side is read first.
        nearPeerPort_ = d->port;
        Pass(true, std::move(d->data));
    }
    while (auto d = far_.Receive()) Pass(false, std::move(d->data));
    for (Late& h : late) Send(h.toFar, h.bytes);
}

// Begin and Finish belong together: the text goes into the Game's shared BufferNet between them,
// so no other message may be started in between.
int64_t NetSendNumbered(Game& g, const char* text) {
    const int64_t n = ScrNetBegin(g, NetCode::TextMessage);
    g.BufferNet.Text(text);
    ScrNetFinish(g, n);
    return n;
}
