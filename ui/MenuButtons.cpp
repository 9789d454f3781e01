/*
 * Builds the menus (main, hand, players, manage, hand-over, join) and carries out what their
 * buttons do on release. A builder opens the menu frame and adds buttons, copying a player's id,
 * name and seat into those that act on one player. A release then changes the game and closes the
 * menu, opens the next menu, or asks for a text. That answer comes in g.ReturnText, either to the
 * asking button's Alarm, for which the menu must stay open, or to the network controller, for
 * which it need not. Seat changes are made on this device first and then sent with SeatsChanged,
 * while yes/no questions run a script registered under a name.
 */
#include "ui/MenuButtons.h"

#include <vector>

#include "game/Dump.h"
#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/Text.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Icons.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/SendPlayers.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "table/NameLabel.h"
#include "ui/LayoutMenu.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"
#include "ui/UndoChip.h"

namespace {

// ---- the texts the buttons ask with ----
constexpr const char* NameHint = "Max 20 characters";
constexpr const char* PinHint = "Must be 4 digits";
constexpr const char* NewPlayerPrompt = "Enter the new player's name";
constexpr const char* NameInUsePrompt = "Enter a name that's#not already in use";
// Starts with a comma because it is appended to the typed name: "Ann" gives "Ann, please create a
// PIN for your hand" over two lines.
constexpr const char* PinPrompt = ",#please create a PIN for your hand";
constexpr const char* EndGameQuestion = "This will end the game.#Are you sure?";
// The key under which the script is registered and by which the popup finds it, so both uses must
// share this constant.
constexpr const char* EndGameScript = "EndGame";
constexpr const char* ClearQuestion = "Clear the table? Every card,#deck and hand card goes.";
constexpr const char* ClearScript = "ClearTable";
// The hints shown with the questions spell out the same limits (20 characters, 50 characters, 4
// digits), so a change here needs the matching text changed too.
constexpr int NameLen = 20, MessageLen = 50, PinLen = 4;

// The connect-now and watch buttons while no host is known.
constexpr rt::Colour Greyed{128, 128, 128};
// What a watcher's button in the players menu says under his name.
constexpr const char* WatchingLabel = "watching";

int64_t MyId(const Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}

// Looks at the hands on the table, not at the player table: a player can have a row without a
// hand, and a player sharing a device a hand without a row.
bool HandNamed(const Game& g, const std::string& name) {
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->HandName == name) return true;
    return false;
}

// Compares exactly, so "Ann" and "ann" count as two different names.
bool NameInUse(const Game& g, const std::string& name) {
    for (int row = 0; row < g.PGrid.Height(); ++row)
        if (g.PGrid.Get(PCol::Name, row).Text() == name) return true;
    return false;
}

// Callers take a negative result to mean that the player has no row.
int RowOf(const Game& g, int64_t PlayerId) {
    return ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(PlayerId));
}

// Every change to the seats and the table's settings reaches the peers as the whole table.
void SeatsChanged(Game& g) {
    // The empty move carries no PIN or name; ObjButtonHand::Alarm sends the same kind of move with
    // both filled in to request a seat.
    ScrApplyMove(g, MoveSeats{});
}

// The answer arrives at self.Alarm with ButtonTimerName, so a caller must leave the menu open
// after asking, or no button is left to receive it.
void AskName(Game& g, rt::Instance& self, const std::string& prompt) {
    ScrGetInput(g, self, NameHint, ButtonTimerName, NameLen, 0, prompt);
}

// The network controller asks for a name; the answer comes to its timer 5.
void NetAsk(Game& g, const std::string& prompt, const std::string& prefill) {
    // Without a network controller nothing is asked. As the answer goes to the controller and not
    // to a button, the caller may close the menu straight away.
    if (ObjUdpServ* u = g.First<ObjUdpServ>())
        ScrGetInput(g, *u, NameHint, NetTimer::TextAnswer, NameLen, 0, prompt, prefill);
}

// A name drawn over the whole face of a hand or player button, at its angle.
void DrawFaceName(Game& g, const ObjMenuParent& b, const std::string& name) {
    if (!b.Shown() || name.empty()) return;
    // On a face 200 wide and 100 high the text is given a height of 80 and a width of 170.
    const double h = b.DrawnH(g), w = b.DrawnW(g);
    ScrTextDraw(g, name, 0.8 * h, 0.85 * w, b.angle, b.x, b.y);
}

// A name drawn small on the lower half of the face.
void DrawLowName(Game& g, const ObjMenuParent& b, const std::string& name, double below) {
    // The offset is a fraction of the drawn height, counted down from the centre: 0.2 on a button
    // 100 high puts the name 20 below it. The text stays level whatever the button's angle.
    if (!b.Shown() || name.empty()) return;
    const double h = b.DrawnH(g), w = b.DrawnW(g);
    ScrTextDraw(g, name, 0.4 * h, 0.95 * w, 0, b.x, b.y + below * h);
}

