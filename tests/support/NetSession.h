#pragma once
// Whole network sessions between devices in one process over loopback: a fixture that starts
// the real rendezvous server on a free port, makes devices on one port block (or on ports of
// their own, out of reach of the others' casts), steps them together in real time, and walks
// them through hosting and joining as their users would.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"

// Lines joined with "#", as the system writes its texts.
std::string NetJoined(const std::vector<std::string>& lines);
// The text of the pop-up on screen, "" when none.
std::string NetPopupText(Game& g);
// Every notice's text, joined by "|".
std::string NetNotices(Game& g);
// This device's player id.
int64_t NetOwnId(Game& g);

class NetSessionTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A returning player with this name at an empty table, on the test's port block and
    // server. `elsewhere`: on ports of its own, out of reach of the others' casts (another
    // network).
    TestDevice& Device(const std::string& name, uint64_t seed, bool elsewhere = false);

    // Steps every device (and the relay) a frame at a time until `done`, at most `seconds`
    // of frames. False when it never happened.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void Run(double seconds);
    void Frame();

    // The user types an answer (or takes the prefilled one) and presses Return.
    void Answer(TestDevice& d, const std::string& text = "");
    // Registers `host` online under its name, as a user does from the host button.
    void HostOnline(TestDevice& host);
    // The host's answer to the question waiting behind its badge.
    void AnswerQuestion(TestDevice& host, bool yes);
    // The client finds the host by its casts, asks, and the host lets it in.
    void JoinAccepted(TestDevice& host, TestDevice& client);
    // The client finds the host by its casts and connects to it.
    void ConnectByCasts(TestDevice& client);

    rvtest::ServerProcess server_;
    std::string state_;
    int base_ = 0;
    std::vector<std::unique_ptr<TestDevice>> devices_;
    std::unique_ptr<LossyRelay> relay_;
};
