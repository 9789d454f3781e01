/*
 * Builds a small network of Linux namespaces joined by a bridge, and runs the real app and
 * rendezvous server inside it. TestNet makes the nodes, StartIn launches a program in one of them,
 * and WaitFor collects its exit status. The apps are steered by Script files of timed touches,
 * whose coordinates FindSpots measures beforehand on a test device of the same window size.
 * ReadText, LinesOf and FieldOf pick results out of text output.
 */
#include "tests/support/NetNamespaces.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <utility>

#include "game/Game.h"
#include "game/Hit.h"
#include "game/View.h"
#include "input/Icons.h"
#include "net/Transport.h"
#include "runtime/MapFile.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"
#include "ui/Buttons.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

// Gives the raw status of std::system, where 0 means success. The redirection is added at the end,
// so it covers only the last command of a compound line.
int NetnsSh(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str());
}

// The process id keeps test runs at the same time apart. It also keeps names short, since Linux
// allows an interface name 15 characters: "tv", seven digits, a letter and a one-digit node number
// make 11.
TestNet::TestNet() : tag_("tv" + std::to_string(::getpid())) {}

TestNet::~TestNet() {
    // The bridge and the cables live inside the namespaces and go with them, so nothing else has
    // to be undone.
    for (const std::string& ns : made_) NetnsSh("ip netns del " + ns);
}

// A failure stops at once and leaves a half-built network; the namespaces made so far are in made_
// for the destructor to remove.
bool TestNet::Make(int n, std::string& why) {
    const std::string sw = tag_ + "s";
    if (!Add(sw) || NetnsSh("ip -n " + sw + " link add br0 type bridge") != 0 ||
        NetnsSh("ip -n " + sw + " link set br0 up") != 0) {
        why = "cannot make network namespaces and a bridge with ip(8)";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const std::string ns = Ns(i), near = tag_ + "a" + std::to_string(i),
                          far = tag_ + "b" + std::to_string(i);
        // The order matters: the namespace must exist before a cable end can be put in it. The
        // near end becomes the node's interface, and the far end stays with the switch as a port
        // of the bridge. The /24 addresses put the nodes in one subnet, so broadcasts reach them
        // all.
        if (!Add(ns) ||
            NetnsSh("ip -n " + sw + " link add " + far + " type veth peer name " + near +
                    " netns " + ns) != 0 ||
            NetnsSh("ip -n " + sw + " link set " + far + " master br0 up") != 0 ||
            NetnsSh("ip -n " + ns + " addr add " + Addr(i) + "/24 dev " + near) != 0 ||
            NetnsSh("ip -n " + ns + " link set " + near + " up") != 0 ||
            NetnsSh("ip -n " + ns + " link set lo up") != 0) {
            why = "cannot link a namespace to the bridge";
            return false;
        }
    }
    return true;
}

bool TestNet::DropIncoming(int i, int percent, std::string& why) {
    const std::string in = "ip netns exec " + Ns(i) + " ";
    const std::string p = std::to_string(percent);
    // nftables drops in the node's input hook, so what it sends leaves whole and what it is
    // sent, casts included, loses its share.
    if (NetnsSh("command -v nft") == 0) {
        // numgen yields 0 to 99, so a percent of 20 drops the datagrams that draw 0 to 19. The
        // single quotes keep the shell from reading the braces, the semicolon and the < itself.
        // Each call adds another rule: 20 percent twice would lose 36 of 100.
        if (NetnsSh(in + "nft add table inet loss") == 0 &&
            NetnsSh(in + "nft add chain inet loss in '{ type filter hook input priority 0; }'") ==
                0 &&
            NetnsSh(in + "nft 'add rule inet loss in meta l4proto udp numgen random mod 100 < " +
                    p + " counter drop'") == 0)
            return true;
        why = "nft could not add a drop rule in a namespace";
        return false;
    }
    // Without nftables netem loses on the way out of the node's cable instead.
    const std::string dev = tag_ + "a" + std::to_string(i);
    if (NetnsSh(in + "tc qdisc add dev " + dev + " root netem loss " + p + "%") == 0) return true;
    why = "neither nft (Debian package nftables) nor tc netem can drop datagrams here";
    return false;
}

