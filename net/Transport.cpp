#include "net/Transport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/View.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/PlayerTable.h"
#include "net/RcvPlayers.h"
#include "net/Status.h"
#include "runtime/Wire.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "ui/Popup.h"

namespace {

// The sizes a numbered message may have, as received by a client (from the host) and by a
// host (from a client). {0, 0} = not accepted in that role.
struct SizeRange {
    size_t lo = 0, hi = 0;
    bool Fits(size_t n) const { return lo != 0 && n >= lo && n <= hi; }
};
struct NumberedSizes {
    SizeRange client, host;
};

bool NumberedSizesOf(uint8_t code, NumberedSizes& out) {
    switch (code) {
        case NetCode::JoinAccept:
            out = {{5, 5}, {}};
            return true;
        case NetCode::PlayerFirst:
        case NetCode::PlayerNext:
            out = {{14, 40}, {}};
            return true;
        case NetCode::StepOver:
            out = {{13, 13}, {}};
            return true;
        case NetCode::Hand:
            out = {{12, 39}, {7, 32}};
            return true;
        case NetCode::HandCards:
            out = {{8, 200}, {}};
            return true;
        case NetCode::Deck:
            out = {{16, 43}, {16, 43}};
            return true;
        case NetCode::DeckCards:
            out = {{11, 211}, {}};
            return true;
        case NetCode::Card:
            out = {{28, 28}, {30, 30}};
            return true;
        case NetCode::CardReceived:
            out = {{13, 13}, {}};
            return true;
        case NetCode::TableSettings:
            out = {{11, 11}, {}};
            return true;
        case NetCode::Shuffle:
            out = {{10, 10}, {10, 10}};
            return true;
        case NetCode::Sort:
            out = {{}, {11, 11}};
            return true;
        case NetCode::Flip:
            out = {{}, {7, 10}};
            return true;
        case NetCode::HandRefused:
            out = {{9, 33}, {}};
            return true;
        case NetCode::Notification:
            out = {{10, 200}, {}};
            return true;
        case NetCode::TextMessage:
            out = {{11, 60}, {11, 60}};
            return true;
        default:
            return false;
    }
}

std::string StoreName(const char* folder, int64_t num) {
    return std::string(folder) + "/" + std::to_string(num);
}

void Drop(Game& g) {
    ++g.NetDropped;
}

bool FromHost(const Game& g, const std::string& addr, int port) {
    return g.HostPort != 0 && addr == g.HostAddress && port == g.HostPort;
}

ObjUdpServ* Controller(Game& g) {
    return g.First<ObjUdpServ>();
}

// A numbered message whose size and sender fit: signs of life, the order check, and then
// what the message does.
void TakeNumbered(Game& g, uint8_t code, const uint8_t* buf, size_t size, const std::string& addr,
                  int port) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint32_t num = 0;
    if (!r.U8(c) || !r.U32(num)) return Drop(g);
    const int64_t sender = g.NetType == NetRole::Host ? ScrGridGetId(g, addr, port) : g.HostId;

    if (code == NetCode::StepOver) {
        // The field after the code is the receiving client's id, then the private
        // message's number, then this message's own number.
        uint32_t orig = 0, own = 0;
        if (!r.U32(orig) || !r.U32(own)) return Drop(g);
        ScrPingReceived(g, addr, port, nullptr, 0);
        const bool mine = num == static_cast<uint32_t>(g.Setting("TempId"));
        if (ScrNetNumError(g, mine ? own : orig, buf, size, sender) != 0) return;
        g.MsgNumRcv = own;
        return;
    }
    if (code == NetCode::JoinAccept) {
        ScrRcvJoinAccept(g, buf, size);
        return;
    }
    ScrPingReceived(g, addr, port, nullptr, 0);
    if (ScrNetNumError(g, num, buf, size, sender) != 0) return;
    // Code 20 is two messages: the hand state a host sends, and the hand request a client
    // sends. A host takes only the request.
    if (code == NetCode::Hand && g.NetType == NetRole::Host) {
        ScrRcvHandRequest(g, buf, size, sender);
        return;
    }
    auto it = g.NetTakers.find(code);
    if (it != g.NetTakers.end()) it->second(g, buf, size, sender);
}

