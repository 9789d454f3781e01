// Discovery, joining, accepting and refusing, and leaving a game.

#include <algorithm>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/SendHands.h"
#include "net/SendPlayers.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "storage/Autosave.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "table/NameLabel.h"

namespace {

constexpr const char* AcceptScript = "ScrAcceptClient";
constexpr const char* RejectScript = "ScrRejectClient";
constexpr const char* SeatYesScript = "ScrSeatTakeoverAllow";
constexpr const char* SeatNoScript = "ScrSeatTakeoverRefuse";

// Join requests that wait for the host's answer at once; newer ones are ignored until one is
// answered, so that a flood of made-up ids costs the host a few rows and questions.
constexpr int MostWaitingJoins = 4;

// A timeout already running is left alone. ScrNetJoin calls this every second, and its 20 seconds
// are meant to cover the whole attempt, first the server's answer and then the host's.
void StartTimeout(Game& g, double seconds) {
    ObjUdpServ* u = g.First<ObjUdpServ>();
    if (u && u->alarm[NetTimer::Timeout] < 0) u->alarm[NetTimer::Timeout] = Game::Frames(seconds);
}

std::string RowAddr(const Game& g, int row) {
    return g.PGrid.Get(PCol::Addr, row).Text();
}
int RowPort(const Game& g, int row) {
    return static_cast<int>(g.PGrid.Get(PCol::Port, row).Number());
}
// Ids have at most 32 bits, so they pass through the table's floating-point numbers without loss.
int64_t RowId(const Game& g, int row) {
    return static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number());
}

// Sends a message that is nothing but its code. It reuses BufferNet, so it must not be called
// while another message is being built there.
void SendCode(Game& g, uint8_t code, const std::string& addr, int port) {
    g.BufferNet.Clear();
    g.BufferNet.U8(code);
    ScrNetSend(g, addr, port);
}

// A join request's bytes: its code, the player's id and the name field; a join to watch has
// one byte more.
constexpr size_t JoinBytes = 26;

// A joiner repeats its request every second while it waits: one that has not asked for
// this long has given up, or left.
constexpr double StaleJoinSeconds = 5;

// Notes when a joiner with a row in the player table asked last. Only players with a row
// are kept, so the notes are no more than the table's rows.
void RememberAsked(Game& g, int64_t id) {
    g.JoinAskedAt[id] = g.P.Now();
    for (auto it = g.JoinAskedAt.begin(); it != g.JoinAskedAt.end();)
        it = ScrGridRemoteRow(g, it->first) < 1 ? g.JoinAskedAt.erase(it) : std::next(it);
}

// Whether the question about this joiner is answered too late: its row is gone, or its
// requests stopped while the question waited.
bool JoinGoneStale(Game& g, int64_t id) {
    const int row = ScrGridRemoteRow(g, id);
    if (row < 1) return true;
    if (g.PGrid.Get(PCol::Hand, row).Number() != -1) return false;  // let in meanwhile
    const auto asked = g.JoinAskedAt.find(id);
    return asked == g.JoinAskedAt.end() || g.P.Now() - asked->second > StaleJoinSeconds;
}

// A "Yes" that came too late lets nobody in and claims nothing: the host is told, and the
// waiting row goes, so that a later request asks afresh.
void TellStaleJoin(Game& g, int64_t id) {
    const int row = ScrGridRemoteRow(g, id);
    std::string name = "The player";
    if (row >= 1) {
        name = g.PGrid.Get(PCol::Name, row).Text();
        ScrGridDeleteLine(g.PGrid, PCol::ClientMsgNum, row);
    }
    g.JoinAskedAt.erase(id);
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             name + "#stopped asking to join.#Nobody has joined.");
}

// The host is told once, when the first player joins, why friends cannot move the cards
// yet and what lets them: the lock, and the seat the newcomer may lack.
void HintLockAndSeats(Game& g, int row) {
    const bool locked = g.Setting("TableLock") == 1;
    const bool seatless = g.PGrid.Get(PCol::Hand, row).Number() == 0;
    if (g.LockHintShown || (!locked && !seatless)) return;
    g.LockHintShown = true;
    const std::string text = locked ? "The table is locked: only#the dealer moves cards.#Menu, "
                                      "Unlock Table:#everyone plays. Menu,#Add Hand: give a seat."
                                    : "Menu, Add Hand:#give a friend a seat.";
    const double s = g.GuiScale;
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, text, 600 * s, 300 * s, 0, -0.5, Game::Frames(6));
}