// A player's name across the face of his button; a watcher's a little higher, with
// "watching" under it.
void DrawEntryName(Game& g, const ObjMenuParent& b, const std::string& name, bool watching) {
    if (!watching) return DrawFaceName(g, b, name);
    if (!b.Shown() || name.empty()) return;
    const double h = b.DrawnH(g), w = b.DrawnW(g);
    // On a face 100 high the name is 50 high and placed 15 above the centre, the label 30 high and
    // placed 28 below it.
    ScrTextDraw(g, name, 0.5 * h, 0.85 * w, b.angle, b.x, b.y - 0.15 * h);
    ScrTextDraw(g, WatchingLabel, 0.3 * h, 0.85 * w, b.angle, b.x, b.y + 0.28 * h);
}

void DescribeEntry(std::string& out, const PlayerEntry& e) {
    ScrDumpField(out, "player", static_cast<double>(e.PlayerId));
    ScrDumpField(out, "name", e.Name);
    ScrDumpField(out, "seat", e.HandNum);
}

// Whether the hand menu has anything to offer beyond adding this device's own hand.
bool HandMenuDue(const Game& g) {
    // With an own hand already there, the menu is due for its entry for a new player sharing the
    // screen, which ScrMenuHandCreate adds under this same condition.
    if (HandNamed(g, g.SettingText("MyName")) || g.MyHand != 0) return true;
    // More connected rows than seated ones means somebody connected still lacks a seat: 3
    // connected and 2 seated gives true, 2 and 2 gives false. A seat value of -1 does not count as
    // seated.
    const int connected = ScrGridCountGreater(g.PGrid, PCol::ClientMsgNum, 0);
    const int seated = ScrGridCountGreater(g.PGrid, PCol::Hand, 0);
    return connected > seated;
}

// The hand button's release, in its order of cases; false when it only asked something
// (the menu stays).
void HandButtonAct(Game& g, ObjButtonHand& self) {
    // The cases go from missing name to tutorial to the hand itself, and each returns on its own.
    // Where a question is still open the menu stays, since the button is needed again for the
    // answer or for ScrHandButtonAgain.
    const std::string name = g.SettingText("MyName");
    if (name.empty()) {
        // Tells the controller what the coming name is for, as its text timer receives the answers
        // to other questions too.
        g.ServerWait = NetWait::OwnNameForHand;
        NetAsk(g, "Please enter your name", "");
        self.Pop(g);
        return;
    }
    const bool named = HandNamed(g, name);
    // The tutorial takes the place of the action: nothing else happens on this release, and the
    // menu stays as it was.
    if (named && g.Setting("Tutorial") < 3) {
        ScrShowPinTutorial(g, self.id);
        return;
    }
    self.Pop(g);
    // A client does not add hands itself. Its first hand is requested from the host at once; for a
    // further one a name and then a PIN are collected by ObjButtonHand::Alarm before the request
    // goes out.
    if (g.NetType == NetRole::Client) {
        if (!named) {
            ScrSendHandCreate(g, -1, "");
            ScrMenuClose(g);
        } else {
            AskName(g, self, NewPlayerPrompt);
        }
        return;
    }
    if (HandMenuDue(g)) {
        ScrMenuHandCreate(g);
        return;
    }
    // Reached only when this device has no hand yet and no connected player waits for a seat, so
    // there is nothing to choose and the own hand is added directly.
    ScrAddHand(g, MyId(g), name);
    SeatsChanged(g);
    ScrMenuClose(g);
}

// Registers the script under its name; ScrAskEndGame does this before it opens the popup, which
// knows the script by that name alone.
void DefineEndGame(Game& g) {
    ScrPopupScript(g, EndGameScript,
                   [](Game& gg, rt::Instance&, const rt::Value&) { ScrDisconnectHost(gg); });
}

}  // namespace

void ScrAskEndGame(Game& g) {
    DefineEndGame(g);
    // The answer runs once, in the network controller's context, which outlives the menus.
    ScrPopUp(g, PopupKind::Question, ScrPopupKind<ObjUdpServ>(g, "ObjUdpServ"),
             rt::Value(EndGameScript), NoScript, rt::Value(-1), EndGameQuestion);
}

// True means only that the button was found and its action ran; that action may have ended in
// another question instead of a new hand.
bool ScrHandButtonAgain(Game& g) {
    ObjButtonHand* b = g.First<ObjButtonHand>();
    if (!b) return false;
    HandButtonAct(g, *b);
    return true;
}

// ---- the main menu ----