// Sends stored messages first..last to one address, skipping what went privately to
// another client.
void Resend(Game& g, int64_t first, int64_t last, const std::string& addr, int port,
            int64_t receiver) {
    // Nothing numbered beyond MsgNumSend exists: a wide request costs no more than the store.
    last = std::min(last, g.MsgNumSend);
    for (int64_t n = first; n <= last; ++n) {
        if (!g.BufferMap.Has(std::to_string(n))) continue;
        auto priv = g.BufferPrivate.find(n);
        if (priv != g.BufferPrivate.end() && priv->second != receiver) continue;
        auto bytes = g.BufferBytes.find(n);
        if (bytes == g.BufferBytes.end()) continue;
        g.Udp.SendTo(addr, static_cast<uint16_t>(port), bytes->second.data(), bytes->second.size());
    }
}

void RcvMissingMsg(Game& g, const uint8_t* buf, size_t size, const std::string& addr, int port) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint32_t first = 0, last = 0;
    if (!r.U8(c) || !r.U32(first) || !r.U32(last)) return Drop(g);
    if (g.NetType == NetRole::Host) {
        const int row = ScrGridSearch(g.PGrid, PCol::Id, ScrGridGetId(g, addr, port));
        // Nothing numbered that high was sent yet: there is nothing to send, nor lost.
        if (row < 1 || first > g.MsgNumSend) return;
        if (!g.BufferMap.Has(std::to_string(first))) {
            // What the client lacks is gone: a fresh acceptance restarts its count at a
            // number that exists, and the whole table follows under new numbers.
            ScrSendJoinAccept(g, row);
            return;
        }
        Resend(g, first, last, addr, port,
               static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()));
    } else if (g.NetType == NetRole::Client) {
        if (first > g.MsgNumSend) return;
        if (!g.BufferMap.Has(std::to_string(first))) {
            ScrNetJoin(g);
            return;
        }
        Resend(g, first, last, addr, port, -1);
    }
}

void PingRejected(Game& g) {
    if (g.NetType == NetRole::Host) {
        g.NetType = NetRole::Alone;
        g.ServerWait = 3;
        ScrUdpServTimer(g, NetTimer::Hosting, 1);
        return;
    }
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "There has been an error#connecting with the host.#Try closing and "
             "re-opening#the game before reconnecting.");
    g.ServerWait = 0;
    ScrNetStop(g);
    ScrLoadTable(g);
}

void RcvPing(Game& g, const uint8_t* buf, size_t size, const std::string& addr, int port) {
    if (ScrFromServer(g, addr, port)) {
        // The registration is alive.
        if (g.NetType == NetRole::Host || g.ServerWait == -1)
            ScrPingReceived(g, addr, port, nullptr, 0);
        return;
    }
    if (size != 5) return Drop(g);
    if (g.NetType == NetRole::Client && !FromHost(g, addr, port)) return Drop(g);
    if (g.NetType != NetRole::Client && g.NetType != NetRole::Host) return;
    ScrPingReceived(g, addr, port, buf, size);
}

}  // namespace

