#include "net/Transport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "net/Hosting.h"
#include "net/Messages.h"
#include "net/Network.h"
#include "net/RcvPlayers.h"
#include "net/Status.h"
#include "net/UndoAsk.h"
#include "runtime/Wire.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/Hands.h"

namespace {

// Whether a code is a numbered message toward this reader.
bool IsNumberedCode(uint8_t code, Toward to) {
    for (const MessageLayout& l : ScrNetLayouts())
        if (l.code == code && l.to == to && l.numbered) return true;
    return false;
}

// Whether a gap whose first number is `first` is to be asked for now: a new gap at once, the
// same one again only once its answer is overdue, waiting twice as long each time up to the
// most.
bool AskDue(double now, int64_t first, int64_t& askFirst, double& askAt, double& askWait) {
    if (first != askFirst) {
        askWait = AskFirstWait;
    } else {
        if (now >= askAt && now - askAt < askWait) return false;
        askWait = std::min(askWait * 1.5, AskMostWait);
    }
    askFirst = first;
    askAt = now;
    return true;
}

std::string StoreName(const char* folder, int64_t num) {
    return std::string(folder) + "/" + std::to_string(num);
}

// A ping between a host and a client in BufferNet: it carries MsgNumSend.
void PutCount(Game& g) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::Ping);
    ScrNetPut(g, NetCode::Ping, {g.MsgNumSend});
}

void Drop(Game& g) {
    ++g.NetDropped;
}

bool FromHost(const Game& g, const std::string& addr, int port) {
    // Port 0 means no host is known, and then no sender counts as the host.
    return g.HostPort != 0 && addr == g.HostAddress && port == g.HostPort;
}

ObjUdpServ* Controller(Game& g) {
    return g.First<ObjUdpServ>();
}

// A numbered message read whole from a sender that may send it: signs of life, the order
// check, and then what the message does.
void TakeNumbered(Game& g, const NetMsg& m, const uint8_t* buf, size_t size,
                  const std::string& addr, int port) {
    const uint8_t code = m.code;
    const int64_t sender = g.NetType == NetRole::Host ? ScrGridGetId(g, addr, port) : g.HostId;
    // What the message moves is the sender's move, not one of this device's players.
    struct Taking {
        Game& g;
        ~Taking() { g.TakingFrom = -1; }
    } taking{g};
    g.TakingFrom = std::max<int64_t>(sender, 0);
    g.TakingNum = m.num;

    if (code == NetCode::StepOver) {
        // The field after the code is the receiving client's id, then the private
        // message's number, then this message's own number.
        const auto orig = static_cast<int64_t>(m.Num("Orig"));
        const auto own = static_cast<int64_t>(m.Num("Own"));
        ScrPingReceived(g, addr, port, nullptr, 0);
        const bool mine = m.num == static_cast<uint32_t>(g.Setting("TempId"));
        if (ScrNetNumError(g, mine ? own : orig, buf, size, sender) != 0) return;
        g.MsgNumRcv = own;
        return;
    }
    if (code == NetCode::JoinAccept) {
        ScrRcvJoinAccept(g, buf, size);
        return;
    }
    ScrPingReceived(g, addr, port, nullptr, 0);
    if (ScrNetNumError(g, m.num, buf, size, sender) != 0) return;
    // Code 20 is two messages: the hand state a host sends, and the hand request a client
    // sends. A host takes only the request.
    if (code == NetCode::Hand && g.NetType == NetRole::Host) {
        ScrRcvHandRequest(g, buf, size, sender);
        return;
    }
    auto it = g.NetTakers.find(code);
    if (it != g.NetTakers.end()) it->second(g, buf, size, sender);
}

// What resends to a client may still cost, in bytes: it grows by twice every message kept
// (a client on a lossy link needs some of them twice) up to twice the store, so that however
// often one client asks, what it is sent stays a small multiple of what it was owed.
double& ResendCredit(Game& g, int64_t client) {
    Game::ClientLink& b = g.NetLinks[client];
    const double most = ResendShare * std::max(g.BufferKeptBytes, ResendCreditLeast);
    if (b.credit < 0)
        b.credit = most;
    else
        b.credit += ResendShare * (g.NetKeptTotal - b.keptBase);
    b.keptBase = g.NetKeptTotal;
    b.credit = std::min(b.credit, most);
    return b.credit;
}

