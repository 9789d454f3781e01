#pragma once
// The UDP transport: the socket, the dispatch of every message code through one
// bounds-checked reader, numbered messages with their two stores ("TempBuff" for what this
// device sent, "HostBuff" for what reached a client early), the missing-message request,
// the step-over, pings and the two lost-connection watches.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "game/Game.h"

// Message codes: the first byte of every datagram.
namespace NetCode {
enum : uint8_t {
    IdRequest = 1,
    Register = 2,
    Join = 3,
    ServerAccept = 4,
    ServerError = 5,
    NameUsed = 6,
    Ping = 7,
    PingRefused = 8,
    JoinOnline = 9,
    CastHost = 12,
    CastClient = 13,
    JoinAccept = 14,
    JoinReject = 15,
    PlayerFirst = 16,
    PlayerNext = 17,
    MissingMsg = 18,
    StepOver = 19,
    Hand = 20,
    HandCards = 21,
    Deck = 22,
    DeckCards = 23,
    Card = 24,
    CardReceived = 25,
    TableSettings = 26,
    Shuffle = 27,
    Sort = 28,
    Flip = 29,
    HandRefused = 30,
    Notification = 31,
    CloseOnline = 32,
    Disconnect = 33,
    NoHost = 37,
    TextMessage = 38,
    Undo = 39,  // a client asks its host to undo or redo; the host answers the asker
};
}  // namespace NetCode

// The timers of the network controller.
namespace NetTimer {
enum : int {
    Hosting = 0,     // one step of the hosting flow
    Timeout = 1,     // the end of whatever wait is pending
    KeepAlive = 2,   // pings every 5 s
    Watch = 3,       // host: end of the online window; client: the lost-host watch
    JoinStep = 4,    // one step of the join flow
    TextAnswer = 5,  // a typed answer arrived in ReturnText
    Opener = 7,      // host: openers to clients that asked through the server
    Casts = 8,       // host: casts to the local network
    Discovery = 9,   // would-be client: casts asking for hosts
    Upkeep = 10,     // resend store upkeep
    InOrder = 11,    // client: catch-up from "HostBuff"; host: the lost-client watch
};
}

// Seconds that a sent message is kept for resending.
constexpr double KeepSentSeconds = 30;
// The most the resend store holds; beyond it the oldest messages go first. A full resend of
// the largest table a device can save takes far less.
constexpr size_t KeepMostMessages = 4096, KeepMostBytes = 1 << 20;
// The most writes of "TempBuff" files that may wait for the writer thread; beyond it a
// message is kept in memory only.
constexpr size_t TempBuffQueueMost = 512;
// A client may be resent twice what it was sent (and twice the store at most, or this much
// when the store is smaller), and the whole table once every FullResendSeconds.
constexpr double ResendShare = 2, ResendCreditLeast = 4096, FullResendSeconds = 3;
// Host: the datagrams one address may send in a second, and how many addresses are counted
// one by one (the rest share a count). A busy client sends a few dozen.
constexpr int AddrDatagramsPerSecond = 600;
constexpr size_t AddrsCounted = 4096;
// Client: the most messages and bytes kept in "HostBuff".
constexpr size_t HostBuffMostFiles = 2048, HostBuffMostBytes = 256 * 1024;
// Client: how long the answer to a missing-message request is awaited before the same gap
// is asked for again (doubling each time up to the most).
constexpr double AskFirstWait = 0.1, AskMostWait = 0.5;
// What follows a device's last numbered message, seconds after it and then after one
// another: that message again, then pings.
constexpr double ProbeSeconds[] = {0.05, 0.05, 0.1, 0.25, 0.5, 1, 2};

// Opens the socket on the first free port of PortNum .. PortNum + 5; 1 on success. When
// none opens, the pop-up names the first port tried.
int ScrUdpSetup(Game& g);
// Closes the socket (leaving for the title with no game on).
void ScrUdpClose(Game& g);