bool ScrFromServer(const Game& g, const std::string& addr, int port) {
    return addr == g.AddrServ && port == g.PortServ;
}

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
    if (g.UdpServ >= 0) g.UnwatchSocket(g.UdpServ);
    g.Udp.Close();
    g.UdpServ = -1;
    g.SeverState = 0;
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

    NumberedSizes sizes;
    if (NumberedSizesOf(code, sizes)) {
        if (code == NetCode::JoinAccept) {
            if ((!client && g.ServerWait != 5) || !FromHost(g, AddrRcv, PortRcv) ||
                !sizes.client.Fits(BuffSize))
                return Drop(g);
        } else if (client) {
            if (!FromHost(g, AddrRcv, PortRcv) || !sizes.client.Fits(BuffSize)) return Drop(g);
            if (code == NetCode::Flip && BuffSize != 7 && BuffSize != 10) return Drop(g);
        } else if (host) {
            if (!sizes.host.Fits(BuffSize)) return Drop(g);
            if (code == NetCode::Flip && BuffSize != 7 && BuffSize != 10) return Drop(g);
        } else {
            return Drop(g);
        }
        TakeNumbered(g, code, TempBuffer, BuffSize, AddrRcv, PortRcv);
        return;
    }

    switch (code) {
        case NetCode::IdRequest:
            if (!server) return Drop(g);
            ScrRcvInit(g, TempBuffer, BuffSize);
            return;
        case NetCode::Register:  // an opener: it only opens the way through a router
            ScrRcvOpener(g, AddrRcv, PortRcv);
            return;
        case NetCode::Join:
            if (!host || BuffSize != 26) return Drop(g);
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
            if (host || BuffSize != 28) return Drop(g);
            ScrRcvCastHost(g, TempBuffer, BuffSize, AddrRcv);
            return;
        case NetCode::CastClient:
            if (!(host || g.ServerWait == -1) || BuffSize != 3) return Drop(g);
            ScrRcvCastClient(g, TempBuffer, BuffSize, AddrRcv);
            return;
        case NetCode::JoinReject:
            if (!FromHost(g, AddrRcv, PortRcv)) return Drop(g);
            ScrRcvJoinReject(g);
            return;
        case NetCode::MissingMsg:
            if (g.NetType == NetRole::Alone || BuffSize != 9) return Drop(g);
            if (client && !FromHost(g, AddrRcv, PortRcv)) return Drop(g);
            RcvMissingMsg(g, TempBuffer, BuffSize, AddrRcv, PortRcv);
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
        default:
            return Drop(g);
    }
}

}  // namespace

void ScrNetRcv(Game& g, const uint8_t* TempBuffer, const std::string& AddrRcv, int PortRcv,
               size_t BuffSize) {
    Dispatch(g, TempBuffer, AddrRcv, PortRcv, BuffSize);
    // What a message changed, and the players' signs of life, are written once every
    // datagram of the frame is handled (ScrNetFrameEnd): three clients dropping cards every
    // frame cost one snapshot of the table a frame, not one per message.
    if (g.NetType == NetRole::Host) g.NetSaveDue = true;
}

void ScrNetFrameEnd(Game& g) {
    if (!g.NetSaveDue) return;
    g.NetSaveDue = false;
    if (g.NetType == NetRole::Host) ScrSaveTableWhenDue(g);
}

void ScrNetSend(Game& g, const std::string& addr, int port) {
    if (addr.empty() || port <= 0 || port > 65535) return;
    g.Udp.SendTo(addr, static_cast<uint16_t>(port), g.BufferNet.Data(), g.BufferNet.Size());
}

void ScrNetSendToServer(Game& g) {
    ScrNetSend(g, g.AddrServ, g.PortServ);
}

void ScrNetBroadcast(Game& g) {
    for (int i = 0; i < 5; ++i) ScrNetSend(g, g.Config.broadcastAddr, g.Config.portBase + i);
}

bool ScrIsClientRow(const Game& g, int row) {
    return row >= 1 && row < g.PGrid.Height() && g.PGrid.Get(PCol::Hand, row).Number() != -1;
}

int64_t ScrNetBegin(Game& g, uint8_t code) {
    ++g.MsgNumSend;
    g.BufferNet.Clear();
    g.BufferNet.U8(code);
    g.BufferNet.U32(static_cast<uint32_t>(g.MsgNumSend));
    return g.MsgNumSend;
}

namespace {
// Keeps the message in BufferNet for resending. Resends read the copy in memory; the file
// in "TempBuff" is written behind by the writer thread, off the frame.
void Keep(Game& g, int64_t num) {
    std::vector<uint8_t> bytes(g.BufferNet.Data(), g.BufferNet.Data() + g.BufferNet.Size());
    g.Saves.WriteScratch(StoreName("TempBuff", num), bytes);
    g.BufferBytes[num] = std::move(bytes);
    g.BufferMap.Set(std::to_string(num), g.P.Now());
}
}  // namespace

void ScrNetFinish(Game& g, int64_t num) {
    if (g.NetType == NetRole::Host) {
        for (int row = 1; row < g.PGrid.Height(); ++row)
            if (ScrIsClientRow(g, row))
                ScrNetSend(g, g.PGrid.Get(PCol::Addr, row).Text(),
                           static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()));
    } else if (g.NetType == NetRole::Client) {
        ScrNetSend(g, g.HostAddress, g.HostPort);
    }
    Keep(g, num);
}