// What BufferNet holds, with the small time-to-live that ends beyond this device's own router
// (Hosting.h says why); where the socket cannot say so, it goes as any other.
void SendNear(Game& g, const std::string& addr, int port) {
    if (addr.empty() || port <= 0 || port > 65535) return;
    if (!rt::SendWithTtl(g.Udp.Fd(), addr, static_cast<uint16_t>(port), g.BufferNet.Data(),
                         g.BufferNet.Size(), JoinNearTtl))
        ScrNetSend(g, addr, port);
}

std::string PendingKey(const std::string& addr, int port) {
    return addr + ":" + std::to_string(port);
}

void DefineAnswers(Game& g) {
    if (g.PopupScripts.count(AcceptScript)) return;
    ScrPopupScript(g, AcceptScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        const int64_t id = static_cast<int64_t>(arg.Number());
        if (JoinGoneStale(gg, id))
            TellStaleJoin(gg, id);
        else
            ScrAcceptClient(gg, id);
    });
    ScrPopupScript(g, RejectScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        ScrRejectClient(gg, static_cast<int64_t>(arg.Number()));
    });
    ScrPopupScript(g, SeatYesScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        ScrSeatTakeover(gg, static_cast<int64_t>(arg.Number()), true);
    });
    ScrPopupScript(g, SeatNoScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        ScrSeatTakeover(gg, static_cast<int64_t>(arg.Number()), false);
    });
}

int WaitingRows(const Game& g) {
    int n = 0;
    for (int row = 1; row < g.PGrid.Height(); ++row)
        if (g.PGrid.Get(PCol::Hand, row).Number() == -1) ++n;
    return n;
}

bool FromRowAddress(const Game& g, int row, const std::string& addr, int port) {
    return RowAddr(g, row) == addr && RowPort(g, row) == port;
}

// Every other row that this address and port named belonged to a device that has since
// become this id: it is no longer reached there.
void ForgetAddress(Game& g, int64_t id, const std::string& addr, int port) {
    for (int row = 1; row < g.PGrid.Height(); ++row)
        if (FromRowAddress(g, row, addr, port) && RowId(g, row) != id)
            g.PGrid.Set(PCol::Addr, row, "");
}

// A known player comes back from this address: the row is reached there from now on, takes
// the seats of this id that bear the name, and is accepted unless it still waits for the
// question of its first request.
void TakeBackRow(Game& g, int row, int64_t id, const std::string& name, const std::string& addr,
                 int port) {
    ForgetAddress(g, id, addr, port);
    g.PGrid.Set(PCol::Addr, row, addr);
    g.PGrid.Set(PCol::Port, row, port);
    for (ObjHand* h : g.All<ObjHand>()) {
        if (h->ControlId == id && h->HandName == name) {
            g.PGrid.Set(PCol::Name, row, name);
            g.PGrid.Set(PCol::Hand, row, h->HandNumber);
        }
    }
    ScrPingClient(g, addr, port);
    if (g.PGrid.Get(PCol::Hand, row).Number() != -1) ScrAcceptClient(g, id);
}

// A request carrying the id of a player who plays from another address: the host's player
// decides, once per seat, and the seated player goes on playing meanwhile.
void AskSeatTakeover(Game& g, int row, int64_t id, const std::string& name, const std::string& addr,
                     int port) {
    if (g.SeatAsks.count(id)) return;
    g.SeatAsks[id] = {addr, port, name};
    DefineAnswers(g);
    ObjUdpServ* u = g.First<ObjUdpServ>();
    ScrMsgQueue(g, u ? rt::Value(u->id) : rt::Value(rt::None), SeatYesScript, SeatNoScript,
                static_cast<double>(id),
                name + "#wants to take over#the seat of " + g.PGrid.Get(PCol::Name, row).Text() +
                    ".#Allow?");
}