void ScrMenuCreate(Game& g) {
    // Buttons take their slots in the order they are added, so the order of the calls in each case
    // is the order on the screen.
    ScrMenuOpen(g);
    const bool hands = g.First<ObjHand>() != nullptr;
    const bool online = g.First<ObjOnline>() != nullptr;
    // With no hand on the table neither button is added. Otherwise the current HandView value
    // picks the one shown: 1 offers hiding, any other value revealing.
    auto handView = [&g, hands] {
        if (!hands) return;
        if (g.Setting("HandView") == 1)
            ScrMenuAdd<ObjButtonHideHands>(g);
        else
            ScrMenuAdd<ObjButtonRevealHands>(g);
    };
    switch (g.NetType) {
        case NetRole::Host:
            // For a host this button renews the connection, and it is left out while an ObjOnline
            // exists.
            if (!online) ScrMenuAdd<ObjButtonHost>(g);
            ScrMenuAdd<ObjButtonSendMsg>(g);
            ScrMenuAdd<ObjButtonInvite>(g);
            ScrMenuAdd<ObjButtonDeck>(g);
            ScrMenuAdd<ObjButtonHand>(g);
            ScrMenuAdd<ObjButtonClear>(g);
            ScrMenuAdd<ObjButtonManage>(g);
            // Only a host gets this pair; a press on either image flips the same setting.
            if (g.Setting("TableLock") == 1)
                ScrMenuAdd<ObjButtonLockTable>(g);
            else
                ScrMenuAdd<ObjButtonUnlockTable>(g);
            handView();
            ScrMenuAdd<ObjButtonResize>(g);
            ScrMenuAddLayoutButtons(g);
            ScrMenuAddUndo(g);
            break;
        case NetRole::Client:
            ScrMenuAdd<ObjButtonSendMsg>(g);
            // A watcher sends messages; his seat, if any, is the host's to give.
            if (!ScrWatchingHere(g)) ScrMenuAdd<ObjButtonHand>(g);
            if (!online) ScrMenuAdd<ObjButtonJoin>(g);
            ScrMenuAddUndo(g);
            break;
        // Neither host nor client: both ways into a network game are offered, and the message and
        // invitation buttons are absent.
        default:
            ScrMenuAdd<ObjButtonDeck>(g);
            ScrMenuAdd<ObjButtonHand>(g);
            ScrMenuAdd<ObjButtonHost>(g);
            ScrMenuAdd<ObjButtonJoin>(g);
            ScrMenuAdd<ObjButtonClear>(g);
            // The players menu is offered here only once this device's player has a name.
            if (!g.SettingText("MyName").empty()) ScrMenuAdd<ObjButtonManage>(g);
            handView();
            ScrMenuAdd<ObjButtonResize>(g);
            ScrMenuAddLayoutButtons(g);
            ScrMenuAddUndo(g);
            break;
    }
}

// ---- the main menu's buttons ----

void ObjButtonDeck::Action(Game& g) {
    Pop(g);
    // An empty deck under the screen centre, upright as the screen shows it, carried: the
    // release's end puts it down clear of whatever lies there.
    const auto at = ScrGetViewPos(g, g.WinW / 2.0, g.WinH / 2.0);
    ObjDeck& d = ScrCreateDeck(g, at[0], at[1], {});
    // Cancels the view's rotation: with the view turned by 90 the deck gets -90, which shows as 0
    // on the screen.
    d.angle = -g.TableView.angle;
    ScrSelectCardMove(g, d, 0);
    ScrMenuClose(g);
}

void ObjButtonHand::Action(Game& g) {
    HandButtonAct(g, *this);
}

void ObjButtonHand::Alarm(Game& g, int n) {
    // Two answers arrive one after the other, first the name, then the PIN. HandName holds the
    // name in between, since g.ReturnText is overwritten by the second answer.
    if (n == ButtonTimerName) {
        HandName = g.ReturnText;
        // An empty name ends the exchange. A name already in the player table is asked for again,
        // as often as needed, before any PIN is requested.
        if (HandName.empty()) {
            ScrMenuClose(g);
        } else if (NameInUse(g, HandName)) {
            AskName(g, *this, NameInUsePrompt);
        } else {
            ScrGetInput(g, *this, PinHint, ButtonTimerPin, PinLen, 1, HandName + PinPrompt);
        }
    } else if (n == ButtonTimerPin) {
        int pin = 0;
        // A refused PIN brings back the same question with the name kept; nothing has been stored
        // or sent up to here.
        if (!ScrPinFromAnswer(g.ReturnText, pin)) {
            ScrGetInput(g, *this, PinHint, ButtonTimerPin, PinLen, 1, HandName + PinPrompt);
            return;
        }
        ScrTellNoPin(g, g.ReturnText, HandName);
        // From now on HandButtonAct looks for a hand under this new name when it decides whether
        // this device already has one.
        g.SetSetting("MyName", HandName);
        // A client asks the host for the seat.
        ScrApplyMove(g, MoveSeats{pin, HandName});
        ScrMenuClose(g);
    }
}