void ScrNetFinishConnected(Game& g, int64_t num) {
    for (int row = 1; row < g.PGrid.Height(); ++row)
        if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0)
            ScrNetSend(g, g.PGrid.Get(PCol::Addr, row).Text(),
                       static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()));
    Keep(g, num);
}

void ScrNetFinishPrivate(Game& g, int64_t num, int64_t ClientId) {
    const int row = ScrGridSearch(g.PGrid, PCol::Id, ClientId);
    if (row >= 1)
        ScrNetSend(g, g.PGrid.Get(PCol::Addr, row).Text(),
                   static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()));
    Keep(g, num);
    g.BufferPrivate[num] = ClientId;
}

int ScrNetNumError(Game& g, int64_t MsgNum, const uint8_t* BuffTemp, size_t size,
                   int64_t ClientId) {
    if (g.NetType == NetRole::Client) {
        if (MsgNum == g.MsgNumRcv + 1) {
            ++g.MsgNumRcv;
            return 0;
        }
        if (MsgNum > g.MsgNumRcv) {
            g.Files.SaveScratch(StoreName("HostBuff", MsgNum),
                                std::span<const uint8_t>(BuffTemp, size));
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
        if (MsgNum > taken)
            ScrSendMissing(g, g.PGrid.Get(PCol::Addr, row).Text(),
                           static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()), taken + 1,
                           MsgNum);
        return 1;
    }
    return 1;
}

void ScrSendMissing(Game& g, const std::string& addr, int port, int64_t first, int64_t last) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::MissingMsg);
    g.BufferNet.U32(static_cast<uint32_t>(first));
    g.BufferNet.U32(static_cast<uint32_t>(last));
    ScrNetSend(g, addr, port);
}

int64_t ScrSendUpdate(Game& g, int64_t MsgOrig, int64_t ClientId) {
    if (g.NetType != NetRole::Host) return 0;
    ++g.MsgNumSend;
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::StepOver);
    g.BufferNet.U32(static_cast<uint32_t>(ClientId));
    g.BufferNet.U32(static_cast<uint32_t>(MsgOrig));
    g.BufferNet.U32(static_cast<uint32_t>(g.MsgNumSend));
    const int64_t own = g.MsgNumSend;
    ScrNetFinish(g, own);
    return own;
}

void ScrPingReceived(Game& g, const std::string& TempAddr, int TempPort, const uint8_t* TempBuff,
                     size_t size) {
    if (g.NetType == NetRole::Host) {
        if (!ScrFromServer(g, TempAddr, TempPort)) {
            rt::ByteReader r(TempBuff, TempBuff ? size : 0);
            uint8_t c = 0;
            uint32_t theirs = 0;
            if (TempBuff && r.U8(c) && r.U32(theirs)) {
                const int row =
                    ScrGridSearch(g.PGrid, PCol::Id, ScrGridGetId(g, TempAddr, TempPort));
                if (row >= 1) {
                    const int64_t taken =
                        static_cast<int64_t>(g.PGrid.Get(PCol::ClientMsgNum, row).Number());
                    if (theirs > taken) ScrSendMissing(g, TempAddr, TempPort, taken + 1, theirs);
                }
            }
            ScrPingClient(g, TempAddr, TempPort);
        }
        // The table is written once the datagram has been handled (ScrNetRcv).
        return;
    }
    if (g.NetType == NetRole::Client) {
        ScrUdpServTimer(g, NetTimer::Watch, Game::Frames(30));
        rt::ByteReader r(TempBuff, TempBuff ? size : 0);
        uint8_t c = 0;
        uint32_t theirs = 0;
        if (TempBuff && r.U8(c) && r.U32(theirs)) g.MsgMax = std::max<int64_t>(g.MsgMax, theirs);
        return;
    }
    if (g.ServerWait == 0 || g.ServerWait == -1) {
        for (int n : {0, 1, 2, 3, 4, 7, 8, 9, 11}) ScrUdpServTimer(g, n, -1);
        ScrOnlineFadeOut(g);
    }
    ScrOnlineMiniFadeOut(g);
}