// Sends stored messages first..last to one address, skipping what went privately to
// another client. A host spends the receiver's credit; what it cannot pay for is dropped,
// counted, and asked for again later.
void Resend(Game& g, int64_t first, int64_t last, const std::string& addr, int port,
            int64_t receiver) {
    // Nothing numbered beyond MsgNumSend exists, and only what is kept can be sent: a wide
    // request costs no more than the store.
    last = std::min(last, g.MsgNumSend);
    double* credit = g.NetType == NetRole::Host ? &ResendCredit(g, receiver) : nullptr;
    for (auto it = g.BufferBytes.lower_bound(first); it != g.BufferBytes.end() && it->first <= last;
         ++it) {
        auto priv = g.BufferPrivate.find(it->first);
        if (priv != g.BufferPrivate.end() && priv->second != receiver) continue;
        auto blank = g.BufferWatched.find(it->first);
        const bool watcher = blank != g.BufferWatched.end() && ScrIsWatcher(g, receiver);
        const std::vector<uint8_t>& bytes = watcher ? blank->second : it->second;
        if (credit) {
            if (*credit < static_cast<double>(bytes.size())) {
                ++g.NetResendsDropped;
                return;
            }
            *credit -= static_cast<double>(bytes.size());
        }
        g.Udp.SendTo(addr, static_cast<uint16_t>(port), bytes.data(), bytes.size());
    }
}

void RcvMissingMsg(Game& g, const NetMsg& m, const std::string& addr, int port) {
    const auto first = static_cast<int64_t>(m.Num("First"));
    const auto last = static_cast<int64_t>(m.Num("Last"));
    if (g.NetType == NetRole::Host) {
        const int row = ScrGridSearch(g.PGrid, PCol::Id, ScrGridGetId(g, addr, port));
        // Nothing numbered that high was sent yet: there is nothing to send, nor lost.
        if (row < 1 || first > g.MsgNumSend) return;
        if (!g.BufferBytes.count(first)) {
            // What the client lacks is gone: a fresh acceptance restarts its count at a
            // number that exists, and the whole table follows under new numbers, to it alone
            // and at most once every few seconds.
            ScrSendJoinAccept(g, row);
            return;
        }
        Resend(g, first, last, addr, port,
               static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()));
    } else if (g.NetType == NetRole::Client) {
        if (first > g.MsgNumSend) return;
        if (!g.BufferBytes.count(first)) {
            ScrNetJoin(g);
            return;
        }
        Resend(g, first, last, addr, port, -1);
    }
}

void PingRejected(Game& g) {
    if (g.NetType == NetRole::Host) {
        g.NetType = NetRole::Alone;
        g.ServerWait = NetWait::Registration;
        ScrUdpServTimer(g, NetTimer::Hosting, 1);
        return;
    }
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "There has been an error#connecting with the host.#Try closing and "
             "re-opening#the game before reconnecting.");
    g.ServerWait = NetWait::Nothing;
    ScrNetStop(g);
    ScrLoadTable(g);
}

void RcvPing(Game& g, const uint8_t* buf, size_t size, const std::string& addr, int port) {
    if (ScrFromServer(g, addr, port)) {
        // The registration is alive.
        if (g.NetType == NetRole::Host || g.ServerWait == NetWait::Online)
            ScrPingReceived(g, addr, port, nullptr, 0);
        return;
    }
    NetMsg m;
    if (!ScrNetReadHere(g, buf, size, m)) return Drop(g);
    if (g.NetType == NetRole::Client && !FromHost(g, addr, port)) return Drop(g);
    if (g.NetType != NetRole::Client && g.NetType != NetRole::Host) return;
    ScrPingReceived(g, addr, port, buf, size);
}

}  // namespace

bool ScrFromServer(const Game& g, const std::string& addr, int port) {
    return addr == g.AddrServ && port == g.PortServ;
}

// Returns 1 when the socket is open, also when it was open before, and 0 after telling the player.
// Six ports are tried in a row: from 5000 that is 5000 to 5005, and PortNum keeps the one that
// worked.
int ScrUdpSetup(Game& g) {
    if (g.Udp.IsOpen()) return 1;
    // The server's address is a setting that may be a name: it is looked up once, here,
    // so that senders can be compared with it.
    if (auto a = rt::ResolveIPv4(g.AddrServ)) g.AddrServ = *a;
    const int first = g.PortNum;
    for (int i = 0; i < 6; ++i) {
        if (g.Udp.Bind("0.0.0.0", static_cast<uint16_t>(first + i))) {
            g.PortNum = first + i;
            g.UdpServ = g.Udp.Fd();
            g.WatchSocket(g.UdpServ, &g.Udp);
            return 1;
        }
    }
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "Failed to create server.#Does the network you're#connected to block#UDP port: " +
                 std::to_string(first) + "?");
    return 0;
}

void ScrUdpClose(Game& g) {
    // The watch is ended before the socket closes, since the system may give the same descriptor
    // number to the next thing opened.
    if (g.UdpServ >= 0) g.UnwatchSocket(g.UdpServ);
    g.Udp.Close();
    g.UdpServ = -1;
    g.SeverState = 0;
    // The next ScrUdpSetup starts again from the configured port, not from the one this socket
    // ended up with.
    g.PortNum = g.Config.portBase;
}

