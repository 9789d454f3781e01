#pragma once
// Sends of the players, the table settings and the players' words to the peers: the full
// resend that every change to the whole table ends with, the host's notifications, text
// messages, a client's hand request and the host's two answers to it.

#include <cstdint>
#include <string>

#include <vector>

#include "game/Game.h"

struct WireMsg;

// The whole table, to every client: the player records, the table settings, every hand,
// every deck and every card from the bottom of the stack up. Host only; every client gets
// it, whatever ClientId is, since the first record clears each receiver's table.
void ScrSendEverything(Game& g, int64_t ClientId);
// One record per player in row order, the first as 16 and every later one as 17. Rows still
// waiting for the host's answer (Hand -1) and rows without a player (Id 0) are not sent.
void ScrSendPlayerData(Game& g);
// "TableLock", "HandView" and the table's size (26); the host's settings file is saved.
void ScrSendGlobalSettings(Game& g);
// The messages of the two above.
std::vector<WireMsg> ScrPlayerMessages(const Game& g);
WireMsg ScrTableSettingsMessage(Game& g);

// Notification kinds.
constexpr int NotifyJoined = 0;
// A notification (31) to every connected client. Host only.
void ScrSendNotification(Game& g, int Kind, int64_t PlayerId, const std::string& Text);

// The most bytes a text message carries.
constexpr size_t MostMsgLen = 50;
// A text message (38) written by player ClientId: a client's goes to the host, a host's to
// every client. The text is sent without its outer spaces and cut to MostMsgLen bytes; an
// empty text sends nothing.
void ScrSendMsg(Game& g, int64_t ClientId, const std::string& Text);
// How a text message is shown: a text of more than 30 characters becomes its first 20
// characters followed by characters 21 to 50, the first space among those a line break.
std::string ScrTextMsgShown(const std::string& Text);

// A client asks the host for a hand of this player with this PIN (-1 none) and name; ""
// asks for this device's own player's hand.
void ScrSendHandCreate(Game& g, int Pin, const std::string& Name);
// The notice that a hand request went to the host.
void ScrHandRequestSent(Game& g);

// The argument that the hand question carries to its answers: the requester's id as 10
// digits, the PIN as 4 characters padded with spaces in front ("  -1" for none), then the
// name.
std::string ScrHandArgString(int64_t Id, int Pin, const std::string& Name);
// Reads such an argument back; false when it is not one.
bool ScrHandArgRead(const std::string& ArgString, int64_t& Id, int& Pin, std::string& Name);
// Whether a player other than Id goes by this name: another player's row, or a hand that
// another player controls.
bool ScrNameOfAnother(const Game& g, const std::string& Name, int64_t Id);
// The host's Yes to a hand request: the hand is made for the requester with the PIN, and
// every client gets the whole table again.
void ScrHandAccept(Game& g, const std::string& ArgString);
// The host's No: every client hears whose request for which name was refused (30).
void ScrHandReject(Game& g, const std::string& ArgString);