void ScrPingClient(Game& g, const std::string& TempAddr, int TempPort) {
    for (int row = 1; row < g.PGrid.Height(); ++row) {
        if (g.PGrid.Get(PCol::Addr, row).Text() == TempAddr &&
            g.PGrid.Get(PCol::Port, row).Number() == TempPort) {
            g.PGrid.Set(PCol::Ping, row, g.P.Now());
            g.BufferNet.Clear();
            g.BufferNet.U8(NetCode::Ping);
            g.BufferNet.U32(static_cast<uint32_t>(g.MsgNumSend));
            ScrNetSend(g, TempAddr, TempPort);
            return;
        }
    }
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::PingRefused);
    ScrNetSend(g, TempAddr, TempPort);
}

void ScrNetStop(Game& g) {
    g.NetType = NetRole::Alone;
    ScrPingReceived(g, "", 0, nullptr, 0);
    ScrGuiDrawEnable(g, 1);  // the signal goes
}

void ScrNetCatchUp(Game& g) {
    if (g.MsgNumRcv + 1 > g.MsgMax) {
        g.Files.DeleteAll("HostBuff");
        return;
    }
    while (g.NetType == NetRole::Client && g.MsgNumRcv < g.MsgMax) {
        const std::string name = StoreName("HostBuff", g.MsgNumRcv + 1);
        auto bytes = g.Files.Load(name);
        if (!bytes) break;
        g.Files.Delete(name);
        const int64_t before = g.MsgNumRcv;
        ScrNetRcv(g, bytes->data(), g.HostAddress, g.HostPort, bytes->size());
        // A kept message that its handler would not take (it was damaged on disk) would
        // otherwise be loaded again and again; it is asked for again instead.
        if (g.MsgNumRcv == before) break;
    }
    if (g.NetType != NetRole::Client) return;
    // The gap runs up to the first message kept beyond it, or to the last one known. It is
    // found from the folder's list, not by trying every number: a count of billions
    // announced in a ping must not stop the frame.
    int64_t gapEnd = g.MsgMax;
    for (const std::string& name : g.Files.List("HostBuff")) {
        char* end = nullptr;
        const long long n = std::strtoll(name.c_str(), &end, 10);
        if (end && *end == '\0' && n > g.MsgNumRcv) gapEnd = std::min<int64_t>(gapEnd, n - 1);
    }
    if (g.MsgNumRcv < std::min(gapEnd, g.MsgMax))
        ScrSendMissing(g, g.HostAddress, g.HostPort, g.MsgNumRcv + 1, gapEnd);
}

void ScrNetLostClients(Game& g) {
    const double now = g.P.Now();
    for (int row = 1; row < g.PGrid.Height(); ++row) {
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
    std::vector<std::string> old;
    for (const auto& [key, value] : g.BufferMap)
        if (now - value.Number() > KeepSentSeconds) old.push_back(key);
    // The files go behind the writes that made them, on the writer thread; one that cannot
    // be deleted is reported there, and start-up clears the folder.
    for (const std::string& key : old) {
        const int64_t num = std::stoll(key);
        g.BufferPrivate.erase(num);
        g.BufferBytes.erase(num);
        g.Saves.Delete(StoreName("TempBuff", num));
    }
    g.BufferMap.EraseAll(old);
}

void ScrNetKeepAlive(Game& g) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::Ping);
    if (g.NetType == NetRole::Client) {
        if (g.HostPort == 0) return;
        g.BufferNet.U32(static_cast<uint32_t>(g.MsgNumSend));
        ScrNetSend(g, g.HostAddress, g.HostPort);
        return;
    }
    g.BufferNet.Text(rt::Base64Encode(rt::IdField(static_cast<uint32_t>(g.Setting("TempId")))));
    ScrNetSendToServer(g);
}

void ScrNetLostHost(Game& g) {
    ScrUdpServTimer(g, NetTimer::KeepAlive, -1);
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, "Lost connection with host.#Attempting to join again.",
              500 * g.GuiScale, 150 * g.GuiScale, 0, 0, Game::Frames(3));
    ScrNetJoin(g);
    ScrLoadTable(g);
}

void ScrClearTable(Game& g) {
    for (ObjCardHandParent* c : g.All<ObjCardHandParent>()) g.Destroy(*c);
    for (ObjHand* h : g.All<ObjHand>()) g.Destroy(*h);
    g.MyHand = 0;
    g.TableRedraw = true;
}
