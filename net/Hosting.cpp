/*
 * Runs hosting as a chain of short steps driven by timers and by the server's replies, and handles
 * the typed names and time-outs that hosting shares with joining. ScrHostStep does the first thing
 * still missing (socket, id, name, registration); ScrRcvInit and ScrTextAnswer store a result and
 * set its timer again, and ScrRcvAccept ends the chain with this device as host. ServerWait ties
 * them together: it says what is awaited, decides how a typed answer or a time-out is read, and
 * makes ScrRcvInit and ScrRcvAccept ignore replies nobody waits for. Timers count frames: 1 means
 * the next frame, -1 means off.
 */
#include "net/Hosting.h"

#include <cctype>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "net/Network.h"
#include "net/SendHands.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "storage/Autosave.h"
#include "table/Hands.h"

namespace {

// Leaves a running time-out alone. The steps that call this repeat every second, and restarting
// the count each time would mean it never ran out.
void StartTimeout(Game& g, double seconds) {
    ObjUdpServ* u = g.First<ObjUdpServ>();
    if (u && u->alarm[NetTimer::Timeout] < 0) u->alarm[NetTimer::Timeout] = Game::Frames(seconds);
}

// Only opens the question. The caller sets ServerWait to HostingName, by which ScrTextAnswer later
// knows what the text is for.
void AskHostName(Game& g, ObjUdpServ& self, const std::string& prefill) {
    ScrGetInput(g, self, "Max 20 characters", NetTimer::TextAnswer, 20, 0,
                "Enter a name to host with", prefill);
}

void SendRegistration(Game& g) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::Register);
    g.BufferNet.Text(rt::Base64Encode(ScrHostBody(g)));
    ScrNetSendToServer(g);
}

// A fresh random player id for a device the server never accepted as a host.
void NewTempId(Game& g) {
    // The range is the top of what 32 bits hold, since the id travels as a U32 in casts and joins.
    // With MyId at 0 the next ScrHostStep asks the server for an id again.
    g.MapSettings.Set("TempId", static_cast<double>(g.Rng.Int(4026531840LL, 4294967295LL)));
    g.MapSettings.Set("MyId", 0);
}

// A typed name becomes this device's own (the settings are saved after every answer).
void TakeOwnName(Game& g, const std::string& name) {
    // ScrNameReturn takes the text from ReturnText, not from the argument; both are the same
    // trimmed answer here.
    ScrNameReturn(g);
    g.MapSettings.Set("MyName", name);
}

// Leaves the flow: nothing awaited, no role, no network activity, no waiting card.
void GiveUp(Game& g) {
    g.ServerWait = NetWait::Nothing;
    ScrNetStop(g);
    ScrRemoveOnline(g);
}

// The own name typed for the hand button (wait 10: it was pressed with no name set, and goes
// on with the name) or for the change-name button (any other wait). Cancelled, the flow ends
// and the menu closes.
void OwnNameAnswer(Game& g, NetWait wait, const std::string& answer) {
    if (answer.empty()) {
        GiveUp(g);
        g.Up.MenuClose(g);
        return;
    }
    if (wait == NetWait::OwnNameForHand) {
        g.ServerWait = NetWait::Nothing;
        g.MapSettings.Set("MyName", answer);
        g.Up.HandButtonAgain(g);
        return;
    }
    TakeOwnName(g, answer);
    // The clients hold copies of the seats and names, so a host's new name reaches them with the
    // whole table.
    if (g.NetType == NetRole::Host) ScrSendEverything(g, -1);
}

}  // namespace

std::string ScrHostBody(const Game& g) {
    return rt::IdField(static_cast<uint32_t>(g.Setting("MyId"))) +
           rt::NameField(g.SettingText("MyName"));
}

