#include "net/SendPlayers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "net/Messages.h"
#include "net/MoveMessages.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "net/Transport.h"
#include "runtime/TextEntry.h"
#include "runtime/Utf8.h"
#include "runtime/Wire.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

// The longest name a message carries: every receiver accepts a record with a name this long.
constexpr size_t MostNameLen = 20;

// At most `most` bytes, cut at a whole character.
std::string Cut(const std::string& s, size_t most) {
    return rt::Utf8Cut(s, most);
}

bool IsHost(const Game& g) {
    return g.NetType == NetRole::Host;
}

// The whole table goes to every client again: the seats changed. Made as a move, so that it
// leaves through the one send seam and the table is marked for saving.
void SeatsChanged(Game& g) {
    ScrApplyMove(g, MoveSeats{-1, "", g.TableW, g.TableH});
}

}  // namespace

// ---- the full resend ----

void ScrSendEverything(Game& g, int64_t ClientId) {
    (void)ClientId;
    if (!IsHost(g)) return;
    ScrSendMessages(g, ScrEverythingMessages(g));
    g.SaveSettings();
}

std::vector<WireMsg> ScrPlayerMessages(const Game& g) {
    std::vector<WireMsg> out;
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        const double hand = g.PGrid.Get(PCol::Hand, row).Number();
        const double id = g.PGrid.Get(PCol::Id, row).Number();
        if (hand < 0 || id == 0) continue;
        const uint8_t code = out.empty() ? NetCode::PlayerFirst : NetCode::PlayerNext;
        out.push_back(
            {code,
             {hand, id, Cut(g.PGrid.Get(PCol::Name, row).Text(), MostNameLen),
              g.PGrid.Get(PCol::Deal, row).Number() != 0, g.PGrid.Get(PCol::Score, row).Number()}});
    }
    return out;
}

void ScrSendPlayerData(Game& g) {
    if (!IsHost(g)) return;
    ScrSendMessages(g, ScrPlayerMessages(g));
}

WireMsg ScrTableSettingsMessage(Game& g) {
    return {NetCode::TableSettings,
            {g.Setting("TableLock") != 0, g.Setting("HandView") != 0, g.TableW, g.TableH}};
}

void ScrSendGlobalSettings(Game& g) {
    if (!IsHost(g)) return;
    ScrSendMessages(g, {ScrTableSettingsMessage(g)});
    g.SaveSettings();
}

// ---- notifications and text messages ----

void ScrSendNotification(Game& g, int Kind, int64_t PlayerId, const std::string& Text) {
    if (!IsHost(g)) return;
    const int64_t num = ScrNetBegin(g, NetCode::Notification);
    ScrNetPut(g, NetCode::Notification, {Kind, PlayerId, Text});
    ScrNetFinishConnected(g, num);
}

void ScrSendMsg(Game& g, int64_t ClientId, const std::string& Text) {
    if (g.NetType != NetRole::Host && g.NetType != NetRole::Client) return;
    // A longer text would not fit the size its receivers accept: it would be dropped, asked
    // for again and dropped again.
    const std::string text = Cut(rt::TrimSpaces(Text), MostMsgLen);
    if (text.empty()) return;
    const int64_t num = ScrNetBegin(g, NetCode::TextMessage);
    ScrNetPut(g, NetCode::TextMessage, {ClientId, text});
    ScrNetFinish(g, num);
}

std::string ScrTextMsgShown(const std::string& Text) {
    if (rt::Utf8Length(Text) <= 30) return Text;
    // Counted in characters, so that a line never breaks inside one.
    const std::string first = rt::Utf8Prefix(Text, 20);
    std::string rest = rt::Utf8Prefix(Text.substr(first.size()), 30);
    const size_t space = rest.find(' ');
    if (space != std::string::npos) rest[space] = '#';
    return first + rest;
}

// ---- hand requests ----

void ScrSendHandCreate(Game& g, int Pin, const std::string& Name) {
    if (g.NetType != NetRole::Client) return;
    const int64_t num = ScrNetBegin(g, NetCode::Hand);
    ScrNetPut(g, NetCode::Hand, {Pin, Cut(Name, MostNameLen)});
    ScrNetFinish(g, num);
    ScrHandRequestSent(g);
}

void ScrHandRequestSent(Game& g) {
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, "Sending hand#data to host", 500 * g.GuiScale,
              150 * g.GuiScale, 0, -1, Game::Frames(1.5));
}

// Id 42, no PIN and the name "Ann" give "0000000042  -1Ann". The fixed widths let the name hold
// any character, as nothing has to separate the fields.
std::string ScrHandArgString(int64_t Id, int Pin, const std::string& Name) {
    return rt::IdField(static_cast<uint32_t>(Id)) + rt::PadString(std::to_string(Pin), 4, ' ') +
           Name;
}

// The three results are written only when the whole argument is good; on false the caller's values
// stay as they were.
bool ScrHandArgRead(const std::string& ArgString, int64_t& Id, int& Pin, std::string& Name) {
    // 10 digits and 4 characters of PIN; a string of just these 14 has an empty name and is still
    // accepted here.
    if (ArgString.size() < 14) return false;
    for (size_t i = 0; i < 10; ++i)
        if (!std::isdigit(static_cast<unsigned char>(ArgString[i]))) return false;
    const std::string pin = rt::TrimSpaces(ArgString.substr(10, 4));
    if (pin != "-1" && (pin.empty() || !std::all_of(pin.begin(), pin.end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c));
                        })))
        return false;
    const int64_t id = std::stoll(ArgString.substr(0, 10));
    // Ten digits can say up to 9999999999, but an id travels as 32 bits.
    if (id > 4294967295LL) return false;
    Id = id;
    Pin = std::stoi(pin);
    Name = ArgString.substr(14);
    return true;
}

bool ScrNameOfAnother(const Game& g, const std::string& Name, int64_t Id) {
    for (int row = 0; row < g.PGrid.Height(); ++row)
        if (static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()) != Id &&
            g.PGrid.Get(PCol::Name, row).Text() == Name)
            return true;
    // The hands are searched as well as the rows, since a hand can carry a name that no player row
    // shows.
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->HandName == Name && h->ControlId != Id) return true;
    return false;
}

void ScrHandAccept(Game& g, const std::string& ArgString) {
    int64_t id = 0;
    int pin = -1;
    std::string name;
    if (!IsHost(g) || !ScrHandArgRead(ArgString, id, pin, name) || name.empty()) return;
    // Another player may have taken the name while the question waited; and the table has
    // no more seats than its file can hold.
    bool made = false;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->ControlId == id && h->HandName == name) made = true;
    if (ScrNameOfAnother(g, name, id) || (!made && g.Count<ObjHand>() >= MostHands)) {
        ScrHandReject(g, ArgString);
        return;
    }
    // A second request for the same seat, answered after the first, only sets its PIN.
    if (!made) ScrAddHand(g, id, name);
    for (ObjHand* h : g.All<ObjHand>())
        if (h->ControlId == id && h->HandName == name) h->Pin = pin;
    SeatsChanged(g);
}

void ScrHandReject(Game& g, const std::string& ArgString) {
    int64_t id = 0;
    int pin = -1;
    std::string name;
    if (!IsHost(g) || !ScrHandArgRead(ArgString, id, pin, name)) return;
    const int64_t num = ScrNetBegin(g, NetCode::HandRefused);
    ScrNetPut(g, NetCode::HandRefused, {id, Cut(name, MostNameLen)});
    ScrNetFinish(g, num);
}
