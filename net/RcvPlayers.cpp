#include "net/RcvPlayers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "net/Hosting.h"
#include "net/Messages.h"
#include "net/Network.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

// The message queue is given these names, not functions, so the same strings must be used when the
// handlers are registered and when the question is queued.
constexpr const char* HandAcceptScript = "ScrHandAccept";
constexpr const char* HandRejectScript = "ScrHandReject";

void Dropped(Game& g) {
    ++g.NetDropped;
}

// Widened to 64 bits so that it compares correctly with the unsigned 32-bit ids read from
// messages.
int64_t OwnId(const Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}

// A message read whole by its description, past its code and its number.
struct Body {
    NetMsg m;
    bool ok;
    Body(const Game& g, const uint8_t* buf, size_t size) : ok(ScrNetReadHere(g, buf, size, m)) {}
};

// One player record: the row it describes in a client's player table.
void FillRow(Game& g, int row, int hand, uint32_t id, const std::string& name, int deal,
             int32_t score) {
    g.PGrid.Set(PCol::Hand, row, hand);
    g.PGrid.Set(PCol::Id, row, static_cast<double>(id));
    g.PGrid.Set(PCol::Name, row, name);
    // The player record carries no address, port, message number or ping, so a client fills those
    // columns with fixed values.
    g.PGrid.Set(PCol::Addr, row, "");
    g.PGrid.Set(PCol::Port, row, -1);
    g.PGrid.Set(PCol::Deal, row, deal);
    g.PGrid.Set(PCol::ClientMsgNum, row, -1);
    g.PGrid.Set(PCol::Ping, row, 0);
    g.PGrid.Set(PCol::Score, row, score);
}

// A text message as the message queue shows it.
void QueueMessage(Game& g, int row, const std::string& text) {
    ScrMsgQueue(
        g, rt::Value(rt::None), NoScript, NoScript, 0,
        "Message from#" + g.PGrid.Get(PCol::Name, row).Text() + "#" + ScrTextMsgShown(text));
}

void DefineHandAnswers(Game& g) {
    // Runs on every hand request that leads to a question, but registers only once. Testing one
    // name is enough because both are registered together.
    if (g.PopupScripts.count(HandAcceptScript)) return;
    ScrPopupScript(g, HandAcceptScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        ScrHandAccept(gg, arg.Text());
    });
    ScrPopupScript(g, HandRejectScript, [](Game& gg, rt::Instance&, const rt::Value& arg) {
        ScrHandReject(gg, arg.Text());
    });
}

// Questions about hands that one client's requests may have waiting at once: beyond them a
// request is dropped, so that a client cannot bury the host's player in questions.
constexpr int MostHandQuestions = 2;

int HandQuestionsOf(const Game& g, int64_t Sender) {
    const std::string id = rt::IdField(static_cast<uint32_t>(Sender));
    int n = 0;
    for (int y = 1; y < g.MsgGrid.Height(); ++y)
        if (g.MsgGrid.Get(1, y).Text() == HandAcceptScript &&
            g.MsgGrid.Get(3, y).Text().rfind(id, 0) == 0)
            ++n;
    return n;
}

}  // namespace

void ScrPlayerTakersSetup(Game& g) {
    // Fits a receiver that does not need the sender to the four-argument form the transport calls.
    // The inner lambda copies fn, so it stays valid after bytesOnly is gone. ScrRcvTextMsg checks
    // the sender and is entered directly.
    auto bytesOnly = [](void (*fn)(Game&, const uint8_t*, size_t)) {
        return [fn](Game& gg, const uint8_t* b, size_t n, int64_t) { fn(gg, b, n); };
    };
    g.NetTakers[NetCode::PlayerFirst] = bytesOnly(ScrRcvPlayerData);
    g.NetTakers[NetCode::PlayerNext] = bytesOnly(ScrRcvPlayerData);
    g.NetTakers[NetCode::TableSettings] = bytesOnly(ScrRcvGlobalSettings);
    g.NetTakers[NetCode::Notification] = bytesOnly(ScrRcvNotification);
    g.NetTakers[NetCode::HandRefused] = bytesOnly(ScrRcvHandReject);
    g.NetTakers[NetCode::TextMessage] = ScrRcvTextMsg;
}

// ---- the player records and the table settings ----

void ScrRcvPlayerData(Game& g, const uint8_t* TempBuffer, size_t BuffSize) {
    if (g.NetType != NetRole::Client) return;
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const int hand = b.m.Int("Hand");
    const auto id = static_cast<uint32_t>(b.m.Num("Id"));
    const auto score = static_cast<int32_t>(b.m.Num("Score"));
    const std::string& name = b.m.Text("Name");
    const int dealer = b.m.Int("Deal") != 0 ? 1 : 0;
    if (TempBuffer[0] == NetCode::PlayerFirst) {
        // The start of a full resend: what follows rebuilds the whole table.
        ScrClearTable(g);
        g.PGrid.Resize(PCol::Count, 1);
        FillRow(g, 0, hand, id, name, dealer, score);
        g.HostId = id;
    } else {
        const int row = g.PGrid.AddRow();
        FillRow(g, row, hand, id, name, dealer, score);
        if (static_cast<int64_t>(id) == OwnId(g)) g.MyHand = hand;
    }
    ScrGuiDrawEnable(g, 1);
}