// The host's player is asked whether the joiner of this waiting row may play (or watch).
void AskToLetIn(Game& g, int64_t id, const std::string& name, bool watch, const std::string& addr,
                int port) {
    RememberAsked(g, id);
    ScrPingClient(g, addr, port);
    DefineAnswers(g);
    ObjUdpServ* u = g.First<ObjUdpServ>();
    ScrMsgQueue(g, u ? rt::Value(u->id) : rt::Value(rt::None), AcceptScript, RejectScript,
                static_cast<double>(id),
                "Allow " + name + (watch ? "#to watch your game?" : "#to join your game?"));
}

bool IsDottedQuad(const std::string& addr) {
    int parts = 0, digits = 0, value = 0;
    for (char ch : addr) {
        if (ch == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (ch >= '0' && ch <= '9' && digits < 3) {
            value = value * 10 + (ch - '0');
            if (value > 255) return false;
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

}  // namespace

// ---- discovery ----

void ScrDiscoveryStep(Game& g, ObjUdpServ& self) {
    // Casts go out while the join menu waits for a host to show itself.
    if (g.NetType == NetRole::Host || !g.JoinMenuOpen) return;
    // The timer is rearmed only after the check above, so the casts end by themselves when the
    // join menu closes or this device becomes a host.
    self.alarm[NetTimer::Discovery] = Game::Frames(1);
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::CastClient);
    // A host answers to the port given here, so it has to be the one this device listens on.
    g.BufferNet.U16(static_cast<uint16_t>(g.PortNum));
    ScrNetBroadcast(g);
}

void ScrRcvCastHost(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint16_t port = 0;
    uint32_t id = 0;
    std::string name;
    if (!r.U8(c) || !r.U16(port) || !r.U32(id) || !r.Text(name) || port == 0) {
        ++g.NetDropped;
        return;
    }
    // Once joined or joining, the host is fixed: a cast of another host changes nothing.
    if (g.NetType == NetRole::Client || g.ServerWait == NetWait::HostAddress ||
        g.ServerWait == NetWait::HostAccept)
        return;
    g.HostAddress = AddrRcv;
    g.HostPort = port;
    g.HostId = id;
    g.HostName = rt::TrimSpaces(name);
    ScrGuiDrawEnable(g, 1);
}

// ---- the client's join ----

namespace {

constexpr const char* HostAskedWords = "The host is being asked#to let you in";

// The host's device answers each request with a ping while its player is asked: then the
// wait goes on for as long as it answers (the join's time-out is held off), and the waiting
// card says what is awaited.
void HostIsAsking(Game& g, ObjUdpServ& self) {
    if (g.ServerWait != NetWait::HostAccept || g.NetType != NetRole::Client) return;
    // A ping from the host sets the lost-host watch to its full 30 s.
    const int sinceHeard = Game::Frames(30) - self.alarm[NetTimer::Watch];
    if (self.alarm[NetTimer::Watch] < 0 || sinceHeard > Game::Frames(3)) return;
    int& timeout = self.alarm[NetTimer::Timeout];
    if (timeout >= 0 && timeout < Game::Frames(StaleJoinSeconds * 2))
        timeout = Game::Frames(StaleJoinSeconds * 2);
    if (ObjOnline* o = g.First<ObjOnline>(); o && o->Words != HostAskedWords) {
        o->Words = HostAskedWords;
        ScrGuiDrawEnable(g, 1);
    }
}

}  // namespace

void ScrJoinStep(Game& g, ObjUdpServ& self) {
    if (g.Room() != RoomTable) return;
    if (g.ServerWait != NetWait::Nothing && g.ServerWait != NetWait::HostAddress &&
        g.ServerWait != NetWait::HostAccept && g.ServerWait != NetWait::JoinDue)
        return;
    if (g.SeverState == 0) {
        g.SeverState = ScrUdpSetup(g);
        if (g.SeverState == 0) return;
    }
    // The network panel in front of the first join: the join waits until it goes.
    if (g.Up.NetTutorialShown(g)) {
        self.alarm[NetTimer::JoinStep] = 1;
        return;
    }
    if (g.SettingText("MyName").empty()) {
        ScrGetInput(g, self, "Max 20 characters", NetTimer::TextAnswer, 20, 0, "Enter your name");
        g.ServerWait = NetWait::OwnNameToJoin;
        return;
    }
    if (g.ServerWait != NetWait::Nothing) {
        ScrShowOnline(g);
        ScrNetJoin(g);
        HostIsAsking(g, self);
        return;
    }
    g.Up.JoinMenuOpen(g);
}

void ScrNetJoin(Game& g) {
    ScrUdpServTimer(g, NetTimer::JoinStep, Game::Frames(1));
    StartTimeout(g, 20);
    g.NetType = NetRole::Client;
    ScrGuiDrawEnable(g, 1);  // the signal shows
    g.JoinMenuOpen = false;
    const int mine = ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
    if (mine >= 0) g.MapSettings.Set("MyName", g.PGrid.Get(PCol::Name, mine).Text());
    // Both requests go every second until the host answers: each request to the server makes
    // it tell the host again (9), and that notice is what opens the host's router to us.
    if (!g.HostName.empty()) {
        g.ServerWait = NetWait::HostAddress;
        g.BufferNet.Clear();
        g.BufferNet.U8(NetCode::Join);
        g.BufferNet.Text(rt::Base64Encode(g.HostId != 0
                                              ? rt::IdField(static_cast<uint32_t>(g.HostId))
                                              : rt::NameField(g.HostName)));
        ScrNetSendToServer(g);
    }
    if (g.HostPort != 0) {
        g.ServerWait = NetWait::HostAccept;
        g.BufferNet.Clear();
        g.BufferNet.U8(NetCode::Join);
        g.BufferNet.U32(static_cast<uint32_t>(g.Setting("TempId")));
        g.BufferNet.Text(rt::NameField(g.SettingText("MyName")));
        if (g.WatchJoin) g.BufferNet.U8(1);
        if (g.P.Now() < g.JoinNearUntil)
            SendNear(g, g.HostAddress, g.HostPort);
        else
            ScrNetSend(g, g.HostAddress, g.HostPort);
    }
}

void ScrRcvOpener(Game& g, const std::string& AddrRcv, int PortRcv) {
    // The host's opener came through both routers: ours lets the host in, and the host's is
    // open to us. The join goes in full at once.
    if (g.ServerWait != NetWait::HostAccept || g.P.Now() >= g.JoinNearUntil ||
        AddrRcv != g.HostAddress || PortRcv != g.HostPort)
        return;
    g.JoinNearUntil = 0;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
}

void ScrRcvNoHost(Game& g) {
    if (g.ServerWait != NetWait::HostAddress) return;
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "There is nobody hosting#online under that name.#The host may need "
             "to#renew their connection.");
    g.ServerWait = NetWait::Nothing;
    g.HostId = 0;
    g.HostName = "";
    ScrNetStop(g);
    ScrRemoveOnline(g);
    ScrLoadTable(g);
}

// ---- requests through the server ----

void ScrRcvJoinOnline(Game& g, const uint8_t* buf, size_t size) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    std::string addr;
    uint16_t port = 0;
    // The address is one the server saw: it must be a plain dotted quad to be sent to.
    if (!r.U8(c) || !r.Text(addr) || r.Remaining() < 4 || !r.U16(port) || port == 0 ||
        !IsDottedQuad(addr)) {
        ++g.NetDropped;
        return;
    }
    // One entry per address: a later request from the same address replaces the port.
    const std::string key = PendingKey(addr, port);
    const double since = g.PendingSince.Real(key, g.P.Now());
    std::vector<std::string> older;
    for (const auto& [k, at] : g.PendingTimer)
        if (k.rfind(addr + ":", 0) == 0) older.push_back(k);
    for (const std::string& k : older) {
        g.PendingTimer.Erase(k);
        g.PendingSince.Erase(k);
    }
    g.PendingMap.Set(addr, port);
    g.PendingTimer.Set(key, g.P.Now());
    // The same request repeated (the client asks the server every second) keeps its start.
    g.PendingSince.Set(key, since);
    ScrUdpServTimer(g, NetTimer::Timeout, -1);
    ScrUdpServTimer(g, NetTimer::Opener, 1);
}

