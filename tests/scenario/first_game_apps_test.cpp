// Two real apps on one machine, as a newcomer tries a game with a friend: `tavlio --headless
// --realtime --script` for the host and for the friend, over loopback, with a rendezvous
// server. The host hosts; the friend finds it by its casts and asks to join; the host's
// badge pulses with the request and the host lets the friend in; the friend's press on the
// locked table is answered with the reason; the host unlocks the table and gives the friend
// a seat; the friend's drag takes a card off the pack on both screens. Their dumps tell.
//
// As root the apps and the server run in a network namespace of their own with only its
// loopback, so that no other test's apps on this machine meet them; elsewhere on the
// machine's own loopback.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/Hit.h"
#include "game/PlayerTable.h"
#include "net/Transport.h"
#include "tests/support/NetNamespaces.h"
#include "tests/support/TestDevice.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"

namespace {

std::array<float, 2> MiddleOf(Game& g, const rt::Instance& inst) {
    const auto box = ScrOutlineBox(g, inst, 0);
    return {static_cast<float>((box[0] + box[2]) / 2), static_cast<float>((box[1] + box[3]) / 2)};
}

// Where the host's finger finds Unlock Table in its menu, and the friend's name in the hand
// menu that Add Hand opens while a connected friend has no seat: found on a device of the
// same window in this process.
struct HostSpots {
    std::array<float, 2> unlock{0, 0}, addHand{0, 0}, friendSeat{0, 0};
};

HostSpots FindHostSpots(const std::string& friendName) {
    HostSpots s;
    TestDeviceOptions o;
    o.w = NetnsW;
    o.h = NetnsH;
    o.settings = {{"Tutorial", 4}, {"MyName", "Ann"}};
    TestDevice d(o);
    d.GoToTable();
    Game& g = d.G();
    g.NetType = NetRole::Host;
    const int row = g.PGrid.AddRow();
    for (int col = 0; col < g.PGrid.Width(); ++col) g.PGrid.Set(col, row, 0);
    g.PGrid.Set(PCol::Id, row, 77);
    g.PGrid.Set(PCol::Name, row, friendName);
    g.PGrid.Set(PCol::ClientMsgNum, row, 1);
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    if (const ObjButtonLockTable* b = g.First<ObjButtonLockTable>()) s.unlock = MiddleOf(g, *b);
    if (ObjButtonHand* b = g.First<ObjButtonHand>()) {
        s.addHand = MiddleOf(g, *b);
        b->Action(g);
        d.Frames(Game::Frames(1));
        for (const ObjButtonPHand* p : g.All<ObjButtonPHand>())
            if (p->HandName == friendName) s.friendSeat = MiddleOf(g, *p);
    }
    return s;
}

// A private network of its own (as root): a namespace with its loopback up.
class Loopback {
  public:
    Loopback() : name_("tvfr" + std::to_string(::getpid())) {
        if (::geteuid() == 0 && NetnsSh("ip netns add " + name_) == 0) {
            made_ = NetnsSh("ip -n " + name_ + " link set lo up") == 0;
            if (!made_) NetnsSh("ip netns del " + name_);
        }
    }
    ~Loopback() {
        if (made_) NetnsSh("ip netns del " + name_);
    }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;
    // Starts a program there (or here), its output in `log`.
    pid_t Start(std::vector<std::string> command, const std::string& log) const {
        if (made_) command.insert(command.begin(), {"ip", "netns", "exec", name_});
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : command) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }
    bool Private() const { return made_; }

  private:
    std::string name_;
    bool made_ = false;
};

std::vector<std::string> App(const std::string& dir, const std::string& who, int serverPort,
                             long frames, int seed) {
    return {TAVLIO_APP_EXE,
            "--headless",
            "--realtime",
            "--size",
            std::to_string(NetnsW) + "x" + std::to_string(NetnsH),
            "--seed",
            std::to_string(seed),
            "--data",
            dir + "/" + who,
            "--script",
            dir + "/" + who + ".txt",
            "--dump",
            dir + "/" + who + ".dump",
            "--frames",
            std::to_string(frames),
            "--broadcast",
            "127.255.255.255",
            "--server",
            "127.0.0.1:" + std::to_string(serverPort)};
}

// The dump lines of the notices, shown or waiting.
std::string Notices(const std::string& dump) {
    std::string out;
    for (const std::string& line : LinesOf(dump, "ObjNotify ")) out += line + "\n";
    return out;
}