// A datagram that arrived on the socket. Every field is read through a bounds-checked
// reader; a datagram that does not fit its code, or comes from a sender that may not send
// it, is dropped and counted in NetDropped.
void ScrNetRcv(Game& g, const uint8_t* TempBuffer, const std::string& AddrRcv, int PortRcv,
               size_t BuffSize);
// After the frame's datagrams: a host writes its table once if any of them changed it.
void ScrNetFrameEnd(Game& g);

// Sends the bytes built in BufferNet.
void ScrNetSend(Game& g, const std::string& addr, int port);
void ScrNetSendToServer(Game& g);
// To the broadcast address, on each of the five discovery ports.
void ScrNetBroadcast(Game& g);
bool ScrFromServer(const Game& g, const std::string& addr, int port);

// Starts a numbered message in BufferNet: adds 1 to MsgNumSend and writes the code and the
// number. Returns the number.
int64_t ScrNetBegin(Game& g, uint8_t code);
// Sends the numbered message in BufferNet to every client (host) or to the host (client),
// and keeps it for resending.
void ScrNetFinish(Game& g, int64_t num);
// Sends it to the connected clients only (host: rows whose ClientMsgNum is above 0), and
// keeps it.
void ScrNetFinishConnected(Game& g, int64_t num);
// Sends it to one client only (host), keeps it, and remembers it as that client's.
void ScrNetFinishPrivate(Game& g, int64_t num, int64_t ClientId);

// Host: finishes the numbered message in BufferNet as ScrNetFinish does, for a message that
// shows faces the table hides from all but their owners (the cards of a hand that shows its
// backs, of a face-down deck): watchers are sent, and resent, a copy with those faces blanked.
void ScrNetFinishHiding(Game& g, int64_t num);
// The card number a watcher is sent in place of a face it may not see.
constexpr int HiddenFace = 0;

// Host: sends what `send` sends to one client alone: every numbered message it makes goes to
// that client and is kept as that client's (the others step over them).
void ScrNetPrivately(Game& g, int64_t ClientId, const std::function<void()>& send);
// Host: whether a client may be sent the whole table now (at most once every few seconds);
// a refusal is counted.
bool ScrFullResendAllowed(Game& g, int64_t ClientId);
// Host: asks the client of this row for what it is known to have sent beyond what was taken,
// now if that gap is new, else once its answer is overdue.
void ScrNetAskClient(Game& g, int row);
// Client: empties "HostBuff" and forgets what it held.
void ScrHostBuffClear(Game& g);

// Whether a numbered message is taken now: 0 take, 1 not.
int ScrNetNumError(Game& g, int64_t MsgNum, const uint8_t* BuffTemp, size_t size, int64_t ClientId);
// Sends 18 (first, last) to one address.
void ScrSendMissing(Game& g, const std::string& addr, int port, int64_t first, int64_t last);
// The host's step-over of a private message to every client; returns its own number.
int64_t ScrSendUpdate(Game& g, int64_t MsgOrig, int64_t ClientId);

// A sign of life from a sender. TempBuff is the ping's bytes, or null for any other
// message. With role 0 it stops all network activity.
void ScrPingReceived(Game& g, const std::string& TempAddr, int TempPort, const uint8_t* TempBuff,
                     size_t size);
void ScrPingClient(Game& g, const std::string& TempAddr, int TempPort);
// Sets the role to 0 and stops every network timer and status card.
void ScrNetStop(Game& g);

// Timers of the transport.
void ScrNetCatchUp(Game& g);
// Every frame: a client takes kept messages whose turn came and asks for an overdue gap;
// either side sends the pings that follow its last numbered message.
void ScrNetRepair(Game& g);
void ScrNetLostClients(Game& g);
void ScrBufferUpkeep(Game& g);
void ScrNetKeepAlive(Game& g);
void ScrNetLostHost(Game& g);

// The rows a host sends "to all clients": from row 1 on, not a pending join request.
bool ScrIsClientRow(const Game& g, int row);
// Removes every card, deck, hand card and hand (the host's table follows).
void ScrClearTable(Game& g);