void ScrPendingOpeners(Game& g, ObjUdpServ& self) {
    if (g.PendingMap.Empty()) return;
    std::vector<std::string> gone;
    for (const auto& [addr, port] : g.PendingMap) {
        const int to = static_cast<int>(port.Number());
        const std::string key = PendingKey(addr, to);
        const double at = g.PendingTimer.Real(key, -1e18);
        if (g.P.Now() - at >= 20) {
            gone.push_back(addr);
            continue;
        }
        g.BufferNet.Clear();
        g.BufferNet.U8(NetCode::Register);
        if (g.P.Now() - g.PendingSince.Real(key, -1e18) < OpenerNearSeconds)
            SendNear(g, addr, to);
        else
            ScrNetSend(g, addr, to);
    }
    for (const std::string& addr : gone) {
        const std::string key = PendingKey(addr, static_cast<int>(g.PendingMap.Real(addr)));
        g.PendingMap.Erase(addr);
        g.PendingTimer.Erase(key);
        g.PendingSince.Erase(key);
    }
    self.alarm[NetTimer::Opener] = Game::Frames(1);
}

// ---- join requests at the host ----

void ScrRcvJoin(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv, int PortRcv) {
    if (g.NetType != NetRole::Host || (size != JoinBytes && size != JoinBytes + 1)) return;
    // A join through the server may arrive from another port than the server saw (the
    // client's router mapped it anew): the openers go where it really comes from, as the
    // answers do.
    if (g.PendingMap.Has(AddrRcv)) {
        const int was = static_cast<int>(g.PendingMap.Real(AddrRcv));
        if (was != PortRcv) {
            const std::string from = PendingKey(AddrRcv, was), to = PendingKey(AddrRcv, PortRcv);
            g.PendingMap.Set(AddrRcv, PortRcv);
            g.PendingTimer.Set(to, g.PendingTimer.Real(from, g.P.Now()));
            g.PendingSince.Set(to, g.PendingSince.Real(from, g.P.Now()));
            g.PendingTimer.Erase(from);
            g.PendingSince.Erase(from);
        }
    }
    ScrNetClientRead(g, buf, size, AddrRcv, PortRcv);
}

