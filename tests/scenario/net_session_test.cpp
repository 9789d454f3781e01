// Whole network sessions between devices in one process over loopback, with the real
// rendezvous server on a free port: hosting, its time-outs, discovery, joining, the host's
// question, refusals, rejoining, leaving, and a join and a message stream through a lossy
// relay.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/Dump.h"
#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetSession.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

// Whether the signal's green bars show in the window's bottom-right corner.
bool SignalShown(TestDevice& d) {
    const int w = d.G().WinW, h = d.G().WinH;
    int green = 0;
    for (int y = h - 40; y < h; ++y)
        for (int x = w - 40; x < w; ++x) {
            const uint32_t p = d.Pixel(x, y);
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (g > r + 40 && g > b + 20) ++green;
        }
    return green > 4;
}

using NetSession = NetSessionTest;

}  // namespace

TEST_F(NetSession, FirstHostingOnAFreshInstallGetsAnIdAsksForTheNameAndRegisters) {
    TestDevice& host = Device("Ann", 1);
    Game& g = host.G();
    ASSERT_EQ(g.Setting("MyId"), 0);
    ScrNetHostButton(g);
    ASSERT_TRUE(RunUntil([&] { return g.First<ObjInput>() != nullptr; }, 3));
    // The server's id is this device's player id from now on.
    EXPECT_NE(g.Setting("MyId"), 0);
    EXPECT_EQ(g.Setting("TempId"), g.Setting("MyId"));
    EXPECT_EQ(g.PGrid.Get(PCol::Id, 0).Number(), g.Setting("MyId"));
    EXPECT_EQ(g.First<ObjInput>()->Instructions, "Enter a name to host with");
    EXPECT_EQ(g.Dialog.Text(), "Ann");
    EXPECT_TRUE(g.First<ObjOnline>());
    EXPECT_EQ(g.ServerWait, NetWait::HostingName);

    Answer(host);
    ASSERT_TRUE(RunUntil([&] { return g.NetType == NetRole::Host; }, 3));
    Run(0.2);
    EXPECT_EQ(NetPopupText(g), "You are now.#hosting under#the name##Ann");
    EXPECT_EQ(g.ServerWait, NetWait::Online);
    EXPECT_EQ(g.Setting("GotId"), 1);
    EXPECT_FALSE(g.First<ObjOnline>());
    EXPECT_TRUE(g.First<ObjOnlineMini>());
    EXPECT_TRUE(server_.WaitForLog("Ann"));
    EXPECT_NE(ScrDumpState(g).find("net role=2 wait=-1"), std::string::npos);
}

TEST_F(NetSession, ASeatTakenBeforeTheFirstHostingStaysTheHostsUnderItsNewId) {
    TestDevice& host = Device("Ann", 1);
    Game& g = host.G();
    ScrAddHand(g, NetOwnId(g), "Ann");
    HostOnline(host);
    // The server's id replaced the one the seat was taken under.
    ASSERT_EQ(g.Setting("TempId"), g.Setting("MyId"));
    ASSERT_EQ(g.Count<ObjHand>(), 1);
    EXPECT_EQ(g.First<ObjHand>()->ControlId, NetOwnId(g));
    EXPECT_EQ(g.PGrid.Get(PCol::Hand, 0).Number(), 1);
    EXPECT_EQ(g.MyHand, 1);
}

TEST_F(NetSession, ANameInUseAsksForAnotherAndThenForAFreshOne) {
    TestDevice& first = Device("Ann", 1);
    HostOnline(first);
    TestDevice& second = Device("Ann", 2);
    Game& g = second.G();
    ScrNetHostButton(g);
    ASSERT_TRUE(RunUntil([&] { return g.First<ObjInput>() != nullptr; }, 3));
    Answer(second);
    ASSERT_TRUE(RunUntil(
        [&] {
            ObjInput* in = g.First<ObjInput>();
            return in && in->Instructions.find("in use") != std::string::npos;
        },
        3));
    EXPECT_EQ(g.Dialog.Text(), "Ann");
    // Within a second the plain prompt replaces it, with nothing in the field.
    ASSERT_TRUE(RunUntil(
        [&] {
            ObjInput* in = g.First<ObjInput>();
            return in && in->Instructions == "Enter a name to host with";
        },
        1.2));
    EXPECT_EQ(g.Dialog.Text(), "");
    EXPECT_EQ(g.SettingText("MyName"), "");
    EXPECT_NE(g.NetType, NetRole::Host);
}

