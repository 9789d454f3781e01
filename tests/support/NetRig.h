#pragma once
// A host and client devices that know each other as after their joins (the join itself is
// not what is looked at), each client straight to the host or through a lossy relay of its
// own, with one deck on the host's table and on every client's. Bare peers can be added as
// further connected clients, at an address of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"

struct NetRig {
    // lossPercent > 0: every client talks to the host through a relay that drops that share
    // of the datagrams each way.
    explicit NetRig(int clients, int lossPercent = 0, uint64_t seed = 1);
    Game& H() { return host->G(); }
    Game& C(size_t i) { return clients[i]->G(); }
    // Steps the relays, then every device, one frame.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Every client has taken every message the host sent, and the host every message of
    // every client.
    bool Settled();
    // Runs until Settled(), at most `seconds` of frames; false when it never settles.
    bool Settle(double seconds = 20);
    // The host takes the peer for a connected client called Name with this id; returns its row.
    int AddPeer(const NetPeer& peer, const std::string& addr, int64_t id, const std::string& Name);
    // The card the first client draws from the deck onto the table, by its host NetId (-4 when
    // none arrived within a few seconds).
    int64_t DrawCard();
    // A client drags the card from where it lies to table point (x, y), its last frame the drop.
    void Drop(size_t client, int64_t NetId, double x, double y);
    // Whether the card lies at table point (x, y) on the device.
    static bool Shows(Game& g, int64_t NetId, double x, double y);

    std::unique_ptr<TestDevice> host;
    std::vector<std::unique_ptr<TestDevice>> clients;
    std::vector<std::unique_ptr<LossyRelay>> relays;
};
