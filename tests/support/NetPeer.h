#pragma once
// A bare UDP endpoint on loopback for the network tests: it plays the other side of a
// device (a host, a client or the rendezvous server) byte by byte, and a lossy relay that
// stands between two devices.

#include <cstdint>
#include <string>
#include <vector>

#include "net/Messages.h"
#include "runtime/Udp.h"
#include "runtime/Wire.h"

struct Game;

class NetPeer {
  public:
    // Bound on a loopback address of its own choosing (127.0.0.2 is another address than
    // the devices' to a host that counts what each address sends).
    explicit NetPeer(const std::string& addr = "127.0.0.1");
    uint16_t Port() const { return socket_.LocalPort(); }
    void Send(const std::vector<uint8_t>& bytes, int port);
    // Everything that has arrived so far.
    std::vector<rt::Datagram> Take();
    // What has arrived of this code (the rest is dropped).
    std::vector<rt::Datagram> Take(uint8_t code);

    // The peer takes a side in the device's game, as after its join: a connected client of a
    // hosting device (a row of its player table, with this id and name), or the host of a
    // device that becomes its client. The device's socket is opened if it is not.
    void JoinAsClient(Game& host, int64_t id = 7, const std::string& Name = "Peer");
    void ServeAsHost(Game& client);
    // The numbered messages that have arrived so far, each once (a sender repeats its last
    // one) in the order they were numbered, read by the descriptions of what the side this
    // peer plays reads. Datagrams of no description are counted in Unreadable().
    std::vector<NetMsg> TakeMessages();
    int Unreadable() const { return unreadable_; }

  private:
    rt::UdpSocket socket_;
    Toward reads_ = Toward::Client;
    std::vector<std::vector<uint8_t>> seen_;
    int unreadable_ = 0;
};

// The codes of messages, in order.
std::vector<int> NetCodes(const std::vector<NetMsg>& msgs);
// The messages of one code.
std::vector<NetMsg> NetOfCode(const std::vector<NetMsg>& msgs, uint8_t code);

// A host's row for a connected client, as after its acceptance; returns the row.
int NetAddClientRow(Game& host, int64_t id, const std::string& Name, const std::string& addr,
                    int port);

// Bytes of a message: a code and then u32 numbers.
std::vector<uint8_t> NetBytes(uint8_t code, std::initializer_list<uint32_t> numbers);
struct Game;
// The device sends a numbered message of code 38 the way every sender does (to its host,
// or to every client); returns its number.
int64_t NetSendNumbered(Game& g, const char* text = "hello");
// A numbered message of code 38 (11 bytes) with this number.
std::vector<uint8_t> NetNumbered(uint32_t num);
// A client's drop of the card NetId at table point (x, y), as a client device sends it
// (code 24, 30 bytes) with this number; seat is the byte a sender sets for its seat.
std::vector<uint8_t> NetCardDrop(uint32_t num, int64_t NetId, int x, int y, uint8_t seat = 0);
// The u32 at this byte offset of a datagram (0 when it is too short).
uint32_t NetU32(const rt::Datagram& d, size_t at);

// Forwards datagrams between a device ("near", which sends to NearPort) and another
// ("far", at farPort), dropping, duplicating and holding back some of them in each
// direction. Stepped by the test between frames.
class LossyRelay {
  public:
    LossyRelay(int farPort, uint64_t seed, int dropPercent, int duplicatePercent, int holdPercent);
    uint16_t NearPort() const { return near_.LocalPort(); }
    // The port the far device hears the near one from.
    uint16_t FarPort() const { return far_.LocalPort(); }
    // Moves what arrived on either side, and releases what was held back a step ago.
    void Step();
    int Forwarded() const { return forwarded_; }
    int Dropped() const { return dropped_; }
    int Duplicated() const { return duplicated_; }
    int Held() const { return held_; }

  private:
    struct Late {
        bool toFar;
        std::vector<uint8_t> bytes;
    };
    void Pass(bool toFar, std::vector<uint8_t> bytes);
    void Send(bool toFar, const std::vector<uint8_t>& bytes);
    int Roll();

    rt::UdpSocket near_, far_;
    int farPort_;
    uint16_t nearPeerPort_ = 0;
    uint64_t state_;
    int drop_, dup_, hold_;
    std::vector<Late> waiting_;
    int forwarded_ = 0, dropped_ = 0, duplicated_ = 0, held_ = 0;
};