TEST_F(NetSession, ARegistrationWithoutAnswerTimesOut) {
    // A device never accepted as a host keeps no server id, so it waits for one; one that
    // was registers under its id, and without a network gives up after 5 s.
    struct Case {
        int gotId;
        bool networkUp;
        double seconds;
        NetWait wait;
        uint8_t asked;
        const char* popup;
        NetRole role;
    };
    const Case cases[] = {
        {0, true, 30, NetWait::ServerId, NetCode::IdRequest,
         "No response from the server.#Check that you have access#to the internet.",
         NetRole::Alone},
        {1, true, 30, NetWait::Registration, NetCode::Register,
         "No response from the server.#Friends can join you#over local WiFi only.", NetRole::Host},
        {1, false, 5, NetWait::Registration, NetCode::Register,
         "No response from the server.#Friends can join you#over local WiFi only.", NetRole::Host},
    };
    for (const Case& k : cases) {
        // A server that hears and never answers.
        NetPeer silent;
        TestDeviceOptions o;
        o.portServ = silent.Port();
        o.w = 180;
        o.h = 320;
        o.settings = {{"Tutorial", 1},
                      {"MyName", "Ann"},
                      {"MyId", 4001},
                      {"TempId", 4001},
                      {"GotId", k.gotId}};
        TestDevice d(o);
        d.GoToEmptyTable();
        d.P().SetNetworkUp(k.networkUp);
        ScrNetHostButton(d.G());
        d.Frames(2);
        d.P().PressReturn();
        d.Frames(Game::Frames(k.seconds) - 30);
        EXPECT_EQ(d.G().ServerWait, k.wait) << k.seconds;
        EXPECT_FALSE(silent.Take(k.asked).empty());
        d.Frames(40);
        EXPECT_EQ(NetPopupText(d.G()), k.popup);
        EXPECT_EQ(d.G().NetType, k.role);
        EXPECT_EQ(d.G().ServerWait, NetWait::Nothing);
        EXPECT_FALSE(d.G().First<ObjOnline>());
        // A local-only host casts every 5 s; a device left alone sends nothing more.
        silent.Take();
        d.Frames(Game::Frames(6));
        EXPECT_TRUE(silent.Take().empty());
        EXPECT_EQ(ScrUdpServTimerLeft(d.G(), NetTimer::Casts) >= 0, k.role == NetRole::Host);
    }
}

TEST_F(NetSession, AClientFindsTheHostByItsCastsAsksToJoinAndIsAccepted) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& client = Device("Bo", 2);
    ConnectByCasts(client);
    EXPECT_EQ(client.G().HostName, "Ann");
    EXPECT_EQ(client.G().NetType, NetRole::Client);
    EXPECT_TRUE(client.G().First<ObjOnline>());

    // The host is asked once, however often the request comes while the question waits.
    Run(2.5);
    EXPECT_EQ(ScrMsgWaiting(host.G()), 1);
    EXPECT_EQ(host.G().PGrid.Height(), 2);
    AnswerQuestion(host, true);
    ASSERT_TRUE(RunUntil([&] { return client.G().ServerWait == NetWait::Nothing; }, 3));
    EXPECT_EQ(client.G().NetType, NetRole::Client);
    EXPECT_FALSE(client.G().First<ObjOnline>());
    EXPECT_NE(NetNotices(host.G()).find("Bo#has joined the game."), std::string::npos);
    EXPECT_NE(ScrDumpState(host.G()).find("player id=" + rt::NumberText(NetOwnId(client.G())) +
                                          " name=Bo hand=0 msg=1"),
              std::string::npos)
        << ScrDumpState(host.G());
    // Pings keep both sides in step.
    Run(6);
    EXPECT_EQ(client.G().MsgNumRcv, host.G().MsgNumSend);
    EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
}

TEST_F(NetSession, AClientJoinsByNameThroughTheServer) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    // On another network: only the server can say where the host is.
    TestDevice& client = Device("Bo", 2, true);
    Game& c = client.G();
    c.HostName = "ann";  // the server compares names without case
    ScrNetConnectNow(c);
    ASSERT_TRUE(RunUntil([&] { return c.HostPort != 0; }, 3));
    EXPECT_EQ(c.HostPort, host.G().PortNum);
    AnswerQuestion(host, true);
    ASSERT_TRUE(RunUntil(
        [&] { return c.ServerWait == NetWait::Nothing && c.NetType == NetRole::Client; }, 3));
    EXPECT_TRUE(server_.WaitForLog("join"));
}