void ScrNetClientRead(Game& g, const uint8_t* buf, size_t size, const std::string& Address,
                      int Port) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint32_t id32 = 0;
    std::string raw;
    uint8_t watch = 0;
    if (!r.U8(c) || !r.U32(id32) || !r.Text(raw) || (r.Remaining() > 0 && !r.U8(watch))) {
        ++g.NetDropped;
        return;
    }
    const int64_t id = id32;
    const std::string name = rt::TrimSpaces(raw);
    // The host itself, or a nameless request, is never a new player.
    if (id == 0 || id == static_cast<int64_t>(g.Setting("TempId")) || name.empty()) {
        SendCode(g, NetCode::JoinReject, Address, Port);
        return;
    }

    bool clash = false;
    for (ObjHand* h : g.All<ObjHand>())
        if (h->HandName == name && h->ControlId != 0 && h->ControlId != id) clash = true;
    for (int row = 0; row < g.PGrid.Height(); ++row)
        if (RowId(g, row) != id && g.PGrid.Get(PCol::Name, row).Text() == name) clash = true;
    const int row = ScrGridRemoteRow(g, id);
    const bool elsewhere = row >= 1 && !FromRowAddress(g, row, Address, Port);
    if (clash) {
        // The row goes with the refusal only when its own device asked: a request under a
        // taken name from elsewhere must not remove the player whose id it carries.
        if (row >= 1 && !elsewhere) ScrGridDeleteLine(g.PGrid, PCol::ClientMsgNum, row);
        SendCode(g, NetCode::JoinReject, Address, Port);
        return;
    }

    if (row >= 1) {
        if (elsewhere) {
            // A request still waiting for its question keeps the address it came from.
            if (g.PGrid.Get(PCol::Hand, row).Number() == -1) {
                ++g.NetDropped;
                return;
            }
            // A player still connected elsewhere keeps the seat unless the host's player
            // lets the newcomer have it.
            if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0) {
                AskSeatTakeover(g, row, id, name, Address, Port);
                return;
            }
            // Its connection was lost: the question, if one was asked, is moot.
            g.SeatAsks.erase(id);
        }
        // A player without a seat comes back as what he asks to be: a watcher or a player. A
        // watcher let in to watch who now asks to play is asked about again, as a newcomer;
        // a seated player plays his seat whatever he asks.
        if (g.PGrid.Get(PCol::Hand, row).Number() == 0) {
            const bool wasWatching = ScrRowWatching(g, row);
            g.PGrid.Set(PCol::Watch, row, watch);
            if (wasWatching && watch == 0) {
                ForgetAddress(g, id, Address, Port);
                g.PGrid.Set(PCol::Addr, row, Address);
                g.PGrid.Set(PCol::Port, row, Port);
                g.PGrid.Set(PCol::Hand, row, -1);
                AskToLetIn(g, id, name, false, Address, Port);
                return;
            }
        }
        RememberAsked(g, id);
        TakeBackRow(g, row, id, name, Address, Port);
        return;
    }

    if (g.RejectedClients.FindIndex(static_cast<double>(id)) >= 0) {
        SendCode(g, NetCode::JoinReject, Address, Port);
        return;
    }
    // The player table keeps what its file can hold, and a few questions wait at once.
    if (g.PGrid.Height() >= MostPlayers || WaitingRows(g) >= MostWaitingJoins) {
        ++g.NetDropped;
        return;
    }
    ForgetAddress(g, id, Address, Port);

    const int added = g.PGrid.AddRow();
    for (int col = 0; col < g.PGrid.Width(); ++col) g.PGrid.Set(col, added, 0);
    g.PGrid.Set(PCol::Id, added, static_cast<double>(id));
    g.PGrid.Set(PCol::Name, added, name);
    g.PGrid.Set(PCol::Addr, added, Address);
    g.PGrid.Set(PCol::Port, added, Port);
    g.PGrid.Set(PCol::Hand, added, -1);
    g.PGrid.Set(PCol::Watch, added, watch);
    AskToLetIn(g, id, name, watch != 0, Address, Port);
}

