/*
 * Plays a network game inside one process, with only the rendezvous server running beside it. Each
 * test gets a fresh server, state folder and block of ports, and its devices advance only when
 * Frame() steps them. HostOnline() must come before Join(), which connects a client and answers
 * the host's question. Settled() then compares message counters at both ends, so that a test looks
 * at the tables only when nothing is under way.
 */
#include "tests/support/NetGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Hosting.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "ui/Input.h"
#include "ui/Popup.h"

void NetGame::SetUp() {
    state_ = MakeTempFolder("rv");
    // Port 0 lets the system pick a free port, which Device() reads back through server_.Port().
    ASSERT_TRUE(server_.Start(
        {"--bind", "127.0.0.1", "--port", "0", "--state", state_ + "/rendezvous.state"}));
    base_ = FreePortBlock();
}

void NetGame::TearDown() {
    // Devices go while the relays and the server they talk to still exist, and the state folder
    // goes once the server using it has stopped.
    devices_.clear();
    relays_.clear();
    server_.Stop(15);
    RemoveTree(state_);
}

TestDevice& NetGame::Device(const std::string& name, uint64_t seed) {
    TestDeviceOptions o;
    o.seed = seed;
    o.portBase = base_;
    o.portServ = server_.Port();
    o.w = 360;
    o.h = 640;
    // Everybody may move everything: the table lock is a rule of its own, tested on its own.
    o.settings = {{"Tutorial", 1}, {"MyName", name}, {"TableLock", 0}};
    devices_.push_back(std::make_unique<TestDevice>(o));
    // The vector holds pointers, so this reference stays good when later devices make it grow.
    TestDevice& d = *devices_.back();
    d.GoToEmptyTable();
    d.ViewTable(d.G().TableW / 2, d.G().TableH / 2, d.G().WinW / 2.0);
    d.Frames(1);
    return d;
}

bool NetGame::RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < Game::Frames(seconds); ++i) {
        if (done()) return true;
        Frame();
    }
    // Asked once more, so that a condition met by the very last frame still counts.
    return done();
}

void NetGame::Run(double seconds) {
    for (int i = 0; i < Game::Frames(seconds); ++i) Frame();
}

void NetGame::Frame() {
    // The server is another process answering in real time: a frame gives it a moment.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // Relays step before each device, not once a frame: with three devices every relay steps three
    // times.
    for (auto& d : devices_) {
        for (auto& r : relays_) r->Step();
        d->Frames(1);
    }
}

void NetGame::HostOnline(TestDevice& host) {
    host_ = &host;
    Game& g = host.G();
    ScrNetHostButton(g);
    ASSERT_TRUE(RunUntil([&] { return g.First<ObjInput>() != nullptr; }, 5));
    host.P().PressReturn();
    ASSERT_TRUE(RunUntil([&] { return g.NetType == NetRole::Host; }, 5));
    ASSERT_TRUE(RunUntil([&] { return ScrPopupShown(g) != nullptr; }, 3));
    ScrPopupAnswer(g, *ScrPopupShown(g), true);
    Run(0.1);
}

void NetGame::Join(TestDevice& host, TestDevice& client, int lossPercent, uint64_t seed,
                   bool relayed) {
    Game& c = client.G();
    int port = host.G().PortNum;
    if (lossPercent > 0 || relayed) {
        // The halves are whole numbers: a loss of 15 percent goes with 7 percent duplicated and 7
        // percent held back.
        relays_.push_back(std::make_unique<LossyRelay>(port, seed, lossPercent, lossPercent / 2,
                                                       lossPercent / 2));
        port = relays_.back()->NearPort();
    }
    c.HostAddress = "127.0.0.1";
    c.HostPort = port;
    c.HostName = host.G().SettingText("MyName");
    ScrNetConnectNow(c);
    Game& h = host.G();
    // The join question waits in the host's queue and must be taken out of it before there is a
    // pop-up to answer.
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(h) > 0; }, 15));
    ScrMsgDequeue(h);
    ObjPopupParent* q = ScrPopupShown(h);
    ASSERT_NE(q, nullptr);
    ScrPopupAnswer(h, *q, true);
    ASSERT_TRUE(RunUntil(
        [&] { return c.ServerWait == NetWait::Nothing && c.NetType == NetRole::Client; }, 20));
    DealerRight(host, client, true);
}

void NetGame::DealerRight(TestDevice& host, TestDevice& client, bool given) {
    Game& h = host.G();
    const int row = ScrGridSearch(h.PGrid, PCol::Id, static_cast<double>(PlayerId(client.G())));
    ASSERT_GE(row, 1);
    h.PGrid.Set(PCol::Deal, row, given ? 1 : 0);
    // Every change to the players goes to every client with the whole table.
    ScrSendEverything(h, AllClients);
    ASSERT_TRUE(Settle());
}

bool NetGame::Settled() {
    if (!host_) return true;
    Game& h = host_->G();
    for (auto& d : devices_) {
        Game& c = d->G();
        if (&c == &h || c.NetType != NetRole::Client) continue;
        // The host's one send counter is held against each client's receive counter; the client's
        // row in the host's grid gives the other direction.
        if (c.MsgNumRcv != h.MsgNumSend) return false;
        const int row = ScrGridSearch(h.PGrid, PCol::Id, static_cast<double>(PlayerId(c)));
        if (row < 1 || h.PGrid.Get(PCol::ClientMsgNum, row).Number() != c.MsgNumSend) return false;
    }
    return true;
}

bool NetGame::Settle(double seconds) {
    if (!RunUntil([&] { return Settled(); }, seconds)) return false;
    // What the last messages started may itself send more, so the counters are compared again
    // after this run.
    Run(0.6);
    return Settled();
}
