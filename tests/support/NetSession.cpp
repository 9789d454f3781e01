/*
 * Runs whole sessions, from the menu buttons to an accepted join, between devices in this process
 * and a real rendezvous server in another. SetUp starts the server before any device is made,
 * because each device is given its port. The helpers then act as the players would and run frames
 * until the Game shows the expected state. All waiting goes through Frame, which steps every
 * device, so host and clients advance together.
 */
#include "tests/support/NetSession.h"

#include <chrono>
#include <thread>

#include "game/Hit.h"
#include "net/Hosting.h"
#include "net/Transport.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"

// Puts "#" between lines only: "a" and "b" give "a#b", and no lines give "".
std::string NetJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "#" : "") + lines[i];
    return out;
}

// "" means no pop-up or one without text.
std::string NetPopupText(Game& g) {
    ObjPopupParent* p = ScrPopupShown(g);
    return p ? NetJoined(p->MyText) : "";
}

std::string NetNotices(Game& g) {
    std::string out;
    for (ObjNotify* n : g.All<ObjNotify>()) out += NetJoined(n->DrawText) + "|";
    return out;
}

int64_t NetOwnId(Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}

void NetSessionTest::SetUp() {
    state_ = MakeTempFolder("rv");
    ASSERT_TRUE(server_.Start(
        {"--bind", "127.0.0.1", "--port", "0", "--state", state_ + "/rendezvous.state"}));
    base_ = FreePortBlock();
}

void NetSessionTest::TearDown() {
    // The devices go while the server still runs, and the server stops before the folder with its
    // state file is removed.
    devices_.clear();
    server_.Stop(15);
    RemoveTree(state_);
}

TestDevice& NetSessionTest::Device(const std::string& name, uint64_t seed, bool elsewhere) {
    TestDeviceOptions o;
    o.seed = seed;
    // Devices share the port block found in SetUp, except one made elsewhere, which gets a block
    // of its own.
    o.portBase = elsewhere ? FreePortBlock() : base_;
    o.portServ = server_.Port();
    // A small window: these tests are about the network, and frames draw less.
    o.w = 180;
    o.h = 320;
    o.settings = {{"Tutorial", 1}, {"MyName", name}};
    // Held by pointer, so a reference returned earlier stays valid when the list grows.
    devices_.push_back(std::make_unique<TestDevice>(o));
    devices_.back()->GoToEmptyTable();
    return *devices_.back();
}

// The time is counted in game frames, not by the clock. The condition is checked before each frame
// and once more after the last, so a change in the final frame still counts.
bool NetSessionTest::RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < Game::Frames(seconds); ++i) {
        if (done()) return true;
        Frame();
    }
    return done();
}

void NetSessionTest::Run(double seconds) {
    for (int i = 0; i < Game::Frames(seconds); ++i) Frame();
}

void NetSessionTest::Frame() {
    // The server is another process answering in real time: a frame gives it a
    // millisecond (its id answer waits for its state file to reach the disk).
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& d : devices_) {
        // The relay is stepped before each device, not once a frame, so what one device sends can
        // reach the next in the same frame.
        if (relay_) relay_->Step();
        d->Frames(1);
    }
}

void NetSessionTest::Answer(TestDevice& d, const std::string& text) {
    // With no text, Return confirms what the input already offers.
    if (!text.empty()) d.P().TypeText(text);
    d.P().PressReturn();
    Run(0.1);
}

// A failed ASSERT leaves only this helper, not the test that called it; the same holds for the
// helpers below.
void NetSessionTest::HostOnline(TestDevice& host) {
    ScrNetHostButton(host.G());
    ASSERT_TRUE(RunUntil([&] { return host.G().First<ObjInput>() != nullptr; }, 3));
    Answer(host);
    ASSERT_TRUE(RunUntil([&] { return host.G().NetType == NetRole::Host; }, 3));
    // Gives the pop-up time to show, as the next line needs it there.
    Run(0.2);
    ScrPopupAnswer(host.G(), *ScrPopupShown(host.G()), true);
}

void NetSessionTest::AnswerQuestion(TestDevice& host, bool yes) {
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));
    // The join question waits in a queue and becomes the shown pop-up only when it is taken out.
    ScrMsgDequeue(host.G());
    ObjPopupParent* q = ScrPopupShown(host.G());
    ASSERT_NE(q, nullptr);
    ScrPopupAnswer(host.G(), *q, yes);
}

void NetSessionTest::JoinAccepted(TestDevice& host, TestDevice& client) {
    ConnectByCasts(client);
    AnswerQuestion(host, true);
    // The client has its answer once it waits for nothing more from the host.
    ASSERT_TRUE(RunUntil([&] { return client.G().ServerWait == NetWait::Nothing; }, 3));
}

void NetSessionTest::ConnectByCasts(TestDevice& client) {
    ScrNetJoinButton(client.G());
    ASSERT_TRUE(RunUntil([&] { return ScrNetConnectNowEnabled(client.G()); }, 3));
    // The player taps the join menu's connect button once it has slid up and turned white.
    Run(1);
    ObjButtonConnectNow* b = client.G().First<ObjButtonConnectNow>();
    ASSERT_NE(b, nullptr);
    const auto box = ScrOutlineBox(client.G(), *b, 0);
    // The box holds left, top, right and bottom, so edges at 40 and 120 give a tap at 80.
    client.Tap(static_cast<float>((box[0] + box[2]) / 2),
               static_cast<float>((box[1] + box[3]) / 2));
    Run(0.1);
}