void ScrSendJoinAccept(Game& g, int row, bool Everyone) {
    const int64_t id = RowId(g, row);
    // A repeated request within a few seconds of the last whole table is dropped.
    if (!ScrFullResendAllowed(g, id)) return;
    g.PGrid.Set(PCol::ClientMsgNum, row, 1);
    const int64_t num = ScrNetBegin(g, NetCode::JoinAccept);
    if (Everyone) {
        ScrNetFinishPrivate(g, num, id);
        // Every other client steps over the number that only this one receives.
        ScrSendUpdate(g, num, id);
        ScrSendEverything(g, -1);
        return;
    }
    ScrNetPrivately(g, id, [&] {
        ScrNetFinishPrivate(g, num, id);
        ScrSendEverything(g, id);
    });
    // Every other client steps over all of it at once: the step-over is checked under the
    // acceptance's number and sets the count to its own.
    ScrSendUpdate(g, num, id);
}

void ScrAcceptClient(Game& g, int64_t ClientId) {
    ObjUdpServ* u = g.First<ObjUdpServ>();
    if (u && u->alarm[NetTimer::InOrder] < 0) u->alarm[NetTimer::InOrder] = Game::Frames(0.2);
    const int row = ScrGridRemoteRow(g, ClientId);
    if (row < 1) return;
    const int hand = static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number());
    const bool isNew = hand == -1;
    const bool rejoining = !isNew && g.PGrid.Get(PCol::ClientMsgNum, row).Number() == 0;
    for (ObjHand* h : g.All<ObjHand>())
        if (h->HandNumber == hand) h->ControlId = ClientId;
    const bool watching = g.PGrid.Get(PCol::Watch, row).Number() == 1;
    if (isNew) {
        // A seat of his own when everybody has one, while the table has seats to give; a
        // watcher takes none.
        if (!watching && ScrGridSearch(g.PGrid, PCol::Hand, 0) < 0 &&
            g.Count<ObjHand>() < MostHands)
            ScrAddHand(g, ClientId, g.PGrid.Get(PCol::Name, row).Text());
        else
            g.PGrid.Set(PCol::Hand, row, 0);
    }
    const int now = ScrGridRemoteRow(g, ClientId);
    if (now < 1) return;
    g.PGrid.Set(PCol::Ping, now, g.P.Now());
    ScrSendJoinAccept(g, now, isNew);
    const std::string name = g.PGrid.Get(PCol::Name, now).Text();
    if (isNew) {
        const std::string joined =
            name + (watching ? "#is watching the game." : "#has joined the game.");
        ScrSendNotification(g, NotifyJoined, ClientId, joined);
        ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, joined, 500 * g.GuiScale, 150 * g.GuiScale, 0, -1,
                  Game::Frames(3));
        g.JoinAskedAt.erase(ClientId);
        HintLockAndSeats(g, now);
    } else if (rejoining) {
        ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, name + "#has rejoined the game.", 500 * g.GuiScale,
                  150 * g.GuiScale, 0, -1, Game::Frames(3));
    }
    ScrSaveTable(g);
}