namespace {

void Dispatch(Game& g, const uint8_t* TempBuffer, const std::string& AddrRcv, int PortRcv,
              size_t BuffSize) {
    rt::ByteReader r(TempBuffer, BuffSize);
    uint8_t code = 0;
    if (!r.U8(code)) return Drop(g);
    const bool server = ScrFromServer(g, AddrRcv, PortRcv);
    const bool host = g.NetType == NetRole::Host;
    const bool client = g.NetType == NetRole::Client;

    // Numbered messages are read whole by their description before anything counts them: one
    // that its reader refuses is dropped, so the gap it leaves is asked for again.
    if (IsNumberedCode(code, host ? Toward::Host : Toward::Client)) {
        if (code == NetCode::JoinAccept) {
            if ((!client && g.ServerWait != NetWait::HostAccept) || !FromHost(g, AddrRcv, PortRcv))
                return Drop(g);
        } else if (client) {
            if (!FromHost(g, AddrRcv, PortRcv)) return Drop(g);
        } else if (!host) {
            return Drop(g);
        }
        NetMsg m;
        if (!ScrNetRead(TempBuffer, BuffSize, host ? Toward::Host : Toward::Client, m))
            return Drop(g);
        TakeNumbered(g, m, TempBuffer, BuffSize, AddrRcv, PortRcv);
        return;
    }
    NetMsg m;
    const auto fits = [&](Toward to) { return ScrNetRead(TempBuffer, BuffSize, to, m); };

    switch (code) {
        case NetCode::IdRequest:
            if (!server) return Drop(g);
            ScrRcvInit(g, TempBuffer, BuffSize);
            return;
        case NetCode::Register:  // an opener: it only opens the way through a router
            ScrRcvOpener(g, AddrRcv, PortRcv);
            return;
        case NetCode::Join:
            if (!host || !fits(Toward::Host)) return Drop(g);
            ScrRcvJoin(g, TempBuffer, BuffSize, AddrRcv, PortRcv);
            return;
        case NetCode::ServerAccept:
            if (!server) return Drop(g);
            ScrRcvAccept(g, TempBuffer, BuffSize, AddrRcv);
            return;
        case NetCode::ServerError:
            if (!server) return Drop(g);
            ScrRcvReject(g);
            return;
        case NetCode::NameUsed:
            if (!server) return Drop(g);
            if (ObjUdpServ* u = Controller(g)) ScrRcvNetNameUsed(g, *u);
            return;
        case NetCode::Ping:
            RcvPing(g, TempBuffer, BuffSize, AddrRcv, PortRcv);
            return;
        case NetCode::PingRefused:
            if (host ? !server : !(client && FromHost(g, AddrRcv, PortRcv))) return Drop(g);
            PingRejected(g);
            return;
        case NetCode::JoinOnline:
            if (!server || !host) return Drop(g);
            ScrRcvJoinOnline(g, TempBuffer, BuffSize);
            return;
        case NetCode::CastHost:
            if (host || !fits(Toward::Client)) return Drop(g);
            ScrRcvCastHost(g, TempBuffer, BuffSize, AddrRcv);
            return;
        case NetCode::CastClient:
            if (!(host || g.ServerWait == NetWait::Online) || !fits(Toward::Host)) return Drop(g);
            ScrRcvCastClient(g, TempBuffer, BuffSize, AddrRcv);
            return;
        case NetCode::JoinReject:
            if (!FromHost(g, AddrRcv, PortRcv)) return Drop(g);
            ScrRcvJoinReject(g);
            return;
        case NetCode::MissingMsg:
            if (g.NetType == NetRole::Alone || !fits(host ? Toward::Host : Toward::Client))
                return Drop(g);
            if (client && !FromHost(g, AddrRcv, PortRcv)) return Drop(g);
            RcvMissingMsg(g, m, AddrRcv, PortRcv);
            return;
        case NetCode::CloseOnline:
            if (!server) return Drop(g);
            ScrOnlineClosed(g);
            return;
        case NetCode::Disconnect:
            if (!client || !FromHost(g, AddrRcv, PortRcv)) return Drop(g);
            ScrRcvDisconnect(g);
            return;
        case NetCode::NoHost:
            if (!server) return Drop(g);
            ScrRcvNoHost(g);
            return;
        case NetCode::Undo:
            if (!host || server || !fits(Toward::Host)) return Drop(g);
            ScrRcvUndoAsk(g, m, AddrRcv, PortRcv);
            return;
        default:
            return Drop(g);
    }
}

}  // namespace

