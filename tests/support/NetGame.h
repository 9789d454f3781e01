#pragma once
// A network game of several devices in one test process over loopback, with the real
// rendezvous server on a free port: a host and its clients, each client joined straight to
// the host's port or through a lossy relay of its own, stepped together frame by frame.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/ServerProcess.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetTable.h"
#include "tests/support/TestDevice.h"

class NetGame : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A returning player with this name at an empty table, zoomed in so that a card is
    // 100 x 140 pixels, on the test's ports and server.
    TestDevice& Device(const std::string& name, uint64_t seed);
    // Registers the device as a host under its name, as a user does from the host button.
    void HostOnline(TestDevice& host);
    // The client asks to join the host at its port (or through a relay that drops, duplicates
    // and holds back this share of datagrams each way) and the host lets it in.
    // The client is given the dealer right (it may deal and delete). A relay (lossless
    // with lossPercent 0) passes datagrams on only while the test steps it, in Frame().
    void Join(TestDevice& host, TestDevice& client, int lossPercent = 0, uint64_t seed = 1,
              bool relayed = false);
    // The host gives the client's player the dealer right, or takes it.
    void DealerRight(TestDevice& host, TestDevice& client, bool given);

    // Steps every device (and the relays) a frame at a time until `done`, at most `seconds`
    // of frames. False when it never happened.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void Run(double seconds);
    void Frame();
    // Every client has taken every message the host sent, and the host every message of
    // every client.
    bool Settled();
    // Runs until Settled() and a little longer, so that what the last messages started has
    // ended; false when it never settles.
    bool Settle(double seconds = 20);

    rvtest::ServerProcess server_;
    std::string state_;
    int base_ = 0;
    TestDevice* host_ = nullptr;
    std::vector<std::unique_ptr<TestDevice>> devices_;
    std::vector<std::unique_ptr<LossyRelay>> relays_;
};