void ScrSeatTakeover(Game& g, int64_t ClientId, bool allowed) {
    auto it = g.SeatAsks.find(ClientId);
    if (it == g.SeatAsks.end()) return;
    const Game::SeatAsk ask = it->second;
    g.SeatAsks.erase(it);
    const int row = ScrGridRemoteRow(g, ClientId);
    if (!allowed || row < 1) {
        SendCode(g, NetCode::JoinReject, ask.addr, ask.port);
        return;
    }
    // The device that played the seat until now is told that it no longer does.
    const std::string oldAddr = RowAddr(g, row);
    const int oldPort = RowPort(g, row);
    if (!(oldAddr == ask.addr && oldPort == ask.port)) ScrSendDisconnect(g, oldAddr, oldPort);
    TakeBackRow(g, row, ClientId, ask.name, ask.addr, ask.port);
}

void ScrRejectClient(Game& g, int64_t ClientId) {
    const int row = ScrGridRemoteRow(g, ClientId);
    if (row < 1) return;
    // The refusal goes out before the row is deleted, because the row holds the address. The id is
    // remembered once, so that later requests are refused without a question.
    SendCode(g, NetCode::JoinReject, RowAddr(g, row), RowPort(g, row));
    if (g.RejectedClients.FindIndex(static_cast<double>(ClientId)) < 0)
        g.RejectedClients.Add(static_cast<double>(ClientId));
    ScrGridDeleteLine(g.PGrid, PCol::ClientMsgNum, row);
}

// ---- the client's answers ----

void ScrRcvJoinAccept(Game& g, const uint8_t* buf, size_t size) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint32_t num = 0;
    if (!r.U8(c) || !r.U32(num)) return;
    // Once joined, only a newer acceptance counts: a copy of the one already taken (a
    // duplicate, or a resend) would set the count back.
    if (g.NetType == NetRole::Client && g.ServerWait != NetWait::HostAccept && num <= g.MsgNumRcv)
        return;
    ScrPingReceived(g, g.HostAddress, g.HostPort, nullptr, 0);
    g.MsgNumRcv = num;
    g.MsgMax = static_cast<int64_t>(num) + 2;
    ScrHostBuffClear(g);
    ScrRemoveOnline(g);
    ScrClearTable(g);
    g.MsgNumSend = 1;
    g.ServerWait = NetWait::Nothing;
    g.NetType = NetRole::Client;
    g.JoinMenuOpen = false;
    ScrUdpServTimer(g, NetTimer::InOrder, Game::Frames(0.2));
    ScrUdpServTimer(g, NetTimer::KeepAlive, Game::Frames(2));
    ScrUdpServTimer(g, NetTimer::Watch, Game::Frames(30));
    ScrUdpServTimer(g, NetTimer::JoinStep, -1);
    ScrUdpServTimer(g, NetTimer::Timeout, -1);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}

void ScrRcvJoinReject(Game& g) {
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "You have been rejected by#the host. This will happen#if another player "
             "in#the game has your name.");
    g.ServerWait = NetWait::Nothing;
    g.HostName = "";
    g.HostAddress = "";
    g.HostPort = 0;
    ScrNetStop(g);
    ScrRemoveOnline(g);
    ScrLoadTable(g);
}

void ScrRcvDisconnect(Game& g) {
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "You have been#disconnected from#the game.");
    g.ServerWait = NetWait::Nothing;
    g.HostName = "";
    ScrNetStop(g);
    ScrClearTable(g);
    g.SetSetting("HandView", 0);
    ScrPlayerRowReset(g);
    ScrLoadTable(g);
}

void ScrSendDisconnect(Game& g, const std::string& addr, int port) {
    // Only a host may dismiss players. The check sits here so that renaming, removing a player and
    // ending the game can call this in any role.
    if (g.NetType != NetRole::Host) return;
    SendCode(g, NetCode::Disconnect, addr, port);
}

