// Three real apps on a network of their own, each `tavlio --headless --realtime --script` in a
// network namespace of its own, the rendezvous server in a fourth: the host takes a seat and
// hosts, Bo joins and is seated, Cy joins with the join menu's watch button. The host unlocks
// the table and deals; Cy, who only watches, drags the deck and sends a message. Then the
// host hands Bo's seat to Cy from its manage menu, as when Bo's phone has died. The dumps show
// that Cy saw no face of the hands and moved nothing while he watched, that his message came,
// and that after the hand-over every device names Cy at the seat and all tables agree.
//
// Making namespaces needs root; elsewhere the test says so and is skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/NetNamespaces.h"
#include "tests/support/TestDevice.h"

namespace {

// The card numbers of every hand card in a dump, sorted.
std::vector<std::string> HandCardsOf(const std::string& dump) {
    std::vector<std::string> cards;
    for (const std::string& line : LinesOf(dump, "ObjHandCard "))
        cards.push_back(FieldOf(line, "card"));
    std::sort(cards.begin(), cards.end());
    return cards;
}

// The dump line of the player row or the hand whose name is `name`, "" when none.
std::string LineNamed(const std::string& dump, const std::string& start, const std::string& name) {
    for (const std::string& line : LinesOf(dump, start))
        if (FieldOf(line, "name") == name) return line;
    return "";
}

}  // namespace