void ObjButtonHand::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    ScrDumpField(out, "handname", HandName);
}

void ObjButtonHost::Create(Game& g) {
    ObjMenuParent::Create(g);
    // Decided once, when the button is created. The base Create runs first, so the renewing sprite
    // set here is the one that stays.
    Renew = g.NetType == NetRole::Host;
    if (Renew) sprite = g.SpriteIndex("SprButtonRenew");
}

bool ScrNetworkGamesHere(Game& g) {
    if (g.P.HasDatagramNetworking()) return true;
    // On failure the menu is already closed here, so callers simply return.
    ScrMenuClose(g);
    const bool unusable = g.P.WhyNoNetwork() == rt::Platform::NoNetworkWhy::SetUpUnusable;
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0,
             unusable ? NetworkSetUpUnusableText : NoNetworkGamesText);
    return false;
}

namespace {

void Tell(Game& g, const std::string& text) {
    // No scripts are passed, so the notice only informs and no answer comes back.
    ScrPopUp(g, PopupKind::Popup, rt::None, NoScript, NoScript, 0, text);
}

}  // namespace

void ObjButtonHost::Action(Game& g) {
    Pop(g);
    if (!ScrNetworkGamesHere(g)) return;
    ScrNetHostButton(g);
    ScrMenuClose(g);
}

void ObjButtonInvite::Action(Game& g) {
    Pop(g);
    ScrMenuClose(g);
    const std::string name = g.SettingText("MyName");
    const std::string address = g.P.JoinAddress(name);
    // With no address to share, friends are told the host name to type instead.
    if (address.empty()) return Tell(g, InviteByNameText + name);
    // Only the system's sheet ends without a notice; the other two results put the address on the
    // screen, where it can be read off.
    switch (g.P.ShareInvitation("Join my card table: " + name, address)) {
        case rt::Platform::Shared::Sheet:
            return;  // the system's sheet shows it
        case rt::Platform::Shared::Copied:
            return Tell(g, InviteCopiedText + address);
        case rt::Platform::Shared::Nothing:
            return Tell(g, InviteAddressText + address);
    }
}

void ObjButtonJoin::Create(Game& g) {
    ObjMenuParent::Create(g);
    Renew = g.NetType == NetRole::Client;
    if (Renew) sprite = g.SpriteIndex("SprButtonRenew");
}

void ObjButtonJoin::Action(Game& g) {
    Pop(g);
    if (!ScrNetworkGamesHere(g)) return;
    ScrNetJoinButton(g);
    ScrShowNetTutorial(g);
    ScrMenuClose(g);
}

void ObjButtonClear::Action(Game& g) {
    Pop(g);
    // Nothing of a cleared table comes back: the player says yes first. The answer runs in
    // the network controller's context, which outlives the menu.
    ScrPopupScript(g, ClearScript, [](Game& gg, rt::Instance&, const rt::Value&) {
        // The move is worked out when the answer comes, not when the question is asked, so it
        // covers the cards as they lie at that moment.
        ScrApplyMove(gg, ScrClearMove(gg));
    });
    ScrPopUp(g, PopupKind::Question, ScrPopupKind<ObjUdpServ>(g, "ObjUdpServ"),
             rt::Value(ClearScript), NoScript, rt::Value(-1), ClearQuestion);
    ScrMenuClose(g);
}

void ObjButtonManage::Action(Game& g) {
    Pop(g);
    ScrMenuPlayersCreate(g);
}

namespace {

void ToggleSetting(Game& g, const ObjMenuParent& b, const char* key) {
    b.Pop(g);
    // 1 becomes 0 and any other value becomes 1. The setting is changed before the redraw and
    // before the table is sent, so that both use the new value.
    g.SetSetting(key, g.Setting(key) == 1 ? 0 : 1);
    // The hands show their faces by the new setting.
    ScrGuiDrawEnable(g, 1);
    SeatsChanged(g);
    ScrMenuClose(g);
}

}  // namespace

void ObjButtonHideHands::Action(Game& g) {
    ToggleSetting(g, *this, "HandView");
}

void ObjButtonRevealHands::Action(Game& g) {
    ToggleSetting(g, *this, "HandView");
}

void ObjButtonLockTable::Action(Game& g) {
    ToggleSetting(g, *this, "TableLock");
}

void ObjButtonUnlockTable::Action(Game& g) {
    ToggleSetting(g, *this, "TableLock");
}

