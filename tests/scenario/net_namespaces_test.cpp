// Three real apps on a network of their own: each `tavlio --headless --realtime --script`
// runs in a network namespace of its own, the rendezvous server in a fourth, all joined by
// one bridge in a fifth that leads nowhere. The players' scripts press the menus and their
// buttons by touch: the host takes a seat and hosts, two players find it by its broadcast
// casts alone (their rendezvous server answers nobody) and are let in, and the host ends the
// game. The dumps show who sat where, and that each player got its own table back.
//
// Making namespaces needs root; elsewhere the test says so and is skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/NetNamespaces.h"
#include "tests/support/TestDevice.h"

TEST(NetNamespaces, PlayersFindTheHostByItsCastsJoinAndGetTheirOwnTablesBackWhenItEnds) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "makes network namespaces, which needs root: run the suite as root to "
                        "include this test";
    TestNet net;
    std::string why;
    if (!net.Make(4, why)) GTEST_SKIP() << why << " (it makes them as root with ip netns)";

    const Spots at = FindSpots();
    const std::string dir = MakeTempFolder("netns");
    const int server = 0, host = 1;
    // The players' rendezvous server is an address where nobody answers: they find the
    // host by its casts alone.
    const std::string nobody = "10.77.0.99:5833";
    const std::string served = TestNet::Addr(server) + ":5833";

    const long hostDump = 1980;
    // The host: a seat of its own from the hand button, then the host button, the name it
    // offers confirmed with Return, the pop-up that says it hosts tapped away; each player's
    // question answered from the badge with Yes; a dump; then the manage menu of "All
    // Players" ends the game.
    Script hostScript;
    HostWithASeat(hostScript, at)
        .Tap(1220, at.badgeX, at.badgeY)
        .Tap(1280, at.yesX, at.yesY)
        .Tap(1700, at.badgeX, at.badgeY)
        .Tap(1760, at.yesX, at.yesY)
        .Line(hostDump, "dump")
        .Tap(2040, at.menuX, at.menuY)
        .Tap(2090, at.manageX, at.manageY)
        .Tap(2150, at.allX, at.allY)
        .Tap(2210, at.endX, at.endY)
        .Tap(2280, at.yesX, at.yesY);
    const long hostFrames = 2400;
    // A player: a dump of its own table, then the join button, and connect-now once the
    // host's casts have made it white; at the end, the pop-up of the end tapped away.
    auto playerScript = [&](long start) {
        Script s;
        s.Tap(30, at.titleX, at.titleY)
            .Line(start - 60, "dump")
            .Tap(start, at.menuX, at.menuY)
            .Tap(start + 50, at.joinX, at.joinY)
            .Tap(start + 200, at.connectX, at.connectY);
        return s;
    };
    const long playerFrames = 2600;

    struct Player {
        std::string name;
        long start;
    };
    const std::vector<Player> players = {{"Bo", 840}, {"Cy", 1320}};
    ASSERT_TRUE(hostScript.Write(dir + "/host.txt"));
    for (const Player& p : players)
        ASSERT_TRUE(playerScript(p.start).Write(dir + "/" + p.name + ".txt"));

    ASSERT_TRUE(SeedPlayer(dir, "host", "Ann"));
    for (const Player& p : players) ASSERT_TRUE(SeedPlayer(dir, p.name, p.name));

    const pid_t rendezvous = StartRendezvous(net, server, dir);
    const pid_t hostPid =
        StartIn(net.Ns(host), AppCommand(dir, "host", served, hostFrames, 11), dir + "/host.log");
    std::vector<pid_t> playerPids;
    for (size_t i = 0; i < players.size(); ++i)
        playerPids.push_back(StartIn(
            net.Ns(2 + static_cast<int>(i)),
            AppCommand(dir, players[i].name, nobody, playerFrames, 12 + static_cast<int>(i)),
            dir + "/" + players[i].name + ".log"));

    const double limit = playerFrames / 60.0 + 60;
    EXPECT_EQ(WaitFor(hostPid, limit), 0) << ReadText(dir + "/host.log");
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(WaitFor(playerPids[i], limit), 0)
            << ReadText(dir + "/" + players[i].name + ".log");
    ::kill(rendezvous, SIGTERM);
    WaitFor(rendezvous, 10);

    // While they played, the host had both seated beside its own seat, as connected players.
    const std::string during = ReadText(dir + "/host.dump." + std::to_string(hostDump));
    const std::vector<std::string> rows = LinesOf(during, "player ");
    ASSERT_EQ(rows.size(), 3u) << during;
    EXPECT_EQ(FieldOf(rows[0], "name"), "Ann");
    EXPECT_EQ(FieldOf(rows[0], "hand"), "1");
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(players[i].name);
        EXPECT_EQ(FieldOf(rows[1 + i], "name"), players[i].name);
        EXPECT_EQ(FieldOf(rows[1 + i], "hand"), std::to_string(2 + i));
        EXPECT_NE(FieldOf(rows[1 + i], "msg"), "0");
    }
    EXPECT_EQ(LinesOf(during, "ObjHand ").size(), 3u) << during;
    EXPECT_NE(during.find("net role=2"), std::string::npos);

    // Once it ended the game, the host is alone again, and so is every player, at the
    // table it had before it joined.
    const std::string after = ReadText(dir + "/host.dump");
    EXPECT_NE(after.find("net role=0"), std::string::npos) << after;
    EXPECT_EQ(LinesOf(after, "player ").size(), 1u) << after;
    for (const Player& p : players) {
        SCOPED_TRACE(p.name);
        const std::string before =
            ReadText(dir + "/" + p.name + ".dump." + std::to_string(p.start - 60));
        const std::string end = ReadText(dir + "/" + p.name + ".dump");
        EXPECT_NE(end.find("net role=0"), std::string::npos) << end;
        EXPECT_EQ(LinesOf(end, "player ").size(), 1u) << end;
        const std::vector<std::string> decksBefore = LinesOf(before, "ObjDeck ");
        const std::vector<std::string> decksAfter = LinesOf(end, "ObjDeck ");
        ASSERT_EQ(decksBefore.size(), 1u) << before;
        ASSERT_EQ(decksAfter.size(), 1u) << end;
        EXPECT_EQ(FieldOf(decksAfter[0], "list"), FieldOf(decksBefore[0], "list"));
        EXPECT_EQ(FieldOf(decksAfter[0], "x"), FieldOf(decksBefore[0], "x"));
        EXPECT_EQ(LinesOf(end, "ObjHand ").size(), 0u);
    }
    // What the apps left is kept when something failed, to be looked at.
    if (HasFailure())
        std::printf("the apps' files are kept in %s\n", dir.c_str());
    else
        RemoveTree(dir);
}
