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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "game/Hit.h"
#include "net/Transport.h"
#include "runtime/MapFile.h"
#include "tests/support/TestDevice.h"
#include "ui/Buttons.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "table/Hands.h"
#include "ui/Popup.h"

namespace {

constexpr int W = 270, H = 480;

int Sh(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str());
}

// The namespaces of one test: a switch with the bridge, and nodes on it at 10.77.0.10 and
// up, each with its own end of a cable to the bridge. They go when the test ends.
class TestNet {
  public:
    TestNet() : tag_("tv" + std::to_string(::getpid())) {}
    ~TestNet() {
        for (const std::string& ns : made_) Sh("ip netns del " + ns);
    }
    // Makes the switch and n nodes; false (with why) when the machine does not let it.
    bool Make(int n, std::string& why) {
        const std::string sw = tag_ + "s";
        if (!Add(sw) || Sh("ip -n " + sw + " link add br0 type bridge") != 0 ||
            Sh("ip -n " + sw + " link set br0 up") != 0) {
            why = "cannot make network namespaces and a bridge with ip(8)";
            return false;
        }
        for (int i = 0; i < n; ++i) {
            const std::string ns = Ns(i), near = tag_ + "a" + std::to_string(i),
                              far = tag_ + "b" + std::to_string(i);
            if (!Add(ns) ||
                Sh("ip -n " + sw + " link add " + far + " type veth peer name " + near +
                   " netns " + ns) != 0 ||
                Sh("ip -n " + sw + " link set " + far + " master br0 up") != 0 ||
                Sh("ip -n " + ns + " addr add " + Addr(i) + "/24 dev " + near) != 0 ||
                Sh("ip -n " + ns + " link set " + near + " up") != 0 ||
                Sh("ip -n " + ns + " link set lo up") != 0) {
                why = "cannot link a namespace to the bridge";
                return false;
            }
        }
        return true;
    }
    std::string Ns(int i) const { return tag_ + "n" + std::to_string(i); }
    static std::string Addr(int i) { return "10.77.0." + std::to_string(10 + i); }
    static std::string Broadcast() { return "10.77.0.255"; }

  private:
    bool Add(const std::string& ns) {
        if (Sh("ip netns add " + ns) != 0) return false;
        made_.push_back(ns);
        return true;
    }
    std::string tag_;
    std::vector<std::string> made_;
};

// A program run in a namespace, its output kept in a file.
pid_t StartIn(const std::string& ns, const std::vector<std::string>& command,
              const std::string& log) {
    // The programs are told they run on a test's network: a test build then sends to it.
    std::vector<std::string> args = {"ip", "netns", "exec", ns, "env", "TAVLIO_TEST_NETNS=1"};
    args.insert(args.end(), command.begin(), command.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("ip", argv.data());
        _exit(127);
    }
    return pid;
}

// Waits at most `seconds` for a program to end by itself: its exit status, else -1 (and it
// is stopped).
int WaitFor(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> LinesOf(const std::string& text, const std::string& start) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
}