void ObjButtonResize::Action(Game& g) {
    Pop(g);
    // The view is fitted before the resizer is created, so the resizer starts out in a view of the
    // whole table.
    ScrFitViewToTable(g);
    ScrCreateResizer(g);
    ScrMenuClose(g);
}

void ObjButtonSendMsg::Action(Game& g) {
    Pop(g);
    // The message uses the name timer, as this button asks just one question. The menu stays open
    // until Alarm has the answer.
    ScrGetInput(g, *this, "Max 50 characters", ButtonTimerName, MessageLen, 0,
                "Enter a message to be#sent to all players.");
}

void ObjButtonSendMsg::Alarm(Game& g, int n) {
    if (n != ButtonTimerName) return;
    // An answer of nothing but spaces becomes empty: no message is sent, no notice appears, and
    // the menu just closes.
    const std::string text = rt::TrimSpaces(g.ReturnText);
    if (!text.empty()) {
        ScrSendMsg(g, MyId(g), text);
        // The notice grows with the interface: at a scale of 2 it is 600 by 160.
        const double s = g.GuiScale;
        ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, "Message sent", 300 * s, 80 * s, 0, -1,
                  Game::Frames(2));
    }
    ScrMenuClose(g);
}

// ---- the hand menu ----

void ScrMenuHandCreate(Game& g) {
    ScrMenuOpen(g);
    // This button keeps its default id and label, which make it the entry for a new player sharing
    // the screen.
    if (HandNamed(g, g.SettingText("MyName")) || g.MyHand != 0) ScrMenuAdd<ObjButtonPHand>(g);
    const int64_t me = MyId(g);
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        // Only a seat value of exactly 0 is offered: positive values are seated already, and -1
        // marks a player still waiting for the host's answer.
        if (g.PGrid.Get(PCol::Hand, row).Number() != 0) continue;
        const int64_t id = static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number());
        const bool connected = g.PGrid.Get(PCol::ClientMsgNum, row).Number() > 0;
        // This device's own row is offered even when its message number is 0; other rows need a
        // number above 0.
        if (!connected && id != me) continue;
        const std::string name = g.PGrid.Get(PCol::Name, row).Text();
        // A hand of that name may stand on the table although the row shows no seat; skipping it
        // avoids a second hand under one name.
        if (HandNamed(g, name)) continue;
        ObjButtonPHand& b = ScrMenuAdd<ObjButtonPHand>(g);
        b.PlayerId = id;
        b.HandName = name;
    }
}

void ObjButtonPHand::Action(Game& g) {
    Pop(g);
    // The label decides, not PlayerId, so the entry for a new player must keep exactly this text
    // until it is pressed.
    if (HandName == ShareScreen) {
        AskName(g, *this, NewPlayerPrompt);
        return;
    }
    ScrAddHand(g, PlayerId, HandName);
    SeatsChanged(g);
    ScrMenuClose(g);
}

void ObjButtonPHand::Alarm(Game& g, int n) {
    if (n != ButtonTimerName) return;
    // Replaces the "Share Screen" label, so while a name in use is asked for again the button's
    // face shows the rejected one.
    HandName = g.ReturnText;
    if (HandName.empty()) {
        ScrMenuClose(g);
        return;
    }
    if (NameInUse(g, HandName)) {
        AskName(g, *this, NameInUsePrompt);
        return;
    }
    // The new hand belongs to this device's id, as its player has no device of his own. The PIN
    // question is given the hand and not this button, so the menu can close right after it.
    ObjHand& h = ScrAddHand(g, MyId(g), HandName);
    SeatsChanged(g);
    ScrAskHandPin(g, h, PinHint);
    ScrMenuClose(g);
}

void ObjButtonPHand::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    DrawFaceName(g, *this, HandName);
}

void ObjButtonPHand::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    ScrDumpField(out, "player", static_cast<double>(PlayerId));
    ScrDumpField(out, "handname", HandName);
}

// ---- the players menu ----

