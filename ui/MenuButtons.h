#pragma once
// The buttons of the main menu and of its sub-menus (join, hand, players, manage), what each
// carries and draws, what its release does, and the answers of the texts it asks for. The
// menus themselves are built on the frame of ui/Menus.h.

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "ui/Menus.h"

// The timers through which the answers of a button's questions arrive.
constexpr int ButtonTimerName = 0;  // a name (or a message)
constexpr int ButtonTimerPin = 1;   // a PIN

// The label of the hand-menu button for a new player who shares this screen.
inline const std::string ShareScreen = "Share Screen";
// The label of the players-menu entry that stands for everybody.
inline const std::string AllPlayers = "All Players";
// The player id of that entry, and of a new player sharing this screen.
constexpr int64_t AllPlayersId = -2;
constexpr int64_t NewPlayerId = -1;

// ---- the main menu ----

struct ObjButtonDeck : ObjMenuParent {
    const char* Image() const override { return "SprButtonDeck"; }
    void Action(Game& g) override;
};

// Adds a hand for this device's player, asks for a name first, or opens the hand menu.
struct ObjButtonHand : ObjMenuParent {
    std::string HandName;  // the name being asked for
    const char* Image() const override { return "SprButtonHand"; }
    void Action(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Describe(std::string& out) const override;
};

// What the host and join buttons say on a device that plays without a network: none was set
// up for this copy of the app, or its set-up cannot be used.
constexpr const char* NoNetworkGamesText =
    "This version plays alone#and on one shared screen:#no game server is#set up for it.";
constexpr const char* NetworkSetUpUnusableText =
    "This version plays alone#and on one shared screen:#its game server settings#cannot be "
    "used.";
// What the join menu says where hosts nearby cannot be heard (no broadcast casts).
constexpr const char* NoNearbyGamesText =
    "Games nearby cannot#be found from here.#Ask the host for#their host name.";
// What the invitation says where the app has no address to share: how friends join.
constexpr const char* InviteByNameText =
    "Friends join you with#Join Game, Host Name#and your host name:##";
constexpr const char* InviteCopiedText = "The invitation is copied.#Paste it to your friends:##";
constexpr const char* InviteAddressText = "Send your friends#this address:##";

// A device that cannot play over a network says so (and why) where a network game would
// start, closing the menu; false then, and the device stays as it is.
bool ScrNetworkGamesHere(Game& g);

// Starts hosting, or renews the connection while hosting.
struct ObjButtonHost : ObjMenuParent {
    bool Renew = false;  // shows the renew image
    const char* Image() const override { return "SprButtonHost"; }
    void Create(Game& g) override;
    void Action(Game& g) override;
};

// Opens the join flow, or joins again while a client.
struct ObjButtonJoin : ObjMenuParent {
    bool Renew = false;
    const char* Image() const override { return "SprButtonJoin"; }
    void Create(Game& g) override;
    void Action(Game& g) override;
};

struct ObjButtonClear : ObjMenuParent {
    const char* Image() const override { return "SprButtonClear"; }
    void Action(Game& g) override;
};

struct ObjButtonManage : ObjMenuParent {
    const char* Image() const override { return "SprButtonManage"; }
    void Action(Game& g) override;
};

// The two buttons of a pair do the same, a toggle of their setting; the pair only decides
// which image is offered.
struct ObjButtonHideHands : ObjMenuParent {
    const char* Image() const override { return "SprButtonHideHands"; }
    void Action(Game& g) override;
};
struct ObjButtonRevealHands : ObjMenuParent {
    const char* Image() const override { return "SprButtonRevealHands"; }
    void Action(Game& g) override;
};
struct ObjButtonLockTable : ObjMenuParent {
    const char* Image() const override { return "SprButtonLockTable"; }
    void Action(Game& g) override;
};
struct ObjButtonUnlockTable : ObjMenuParent {
    const char* Image() const override { return "SprButtonUnlockTable"; }
    void Action(Game& g) override;
};

struct ObjButtonResize : ObjMenuParent {
    const char* Image() const override { return "SprButtonResize"; }
    void Action(Game& g) override;
};

// Asks for a text message to every player.
struct ObjButtonSendMsg : ObjMenuParent {
    const char* Image() const override { return "SprButtonSendMsg"; }
    bool PlaysSound() const override { return false; }
    void Action(Game& g) override;
    void Alarm(Game& g, int n) override;
};

// ---- the hand menu ----

// A seat for one player: a connected player or this device's own, or (PlayerId -1, the
// label "Share Screen") a new player who shares this screen.
struct ObjButtonPHand : ObjMenuParent {
    int64_t PlayerId = NewPlayerId;
    std::string HandName = ShareScreen;
    const char* Image() const override { return "SprButtonPHand"; }
    void Action(Game& g) override;
    void Alarm(Game& g, int n) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

// ---- the players and manage menus ----

// The fields of a players-menu entry, carried on to its manage menu.
struct PlayerEntry {
    int64_t PlayerId = NewPlayerId;  // AllPlayersId = everybody
    std::string Name;
    int HandNum = 0;  // the seat, 0 = none
};

struct ObjButtonPlayer : ObjMenuParent, PlayerEntry {
    bool Watching = false;  // the player watches: the button says so under his name
    const char* Image() const override { return "SprButtonPlayer"; }
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

// Everybody: ends the game. One player: removes him from the game.
struct ObjButtonDisconnect : ObjMenuParent, PlayerEntry {
    const char* Image() const override { return "SprButtonDisconnect"; }
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

struct ObjButtonRemoveHand : ObjMenuParent {
    int64_t PlayerId = NewPlayerId;
    int HandNum = 0;
    const char* Image() const override { return "SprButtonRemoveHand"; }
    void Action(Game& g) override;
    void Describe(std::string& out) const override;
};

// Gives the player the dealer right (and takes it from everybody else).
struct ObjButtonIsDealer : ObjMenuParent, PlayerEntry {
    const char* Image() const override { return "SprButtonIsDealer"; }
    void Action(Game& g) override;
    void Describe(std::string& out) const override;
};

// A watcher gets a seat of his own, as the hand menu gives seats.
struct ObjButtonSeat : ObjMenuParent, PlayerEntry {
    const char* Image() const override { return "SprButtonSeat"; }
    void Action(Game& g) override;
    void Describe(std::string& out) const override;
};

// The player's seat goes to somebody else: opens the list of who may have it.
struct ObjButtonHandOver : ObjMenuParent, PlayerEntry {
    const char* Image() const override { return "SprButtonHandOver"; }
    void Action(Game& g) override;
    void Describe(std::string& out) const override;
};

// One player who may be handed the seat HandNum (PlayerId, Name: who).
struct ObjButtonSeatTo : ObjMenuParent, PlayerEntry {
    bool Watching = false;
    const char* Image() const override { return "SprButtonPlayer"; }
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

struct ObjButtonChangeName : ObjMenuParent {
    const char* Image() const override { return "SprButtonChangeName"; }
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
};

// ---- the join menu ----

// This device's own name, as the player table has it.
struct ObjButtonName : ObjMenuParent {
    std::string MyName;
    const char* Image() const override { return "SprButtonName"; }
    void Create(Game& g) override;
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
};

// The name of the host to join.
struct ObjButtonHostName : ObjMenuParent {
    const char* Image() const override { return "SprButtonHostName"; }
    void Action(Game& g) override;
    void DrawTop(Game& g) override;
};

// Joins the named host; greyed while no host is known.
struct ObjButtonConnectNow : ObjMenuParent {
    const char* Image() const override { return "SprButtonConnectNow"; }
    void Step(Game& g) override;
    void Destroy(Game& g) override;
    void Action(Game& g) override;
    // Where hosts nearby cannot be heard, the menu says so between its buttons.
    void DrawTop(Game& g) override;
};

// A host invites friends: the invitation's address through the device's share sheet (or
// copied), or, where the app has no address, how friends find this host by name.
struct ObjButtonInvite : ObjMenuParent {
    const char* Image() const override { return "SprButtonInvite"; }
    void Action(Game& g) override;
};

// Joins the named host to watch: to see the table and send messages, moving nothing until
// the host gives a seat. Greyed while no host is known.
struct ObjButtonWatch : ObjMenuParent {
    const char* Image() const override { return "SprButtonWatch"; }
    void Step(Game& g) override;
    void Action(Game& g) override;
};

// ---- the menus ----

// The hand menu: which seat a new hand is for.
void ScrMenuHandCreate(Game& g);
// The players menu: whom to manage.
void ScrMenuPlayersCreate(Game& g);
// The manage menu of one entry of the players menu.
void ScrMenuManageCreate(Game& g, int64_t PlayerId, const std::string& Name, int HandNum);
// The list of who may be handed seat HandNum (the manage menu's hand-over button).
void ScrMenuHandOverCreate(Game& g, int HandNum);
// The join menu (a fixed layout that does not scroll); its discovery casts start.
void ScrMenuJoinCreate(Game& g);

// The end-game question: "Yes" ends the game once.
void ScrAskEndGame(Game& g);

// The hand button's action as if it had been released again (after the player named
// himself): the hand is added, or the next question asked. False when the menu is gone.
bool ScrHandButtonAgain(Game& g);