void ScrRemovePlayer(Game& g, int64_t PlayerId, const std::string& Name, int HandNum) {
    // One's own seat is left by ending the game (the menu asks that question instead); an
    // extra player sharing this device has this device's id under a name of his own.
    const int64_t own = static_cast<int64_t>(g.Setting("TempId"));
    const int mine = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(own));
    // Id and name are compared together. If this device plays as "Ann" and an extra player "Bob"
    // shares its id, removing Ann stops here while Bob's seat can be removed.
    if (PlayerId == own && mine >= 0 && g.PGrid.Get(PCol::Name, mine).Text() == Name) return;
    if (ObjHand* h = ScrFindHand(g, HandNum)) g.Destroy(*h);
    // A player with a row of his own is told and forgotten; an extra player sharing another
    // device has only the seat.
    const int row = ScrGridRemoteRow(g, PlayerId);
    if (row >= 1 && g.PGrid.Get(PCol::Name, row).Text() == Name) {
        // The message goes out while the row still holds the address; the deletion follows.
        ScrSendDisconnect(g, RowAddr(g, row), RowPort(g, row));
        if (g.PGrid.Height() > 1) ScrGridDeleteLine(g.PGrid, PCol::ClientMsgNum, row);
    }
    ScrHandsArrange(g);
    ScrApplyMove(g, MoveSeats{-1, "", g.TableW, g.TableH});
}

bool ScrWatchingHere(const Game& g) {
    if (g.NetType != NetRole::Client || !g.WatchJoin) return false;
    const int row = ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
    return row < 0 || g.PGrid.Get(PCol::Hand, row).Number() <= 0;
}

std::vector<int> ScrHandOverRows(const Game& g, int HandNum) {
    std::vector<int> rows;
    const ObjHand* h = ScrFindHand(g, HandNum);
    if (!h) return rows;
    const auto own = static_cast<int64_t>(g.Setting("TempId"));
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        const int64_t id = RowId(g, row);
        if (id == 0 || id == h->ControlId || g.PGrid.Get(PCol::Hand, row).Number() != 0) continue;
        if (id == own || g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0) rows.push_back(row);
    }
    return rows;
}

bool ScrHandOver(Game& g, int HandNum, int64_t ToId) {
    ObjHand* h = ScrFindHand(g, HandNum);
    const std::vector<int> rows = ScrHandOverRows(g, HandNum);
    const auto to =
        std::find_if(rows.begin(), rows.end(), [&](int row) { return RowId(g, row) == ToId; });
    if (!h || to == rows.end()) return false;
    // Whoever played the seat has none now; the seat keeps its cards and its PIN, which
    // goes to its new player's device with the seat.
    for (int row = 0; row < g.PGrid.Height(); ++row)
        if (g.PGrid.Get(PCol::Hand, row).Number() == HandNum) g.PGrid.Set(PCol::Hand, row, 0);
    g.PGrid.Set(PCol::Hand, *to, HandNum);
    h->ControlId = ToId;
    h->HandName = g.PGrid.Get(PCol::Name, *to).Text();
    if (ToId == static_cast<int64_t>(g.Setting("TempId")))
        g.MyHand = HandNum;
    else if (g.MyHand == HandNum)
        g.MyHand = 0;
    ScrHandsArrange(g);
    // The dealer's label follows the dealer to his new seat or off it.
    for (ObjName* label : g.All<ObjName>()) label->alarm[0] = 1;
    ScrApplyMove(g, MoveSeats{-1, "", g.TableW, g.TableH});
    return true;
}

void ScrDisconnectHost(Game& g) {
    for (int row = 1; row < g.PGrid.Height(); ++row) {
        g.PGrid.Set(PCol::Hand, row, 0);
        ScrSendDisconnect(g, RowAddr(g, row), RowPort(g, row));
    }
    ScrPlayerRowReset(g);
    g.PGrid.Set(PCol::ClientMsgNum, 0, 0);
    g.MyHand = 0;
    for (ObjHand* h : g.All<ObjHand>()) g.Destroy(*h);
    ScrRemoveOnline(g);
    ScrRemoveOnlineMini(g);
    // Every network timer stops with the game: a former host casts no more and a former
    // client pings no more.
    g.ServerWait = NetWait::Nothing;
    g.HostPort = 0;
    g.HostAddress = "";
    ScrNetStop(g);
    g.SetSetting("HandView", 0);
}