TEST(FirstGameApps, AFriendIsLetInToldWhyTheLockedTableHoldsAndOnceSeatedMovesACardOnBoth) {
    const Spots at = FindSpots();
    const HostSpots host = FindHostSpots("Bo");
    ASSERT_NE(host.unlock[0], 0) << "no Unlock Table in the host's menu";
    ASSERT_NE(host.friendSeat[0], 0) << "no seat for the friend in the hand menu";
    const std::string dir = MakeTempFolder("friends");
    const Loopback net;
    // In a namespace of its own the server takes its usual port; elsewhere one that no other
    // test takes.
    const int serverPort = net.Private() ? 5833 : FreePortBlock();

    // The host: hosts under its name (the pop-up that says so tapped away), dumps while the
    // request comes, answers it from the badge, then unlocks the table and seats the friend.
    Script hostScript;
    hostScript.Tap(30, at.titleX, at.titleY)
        .Tap(200, at.menuX, at.menuY)
        .Tap(250, at.hostX, at.hostY)
        .Line(560, "key return")
        .Tap(740, at.popupX, at.popupY);
    for (long f = 1060; f <= 1200; f += 20) hostScript.Line(f, "dump");
    hostScript.Tap(1260, at.badgeX, at.badgeY)
        .Tap(1320, at.yesX, at.yesY)
        .Line(1420, "dump")
        .Tap(1700, at.menuX, at.menuY)
        .Tap(1750, host.unlock[0], host.unlock[1])
        .Tap(1820, at.menuX, at.menuY)
        .Tap(1870, host.addHand[0], host.addHand[1])
        .Tap(1930, host.friendSeat[0], host.friendSeat[1]);
    const long hostFrames = 2500;
    // The friend: joins by the host's casts, taps the locked pack, and later drags a card
    // off it.
    const float dropX = at.deckX, dropY = at.deckY + 110;
    Script friendScript;
    friendScript.Tap(30, at.titleX, at.titleY)
        .Tap(840, at.menuX, at.menuY)
        .Tap(890, at.joinX, at.joinY)
        .Tap(1040, at.connectX, at.connectY)
        .Tap(1560, at.deckX, at.deckY)
        .Line(1580, "dump")
        .Drag(2150, at.deckX, at.deckY, dropX, dropY, 20);
    const long friendFrames = 2500;
    ASSERT_TRUE(hostScript.Write(dir + "/host.txt"));
    ASSERT_TRUE(friendScript.Write(dir + "/bo.txt"));
    ASSERT_TRUE(SeedPlayer(dir, "host", "Ann"));
    ASSERT_TRUE(SeedPlayer(dir, "bo", "Bo"));

    const pid_t server = net.Start({TAVLIO_RENDEZVOUS_EXE, "--bind", "127.0.0.1", "--port",
                                    std::to_string(serverPort), "--state", dir + "/rv.state"},
                                   dir + "/rv.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t hostPid =
        net.Start(App(dir, "host", serverPort, hostFrames, 11), dir + "/host.log");
    const pid_t boPid = net.Start(App(dir, "bo", serverPort, friendFrames, 12), dir + "/bo.log");
    const double limit = friendFrames / 60.0 + 60;
    EXPECT_EQ(WaitFor(hostPid, limit), 0) << ReadText(dir + "/host.log");
    EXPECT_EQ(WaitFor(boPid, limit), 0) << ReadText(dir + "/bo.log");
    ::kill(server, SIGTERM);
    WaitFor(server, 10);

    // The host's badge came with the request and pulsed, with nobody looking for it.
    bool badge = false, pulsed = false;
    for (long f = 1060; f <= 1200; f += 20) {
        const std::string d = ReadText(dir + "/host.dump." + std::to_string(f));
        for (const std::string& line : LinesOf(d, "ObjMsg ")) {
            badge = badge || FieldOf(line, "count") == "1";
            pulsed = pulsed || !FieldOf(line, "pulse").empty();
        }
    }
    EXPECT_TRUE(badge) << "no badge while the request waited";
    EXPECT_TRUE(pulsed) << "the badge never pulsed";
    // Once Bo joined, the host is told how Bo gets to play.
    const std::string joined = ReadText(dir + "/host.dump.1420");
    EXPECT_NE(Notices(joined).find("The table is locked"), std::string::npos) << joined;
    // The friend's press on the locked pack was answered with the reason.
    const std::string locked = ReadText(dir + "/bo.dump.1580");
    EXPECT_NE(locked.find("net role=3"), std::string::npos) << locked;
    EXPECT_NE(Notices(locked).find("The dealer has locked the table"), std::string::npos) << locked;
    EXPECT_EQ(LinesOf(locked, "ObjCard ").size(), 0u);

    // At the end the friend sits at a seat of its own, and the card it dragged lies on both
    // tables at one place.
    const std::string hostEnd = ReadText(dir + "/host.dump");
    const std::string boEnd = ReadText(dir + "/bo.dump");
    bool seated = false;
    for (const std::string& line : LinesOf(boEnd, "ObjHand "))
        seated = seated || line.find("Bo") != std::string::npos;
    EXPECT_TRUE(seated) << boEnd;
    const std::vector<std::string> hostCards = LinesOf(hostEnd, "ObjCard ");
    const std::vector<std::string> boCards = LinesOf(boEnd, "ObjCard ");
    ASSERT_EQ(hostCards.size(), 1u) << hostEnd;
    ASSERT_EQ(boCards.size(), 1u) << boEnd;
    EXPECT_NEAR(std::stod(FieldOf(hostCards[0], "x")), std::stod(FieldOf(boCards[0], "x")), 1);
    EXPECT_NEAR(std::stod(FieldOf(hostCards[0], "y")), std::stod(FieldOf(boCards[0], "y")), 1);
    if (HasFailure())
        std::printf("the apps' files are kept in %s\n", dir.c_str());
    else
        RemoveTree(dir);
}

}  // namespace