// Each pass does one missing thing and returns. On a device with MyId 0, the first pass requests
// an id and repeats every second; ScrRcvInit stores it and the next pass asks for a name;
// ScrTextAnswer stores that and the next pass registers, again every second, until ScrRcvAccept or
// ScrNetTimeout stops the timer.
void ScrHostStep(Game& g, ObjUdpServ& self) {
    if (g.Room() != RoomTable) return;
    if (g.SeverState == 0) {
        g.SeverState = ScrUdpSetup(g);
        if (g.SeverState == 0) return;
    }
    if (g.Setting("MyId") == 0) {
        ScrNetInit(g);
        self.alarm[NetTimer::Hosting] = Game::Frames(1);
        StartTimeout(g, 30);
        return;
    }
    // The waiting card doubles as the mark that the name was already asked: without it the
    // question comes first, even when a name is stored, which is then offered as the prefill.
    if (!g.First<ObjOnline>()) {
        AskHostName(g, self, g.SettingText("MyName"));
        g.ServerWait = NetWait::HostingName;
        ScrRemoveOnlineMini(g);
        ScrShowOnline(g);
        return;
    }
    // The step ran again with the name question still open, or no name is stored: ask afresh with
    // an empty field rather than register.
    if (g.ServerWait == NetWait::HostingName || g.SettingText("MyName").empty()) {
        g.SetSetting("MyName", "");
        AskHostName(g, self, "");
        g.ServerWait = NetWait::HostingName;
        ScrRemoveOnline(g);
        ScrShowOnline(g);
        return;
    }
    g.ServerWait = NetWait::Registration;
    // A host renewing its registration is no host until the answer: ScrHostCasts stops casting
    // meanwhile, and ScrRcvAccept or ScrNetTimeout starts it again.
    g.NetType = NetRole::Alone;
    self.alarm[NetTimer::Hosting] = Game::Frames(1);
    // With no network an answer is hopeless, so five seconds are enough before ScrNetTimeout falls
    // back to local hosting or gives up.
    StartTimeout(g, g.P.NetworkUp() ? 30 : 5);
    SendRegistration(g);
}

void ScrNetInit(Game& g) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::IdRequest);
    ScrNetSendToServer(g);
    g.ServerWait = NetWait::ServerId;
    StartTimeout(g, 30);
}

void ScrRcvInit(Game& g, const uint8_t* buf, size_t size) {
    if (g.ServerWait != NetWait::ServerId) return;
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    std::string text;
    if (!r.U8(c) || !r.Text(text)) return;
    auto decoded = rt::Base64Decode(text);
    if (!decoded || decoded->size() < 22) return;
    std::string digits;
    // Ten characters hold the largest 32-bit id, 4294967295; anything among them that is not a
    // digit is skipped. A value such as 9999999999 still fits the field and is refused by the
    // range check below.
    for (size_t i = 3; i < 13; ++i)
        if (std::isdigit(static_cast<unsigned char>((*decoded)[i]))) digits += (*decoded)[i];
    if (digits.empty()) return;
    const double id = std::stod(digits);
    if (id < 1 || id > 4294967295.0) return;
    // The seats this device played under its old id are still its own.
    const int64_t before = static_cast<int64_t>(g.Setting("TempId"));
    for (ObjHand* h : g.All<ObjHand>())
        if (h->ControlId == before) h->ControlId = static_cast<int64_t>(id);
    g.MapSettings.Set("MyId", id);
    g.MapSettings.Set("TempId", id);
    // Row 0 of the player table is this device's own.
    g.PGrid.Set(PCol::Id, 0, id);
    g.SaveSettings();
    ScrPingReceived(g, g.AddrServ, g.PortServ, nullptr, 0);
    ScrUdpServTimer(g, NetTimer::Hosting, 1);
    // Stopped so that the registration gets a full time-out of its own: StartTimeout would keep
    // what is left of this one.
    ScrUdpServTimer(g, NetTimer::Timeout, -1);
    g.ServerWait = NetWait::Nothing;
}

// One server code serves two flows, told apart by ServerWait: a joining client learns the host's
// address, a registering host learns that it is accepted. Once Online is set, a repeated
// acceptance does nothing.
void ScrRcvAccept(Game& g, const uint8_t* buf, size_t size, const std::string&) {
    if (g.ServerWait == NetWait::HostAddress) {
        // Where the host is, for a joining client.
        rt::ByteReader r(buf, size);
        uint8_t c = 0;
        std::string hostAddr;
        uint16_t hostPort = 0;
        if (size < 5 || !r.U8(c) || !r.Text(hostAddr) || !r.U16(hostPort) || hostPort == 0) return;
        // A repeat of an address already in use must not restart the near period set below.
        if (hostAddr == g.HostAddress && g.HostPort != 0) return;
        g.HostAddress = hostAddr;
        g.HostPort = hostPort;
        // The host may be behind a router of its own: the join opens this side first (see
        // ScrNetJoin).
        g.JoinNearUntil = g.P.Now() + JoinNearSeconds;
        g.ServerWait = NetWait::HostAccept;
        ScrUdpServTimer(g, NetTimer::JoinStep, 1);
        return;
    }
    if (g.ServerWait != NetWait::Registration) return;
    ScrUdpServTimer(g, NetTimer::Hosting, -1);
    ScrUdpServTimer(g, NetTimer::Timeout, -1);
    ScrUdpServTimer(g, NetTimer::Casts, 1);
    ScrUdpServTimer(g, NetTimer::KeepAlive, Game::Frames(5));
    // The online window lasts 300 seconds; while this timer runs, ScrHostCasts casts every second
    // instead of every five.
    ScrUdpServTimer(g, NetTimer::Watch, Game::Frames(300));
    g.ServerWait = NetWait::Online;
    g.NetType = NetRole::Host;
    // Remembers that the server once accepted this device: ScrNetTimeout may then host locally
    // without an answer, and a cancelled name question keeps the id.
    g.SetSetting("GotId", 1);
    ScrPingReceived(g, g.AddrServ, g.PortServ, nullptr, 0);
    ScrOnlineToMini(g);
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "You are now.#hosting under#the name##" + g.SettingText("MyName"));
    ScrUdpServTimer(g, NetTimer::InOrder, 1);
}