TEST_F(NetSession, ARefusedPlayerIsRefusedAtOnceForTheRestOfTheRun) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& client = Device("Bo", 2);
    ConnectByCasts(client);
    AnswerQuestion(host, false);
    const std::string rejected =
        "You have been rejected by#the host. This will happen#if another player in#the game has "
        "your name.";
    ASSERT_TRUE(RunUntil([&] { return NetPopupText(client.G()) == rejected; }, 3));
    EXPECT_EQ(client.G().NetType, NetRole::Alone);
    EXPECT_EQ(host.G().PGrid.Height(), 1);
    ScrPopupAnswer(client.G(), *ScrPopupShown(client.G()), true);

    ConnectByCasts(client);
    ASSERT_TRUE(RunUntil([&] { return NetPopupText(client.G()) == rejected; }, 3));
    EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
    EXPECT_EQ(host.G().PGrid.Height(), 1);
}

TEST_F(NetSession, TheSecondOfTwoDevicesWithOneNameIsRefused) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& first = Device("Bo", 2);
    JoinAccepted(host, first);
    TestDevice& second = Device("Bo", 3);
    ConnectByCasts(second);
    ASSERT_TRUE(RunUntil([&] { return second.G().NetType == NetRole::Alone; }, 3));
    EXPECT_NE(NetPopupText(second.G()).find("rejected"), std::string::npos);
    EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
    EXPECT_EQ(host.G().PGrid.Height(), 2);
    EXPECT_EQ(first.G().NetType, NetRole::Client);
}

TEST_F(NetSession, AClientThatComesBackIsTakenBackIntoItsSeatWithoutAQuestion) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& client = Device("Bo", 2);
    JoinAccepted(host, client);

    // The client leaves without a word; after 35 s the host marks it lost.
    ScrDisconnectHost(client.G());
    ASSERT_TRUE(
        RunUntil([&] { return host.G().PGrid.Get(PCol::ClientMsgNum, 1).Number() == 0; }, 40));
    ASSERT_EQ(ScrMsgWaiting(host.G()), 1);
    ScrMsgDequeue(host.G());
    EXPECT_EQ(NetPopupText(host.G()), "Bo#has lost connection with you.");
    ScrPopupAnswer(host.G(), *ScrPopupShown(host.G()), true);

    ConnectByCasts(client);
    ASSERT_TRUE(RunUntil(
        [&] {
            return client.G().ServerWait == NetWait::Nothing &&
                   client.G().NetType == NetRole::Client;
        },
        3));
    EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
    EXPECT_EQ(host.G().PGrid.Height(), 2);
    EXPECT_EQ(host.G().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 1);
    EXPECT_NE(NetNotices(host.G()).find("Bo#has rejoined the game."), std::string::npos);
}

TEST_F(NetSession, TheHostEndingTheGameSendsEveryClientBackToItsOwnTable) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& client = Device("Bo", 2);
    // The client's own table: one card, saved.
    ObjCard& card = client.G().Create<ObjCard>(300, 300);
    card.ImgNum = 17;
    ScrSaveTable(client.G());
    JoinAccepted(host, client);
    EXPECT_EQ(client.G().Count<ObjCard>(), 0);  // the host's table follows
    EXPECT_TRUE(SignalShown(client));

    ScrDisconnectHost(host.G());
    ASSERT_TRUE(RunUntil([&] { return client.G().NetType == NetRole::Alone; }, 3));
    Run(0.1);
    EXPECT_FALSE(SignalShown(client));
    EXPECT_EQ(NetPopupText(client.G()), "You have been#disconnected from#the game.");
    ASSERT_EQ(client.G().Count<ObjCard>(), 1);
    EXPECT_EQ(client.G().First<ObjCard>()->ImgNum, 17);
    EXPECT_EQ(host.G().PGrid.Height(), 1);
    // Neither former host nor former client keeps a network timer running.
    for (TestDevice* d : {&host, &client})
        for (int n : {0, 1, 2, 3, 4, 7, 8, 9, 11})
            EXPECT_EQ(ScrUdpServTimerLeft(d->G(), n), -1) << "timer " << n;
}

TEST_F(NetSession, AnotherClientsAcceptanceIsSteppedOverNotTakenAsItsOwn) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& first = Device("Bo", 2);
    JoinAccepted(host, first);
    // The first client has sent a numbered message of its own.
    NetSendNumbered(first.G());
    Run(0.5);
    ASSERT_EQ(host.G().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 2);

    TestDevice& second = Device("Cy", 3);
    JoinAccepted(host, second);
    Run(6);
    // Had it taken the other's acceptance, its own count would have started again at 1.
    EXPECT_EQ(first.G().MsgNumSend, 2);
    EXPECT_EQ(first.G().MsgNumRcv, host.G().MsgNumSend);
    EXPECT_EQ(second.G().MsgNumRcv, host.G().MsgNumSend);
    EXPECT_EQ(host.G().PGrid.Get(PCol::ClientMsgNum, 1).Number(), 2);
}