namespace {

// Host: whether a datagram from this address is taken. Each address may send so many a
// second (well above what a busy client sends); beyond that its datagrams are dropped and
// counted, so that one flooding peer cannot make the host work for nobody else.
bool Admit(Game& g, const std::string& addr) {
    const double now = g.P.Now();
    if (now - g.NetAddrSecond >= 1 || now < g.NetAddrSecond) {
        g.NetAddrCount.clear();
        g.NetAddrSecond = now;
    }
    auto it = g.NetAddrCount.find(addr);
    // Addresses beyond those counted share one count: the map cannot grow without bound.
    if (it == g.NetAddrCount.end())
        it = g.NetAddrCount.emplace(g.NetAddrCount.size() < AddrsCounted ? addr : "", 0).first;
    const int n = ++it->second;
    g.NetAddrPeak = std::max(g.NetAddrPeak, n);
    if (n <= AddrDatagramsPerSecond) return true;
    ++g.NetFloodDropped;
    return false;
}

}  // namespace

void ScrNetRcv(Game& g, const uint8_t* TempBuffer, const std::string& AddrRcv, int PortRcv,
               size_t BuffSize) {
    if (g.NetType == NetRole::Host && !ScrFromServer(g, AddrRcv, PortRcv) && !Admit(g, AddrRcv))
        return;
    Dispatch(g, TempBuffer, AddrRcv, PortRcv, BuffSize);
    // What a message changed, and the players' signs of life, are written once every
    // datagram of the frame is handled (ScrNetFrameEnd): three clients dropping cards every
    // frame cost one snapshot of the table a frame, not one per message.
    if (g.NetType == NetRole::Host) g.NetSaveDue = true;
}

void ScrNetFrameEnd(Game& g) {
    if (!g.NetSaveDue) return;
    g.NetSaveDue = false;
    // The role is checked again because a later message of the same frame may have ended the
    // hosting.
    if (g.NetType == NetRole::Host) ScrSaveTableWhenDue(g);
}

void ScrNetSend(Game& g, const std::string& addr, int port) {
    // A row without a usable address is skipped quietly; a numbered message is still kept by its
    // finishing call and can be asked for.
    if (addr.empty() || port <= 0 || port > 65535) return;
    g.Udp.SendTo(addr, static_cast<uint16_t>(port), g.BufferNet.Data(), g.BufferNet.Size());
}

void ScrNetSendToServer(Game& g) {
    ScrNetSend(g, g.AddrServ, g.PortServ);
}

void ScrNetBroadcast(Game& g) {
    if (!g.P.HasBroadcast()) return;  // nothing would reach the devices nearby
    for (int i = 0; i < 5; ++i) ScrNetSend(g, g.Config.broadcastAddr, g.Config.portBase + i);
}

// Row 0 is not a client's, and a Hand of -1 marks a row still waiting for the host's answer, which
// gets no table messages.
bool ScrIsClientRow(const Game& g, int row) {
    return row >= 1 && row < g.PGrid.Height() && g.PGrid.Get(PCol::Hand, row).Number() != -1;
}

// Takes the next number and writes the 5 bytes that numbered messages start with. The caller adds
// its fields and must pass the number to one of the finishing calls, or the receivers meet a gap
// that the store cannot fill.
int64_t ScrNetBegin(Game& g, uint8_t code) {
    ++g.MsgNumSend;
    g.BufferNet.Clear();
    g.BufferNet.U8(code);
    g.BufferNet.U32(static_cast<uint32_t>(g.MsgNumSend));
    return g.MsgNumSend;
}

namespace {

// Forgets a kept message: its bytes, its entry and its file.
void Forget(Game& g, int64_t num) {
    if (auto it = g.BufferBytes.find(num); it != g.BufferBytes.end()) {
        g.BufferKeptBytes -= static_cast<double>(it->second.size());
        g.BufferBytes.erase(it);
    }
    g.BufferPrivate.erase(num);
    g.BufferWatched.erase(num);
    g.BufferMap.Erase(std::to_string(num));
    // The file goes behind the write that made it, on the writer thread; start-up clears
    // the folder of any that could not be deleted.
    if (g.BufferOnDisk.erase(num)) g.Saves.Delete(StoreName("TempBuff", num));
}

// The pings that follow a numbered message: each tells the other side how many messages
// exist, so that a lost one is asked for within a few frames rather than at the next
// keep-alive.
void ArmProbes(Game& g) {
    g.NetProbeStep = 0;
    g.NetProbeAt = g.P.Now() + ProbeSeconds[0];
}

// Keeps the message in BufferNet for resending. Resends read the copy in memory; the file
// in "TempBuff" is written behind by the writer thread, off the frame, while its queue has
// room (the files serve a restart, not the game). The oldest messages go first once the
// store holds its most messages or bytes.
void Keep(Game& g, int64_t num) {
    std::vector<uint8_t> bytes(g.BufferNet.Data(), g.BufferNet.Data() + g.BufferNet.Size());
    if (g.Saves.WriteScratchWithin(StoreName("TempBuff", num), bytes, TempBuffQueueMost))
        g.BufferOnDisk[num] = true;
    g.BufferKeptBytes += static_cast<double>(bytes.size());
    g.NetKeptTotal += static_cast<double>(bytes.size());
    g.BufferBytes[num] = std::move(bytes);
    g.BufferMap.Set(std::to_string(num), g.P.Now());
    while (g.BufferBytes.size() > 1 && (g.BufferBytes.size() > KeepMostMessages ||
                                        g.BufferKeptBytes > static_cast<double>(KeepMostBytes)))
        Forget(g, g.BufferBytes.begin()->first);
    ArmProbes(g);
}

void SendToRow(Game& g, int row) {
    ScrNetSend(g, g.PGrid.Get(PCol::Addr, row).Text(),
               static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()));
}