void ScrMenuPlayersCreate(Game& g) {
    ScrMenuOpen(g);
    // Hands that no row names (players who share a device) get a row for as long as the
    // menu is built.
    const int rows = g.PGrid.Height();
    for (const ObjHand* h : g.All<ObjHand>()) {
        // Either a matching name or a matching seat number is enough. Rows added for earlier hands
        // are searched too, so two hands of the same name get one row between them.
        bool named = false;
        for (int row = 0; row < g.PGrid.Height(); ++row)
            if (g.PGrid.Get(PCol::Name, row).Text() == h->HandName ||
                g.PGrid.Get(PCol::Hand, row).Number() == h->HandNumber)
                named = true;
        if (named) continue;
        // The clean-up at the end of the function deletes from the last row back, so it relies on
        // new rows being appended: with 3 rows before and 2 added, rows 4 and 3 go.
        const int row = g.PGrid.AddRow();
        g.PGrid.Set(PCol::Id, row, static_cast<double>(h->ControlId));
        g.PGrid.Set(PCol::Name, row, h->HandName);
        g.PGrid.Set(PCol::Hand, row, h->HandNumber);
        g.PGrid.Set(PCol::ClientMsgNum, row, 1);
    }

    // The entry for everybody comes first and matches no row; its special id makes the manage menu
    // stop after the disconnect button.
    ObjButtonPlayer& all = ScrMenuAdd<ObjButtonPlayer>(g);
    all.PlayerId = AllPlayersId;
    all.Name = AllPlayers;
    all.HandNum = 0;
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        // Players still waiting for the host's answer are left out.
        if (row > 0 && g.PGrid.Get(PCol::Hand, row).Number() == -1) continue;
        // The values are copied into the button because the rows added above are gone once the
        // menu is built.
        ObjButtonPlayer& b = ScrMenuAdd<ObjButtonPlayer>(g);
        b.PlayerId = static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number());
        b.Name = g.PGrid.Get(PCol::Name, row).Text();
        b.HandNum = static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number());
        b.Watching = ScrRowWatching(g, row);
    }

    while (g.PGrid.Height() > rows) g.PGrid.DeleteRow(g.PGrid.Height() - 1);
}

void ObjButtonPlayer::Action(Game& g) {
    Pop(g);
    ScrMenuManageCreate(g, PlayerId, Name, HandNum);
}

void ObjButtonPlayer::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    DrawEntryName(g, *this, Name, Watching);
}

void ObjButtonPlayer::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
    if (Watching) ScrDumpField(out, "watching", 1);
}

// ---- the manage menu ----

void ScrMenuManageCreate(Game& g, int64_t PlayerId, const std::string& Name, int HandNum) {
    ScrMenuOpen(g);
    auto set = [&](PlayerEntry& e) {
        e.PlayerId = PlayerId;
        e.Name = Name;
        e.HandNum = HandNum;
    };
    set(ScrMenuAdd<ObjButtonDisconnect>(g));
    // Seats, dealing and names concern a single player, so the entry for everybody gets no further
    // buttons.
    if (PlayerId == AllPlayersId) return;

    // Several people can share one id. If device 7 has the row "Ann" and Bob shares it, Bob's
    // entry finds otherName true and sameName false, and so gets neither the remove-hand nor the
    // change-name button.
    bool otherName = false, dealer = false, sameName = false;
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        if (static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()) != PlayerId) continue;
        const std::string rowName = g.PGrid.Get(PCol::Name, row).Text();
        if (rowName != Name) otherName = true;
        if (rowName == Name) sameName = true;
        if (g.PGrid.Get(PCol::Deal, row).Number() == 1) dealer = true;
    }
    if (HandNum != 0 && !otherName) {
        ObjButtonRemoveHand& r = ScrMenuAdd<ObjButtonRemoveHand>(g);
        r.PlayerId = PlayerId;
        r.HandNum = HandNum;
    }
    // A seat goes to another player (a phone died, a watcher takes over); a watcher is
    // given a seat of his own, and deals only once he plays.
    if (HandNum > 0 && g.NetType == NetRole::Host && !ScrHandOverRows(g, HandNum).empty())
        set(ScrMenuAdd<ObjButtonHandOver>(g));
    // A watcher's menu ends here, and the seat button appears only while the table has fewer than
    // MostHands hands.
    if (ScrIsWatcher(g, PlayerId)) {
        if (g.Count<ObjHand>() < MostHands) set(ScrMenuAdd<ObjButtonSeat>(g));
        return;
    }
    if (!dealer) set(ScrMenuAdd<ObjButtonIsDealer>(g));
    // Only for the entry of this device's own hand: the name must match a row of that id and the
    // seat must be MyHand.
    if (sameName && g.MyHand != 0 && HandNum == g.MyHand) ScrMenuAdd<ObjButtonChangeName>(g);
}

void ObjButtonDisconnect::Action(Game& g) {
    Pop(g);
    const int row = RowOf(g, PlayerId);
    // The name tells the device's owner from somebody sharing it. If device 7 is Ann's and Bob
    // shares it, Bob's entry has id 7 too, but the row says "Ann", so he alone is removed and the
    // game goes on.
    const bool sameRow = row >= 0 && g.PGrid.Get(PCol::Name, row).Text() == Name;
    if (PlayerId == AllPlayersId || (sameRow && PlayerId == MyId(g))) {
        ScrAskEndGame(g);
    } else {
        // Another player (or an extra player sharing a device, who has no row of his own).
        ScrRemovePlayer(g, PlayerId, Name, HandNum);
    }
    ScrMenuClose(g);
}