void ScrRcvReject(Game& g) {
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             "There has been an error#connecting with the server.#Try closing and "
             "re-opening#the game before reconnecting");
    g.ServerWait = NetWait::Nothing;
    g.HostId = 0;
    ScrNetStop(g);
    ScrLoadTable(g);
}

// Goes back to the name stage with the refused name filled in; the answer passes through
// ScrTextAnswer and registers anew.
void ScrRcvNetNameUsed(Game& g, ObjUdpServ& self) {
    ScrGetInput(g, self, "", NetTimer::TextAnswer, 20, 0,
                "This host name is in use,#please enter another name", g.SettingText("MyName"));
    g.ServerWait = NetWait::HostingName;
    ScrRemoveOnline(g);
    ScrRemoveOnlineMini(g);
    ScrShowOnline(g);
}

// The field order (code, port, id, name) is the one ScrRcvCastHost reads. The port is in the
// message because that reader is given only the sender's address.
void ScrSendCastClient(Game& g, const std::string& TempAddr, int TempPort) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::CastHost);
    g.BufferNet.U16(static_cast<uint16_t>(g.PortNum));
    g.BufferNet.U32(static_cast<uint32_t>(g.Setting("TempId")));
    g.BufferNet.Text(rt::NameField(g.SettingText("MyName")));
    if (TempAddr.empty())
        ScrNetBroadcast(g);
    else
        ScrNetSend(g, TempAddr, TempPort);
}

// The asker's port comes from its message; the answer goes straight there, sooner than the next
// regular cast might.
void ScrRcvCastClient(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv) {
    rt::ByteReader r(buf, size);
    uint8_t c = 0;
    uint16_t port = 0;
    if (!r.U8(c) || !r.U16(port) || port == 0) {
        ++g.NetDropped;
        return;
    }
    ScrSendCastClient(g, AddrRcv, port);
}

void ScrNetTimeout(Game& g) {
    const NetWait wait = g.ServerWait;
    g.ServerWait = NetWait::Nothing;
    // Must come before the next branch, which also takes Registration: there a device the server
    // never accepted gives up, while here an accepted one hosts on the local network. ServerWait
    // stays Nothing, so its casts go every five seconds.
    if (wait == NetWait::Registration && g.Setting("GotId") == 1) {
        ScrUdpServTimer(g, NetTimer::Hosting, -1);
        ScrUdpServTimer(g, NetTimer::Timeout, -1);
        ScrUdpServTimer(g, NetTimer::Casts, 1);
        g.NetType = NetRole::Host;
        ScrUdpServTimer(g, NetTimer::InOrder, 1);
        ScrRemoveOnline(g);
        ScrRemoveOnlineMini(g);
        ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
                 "No response from the server.#Friends can join you#over local WiFi only.");
    } else if (wait == NetWait::ServerId || wait == NetWait::HostAddress ||
               wait == NetWait::Registration) {
        ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
                 "No response from the server.#Check that you have access#to the internet.");
        ScrUdpServTimer(g, NetTimer::Hosting, -1);
        ScrUdpServTimer(g, NetTimer::JoinStep, -1);
        // ScrNetJoin sends straight to the host while a port is known; zero makes a later attempt
        // find the address anew.
        g.HostPort = 0;
        // Nothing is awaited any more: every network timer stops with the role.
        ScrNetStop(g);
        ScrRemoveOnline(g);
        ScrLoadTable(g);
    } else if (wait == NetWait::HostAccept) {
        // A host whose app predates watchers drops a join to watch unanswered.
        ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
                 std::string("No response from the host.#Check that they are#still accepting "
                             "players.") +
                     (g.WatchJoin ? "#An older app cannot#take watchers." : ""));
        ScrUdpServTimer(g, NetTimer::JoinStep, -1);
        g.HostPort = 0;
        ScrNetStop(g);
        ScrLoadTable(g);
    }
}

void ScrOnlineWindowEnd(Game& g) {
    ScrUdpServTimer(g, NetTimer::KeepAlive, -1);
    ScrOnlineClosed(g);
}

void ScrHostCasts(Game& g, ObjUdpServ& self) {
    // Returning without setting the timer ends the casts until something starts it again.
    if (g.NetType != NetRole::Host && g.ServerWait != NetWait::Online) return;
    ScrSendCastClient(g, "", 0);
    self.alarm[NetTimer::Casts] =
        Game::Frames(self.alarm[NetTimer::Watch] >= 0 && g.ServerWait == NetWait::Online ? 1 : 5);
}