// A field of a dump line ("list" of "ObjDeck ... list=3,4 ..."), "" when absent.
std::string FieldOf(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// Where a player's finger goes, found on a device of the same window in this process: the
// middle of what it taps.
struct Spots {
    float titleX = W / 2.0f, titleY = H / 2.0f;
    float menuX = 0, menuY = 0, handX = 0, handY = 0, hostX = 0, hostY = 0, joinX = 0, joinY = 0;
    float connectX = 0, connectY = 0, badgeX = 0, badgeY = 0;
    // A host's way to end the game: the manage button, "All Players", the disconnect button.
    float manageX = 0, manageY = 0, allX = 0, allY = 0, endX = 0, endY = 0;
    float popupX = W / 2.0f, popupY = H / 2.0f, yesX = 0, yesY = 0;
};

int64_t NetOwnIdOf(const Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}

std::pair<float, float> Middle(Game& g, const rt::Instance& inst) {
    const auto box = ScrOutlineBox(g, inst, 0);
    return {static_cast<float>((box[0] + box[2]) / 2), static_cast<float>((box[1] + box[3]) / 2)};
}

Spots FindSpots() {
    Spots s;
    TestDeviceOptions o;
    o.w = W;
    o.h = H;
    o.settings = {{"Tutorial", 4}, {"MyName", "Ann"}};
    TestDevice d(o);
    d.GoToTable();
    Game& g = d.G();
    std::tie(s.menuX, s.menuY) = Middle(g, *g.First<ObjOptions>());
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    std::tie(s.handX, s.handY) = Middle(g, *g.First<ObjButtonHand>());
    std::tie(s.hostX, s.hostY) = Middle(g, *g.First<ObjButtonHost>());
    std::tie(s.joinX, s.joinY) = Middle(g, *g.First<ObjButtonJoin>());
    ScrMenuClose(g);
    d.Frames(Game::Frames(1));
    ScrMenuJoinCreate(g);
    d.Frames(Game::Frames(1));
    std::tie(s.connectX, s.connectY) = Middle(g, *g.First<ObjButtonConnectNow>());
    ScrMenuClose(g);
    d.Frames(Game::Frames(1));
    ScrMsgQueue(g, rt::Value(rt::None), NoScript, NoScript, 0, "a message");
    d.Frames(Game::Frames(1));
    const ObjMsg* badge = g.First<ObjMsg>();
    const double bw = g.SpriteW(badge->sprite) * badge->xscale;
    const double bh = g.SpriteH(badge->sprite) * badge->yscale;
    s.badgeX = static_cast<float>(badge->x + bw / 2);
    s.badgeY = static_cast<float>(badge->y - bh / 2);
    // A host with a seat of its own.
    ScrAddHand(g, NetOwnIdOf(g), "Ann");
    g.NetType = NetRole::Host;
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    std::tie(s.manageX, s.manageY) = Middle(g, *g.First<ObjButtonManage>());
    g.First<ObjButtonManage>()->Action(g);
    d.Frames(Game::Frames(1));
    for (ObjButtonPlayer* p : g.All<ObjButtonPlayer>())
        if (p->PlayerId == AllPlayersId) std::tie(s.allX, s.allY) = Middle(g, *p);
    for (ObjButtonPlayer* p : g.All<ObjButtonPlayer>())
        if (p->PlayerId == AllPlayersId) p->Action(g);
    d.Frames(Game::Frames(1));
    std::tie(s.endX, s.endY) = Middle(g, *g.First<ObjButtonDisconnect>());
    ScrMenuClose(g);
    g.NetType = NetRole::Alone;
    d.Frames(Game::Frames(1));
    ScrPopUp(g, PopupKind::Question, rt::None, NoScript, NoScript, 0, "Are you sure?");
    d.Frames(Game::Frames(1));
    double l = 0, t = 0, r = 0, b = 0;
    ScrPopupShown(g)->Bounds(g, l, t, r, b);
    s.yesX = static_cast<float>(0.75 * W);
    s.yesY = static_cast<float>((t + b) / 2 + (b - t) / 4);
    return s;
}

// One player's script: taps (a press and a release in one frame), keys and dumps.
class Script {
  public:
    Script& Tap(long frame, float x, float y) {
        out_ << frame << " down 0 " << x << " " << y << "\n" << frame << " up 0\n";
        return *this;
    }
    Script& Line(long frame, const std::string& what) {
        out_ << frame << " " << what << "\n";
        return *this;
    }
    bool Write(const std::string& path) const {
        std::ofstream f(path);
        f << out_.str();
        return static_cast<bool>(f);
    }

  private:
    std::ostringstream out_;
};

}  // namespace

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
    hostScript.Tap(30, at.titleX, at.titleY)
        .Tap(200, at.menuX, at.menuY)
        .Tap(250, at.handX, at.handY)
        .Tap(340, at.menuX, at.menuY)
        .Tap(390, at.hostX, at.hostY)
        .Line(560, "key return")
        .Tap(740, at.popupX, at.popupY)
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
    for (const Player& p : players) ASSERT_TRUE(playerScript(p.start).Write(dir + "/" + p.name + ".txt"));

    auto seed = [&](const std::string& who, const std::string& name) {
        const std::string data = dir + "/" + who;
        std::filesystem::create_directories(data);
        rt::DsMap settings;
        settings.Set("Tutorial", 4);
        settings.Set("MyName", name);
        return rt::SaveMapFile(data + "/favicon.ico", settings);
    };
    ASSERT_TRUE(seed("host", "Ann"));
    for (const Player& p : players) ASSERT_TRUE(seed(p.name, p.name));

    auto app = [&](const std::string& who, const std::string& serverAt, long frames, int rng) {
        return std::vector<std::string>{TAVLIO_APP_EXE,
                                        "--headless",
                                        "--realtime",
                                        "--size",
                                        std::to_string(W) + "x" + std::to_string(H),
                                        "--seed",
                                        std::to_string(rng),
                                        "--data",
                                        dir + "/" + who,
                                        "--script",
                                        dir + "/" + who + ".txt",
                                        "--dump",
                                        dir + "/" + who + ".dump",
                                        "--frames",
                                        std::to_string(frames),
                                        "--broadcast",
                                        TestNet::Broadcast(),
                                        "--server",
                                        serverAt};
    };
    const pid_t rendezvous = StartIn(net.Ns(server),
                                     {TAVLIO_RENDEZVOUS_EXE, "--bind", TestNet::Addr(server),
                                      "--port", "5833", "--state", dir + "/rendezvous.state"},
                                     dir + "/rendezvous.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t hostPid =
        StartIn(net.Ns(host), app("host", served, hostFrames, 11), dir + "/host.log");
    std::vector<pid_t> playerPids;
    for (size_t i = 0; i < players.size(); ++i)
        playerPids.push_back(StartIn(net.Ns(2 + static_cast<int>(i)),
                                     app(players[i].name, nobody, playerFrames, 12 + static_cast<int>(i)),
                                     dir + "/" + players[i].name + ".log"));

    const double limit = playerFrames / 60.0 + 60;
    EXPECT_EQ(WaitFor(hostPid, limit), 0) << Read(dir + "/host.log");
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(WaitFor(playerPids[i], limit), 0) << Read(dir + "/" + players[i].name + ".log");
    ::kill(rendezvous, SIGTERM);
    WaitFor(rendezvous, 10);

    // While they played, the host had both seated beside its own seat, as connected players.
    const std::string during = Read(dir + "/host.dump." + std::to_string(hostDump));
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
    const std::string after = Read(dir + "/host.dump");
    EXPECT_NE(after.find("net role=0"), std::string::npos) << after;
    EXPECT_EQ(LinesOf(after, "player ").size(), 1u) << after;
    for (const Player& p : players) {
        SCOPED_TRACE(p.name);
        const std::string before = Read(dir + "/" + p.name + ".dump." + std::to_string(p.start - 60));
        const std::string end = Read(dir + "/" + p.name + ".dump");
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