void ObjButtonDisconnect::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    // An empty name draws nothing, so the button for everybody keeps a plain face.
    DrawLowName(g, *this, PlayerId == AllPlayersId ? "" : Name, 0.2);
}

void ObjButtonDisconnect::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
}

void ObjButtonRemoveHand::Action(Game& g) {
    Pop(g);
    // The test is on the id alone: a hand of this device leads to the end-game question, and
    // nothing is removed unless the answer is yes.
    if (PlayerId == MyId(g)) {
        ScrAskEndGame(g);
    } else {
        for (ObjHand* h : g.All<ObjHand>())
            if (h->HandNumber == HandNum) g.Destroy(*h);
        // The remaining hands are arranged before the table is sent, so the peers receive the
        // final places.
        ScrHandsArrange(g);
        SeatsChanged(g);
    }
    ScrMenuClose(g);
}

void ObjButtonRemoveHand::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    ScrDumpField(out, "player", static_cast<double>(PlayerId));
    ScrDumpField(out, "seat", HandNum);
}

void ObjButtonIsDealer::Action(Game& g) {
    Pop(g);
    // One pass gives the right and takes it away: rows with this id get 1, the others 0. It goes
    // by id, so rows sharing the id would all get it.
    for (int row = 0; row < g.PGrid.Height(); ++row)
        g.PGrid.Set(PCol::Deal, row,
                    static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number()) == PlayerId ? 1 : 0);
    ScrMenuClose(g);
    // The name labels show who deals now.
    for (ObjName* label : g.All<ObjName>()) label->alarm[0] = 1;
    SeatsChanged(g);
}

void ObjButtonIsDealer::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
}

void ObjButtonSeat::Action(Game& g) {
    Pop(g);
    // Tested again at the press: if the player stopped watching while the menu was open, no hand
    // is added and the menu just closes.
    if (ScrIsWatcher(g, PlayerId)) {
        ScrAddHand(g, PlayerId, Name);
        SeatsChanged(g);
    }
    ScrMenuClose(g);
}

void ObjButtonSeat::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
}

void ObjButtonHandOver::Action(Game& g) {
    Pop(g);
    ScrMenuHandOverCreate(g, HandNum);
}

void ObjButtonHandOver::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
}

void ScrMenuHandOverCreate(Game& g, int HandNum) {
    ScrMenuOpen(g);
    // The same list decides in ScrMenuManageCreate whether the hand-over button appears at all, so
    // the button is not offered for an empty list.
    for (int row : ScrHandOverRows(g, HandNum)) {
        ObjButtonSeatTo& b = ScrMenuAdd<ObjButtonSeatTo>(g);
        b.PlayerId = static_cast<int64_t>(g.PGrid.Get(PCol::Id, row).Number());
        b.Name = g.PGrid.Get(PCol::Name, row).Text();
        // The seat being given away, not one the listed player holds; the id and name beside it
        // are the receiver's.
        b.HandNum = HandNum;
        b.Watching = ScrRowWatching(g, row);
    }
}

void ObjButtonSeatTo::Action(Game& g) {
    Pop(g);
    ScrHandOver(g, HandNum, PlayerId);
    ScrMenuClose(g);
}

void ObjButtonSeatTo::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    DrawEntryName(g, *this, Name, Watching);
}

void ObjButtonSeatTo::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    DescribeEntry(out, *this);
    if (Watching) ScrDumpField(out, "watching", 1);
}

void ObjButtonChangeName::Action(Game& g) {
    Pop(g);
    // The current name is filled in for editing. The answer goes to the controller, so it still
    // arrives after this button is gone.
    NetAsk(g, "Enter your name", g.SettingText("MyName"));
    ScrMenuClose(g);
}

void ObjButtonChangeName::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    DrawLowName(g, *this, g.SettingText("MyName"), 0.175);
}

// ---- the join menu ----

void ScrMenuJoinCreate(Game& g) {
    ScrMenuOpen(g, false);
    const MenuSlots slots = ScrMenuSlots(g);
    const double W = g.WinW, H = g.WinH, s = slots.SlotH / 2;
    // On a wide screen the two name buttons stand side by side at the top: a width of 1000 puts
    // them at 275 and 725. On a tall one they are stacked, own name first. With slots 100 high
    // their centres are then at 50 and 150, while connecting and watching sit 50 and 150 above the
    // bottom edge.
    if (W >= H) {
        ScrMenuAddAt<ObjButtonHostName>(g, W - 0.275 * W, s);
        ScrMenuAddAt<ObjButtonConnectNow>(g, W / 2, H - s);
        ScrMenuAddAt<ObjButtonName>(g, 0.275 * W, s);
    } else {
        ScrMenuAddAt<ObjButtonHostName>(g, W / 2, 3 * s);
        ScrMenuAddAt<ObjButtonConnectNow>(g, W / 2, H - s);
        ScrMenuAddAt<ObjButtonName>(g, W / 2, s);
    }
    // Watching is the other way in, right above joining to play.
    ScrMenuAddAt<ObjButtonWatch>(g, W / 2, H - 3 * s);
    // The discovery casts look for hosts on the local network while it is open; where no
    // broadcast reaches them, the menu says why only the host name is offered.
    g.JoinMenuOpen = true;
    // Without broadcast the timer is not started, and ObjButtonConnectNow::DrawTop shows the
    // explanation instead.
    if (g.P.HasBroadcast()) ScrUdpServTimer(g, NetTimer::Discovery, 1);
}

