// A join by name between two homes, each behind a home router that masquerades and lets in
// only answers to what went out, with real processes in network namespaces: the rendezvous
// server on the "internet", the host in one home, the player in the other. The player types
// the host's name in the join menu and connects; the host lets him in; then both move cards
// (aimed from their dumps) and send each other a message. Once with every datagram arriving,
// once with the server's first notice of the join to the host lost on its way.
//
// Making namespaces needs root; elsewhere the test says so and is skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/NetNamespaces.h"
#include "tests/support/TestDevice.h"

namespace {

// The timeline, in frames of each app (they start together and run in real time).
constexpr long Connect = 1100;           // the player taps connect-now
constexpr long Answer = Connect + 480;   // the host opens the question behind its badge
constexpr long Watched = Answer + 300;   // until here both dump every quarter of a second
constexpr long HostMove = Watched + 60;  // the host draws a card
constexpr long PlayerMove = HostMove + 90;
constexpr long Messages = PlayerMove + 90;
constexpr long PlayerMoveAgain = Messages + 300;  // the player moves a card again
constexpr long Read = PlayerMoveAgain + 180;      // both open the message behind their badge
constexpr long EndFrame = Read + 180;
constexpr long Every = 15;

// The first frame of the watched ones whose dump holds `what`, -1 when none does.
long FirstDumpWith(const std::string& dump, long from, const std::string& what) {
    for (long f = from; f <= Watched; f += Every)
        if (ReadText(dump + "." + std::to_string(f)).find(what) != std::string::npos) return f;
    return -1;
}

// A drag from the thing on the dump's first line of `kind` (a deck, or a loose card) to a
// bare place of the middle of the screen; false when the dump shows none.
bool DragFrom(const std::string& dump, const std::string& kind, Script& s) {
    const DumpScreen screen(dump);
    if (!screen.Ok()) return false;
    std::vector<std::pair<float, float>> things;
    std::pair<float, float> from{-1, -1};
    for (const std::string k : {"ObjDeck ", "ObjCard "})
        for (const std::string& l : LinesOf(dump, k)) {
            const auto p = screen.OfLine(l);
            things.push_back(p);
            if (k == kind && from.first < 0 && FieldOf(l, "visible") == "1" && screen.Inside(p, 40))
                from = p;
        }
    if (from.first < 0) return false;
    for (const float fy : {0.62f, 0.38f, 0.5f, 0.7f, 0.3f})
        for (const float fx : {0.3f, 0.7f, 0.5f}) {
            const std::pair<float, float> to{fx * static_cast<float>(screen.W()),
                                             fy * static_cast<float>(screen.H())};
            bool bare = true;
            for (const auto& t : things)
                bare = bare && std::hypot(t.first - to.first, t.second - to.second) > 55;
            if (!bare) continue;
            s.Drag(0, from.first, from.second, to.first, to.second, 12);
            return true;
        }
    return false;
}

}  // namespace

