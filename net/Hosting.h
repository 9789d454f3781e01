#pragma once
// Hosting through the rendezvous server or on the local network alone, discovery, joining,
// accepting and refusing, and leaving a game.
//
// Each handler gets a datagram that ScrNetRcv has already matched to its code, size and
// sender; it still reads every field through a bounds-checked reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Game.h"

struct ObjUdpServ;

// ---- hosting ----
// One step of the hosting flow (timer 0).
void ScrHostStep(Game& g, ObjUdpServ& self);
// Sends the id request and waits for its answer.
void ScrNetInit(Game& g);
void ScrRcvInit(Game& g, const uint8_t* buf, size_t size);
// The server's 4: a registration accepted (host) or where the host is (joining client).
void ScrRcvAccept(Game& g, const uint8_t* buf, size_t size, const std::string& addr);
void ScrRcvReject(Game& g);
void ScrRcvNetNameUsed(Game& g, ObjUdpServ& self);
// The host cast, to one address and port, or with an empty address to the local network.
void ScrSendCastClient(Game& g, const std::string& TempAddr, int TempPort);
void ScrRcvCastClient(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv);
// Timers 1, 3 (host), 5 and 8.
void ScrNetTimeout(Game& g);
void ScrOnlineWindowEnd(Game& g);
void ScrTextAnswer(Game& g, ObjUdpServ& self);
void ScrHostCasts(Game& g, ObjUdpServ& self);
// Applies ReturnText as this device's own name.
void ScrNameReturn(Game& g);
// The registration body: the id field of "MyId" followed by the name field of "MyName".
std::string ScrHostBody(const Game& g);

// ---- discovery and joining ----

// Joins by name between two homes behind routers. A home router that a datagram from outside
// reaches before its own player has sent anything to that sender keeps a connection of its
// own for it; when its player's datagram to that sender then leaves, the router must map it
// from another port than the player's, and the other side's router, which lets in only
// answers to what its player sent (to the first port), drops it. So each side's first
// datagrams to the other go with a time-to-live that takes them through its own router but
// dies before the other's: each router then maps its player's port to the other side's
// before anything from outside arrives, and the datagrams with the full time-to-live that
// follow pass both.
constexpr int JoinNearTtl = 2;
// The host's openers of a request go near for this long after the request first came: the
// first two (one a second), so that the client's near join, sent when the server told it
// where the host is, has left the client's router before a full opener reaches it, even when
// that answer of the server was lost once.
constexpr double OpenerNearSeconds = 1.5;
// The client's join to a host that the server named goes near for at most this long, and
// no longer once the host's opener has come (the host's router is open to it).
constexpr double JoinNearSeconds = 6;

void ScrDiscoveryStep(Game& g, ObjUdpServ& self);
void ScrRcvCastHost(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv);
// One step of the join flow (timer 4).
void ScrJoinStep(Game& g, ObjUdpServ& self);
void ScrNetJoin(Game& g);
void ScrRcvNoHost(Game& g);
void ScrRcvJoinOnline(Game& g, const uint8_t* buf, size_t size);
void ScrPendingOpeners(Game& g, ObjUdpServ& self);
// A host's opener (the one-byte 2) reached this device.
void ScrRcvOpener(Game& g, const std::string& AddrRcv, int PortRcv);
void ScrRcvJoin(Game& g, const uint8_t* buf, size_t size, const std::string& AddrRcv, int PortRcv);
void ScrNetClientRead(Game& g, const uint8_t* buf, size_t size, const std::string& Address,
                      int Port);
void ScrAcceptClient(Game& g, int64_t ClientId);
void ScrRejectClient(Game& g, int64_t ClientId);
// The answer to a request to take over the seat of ClientId from another address: allowed,
// the request is taken as that player's return from there; refused, the asker is told so.
void ScrSeatTakeover(Game& g, int64_t ClientId, bool allowed);
// Sends a fresh acceptance to a client and the whole table after it, to that client alone
// (the others step over all of it) unless Everyone: a new player's seat is news to all. At
// most once every few seconds per client.
void ScrSendJoinAccept(Game& g, int row, bool Everyone = false);
void ScrRcvJoinAccept(Game& g, const uint8_t* buf, size_t size);
void ScrRcvJoinReject(Game& g);
void ScrRcvDisconnect(Game& g);
void ScrSendDisconnect(Game& g, const std::string& addr, int port);
// Another player is removed (the manage menu's disconnect button): the seat HandNum goes;
// when the row of PlayerId bears Name, that player is told he is disconnected (by a host)
// and his row removed; the hands close up and every client gets the whole table.
void ScrRemovePlayer(Game& g, int64_t PlayerId, const std::string& Name, int HandNum);
// Ends the game on this device, as host or client.
void ScrDisconnectHost(Game& g);
// Whether this device watches the game it has joined: it asked to watch, and its row in the
// host's player table has no seat.
bool ScrWatchingHere(const Game& g);
// Who may be handed seat HandNum: the players without a seat (watchers among them) that are
// connected, or this device's own player, other than whoever plays the seat now. Row numbers.
std::vector<int> ScrHandOverRows(const Game& g, int HandNum);
// The host hands seat HandNum (its cards and PIN) to the player ToId, who must be one of
// ScrHandOverRows: the seat bears his name from now on, whoever played it has no seat, and
// every client gets the whole table. False when the seat or the player is not there.
bool ScrHandOver(Game& g, int HandNum, int64_t ToId);

// ---- what the menus' buttons call ----
// The host button: starts (or renews) hosting.
void ScrNetHostButton(Game& g);
// The join button: opens the join flow; while a client, joins again.
void ScrNetJoinButton(Game& g);
// An invitation to the host of this name was followed: the join flow opens with that host
// filled in (the player's own name is asked first when there is none).
void ScrNetJoinInvited(Game& g, const std::string& hostName);
// The join menu's connect-now button: joins the host named by HostName.
void ScrNetConnectNow(Game& g);
// Back while the waiting card is shown: cancels the wait. False when no wait is shown.
bool ScrNetCancelWait(Game& g);
// Whether the join menu's connect-now button acts (a host is known).
bool ScrNetConnectNowEnabled(const Game& g);