void ObjButtonName::Create(Game& g) {
    ObjMenuParent::Create(g);
    // Read once at creation; a device without a row gets an empty name.
    const int row = RowOf(g, MyId(g));
    MyName = row >= 0 ? g.PGrid.Get(PCol::Name, row).Text() : "";
}

void ObjButtonName::Action(Game& g) {
    Pop(g);
    NetAsk(g, "Enter your name", g.SettingText("MyName"));
    // All questions asked through NetAsk answer to the same timer, so this value marks the name as
    // the one needed for joining.
    g.ServerWait = NetWait::OwnNameToJoin;
    ScrMenuClose(g);
}

void ObjButtonName::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    // The setting decides whether a name is drawn, the player table which one.
    if (!g.SettingText("MyName").empty()) DrawLowName(g, *this, MyName, 0.2);
}

void ObjButtonHostName::Action(Game& g) {
    Pop(g);
    NetAsk(g, "Ask the host for their host name", g.HostName);
    g.ServerWait = NetWait::JoinHostName;
    ScrUdpServTimer(g, NetTimer::JoinStep, 1);
    ScrMenuClose(g);
}

void ObjButtonHostName::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    DrawLowName(g, *this, g.HostName, 0.2);
}

void ObjButtonConnectNow::Step(Game& g) {
    // Worked out anew at each step, so the button lights up while the menu is open as soon as
    // connecting becomes possible.
    blend = ScrNetConnectNowEnabled(g) ? rt::White : Greyed;
}

void ObjButtonConnectNow::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    if (g.P.HasBroadcast() || !Shown()) return;
    // On a card of its own between the buttons, as a notice is, so that it reads over the
    // dimmed table.
    const double w = DrawnW(g), h = DrawnH(g), cx = g.WinW / 2.0, cy = g.WinH / 2.0;
    // The card is centred on the screen, reaching 1.1 button heights up and down. If its sprite is
    // not found, the text is still drawn, without a card.
    if (const int card = g.SpriteIndex("SprNotify"); card >= 0)
        g.DrawSpriteStretched(card, 0, cx - w / 2, cy - 1.1 * h, w, 2.2 * h, rt::White, alpha);
    const std::vector<std::string> lines = ScrTextSplitLines(NoNearbyGamesText);
    const double lineH = 0.3 * h, step = 1.3 * lineH;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Centres the block of lines on the screen. With h = 100 the step is 39, so four lines lie
        // at -58.5, -19.5, 19.5 and 58.5 from the middle.
        const double y = cy + (static_cast<double>(i) - (lines.size() - 1) / 2.0) * step;
        ScrTextDraw(g, lines[i], lineH, 0.9 * w, 0, cx, y, alpha);
    }
}

void ObjButtonConnectNow::Destroy(Game& g) {
    // Tied to this button's end rather than to a press, so the casts stop however the menu was
    // closed.
    ObjMenuParent::Destroy(g);
    // The join menu is gone: its discovery casts stop.
    ScrNetJoinMenuClose(g);
}

void ObjButtonConnectNow::Action(Game& g) {
    // The grey colour is only a picture; this test is what refuses the press, and the menu stays
    // open.
    if (!ScrNetConnectNowEnabled(g)) return;  // greyed: only the sound
    Pop(g);
    // Set before connecting, since the join that starts next has to know its kind. Both buttons
    // write the flag, so an earlier choice to watch does not carry over.
    g.WatchJoin = false;
    ScrNetConnectNow(g);
    ScrMenuClose(g);
}

void ObjButtonWatch::Step(Game& g) {
    blend = ScrNetConnectNowEnabled(g) ? rt::White : Greyed;
}

void ObjButtonWatch::Action(Game& g) {
    if (!ScrNetConnectNowEnabled(g)) return;  // greyed: only the sound
    Pop(g);
    // The only difference from ObjButtonConnectNow::Action: the same connection is made, but as a
    // watcher.
    g.WatchJoin = true;
    ScrNetConnectNow(g);
    ScrMenuClose(g);
}