TEST(NetNamespaces, AWatcherSeesNoHandMovesNothingSendsAMessageAndIsHandedASeat) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "makes network namespaces, which needs root: run the suite as root to "
                        "include this test";
    TestNet net;
    std::string why;
    if (!net.Make(4, why)) GTEST_SKIP() << why << " (it makes them as root with ip netns)";

    const Spots at = FindSpots();
    ASSERT_GT(at.dealX, 0) << "no deal icon beside the deck";
    const std::string dir = MakeTempFolder("netns-watch");
    const int server = 0, host = 1;
    const std::string served = TestNet::Addr(server) + ":5833";

    // The host: a seat, hosting, Bo's question and then Cy's answered with Yes (a dump while
    // Cy's shows), the table unlocked, one deal; a dump before and after the message from Cy
    // is shown; then Players, Bo, Hand Over Seat, Cy.
    const long asked = 1740, before = 2500, message = 2620;
    Script hostScript;
    HostWithASeat(hostScript, at)
        .Tap(1220, at.badgeX, at.badgeY)
        .Tap(1280, at.yesX, at.yesY)
        .Tap(1700, at.badgeX, at.badgeY)
        .Line(asked, "dump")
        .Tap(1760, at.yesX, at.yesY)
        .Tap(1850, at.menuX, at.menuY)
        .Tap(1900, at.unlockX, at.unlockY)
        .Tap(1980, at.deckX, at.deckY)
        .Tap(2040, at.dealX, at.dealY)
        .Line(before, "dump")
        .Tap(2560, at.badgeX, at.badgeY)
        .Line(message, "dump")
        .Tap(2660, at.popupX, at.popupY)
        .Tap(2740, at.menuX, at.menuY)
        .Tap(2790, at.manageX, at.manageY)
        .Tap(2850, at.slotX[2], at.slotY[2])   // All Players, Ann, Bo
        .Tap(2910, at.slotX[2], at.slotY[2])   // Disconnect, Remove Hand, Hand Over Seat
        .Tap(2970, at.slotX[0], at.slotY[0]);  // Cy, the one without a seat
    // Bo joins to play.
    Script boScript;
    boScript.Tap(30, at.titleX, at.titleY)
        .Tap(840, at.menuX, at.menuY)
        .Tap(890, at.joinX, at.joinY)
        .Tap(1040, at.connectX, at.connectY);
    // Cy joins to watch, drags the deck once the host has dealt, and sends a message.
    const long told = 2230;
    Script cyScript;
    cyScript.Tap(30, at.titleX, at.titleY)
        .Tap(1320, at.menuX, at.menuY)
        .Tap(1370, at.joinX, at.joinY)
        .Tap(1520, at.watchX, at.watchY)
        .Drag(2200, at.deckX, at.deckY, at.deckX + 50, at.deckY + 70, 10)
        .Line(told, "dump")
        .Tap(2300, at.menuX, at.menuY)
        .Tap(2350, at.msgClientX, at.msgClientY)
        .Line(2420, "text \"good luck\"")
        .Line(2440, "key return")
        .Line(before, "dump");
    const long frames = 3300;
    ASSERT_TRUE(hostScript.Write(dir + "/host.txt"));
    ASSERT_TRUE(boScript.Write(dir + "/Bo.txt"));
    ASSERT_TRUE(cyScript.Write(dir + "/Cy.txt"));
    ASSERT_TRUE(SeedPlayer(dir, "host", "Ann"));
    ASSERT_TRUE(SeedPlayer(dir, "Bo", "Bo"));
    ASSERT_TRUE(SeedPlayer(dir, "Cy", "Cy"));

    const pid_t rendezvous = StartRendezvous(net, server, dir);
    const std::vector<std::string> who = {"host", "Bo", "Cy"};
    std::vector<pid_t> pids;
    for (size_t i = 0; i < who.size(); ++i)
        pids.push_back(StartIn(net.Ns(host + static_cast<int>(i)),
                               AppCommand(dir, who[i], served, frames, 11 + static_cast<int>(i)),
                               dir + "/" + who[i] + ".log"));
    for (size_t i = 0; i < who.size(); ++i)
        EXPECT_EQ(WaitFor(pids[i], frames / 60.0 + 60), 0) << ReadText(dir + "/" + who[i] + ".log");
    ::kill(rendezvous, SIGTERM);
    WaitFor(rendezvous, 10);

    const auto dumpAt = [&](const std::string& w, long frame) {
        return ReadText(dir + "/" + w + ".dump." + std::to_string(frame));
    };
    EXPECT_NE(dumpAt("host", asked).find("Allow Cy#to watch your game?"), std::string::npos)
        << dumpAt("host", asked);

    // While he watched: the host marked his row and gave him no seat; he was told why the deck
    // stayed; it stayed on every table; of the hands and the face-down deck he held blanks.
    const std::string hostBefore = dumpAt("host", before), cyBefore = dumpAt("Cy", before);
    const std::string cyRow = LineNamed(hostBefore, "player ", "Cy");
    EXPECT_EQ(FieldOf(cyRow, "watch"), "1") << hostBefore;
    EXPECT_EQ(FieldOf(cyRow, "hand"), "0");
    EXPECT_EQ(FieldOf(LineNamed(hostBefore, "player ", "Bo"), "hand"), "2");
    EXPECT_NE(dumpAt("Cy", told).find("You are watching the game"), std::string::npos)
        << dumpAt("Cy", told);
    const std::vector<std::string> decksHost = LinesOf(hostBefore, "ObjDeck ");
    const std::vector<std::string> decksCy = LinesOf(cyBefore, "ObjDeck ");
    ASSERT_EQ(decksHost.size(), 1u) << hostBefore;
    ASSERT_EQ(decksCy.size(), 1u) << cyBefore;
    EXPECT_EQ(FieldOf(decksCy[0], "x"), FieldOf(decksHost[0], "x")) << "the deck stayed";
    EXPECT_EQ(FieldOf(decksCy[0], "y"), FieldOf(decksHost[0], "y"));
    const std::vector<std::string> held = HandCardsOf(hostBefore), seen = HandCardsOf(cyBefore);
    ASSERT_EQ(held.size(), 2u) << "one card dealt into each seat: " << hostBefore;
    EXPECT_EQ(seen, std::vector<std::string>(2, "0")) << cyBefore;
    EXPECT_NE(held, seen);
    std::string deckSeen = FieldOf(decksCy[0], "list");
    deckSeen.erase(std::remove(deckSeen.begin(), deckSeen.end(), ','), deckSeen.end());
    EXPECT_EQ(deckSeen.find_first_not_of('0'), std::string::npos) << FieldOf(decksCy[0], "list");
    // His message reached the host.
    EXPECT_NE(dumpAt("host", message).find("Message from#Cy#good luck"), std::string::npos)
        << dumpAt("host", message);

    // After the hand-over: seat 2 is Cy's on every device, Bo has none, and all tables agree,
    // faces included, now that Cy plays.
    const std::string hostEnd = ReadText(dir + "/host.dump");
    EXPECT_EQ(FieldOf(LineNamed(hostEnd, "player ", "Cy"), "hand"), "2") << hostEnd;
    EXPECT_EQ(FieldOf(LineNamed(hostEnd, "player ", "Bo"), "hand"), "0");
    for (const std::string& w : who) {
        SCOPED_TRACE(w);
        const std::string end = ReadText(dir + "/" + w + ".dump");
        EXPECT_EQ(FieldOf(LineNamed(end, "ObjHand ", "Cy"), "seat"), "2") << end;
        EXPECT_EQ(LineNamed(end, "ObjHand ", "Bo"), "");
        EXPECT_EQ(NetTableOf(end), NetTableOf(hostEnd));
    }
    EXPECT_EQ(HandCardsOf(ReadText(dir + "/Cy.dump")), held);

    if (HasFailure())
        std::printf("the apps' files are kept in %s\n", dir.c_str());
    else
        RemoveTree(dir);
}