void ScrRcvGlobalSettings(Game& g, const uint8_t* TempBuffer, size_t BuffSize) {
    if (g.NetType != NetRole::Client) return;
    // A table is never larger than the room it lies in (its description holds it there).
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const bool lock = b.m.Int("TableLock") == 1, view = b.m.Int("HandView") == 1;
    const double w = b.m.Num("TableW"), h = b.m.Num("TableH");
    g.MapSettings.Set("TableLock", lock ? 1 : 0);
    g.MapSettings.Set("HandView", view ? 1 : 0);
    g.TableW = w;
    g.TableH = h;
    g.MaxTable = std::max(g.TableW, g.TableH);
    g.ViewExtra = (std::hypot(g.TableW, g.TableH) - g.MaxTable) / 2;
    g.SaveSettings();
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}

// ---- notifications ----

void ScrRcvNotification(Game& g, const uint8_t* TempBuffer, size_t BuffSize) {
    if (g.NetType != NetRole::Client) return;
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const int kind = b.m.Int("Kind");
    const auto id = static_cast<uint32_t>(b.m.Num("Id"));
    const std::string& text = b.m.Text("Text");
    if (kind != NotifyJoined) return;
    const std::string shown = static_cast<int64_t>(id) == OwnId(g)
                                  ? g.HostName + "#has accepted your request#to " +
                                        (ScrWatchingHere(g) ? "watch" : "join") + " the game."
                                  : text;
    ScrNotify(g, g.WinW / 2.0, g.WinH * 0.45, shown, 650 * g.GuiScale, 200 * g.GuiScale, 0,
              g.GuiScale, Game::Frames(3));
}

// ---- text messages ----

void ScrRcvTextMsg(Game& g, const uint8_t* TempBuffer, size_t BuffSize, int64_t Sender) {
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const auto author = static_cast<uint32_t>(b.m.Num("Author"));
    const std::string text = b.m.Text("Text");
    if (g.NetType == NetRole::Host) {
        // A client writes under its own id only: a message naming another player as its
        // author is not passed on.
        if (static_cast<int64_t>(author) != Sender) return Dropped(g);
        const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(author));
        if (row < 0) return;
        ScrSendMsg(g, author, text);
        QueueMessage(g, row, text);
    } else if (g.NetType == NetRole::Client) {
        // This device's own message, coming back from the host, was shown when it was sent.
        if (static_cast<int64_t>(author) == OwnId(g)) return;
        const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(author));
        QueueMessage(g, row < 0 ? 0 : row, text);
    }
}

// ---- hand requests ----

void ScrRcvHandRequest(Game& g, const uint8_t* TempBuffer, size_t BuffSize, int64_t Sender) {
    if (g.NetType != NetRole::Host) return;
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const int pin = b.m.Int("Pin");
    const std::string& raw = b.m.Text("Name");
    const int row = ScrGridRemoteRow(g, Sender);
    if (row < 1) return;
    std::string name = rt::TrimSpaces(raw);

    // A PIN for a seat the requester already plays.
    bool own = false;
    if (!name.empty())
        for (ObjHand* h : g.All<ObjHand>())
            if (h->ControlId == Sender && h->HandName == name) {
                h->Pin = pin;
                own = true;
            }
    if (own) {
        ScrApplyMove(g, MoveSeats{-1, "", g.TableW, g.TableH});
        return;
    }

    // "" asks for the requester's own player; a name asks for a player sharing its device,
    // and a name that any player already goes by is refused without a question.
    std::string asker;
    bool taken = false;
    if (name.empty()) {
        name = g.PGrid.Get(PCol::Name, row).Text();
    } else {
        taken = ScrGridSearch(g.PGrid, PCol::Name, rt::Value(name)) >= 0;
        asker = g.PGrid.Get(PCol::Name, row).Text();
    }
    if (name.empty()) return;
    const std::string arg = ScrHandArgString(Sender, pin, name);
    // A watcher is seated by the host's player, not by asking.
    if (taken || ScrNameOfAnother(g, name, Sender) || ScrIsWatcher(g, Sender)) {
        ScrHandReject(g, arg);
        return;
    }
    if (HandQuestionsOf(g, Sender) >= MostHandQuestions) return Dropped(g);
    DefineHandAnswers(g);
    const ObjUdpServ* u = g.First<ObjUdpServ>();
    ScrMsgQueue(g, u ? rt::Value(u->id) : rt::Value(rt::None), HandAcceptScript, HandRejectScript,
                rt::Value(arg),
                asker.empty() ? "Allow " + name + "#to have a hand?"
                              : "Allow " + asker + "#to add a hand for#" + name + " ?");
}

void ScrRcvHandReject(Game& g, const uint8_t* TempBuffer, size_t BuffSize) {
    if (g.NetType != NetRole::Client) return;
    Body b(g, TempBuffer, BuffSize);
    if (!b.ok) return Dropped(g);
    const auto id = static_cast<uint32_t>(b.m.Num("Id"));
    const std::string& name = b.m.Text("Name");
    if (static_cast<int64_t>(id) != OwnId(g)) return;
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             name == g.SettingText("MyName")
                 ? "The host rejected#your request to#add a hand."
                 : "The host rejected#your request to#add a hand for#" + name + ".");
}