std::string TestNet::Dropped(int i) const {
    const std::string cmd = "ip netns exec " + Ns(i) + " nft list chain inet loss in 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    const size_t at = out.find("packets ");
    // The rule's counter prints as "packets 12 bytes 3456"; skipping the 8 characters of "packets
    // " and stopping at the next space gives "12". Without such a counter, as when netem does the
    // dropping, the answer is "?".
    return at == std::string::npos ? "?" : out.substr(at + 8, out.find(' ', at + 8) - at - 8);
}

bool TestNet::Add(const std::string& ns) {
    if (NetnsSh("ip netns add " + ns) != 0) return false;
    // Noted only after success, so the destructor never deletes a namespace that this object did
    // not make.
    made_.push_back(ns);
    return true;
}

pid_t StartIn(const std::string& ns, const std::vector<std::string>& command,
              const std::string& log) {
    // The programs are told they run on a test's network: a test build then sends to it.
    std::vector<std::string> args = {"ip", "netns", "exec", ns, "env", "TAVLIO_TEST_NETNS=1"};
    args.insert(args.end(), command.begin(), command.end());
    // Both ip netns exec and env replace themselves with the command they run, so this pid ends up
    // being the program's own and can be waited for or killed directly.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Redirected in the child, so the test's own output stays where it was; stderr then joins
        // stdout in the log.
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

pid_t StartRendezvous(const TestNet& net, int server, const std::string& dir) {
    const pid_t pid = StartIn(net.Ns(server),
                              {TAVLIO_RENDEZVOUS_EXE, "--bind", TestNet::Addr(server), "--port",
                               "5833", "--state", dir + "/rendezvous.state"},
                              dir + "/rendezvous.log");
    // Gives the server time to open its port before the caller starts programs that need it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pid;
}

bool SeedPlayer(const std::string& dir, const std::string& who, const std::string& name) {
    // The same folder that AppCommand passes as --data, so it has to be filled before the app
    // starts.
    const std::string data = dir + "/" + who;
    std::filesystem::create_directories(data);
    rt::DsMap settings;
    settings.Set("Tutorial", 4);
    settings.Set("MyName", name);
    // Despite its name, this holds the saved settings map and not an icon.
    return rt::SaveMapFile(data + "/favicon.ico", settings);
}

std::vector<std::string> AppCommand(const std::string& dir, const std::string& who,
                                    const std::string& serverAt, long frames, int rng) {
    // The player's data folder, script and dump all take their names from who: "ann" uses ann,
    // ann.txt and ann.dump under dir. The window size must stay the one in SpotsDevice, or the
    // measured spots would miss their buttons.
    return {TAVLIO_APP_EXE,
            "--headless",
            "--realtime",
            "--size",
            std::to_string(NetnsW) + "x" + std::to_string(NetnsH),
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
}

int WaitFor(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    // Polls without blocking, so that the deadline can be kept. A program still running then is
    // killed and waited for, which leaves no zombie, and gives -1 just like one ended by a signal.
    while (std::chrono::steady_clock::now() < until) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

std::string ReadText(const std::string& path) {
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

std::string FieldOf(const std::string& line, const std::string& name) {
    // The leading space keeps "id" from matching inside "grid=", and also means that the first
    // word of a line is never found. In "card x=12 y=7" the field x is found at 4, its value
    // starts at 4 + 1 + 2 = 7, and the result is "12".
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 2;
    // For the last field find gives npos; the length is then far too large and substr stops at the
    // end of the line.
    return line.substr(from, line.find(' ', from) - from);
}

static int64_t NetOwnIdOf(const Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}

static std::pair<float, float> Middle(Game& g, const rt::Instance& inst) {
    const auto box = ScrOutlineBox(g, inst, 0);
    return {static_cast<float>((box[0] + box[2]) / 2), static_cast<float>((box[1] + box[3]) / 2)};
}

// Where the flip icon shows beside a card that was tapped: a card is drawn from the deck,
// laid in the middle and tapped.
static TestDeviceOptions SpotsDevice() {
    TestDeviceOptions o;
    o.w = NetnsW;
    o.h = NetnsH;
    o.settings = {{"Tutorial", 4}, {"MyName", "Ann"}};
    return o;
}

// Needs deckX and deckY, so FindSpots calls it last. It keeps the icon's distance from the tapped
// point instead of its position, so that a script can add it to wherever a card lies. Without an
// icon both offsets stay as they were.
static void FindFlip(Spots& s) {
    TestDevice d(SpotsDevice());
    d.GoToTable();
    const float x = NetnsW / 2.0f, y = NetnsH * 0.6f;
    d.Drag(s.deckX, s.deckY, x, y, 10);
    d.Frames(Game::Frames(1));
    d.Tap(x, y);
    d.Frames(Game::Frames(0.5));
    if (const ObjIconFlip* flip = d.G().First<ObjIconFlip>()) {
        s.flipDx = static_cast<float>(flip->x - x);
        s.flipDy = static_cast<float>(flip->y - y);
    }
}

// Brings up one screen after another and notes where its buttons come to rest. The second of
// frames after each change lets things stop moving before they are measured, and a menu is closed
// before the next one opens.
Spots FindSpots() {
    Spots s;
    TestDevice d(SpotsDevice());
    d.GoToTable();
    Game& g = d.G();
    if (const ObjDeck* deck = g.First<ObjDeck>()) {
        const auto p = ScrGetWinPos(g, deck->x, deck->y);
        s.deckX = static_cast<float>(p[0]);
        s.deckY = static_cast<float>(p[1]);
    }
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
    // Queued only to make the message badge appear.
    ScrMsgQueue(g, rt::Value(rt::None), NoScript, NoScript, 0, "a message");
    d.Frames(Game::Frames(1));
    const ObjMsg* badge = g.First<ObjMsg>();
    const double bw = g.SpriteW(badge->sprite) * badge->xscale;
    const double bh = g.SpriteH(badge->sprite) * badge->yscale;
    // The badge is placed by its lower left corner, so its middle lies half a width to the right
    // and half a height up.
    s.badgeX = static_cast<float>(badge->x + bw / 2);
    s.badgeY = static_cast<float>(badge->y - bh / 2);
    // A host with a seat of its own.
    const ObjHand& own = ScrAddHand(g, NetOwnIdOf(g), "Ann");
    s.ownHandX = static_cast<float>(own.x);
    s.ownHandY = static_cast<float>(own.y);
    // Poses as a host so that the menu has the manage button; the role is put back once the end
    // button has been measured.
    g.NetType = NetRole::Host;
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    std::tie(s.manageX, s.manageY) = Middle(g, *g.First<ObjButtonManage>());
    g.First<ObjButtonManage>()->Action(g);
    d.Frames(Game::Frames(1));
    // The position is taken before the button acts, because its action leads on to the menu with
    // the end button.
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
    s.yesX = static_cast<float>(0.75 * NetnsW);
    // Three quarters of the way down the pop-up: with top 200 and bottom 400 this is 300 + 50 =
    // 350.
    s.yesY = static_cast<float>((t + b) / 2 + (b - t) / 4);
    FindFlip(s);
    return s;
}

Script& Script::Tap(long frame, float x, float y) {
    // Down and up fall in the same frame, written as two lines that each begin with the frame
    // number.
    out_ << frame << " down 0 " << x << " " << y << "\n" << frame << " up 0\n";
    return *this;
}

Script& Script::Drag(long frame, float x0, float y0, float x1, float y1, int steps) {
    out_ << frame << " down 0 " << x0 << " " << y0 << "\n";
    // The moves take frames frame + 1 to frame + steps and the release comes one later. A drag at
    // 100 from 0,0 to 10,20 in 2 steps moves to 5,10 at 101 and to 10,20 at 102, then lets go at
    // 103. With 0 steps there is no move and no division.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        out_ << frame + i << " move 0 " << x0 + (x1 - x0) * t << " " << y0 + (y1 - y0) * t << "\n";
    }
    out_ << frame + steps + 1 << " up 0\n";
    return *this;
}

Script& Script::Line(long frame, const std::string& what) {
    out_ << frame << " " << what << "\n";
    return *this;
}

bool Script::Write(const std::string& path) const {
    std::ofstream f(path);
    f << out_.str();
    // A file that could not be opened leaves the stream failed, which gives false here.
    return static_cast<bool>(f);
}