// Gives this device's row and seat the name in ReturnText and clears away others who bear it,
// since names must be unique in a game. The text must not be blank: seats without a name would
// match it and be destroyed.
void ScrNameReturn(Game& g) {
    const std::string name = rt::TrimSpaces(g.ReturnText);
    const int64_t me = static_cast<int64_t>(g.Setting("TempId"));
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        if (static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()) == me) {
            const int myHand = static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number());
            for (ObjHand* h : g.All<ObjHand>()) {
                if (h->HandName != name) continue;
                // Another seat of this same device, such as an extra player's, already has the
                // name: the row gives up its own seat, so that two seats never share it.
                if (h->ControlId == me && h->HandNumber != myHand) {
                    g.PGrid.Set(PCol::Hand, row, 0);
                    g.MyHand = 0;
                } else if (h->ControlId != me) {
                    g.Destroy(*h);
                }
            }
            // The seat number is read again because the loop above may have set it to 0, in which
            // case no seat is renamed.
            if (ObjHand* mine =
                    ScrFindHand(g, static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number())))
                mine->HandName = name;
            g.PGrid.Set(PCol::Name, row, name);
        } else if (g.PGrid.Get(PCol::Name, row).Text() == name) {
            ScrSendDisconnect(g, g.PGrid.Get(PCol::Addr, row).Text(),
                              static_cast<int>(g.PGrid.Get(PCol::Port, row).Number()));
            if (g.PGrid.Height() > 1) {
                ScrGridDeleteLine(g.PGrid, PCol::ClientMsgNum, row);
                // The next row has moved into this place: after row 1 is deleted the old row 2 is
                // row 1, and stepping back keeps the loop from passing over it.
                --row;
            }
            ScrHandsArrange(g);
            if (g.NetType == NetRole::Host) ScrSendEverything(g, -1);
        }
    }
}

// ServerWait tells which question was answered. The timers set here fire only after this function
// has cleared the wait; otherwise ScrHostStep would still find HostingName and ask again.
void ScrTextAnswer(Game& g, ObjUdpServ& self) {
    const std::string answer = rt::TrimSpaces(g.ReturnText);
    const bool empty = answer.empty();
    switch (g.ServerWait) {
        case NetWait::HostingName:
            if (empty) {
                if (g.Setting("GotId") == 0) NewTempId(g);
                GiveUp(g);
            } else {
                TakeOwnName(g, answer);
                self.alarm[NetTimer::Hosting] = 1;
            }
            break;
        case NetWait::OwnNameToJoin:
            if (empty) {
                GiveUp(g);
            } else {
                TakeOwnName(g, answer);
                self.alarm[NetTimer::JoinStep] = 1;
            }
            break;
        case NetWait::JoinHostName:
            if (empty) {
                GiveUp(g);
            } else {
                g.HostName = answer;
            }
            // Set after GiveUp, which stops the network timers. Even a cancelled host name leads
            // on to ScrJoinStep, which with no wait opens the join menu again.
            self.alarm[NetTimer::JoinStep] = 1;
            break;
        default:
            OwnNameAnswer(g, g.ServerWait, answer);
            break;
    }
    g.SaveSettings();
    // A registration or a join goes on in the timer just started, from a clean wait.
    g.ServerWait = NetWait::Nothing;
}

// ---- what the menus' buttons call ----

void ScrNetHostButton(Game& g) {
    ScrUdpServTimer(g, NetTimer::Hosting, 1);
}

void ScrNetJoinButton(Game& g) {
    // JoinDue takes ScrJoinStep straight to ScrNetJoin; with no wait it would open the menu
    // instead.
    if (g.NetType == NetRole::Client) g.ServerWait = NetWait::JoinDue;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
}

void ScrNetJoinInvited(Game& g, const std::string& hostName) {
    g.HostName = hostName;
    // ScrNetJoin asks the server by id when it has one, so an earlier host's id would win over the
    // invited name.
    g.HostId = 0;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
}

void ScrNetConnectNow(Game& g) {
    if (!ScrNetConnectNowEnabled(g)) return;
    g.HostId = 0;
    // Skips the menu that ScrJoinStep would otherwise open, as the host is already chosen.
    g.ServerWait = NetWait::JoinDue;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
}

bool ScrNetConnectNowEnabled(const Game& g) {
    return !g.HostName.empty();
}

bool ScrNetCancelWait(Game& g) {
    // The waiting card is the sign that a wait is on; without it false is returned and nothing
    // changes, leaving Back to the caller.
    if (!g.First<ObjOnline>()) return false;
    GiveUp(g);
    return true;
}