// Other bytes than BufferNet's to a client's row.
void SendBytesToRow(Game& g, int row, const std::vector<uint8_t>& bytes) {
    const std::string addr = g.PGrid.Get(PCol::Addr, row).Text();
    const double port = g.PGrid.Get(PCol::Port, row).Number();
    if (!addr.empty() && port > 0 && port <= 65535)
        g.Udp.SendTo(addr, static_cast<uint16_t>(port), bytes.data(), bytes.size());
}

}  // namespace

void ScrNetFinish(Game& g, int64_t num) {
    if (g.NetType == NetRole::Host && g.NetOnlyTo >= 0) {
        ScrNetFinishPrivate(g, num, g.NetOnlyTo);
        return;
    }
    if (g.NetType == NetRole::Host) {
        for (int row = 1; row < g.PGrid.Height(); ++row)
            if (ScrIsClientRow(g, row)) SendToRow(g, row);
    } else if (g.NetType == NetRole::Client) {
        ScrNetSend(g, g.HostAddress, g.HostPort);
    }
    Keep(g, num);
}

void ScrNetFinishConnected(Game& g, int64_t num) {
    for (int row = 1; row < g.PGrid.Height(); ++row)
        if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0) SendToRow(g, row);
    Keep(g, num);
}

namespace {

// The message in BufferNet with every card number blanked: what a watcher may see of it.
std::vector<uint8_t> Blanked(const Game& g) {
    NetMsg m;
    if (!ScrNetRead(g.BufferNet.Data(), g.BufferNet.Size(), Toward::Client, m)) return {};
    size_t v = 0;
    for (size_t k = 0; k < m.layout->fields.size(); ++k, ++v) {
        const WireField& f = m.layout->fields[k];
        if (f.type == WireType::Repeat) {
            // Each record's card number, wherever it lies in the record.
            const size_t n = static_cast<size_t>(f.group);
            for (size_t j = 0; j < n; ++j)
                if (std::string_view(m.layout->fields[k + 1 + j].name) == "ImgNum")
                    for (size_t i = j; i < m.values[v].list.size(); i += n)
                        m.values[v].list[i] = HiddenFace;
            k += n;
        } else if (std::string_view(f.name) == "ImgNum") {
            m.values[v] = HiddenFace;
        }
    }
    rt::ByteWriter w;
    w.U8(m.code);
    w.U32(m.num);
    if (!ScrNetWrite(w, m.code, Toward::Client, m.values)) return {};
    return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

}  // namespace

void ScrNetFinishHiding(Game& g, int64_t num) {
    if (g.NetType != NetRole::Host) return ScrNetFinish(g, num);
    // The blanked copy is kept whether or not anybody watches now: a watcher who joins later
    // and asks for old numbers is resent that copy, never the faces.
    std::vector<uint8_t> blank = Blanked(g);
    if (blank.empty()) return ScrNetFinish(g, num);
    const auto sendTo = [&](int row) {
        if (ScrRowWatching(g, row))
            SendBytesToRow(g, row, blank);
        else
            SendToRow(g, row);
    };
    if (g.NetOnlyTo >= 0) {
        const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(g.NetOnlyTo));
        if (row >= 1) sendTo(row);
        g.BufferPrivate[num] = g.NetOnlyTo;
    } else {
        for (int row = 1; row < g.PGrid.Height(); ++row)
            if (ScrIsClientRow(g, row)) sendTo(row);
    }
    Keep(g, num);
    g.BufferWatched[num] = std::move(blank);
}

void ScrNetFinishPrivate(Game& g, int64_t num, int64_t ClientId) {
    const int row = ScrGridSearch(g.PGrid, PCol::Id, ClientId);
    if (row >= 1) SendToRow(g, row);
    Keep(g, num);
    g.BufferPrivate[num] = ClientId;
}

void ScrNetPrivately(Game& g, int64_t ClientId, const std::function<void()>& send) {
    const int64_t was = g.NetOnlyTo;
    g.NetOnlyTo = ClientId;
    send();
    g.NetOnlyTo = was;
}