TEST(NetNamespaces, AJoinByNameGoesThroughTwoHomeRouters) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "makes network namespaces, which needs root: run the suite as root to "
                        "include this test";
    const Spots at = FindSpots();
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the server's first notice to the host lost" : "nothing lost");
        HomesNet net;
        std::string why;
        if (!net.Make(why)) GTEST_SKIP() << why << " (it makes them as root with ip netns)";
        if (lost && !net.DropFirstNotice(why)) GTEST_SKIP() << why;
        const std::string dir = MakeTempFolder("netnsrouters");
        const std::string served = HomesNet::ServerAddr() + ":5833";

        // The host: a seat of its own, hosting under its name, the table unlocked for the
        // players; the player's question answered from the badge with Yes; a card drawn; a message;
        // the player's message read.
        Script host;
        host.Tap(30, at.titleX, at.titleY)
            .Tap(200, at.menuX, at.menuY)
            .Tap(250, at.handX, at.handY)
            .Tap(340, at.menuX, at.menuY)
            .Tap(390, at.hostX, at.hostY)
            .Line(560, "key return")
            .Tap(740, at.popupX, at.popupY)
            .Tap(800, at.menuX, at.menuY)
            .Tap(850, at.unlockX, at.unlockY)
            .Tap(Answer, at.badgeX, at.badgeY)
            .Tap(Answer + 60, at.yesX, at.yesY)
            .Line(HostMove, "dump")
            .Line(HostMove + 1, "follow " + dir + "/host.move")
            .Tap(Messages, at.menuX, at.menuY)
            .Tap(Messages + 50, at.msgHostX, at.msgHostY)
            .Line(Messages + 130, "text \"hello Bo\"")
            .Line(Messages + 140, "key return")
            .Tap(Read, at.badgeX, at.badgeY)
            .Line(Read + 60, "dump");
        // The player: the join menu, the host's name typed into its host-name button, connect;
        // a card drawn, a message, a card moved again, the host's message read.
        Script player;
        player.Tap(30, at.titleX, at.titleY)
            .Tap(800, at.menuX, at.menuY)
            .Tap(850, at.joinX, at.joinY)
            .Tap(920, at.hostNameX, at.hostNameY)
            .Line(1000, "text \"Ann\"")
            .Line(1010, "key return")
            .Tap(Connect, at.connectX, at.connectY)
            .Line(PlayerMove, "dump")
            .Line(PlayerMove + 1, "follow " + dir + "/Bo.move")
            .Tap(Messages + 20, at.menuX, at.menuY)
            .Tap(Messages + 70, at.msgClientX, at.msgClientY)
            .Line(Messages + 150, "text \"hello Ann\"")
            .Line(Messages + 160, "key return")
            .Line(PlayerMoveAgain, "dump")
            .Line(PlayerMoveAgain + 1, "follow " + dir + "/Bo.again")
            .Tap(Read, at.badgeX, at.badgeY)
            .Line(Read + 60, "dump");
        for (long f = Connect; f <= Watched; f += Every) {
            host.Line(f, "dump");
            player.Line(f, "dump");
        }
        ASSERT_TRUE(host.Write(dir + "/host.txt"));
        ASSERT_TRUE(player.Write(dir + "/Bo.txt"));
        ASSERT_TRUE(SeedPlayer(dir, "host", "Ann"));
        ASSERT_TRUE(SeedPlayer(dir, "Bo", "Bo"));

        const pid_t rendezvous = StartRendezvousIn(net.Server(), HomesNet::ServerAddr(), dir);
        const pid_t hostPid = StartIn(
            net.Host(), AppCommand(dir, "host", served, EndFrame, 11, HomesNet::HomeBroadcast()),
            dir + "/host.log");
        const pid_t playerPid = StartIn(
            net.Player(), AppCommand(dir, "Bo", served, EndFrame, 12, HomesNet::HomeBroadcast()),
            dir + "/Bo.log");

        // Each move aims at what its device's dump shows just before it, and is placed as
        // soon as that dump is there: the two apps' frames drift apart, and a move held back
        // until the other app's dump would play late, into the player's next touches.
        const double wait = EndFrame / 60.0 + 30;
        const std::tuple<const char*, long, const char*> moves[] = {
            {"host", HostMove, "move"},
            {"Bo", PlayerMove, "move"},
            {"Bo", PlayerMoveAgain, "again"}};
        bool placed[std::size(moves)] = {};
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
        for (size_t left = std::size(moves);
             left > 0 && std::chrono::steady_clock::now() < until;) {
            for (size_t i = 0; i < std::size(moves); ++i) {
                const auto& [who, frame, move] = moves[i];
                const std::string path = dir + "/" + who + ".dump." + std::to_string(frame);
                if (placed[i] || !std::filesystem::exists(path)) continue;
                placed[i] = true;
                --left;
                const std::string dump = ReadText(path);
                Script s;
                EXPECT_TRUE(DragFrom(dump, frame == PlayerMoveAgain ? "ObjCard " : "ObjDeck ", s))
                    << who << " has nothing to move at frame " << frame << ":\n"
                    << dump;
                EXPECT_TRUE(s.Place(dir + "/" + who + "." + move));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::string routers = net.Connections();
        EXPECT_EQ(WaitFor(hostPid, wait), 0) << ReadText(dir + "/host.log");
        EXPECT_EQ(WaitFor(playerPid, wait), 0) << ReadText(dir + "/Bo.log");
        ::kill(rendezvous, SIGTERM);
        WaitFor(rendezvous, 10);

        // How long the join took: until the host heard the player's request (its question
        // waits), and from the host's Yes until the player is in.
        const long asked = FirstDumpWith(dir + "/host.dump", Connect, "hand=-1");
        const long in = FirstDumpWith(dir + "/Bo.dump", Answer + 60, "net role=3 wait=0");
        ASSERT_GE(asked, 0) << "the host never heard the join; the routers' connections:\n"
                            << routers << ReadText(dir + "/rendezvous.log");
        ASSERT_GE(in, 0) << "the player never got in";
        std::printf(
            "  the host heard the join %.2f s after connect-now; the player was in %.2f s "
            "after the host's Yes (to a quarter of a second)\n",
            (asked - Connect) / 60.0, (in - Answer - 60) / 60.0);

        // Both tables are one, with both players' cards on it; each read the other's message.
        const std::string hostEnd = ReadText(dir + "/host.dump");
        const std::string playerEnd = ReadText(dir + "/Bo.dump");
        EXPECT_GE(LinesOf(hostEnd, "ObjCard ").size(), 2u) << hostEnd;
        EXPECT_TRUE(SameNetTable(NetTableOf(playerEnd), NetTableOf(hostEnd)));
        EXPECT_NE(ReadText(dir + "/host.dump." + std::to_string(Read + 60))
                      .find("Message from#Bo#hello Ann"),
                  std::string::npos);
        EXPECT_NE(ReadText(dir + "/Bo.dump." + std::to_string(Read + 60))
                      .find("Message from#Ann#hello Bo"),
                  std::string::npos);
        if (HasFailure())
            std::printf("the apps' files are kept in %s\n", dir.c_str());
        else
            RemoveTree(dir);
    }
}