TEST_F(NetSession, TheJoinAndTheMessageStreamCompleteThroughALossyLink) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    relay_ = std::make_unique<LossyRelay>(host.G().PortNum, 99, 20, 10, 10);
    TestDevice& client = Device("Bo", 2);
    Game& c = client.G();
    std::vector<uint32_t> taken;
    c.NetTakers[NetCode::TextMessage] = [&](Game&, const uint8_t* b, size_t n, int64_t) {
        rt::Datagram copy;
        copy.data.assign(b, b + n);
        taken.push_back(NetU32(copy, 1));
    };
    // The client knows the host at the relay's address, as if from a cast.
    c.HostAddress = "127.0.0.1";
    c.HostPort = relay_->NearPort();
    c.HostName = "Ann";
    ScrNetConnectNow(c);
    AnswerQuestion(host, true);
    ASSERT_TRUE(RunUntil(
        [&] { return c.ServerWait == NetWait::Nothing && c.NetType == NetRole::Client; }, 15));

    std::vector<uint32_t> sent;
    for (int i = 0; i < 200; ++i) {
        sent.push_back(static_cast<uint32_t>(NetSendNumbered(host.G())));
        if (i % 10 == 9) Frame();
    }
    ASSERT_TRUE(RunUntil([&] { return taken.size() >= sent.size(); }, 25))
        << taken.size() << " of " << sent.size();
    Run(1);
    EXPECT_EQ(taken, sent);
    EXPECT_EQ(c.MsgNumRcv, host.G().MsgNumSend);
    EXPECT_GT(relay_->Dropped(), 20);
    EXPECT_GT(relay_->Duplicated(), 5);
    EXPECT_GT(relay_->Held(), 5);
}

TEST_F(NetSession, TappingTheHostingCardClosesOnlineJoiningButNotTheLocalNetwork) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    Run(1.5);  // its notice to tap it
    EXPECT_NE(NetNotices(host.G()).find("Tap this signal card#when everyone has joined."),
              std::string::npos);
    ScrOnlineMiniTap(host.G());
    ASSERT_TRUE(RunUntil([&] { return !host.G().First<ObjOnlineMini>(); }, 3));
    EXPECT_NE(NetNotices(host.G()).find("The server is no#longer accepting#players for this game."),
              std::string::npos);
    EXPECT_EQ(host.G().NetType, NetRole::Host);

    // By name, through the server, nobody is found any more.
    TestDevice& byName = Device("Bo", 2, true);
    byName.G().HostName = "Ann";
    ScrNetConnectNow(byName.G());
    Run(0.1);
    ASSERT_TRUE(RunUntil([&] { return byName.G().NetType == NetRole::Alone; }, 3));
    EXPECT_EQ(NetPopupText(byName.G()),
              "There is nobody hosting#online under that name.#The host may need to#renew their "
              "connection.");
    EXPECT_EQ(byName.G().HostName, "");

    // On the local network the host still answers casts and lets players in.
    TestDevice& local = Device("Cy", 3);
    JoinAccepted(host, local);
    EXPECT_EQ(local.G().NetType, NetRole::Client);
}

TEST_F(NetSession, ANewcomerGetsASeatOfItsOwnOnlyWhenEveryPlayerHasOne) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    // The host plays a seat: the first newcomer, whom every seat leaves out, gets one.
    ScrAddHand(host.G(), NetOwnId(host.G()), "Ann");
    TestDevice& first = Device("Bo", 2);
    JoinAccepted(host, first);
    ASSERT_EQ(host.G().Count<ObjHand>(), 2);
    EXPECT_EQ(host.G().PGrid.Get(PCol::Hand, 1).Number(), 2);
    EXPECT_EQ(ScrFindHand(host.G(), 2)->ControlId, NetOwnId(first.G()));
    // The host gives up its seat; the next newcomer joins without one.
    host.G().PGrid.Set(PCol::Hand, 0, 0);
    TestDevice& second = Device("Cy", 3);
    JoinAccepted(host, second);
    EXPECT_EQ(host.G().Count<ObjHand>(), 2);
    EXPECT_EQ(host.G().PGrid.Get(PCol::Hand, 2).Number(), 0);
}