bool ScrFullResendAllowed(Game& g, int64_t ClientId) {
    Game::ClientLink& b = g.NetLinks[ClientId];
    const double now = g.P.Now();
    if (now >= b.fullAt && now - b.fullAt < FullResendSeconds) {
        ++g.NetResendsDropped;
        return false;
    }
    b.fullAt = now;
    // The client counts afresh from its acceptance.
    b.known = 0;
    b.askFirst = -1;
    return true;
}

namespace {

void ForgetEarly(Game& g, std::map<int64_t, size_t>::iterator it) {
    g.HostBuffBytes -= it->second;
    g.Files.Delete(StoreName("HostBuff", it->first));
    g.HostBuffKept.erase(it);
}

// Keeps a message that came ahead of its turn in "HostBuff". The folder holds at most so many
// files and bytes: to make room, the latest kept go first (they are taken last); a message
// beyond them all is dropped. What is dropped is asked for again when its turn comes.
void KeepEarly(Game& g, int64_t num, const uint8_t* bytes, size_t size) {
    if (auto same = g.HostBuffKept.find(num); same != g.HostBuffKept.end()) ForgetEarly(g, same);
    while (!g.HostBuffKept.empty() && (g.HostBuffKept.size() >= HostBuffMostFiles ||
                                       g.HostBuffBytes + size > HostBuffMostBytes)) {
        auto last = std::prev(g.HostBuffKept.end());
        if (last->first < num) break;
        ForgetEarly(g, last);
        ++g.HostBuffDropped;
    }
    if (g.HostBuffKept.size() >= HostBuffMostFiles || g.HostBuffBytes + size > HostBuffMostBytes) {
        ++g.HostBuffDropped;
        return;
    }
    if (!g.Files.SaveScratch(StoreName("HostBuff", num), std::span<const uint8_t>(bytes, size)))
        return;
    g.HostBuffKept[num] = size;
    g.HostBuffBytes += size;
}

}  // namespace

void ScrNetAskClient(Game& g, int row) {
    const auto id = static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number());
    Game::ClientLink& link = g.NetLinks[id];
    const auto taken = static_cast<int64_t>(g.PGrid.Get(PCol::ClientMsgNum, row).Number());
    if (taken < 0 || link.known <= taken) return;
    if (!AskDue(g.P.Now(), taken + 1, link.askFirst, link.askAt, link.askWait)) return;
    ScrSendMissing(g, g.PGrid.Get(PCol::Addr, row).Text(),
                   static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()), taken + 1, link.known);
}

void ScrHostBuffClear(Game& g) {
    g.Files.DeleteAll("HostBuff");
    g.HostBuffKept.clear();
    g.HostBuffBytes = 0;
}

int ScrNetNumError(Game& g, int64_t MsgNum, const uint8_t* BuffTemp, size_t size,
                   int64_t ClientId) {
    if (g.NetType == NetRole::Client) {
        if (MsgNum == g.MsgNumRcv + 1) {
            ++g.MsgNumRcv;
            return 0;
        }
        if (MsgNum > g.MsgNumRcv) {
            KeepEarly(g, MsgNum, BuffTemp, size);
            g.MsgMax = std::max(g.MsgMax, MsgNum);
        }
        return 1;
    }
    if (g.NetType == NetRole::Host) {
        const int row = ScrGridSearch(g.PGrid, PCol::Id, ClientId);
        if (row < 0 || ClientId < 0) return 1;
        const int64_t taken = static_cast<int64_t>(g.PGrid.Get(PCol::ClientMsgNum, row).Number());
        if (MsgNum == taken + 1) {
            g.PGrid.Set(PCol::ClientMsgNum, row, static_cast<double>(taken + 1));
            return 0;
        }
        if (MsgNum > taken) {
            Game::ClientLink& link = g.NetLinks[ClientId];
            link.known = std::max(link.known, MsgNum);
            ScrNetAskClient(g, row);
        }
        return 1;
    }
    return 1;
}

void ScrSendMissing(Game& g, const std::string& addr, int port, int64_t first, int64_t last) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::MissingMsg);
    ScrNetPut(g, NetCode::MissingMsg, {first, last});
    ScrNetSend(g, addr, port);
}

int64_t ScrSendUpdate(Game& g, int64_t MsgOrig, int64_t ClientId) {
    if (g.NetType != NetRole::Host) return 0;
    const int64_t own = ++g.MsgNumSend;
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::StepOver);
    g.BufferNet.U32(static_cast<uint32_t>(ClientId));
    ScrNetPut(g, NetCode::StepOver, {MsgOrig, own});
    ScrNetFinish(g, own);
    return own;
}

void ScrPingReceived(Game& g, const std::string& TempAddr, int TempPort, const uint8_t* TempBuff,
                     size_t size) {
    if (g.NetType == NetRole::Host) {
        if (!ScrFromServer(g, TempAddr, TempPort)) {
            NetMsg ping;
            if (TempBuff && ScrNetRead(TempBuff, size, Toward::Host, ping)) {
                const auto theirs = static_cast<int64_t>(ping.Num("Count"));
                const int row =
                    ScrGridSearch(g.PGrid, PCol::Id, ScrGridGetId(g, TempAddr, TempPort));
                if (row >= 1) {
                    Game::ClientLink& link =
                        g.NetLinks[static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number())];
                    link.known = std::max(link.known, theirs);
                    ScrNetAskClient(g, row);
                }
            }
            ScrPingClient(g, TempAddr, TempPort);
        }
        // The table is written once the datagram has been handled (ScrNetRcv).
        return;
    }
    if (g.NetType == NetRole::Client) {
        ScrUdpServTimer(g, NetTimer::Watch, Game::Frames(30));
        NetMsg ping;
        if (TempBuff && ScrNetRead(TempBuff, size, Toward::Client, ping))
            g.MsgMax = std::max(g.MsgMax, static_cast<int64_t>(ping.Num("Count")));
        return;
    }
    if (g.ServerWait == NetWait::Nothing || g.ServerWait == NetWait::Online) {
        for (int n : {NetTimer::Hosting, NetTimer::Timeout, NetTimer::KeepAlive, NetTimer::Watch,
                      NetTimer::JoinStep, NetTimer::Opener, NetTimer::Casts, NetTimer::Discovery,
                      NetTimer::InOrder})
            ScrUdpServTimer(g, n, -1);
        ScrOnlineFadeOut(g);
    }
    ScrOnlineMiniFadeOut(g);
}

void ScrPingClient(Game& g, const std::string& TempAddr, int TempPort) {
    for (int row = 1; row < g.PGrid.Height(); ++row) {
        if (g.PGrid.Get(PCol::Addr, row).Text() == TempAddr &&
            g.PGrid.Get(PCol::Port, row).Number() == TempPort) {
            g.PGrid.Set(PCol::Ping, row, g.P.Now());
            PutCount(g);
            ScrNetSend(g, TempAddr, TempPort);
            return;
        }
    }
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::PingRefused);
    ScrNetSend(g, TempAddr, TempPort);
}

void ScrNetStop(Game& g) {
    // The role must change first, or ScrPingReceived would take the branch of a host or client and
    // leave the waiting timers and cards alone.
    g.NetType = NetRole::Alone;
    ScrPingReceived(g, "", 0, nullptr, 0);
    ScrGuiDrawEnable(g, 1);  // the signal goes
}

namespace {

// Client: asks for the first gap, from the next number up to the first message kept beyond
// it or the last one known.
void AskGap(Game& g) {
    if (g.NetType != NetRole::Client || g.MsgNumRcv >= g.MsgMax) return;
    int64_t gapEnd = g.MsgMax;
    if (auto next = g.HostBuffKept.upper_bound(g.MsgNumRcv); next != g.HostBuffKept.end())
        gapEnd = std::min(gapEnd, next->first - 1);
    if (g.MsgNumRcv >= gapEnd) return;
    const int64_t first = g.MsgNumRcv + 1;
    if (!AskDue(g.P.Now(), first, g.NetAskFirst, g.NetAskAt, g.NetAskWait)) return;
    ScrSendMissing(g, g.HostAddress, g.HostPort, first, gapEnd);
}

// Client: takes the kept messages whose turn has come.
void TakeKept(Game& g) {
    while (g.NetType == NetRole::Client && g.MsgNumRcv < g.MsgMax) {
        auto kept = g.HostBuffKept.find(g.MsgNumRcv + 1);
        if (kept == g.HostBuffKept.end()) break;
        const std::string name = StoreName("HostBuff", kept->first);
        auto bytes = g.Files.Load(name);
        ForgetEarly(g, kept);
        if (!bytes) break;
        const int64_t before = g.MsgNumRcv;
        ScrNetRcv(g, bytes->data(), g.HostAddress, g.HostPort, bytes->size());
        // A kept message that its handler would not take (it was damaged on disk) is asked
        // for again.
        if (g.MsgNumRcv == before) break;
    }
}

// The first of the pings that follow a device's last numbered message is that message
// itself, sent again: where it was lost it arrives at once, and where it was not it is a
// duplicate that tells how many exist. The later ones are pings.
void SendProbe(Game& g, bool first) {
    const auto last = g.BufferBytes.find(g.MsgNumSend);
    if (first && last != g.BufferBytes.end()) {
        g.BufferNet.Clear();
        g.BufferNet.Bytes(last->second.data(), last->second.size());
    } else {
        PutCount(g);
    }
    if (g.NetType == NetRole::Client) {
        ScrNetSend(g, g.HostAddress, g.HostPort);
        return;
    }
    const auto priv = first ? g.BufferPrivate.find(g.MsgNumSend) : g.BufferPrivate.end();
    // A watcher's copy of the message again is the one he was sent.
    const auto blank = first ? g.BufferWatched.find(g.MsgNumSend) : g.BufferWatched.end();
    for (int row = 1; row < g.PGrid.Height(); ++row) {
        if (!ScrIsClientRow(g, row) || g.PGrid.Get(PCol::ClientMsgNum, row).Number() <= 0) continue;
        if (priv != g.BufferPrivate.end() && g.PGrid.Get(PCol::Id, row).Number() != priv->second)
            continue;
        if (blank != g.BufferWatched.end() && ScrRowWatching(g, row))
            SendBytesToRow(g, row, blank->second);
        else
            SendToRow(g, row);
    }
}

}  // namespace

void ScrNetCatchUp(Game& g) {
    if (g.MsgNumRcv + 1 > g.MsgMax) {
        if (!g.HostBuffKept.empty()) ScrHostBuffClear(g);
        return;
    }
    TakeKept(g);
    AskGap(g);
}

void ScrNetRepair(Game& g) {
    if (g.NetType != NetRole::Host && g.NetType != NetRole::Client) {
        g.NetProbeAt = -1;
        return;
    }
    // A client that is still asking to join has no count to keep up: its acceptance sets it.
    if (g.NetType == NetRole::Client && g.ServerWait == NetWait::Nothing &&
        g.MsgNumRcv < g.MsgMax) {
        TakeKept(g);
        AskGap(g);
    }
    // A host asks each connected client again for what it is known to have sent and has
    // not arrived.
    if (g.NetType == NetRole::Host)
        for (int row = 1; row < g.PGrid.Height(); ++row)
            if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0) ScrNetAskClient(g, row);
    const double now = g.P.Now();
    if (g.NetProbeAt < 0 || now < g.NetProbeAt) return;
    SendProbe(g, g.NetProbeStep == 0);
    ++g.NetProbeStep;
    g.NetProbeAt = g.NetProbeStep < static_cast<int>(std::size(ProbeSeconds))
                       ? now + ProbeSeconds[g.NetProbeStep]
                       : -1;
}

void ScrNetLostClients(Game& g) {
    const double now = g.P.Now();
    for (int row = 1; row < g.PGrid.Height(); ++row) {
        // A ClientMsgNum of 0 means not connected, so setting it to 0 below also keeps the same
        // loss from being reported again.
        if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0 &&
            now - g.PGrid.Get(PCol::Ping, row).Number() > 35) {
            ScrMsgQueue(g, rt::None, NoScript, NoScript, 0,
                        g.PGrid.Get(PCol::Name, row).Text() + "#has lost connection with you.");
            g.PGrid.Set(PCol::ClientMsgNum, row, 0);
        }
    }
}

void ScrBufferUpkeep(Game& g) {
    const double now = g.P.Now();
    std::vector<int64_t> old;
    for (const auto& [key, value] : g.BufferMap)
        if (now - value.Number() > KeepSentSeconds) old.push_back(std::stoll(key));
    for (int64_t num : old) Forget(g, num);
    // The budgets of clients that are no longer players go with them.
    for (auto it = g.NetLinks.begin(); it != g.NetLinks.end();)
        it = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(it->first)) < 1
                 ? g.NetLinks.erase(it)
                 : std::next(it);
}

void ScrNetKeepAlive(Game& g) {
    if (g.NetType == NetRole::Client) {
        if (g.HostPort == 0) return;
        PutCount(g);
        ScrNetSend(g, g.HostAddress, g.HostPort);
        return;
    }
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::Ping);
    g.BufferNet.Text(rt::Base64Encode(rt::IdField(static_cast<uint32_t>(g.Setting("TempId")))));
    ScrNetSendToServer(g);
}

void ScrNetLostHost(Game& g) {
    // The old connection's pings stop before the new attempt to join begins.
    ScrUdpServTimer(g, NetTimer::KeepAlive, -1);
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, "Lost connection with host.#Attempting to join again.",
              500 * g.GuiScale, 150 * g.GuiScale, 0, 0, Game::Frames(3));
    ScrNetJoin(g);
    ScrLoadTable(g);
}

void ScrClearTable(Game& g) {
    for (ObjCardHandParent* c : g.All<ObjCardHandParent>()) g.Destroy(*c);
    for (ObjHand* h : g.All<ObjHand>()) g.Destroy(*h);
    // With every hand destroyed, MyHand must not go on pointing to one.
    g.MyHand = 0;
    g.TableRedraw = true;
}
