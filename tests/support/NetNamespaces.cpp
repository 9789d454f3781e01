/*
 * Runs whole programs in Linux network namespaces and gives tests the means to drive them and read
 * their results. Shell commands build the network, either nodes on one bridge or two homes behind
 * translating routers, and programs are forked into its namespaces and awaited with a deadline.
 * FindSpots() measures where things are on an in-process device with the same window size, and
 * Script turns such places into touches at given frames. The dumps the programs leave are cut into
 * lines and fields, then into table descriptions that can be compared between devices.
 */
#include "tests/support/NetNamespaces.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// Gives back what system() returns, which is a wait status and not a plain exit code, so callers
// only compare it with 0. The command's output is thrown away.
int NetnsSh(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str());
}

// The process id keeps the names of test processes running side by side apart. The tag also begins
// interface names, which Linux limits to 15 characters: process 1234567 gives tv1234567a0, which
// has 11.
NetnsSet::NetnsSet() : tag_("tv" + std::to_string(::getpid())) {}

NetnsSet::~NetnsSet() {
    // A namespace's interfaces and rules go with it once no process runs inside, so nothing else
    // needs undoing.
    for (const std::string& ns : made_) NetnsSh("ip netns del " + ns);
}

bool NetnsSet::Add(const std::string& ns) {
    if (NetnsSh("ip netns add " + ns) != 0) return false;
    // Noted only after it was made, so the destructor never deletes a namespace of the same name
    // that was there before.
    made_.push_back(ns);
    return true;
}

int NetnsSet::In(const std::string& ns, const std::string& cmd) const {
    return NetnsSh("ip netns exec " + ns + " " + cmd);
}

int NetnsSet::Rules(const std::string& ns, const std::string& rules) const {
    // The rules travel in a file because their quotes, braces and semicolons would otherwise be
    // read by the shell.
    const std::string path = "/tmp/" + ns + ".nft";
    {
        // The inner block closes the stream, which writes out its buffer before nft opens the
        // file.
        std::ofstream f(path);
        f << rules;
    }
    const int rc = In(ns, "nft -f " + path);
    std::remove(path.c_str());
    return rc;
}

// Builds a star: a namespace of its own holds the bridge, and each node hangs on it by a virtual
// cable. All nodes share one /24 subnet, so a broadcast from one reaches the others. After a
// failure, what was already made stays until the destructor removes it.
bool TestNet::Make(int n, std::string& why) {
    const std::string sw = tag_ + "s";
    if (!Add(sw) || NetnsSh("ip -n " + sw + " link add br0 type bridge") != 0 ||
        NetnsSh("ip -n " + sw + " link set br0 up") != 0) {
        why = "cannot make network namespaces and a bridge with ip(8)";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // With the tag tv50, node 2 has the end tv50a2 inside its own namespace, and tv50b2 is the
        // end plugged into the bridge.
        const std::string ns = Ns(i), near = tag_ + "a" + std::to_string(i),
                          far = tag_ + "b" + std::to_string(i);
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
        // The random number runs from 0 to 99, so a percent of 20 drops the values 0 to 19. The
        // counter in the rule is what Dropped() reads later.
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

// Reads the drop rule's packet counter as text. It gives "?" when no counter can be listed, as
// when the loss was set up with netem.
std::string TestNet::Dropped(int i) const {
    const std::string cmd = "ip netns exec " + Ns(i) + " nft list chain inet loss in 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    const size_t at = out.find("packets ");
    // From "packets 37 bytes 1850" this skips the 8 characters of "packets " and takes all up to
    // the next space: "37".
    return at == std::string::npos ? "?" : out.substr(at + 8, out.find(' ', at + 8) - at - 8);
}

bool HomesNet::Cable(const std::string& a, const std::string& aEnd, const std::string& aAddr,
                     const std::string& b, const std::string& bEnd, const std::string& bAddr) {
    // Both ends are made in one command, each already in its namespace. The prefix length in each
    // address also gives that end its route to the other, so a cable needs no further routes.
    return NetnsSh("ip -n " + a + " link add " + aEnd + " type veth peer name " + bEnd + " netns " +
                   b) == 0 &&
           NetnsSh("ip -n " + a + " addr add " + aAddr + " dev " + aEnd) == 0 &&
           NetnsSh("ip -n " + b + " addr add " + bAddr + " dev " + bEnd) == 0 &&
           NetnsSh("ip -n " + a + " link set " + aEnd + " up") == 0 &&
           NetnsSh("ip -n " + b + " link set " + bEnd + " up") == 0;
}

// Lays out an internet namespace with three subnets: the server's, and one for each home's router.
// Both homes use the same private subnet, and the host and the player even have the same address,
// 192.168.1.2. That works because each home is a separate pair of namespaces, and it means neither
// can be reached from outside by its own address.
bool HomesNet::Make(std::string& why) {
    if (NetnsSh("command -v nft") != 0) {
        why = "the home routers need nft (Debian package nftables)";
        return false;
    }
    const std::string net = tag_ + "inet", ra = tag_ + "ra", rb = tag_ + "rb";
    for (const std::string& ns : {net, Server(), ra, rb, Host(), Player()}) {
        // The loopback interface of a new namespace starts down, so it is brought up in each one.
        if (!Add(ns) || NetnsSh("ip -n " + ns + " link set lo up") != 0) {
            why = "cannot make network namespaces with ip(8)";
            return false;
        }
    }
    if (!Cable(net, "srv", "10.80.0.1/24", Server(), "eth0", ServerAddr() + "/24") ||
        !Cable(net, "home1", "10.80.1.1/24", ra, "wan", "10.80.1.2/24") ||
        !Cable(net, "home2", "10.80.2.1/24", rb, "wan", "10.80.2.2/24") ||
        !Cable(ra, "lan", "192.168.1.1/24", Host(), "eth0", "192.168.1.2/24") ||
        !Cable(rb, "lan", "192.168.1.1/24", Player(), "eth0", "192.168.1.2/24")) {
        why = "cannot cable the namespaces together";
        return false;
    }
    // The routers route; the ends reach the internet's subnets only.
    const std::string masquerade =
        "table ip home {\n"
        "  chain pass { type filter hook forward priority 0; policy drop;\n"
        "    ct state established,related accept; iifname \"lan\" oifname \"wan\" accept; }\n"
        "  chain masq { type nat hook postrouting priority 100; oifname \"wan\" masquerade; }\n"
        "}\n";
    if (In(net, "sysctl -qw net.ipv4.ip_forward=1") != 0 ||
        In(ra, "sysctl -qw net.ipv4.ip_forward=1") != 0 ||
        In(rb, "sysctl -qw net.ipv4.ip_forward=1") != 0 ||
        NetnsSh("ip -n " + ra + " route add default via 10.80.1.1") != 0 ||
        NetnsSh("ip -n " + rb + " route add default via 10.80.2.1") != 0 ||
        NetnsSh("ip -n " + Server() + " route add 10.80.0.0/16 via 10.80.0.1") != 0 ||
        NetnsSh("ip -n " + Host() + " route add 10.80.0.0/16 via 192.168.1.1") != 0 ||
        NetnsSh("ip -n " + Player() + " route add 10.80.0.0/16 via 192.168.1.1") != 0) {
        why = "cannot set up the routes";
        return false;
    }
    if (Rules(ra, masquerade) != 0 || Rules(rb, masquerade) != 0) {
        why = "nft could not make a home router";
        return false;
    }
    return true;
}

bool HomesNet::DropFirstNotice(std::string& why) {
    // The first byte after the UDP header is the message's code. The first notice to an
    // address is lost, and so is any other the server sends it in the half second after
    // (one join can ask twice at once); later ones pass.
    const std::string rule =
        "table ip notice {\n"
        "  set told { type ipv4_addr; }\n"
        "  set quiet { type ipv4_addr; flags timeout; }\n"
        "  chain out { type filter hook output priority 0;\n"
        "    udp sport 5833 @th,64,8 9 ip daddr @quiet drop;\n"
        "    udp sport 5833 @th,64,8 9 ip daddr != @told add @told { ip daddr }"
        " add @quiet { ip daddr timeout 500ms } drop; }\n"
        "}\n";
    if (Rules(Server(), rule) == 0) return true;
    why = "nft could not drop the server's first notice";
    return false;
}

// Lists the UDP entries in each router's connection tracking table under the router's name, which
// shows how the home addresses were translated.
std::string HomesNet::Connections() const {
    std::string out;
    for (const std::string& r : {tag_ + "ra", tag_ + "rb"}) {
        out += r + ":\n";
        const std::string cmd = "ip netns exec " + r + " cat /proc/net/nf_conntrack 2>&1";
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p))
                if (std::string(buf).find("udp") != std::string::npos) out += buf;
            ::pclose(p);
        }
    }
    return out;
}

// Both ip netns exec and env replace themselves with the command they run, so the pid returned
// here is the program's own, and a signal or an exit status concerns the program directly. It is
// -1 when the fork fails.
pid_t StartIn(const std::string& ns, const std::vector<std::string>& command,
              const std::string& log) {
    // The programs are told they run on a test's network: a test build then sends to it.
    std::vector<std::string> args = {"ip", "netns", "exec", ns, "env", "TAVLIO_TEST_NETNS=1"};
    args.insert(args.end(), command.begin(), command.end());
    // What this process printed and has not written yet would be written again by the child.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Standard output is turned to the log first, so that the copy made next sends standard
        // error to the same place.
        if (FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        // These pointers lead into the strings of args, which must stay unchanged until the exec;
        // the list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("ip", argv.data());
        // Reached only when the exec failed. Unlike exit(), _exit() does not run the test
        // process's exit handlers in the child; 127 is the shell's code for a command not found.
        _exit(127);
    }
    return pid;
}

pid_t StartRendezvous(const TestNet& net, int server, const std::string& dir) {
    return StartRendezvousIn(net.Ns(server), TestNet::Addr(server), dir);
}

pid_t StartRendezvousIn(const std::string& ns, const std::string& addr, const std::string& dir) {
    const pid_t pid = StartIn(ns,
                              {TAVLIO_RENDEZVOUS_EXE, "--bind", addr, "--port", "5833", "--state",
                               dir + "/rendezvous.state"},
                              dir + "/rendezvous.log");
    // A fixed pause gives the server time to take its port before a program is started against it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pid;
}

// Writes the settings into the folder that AppCommand() passes as the data folder for the same
// `who`, so it must run before that program starts.
bool SeedPlayer(const std::string& dir, const std::string& who, const std::string& name) {
    const std::string data = dir + "/" + who;
    std::filesystem::create_directories(data);
    rt::DsMap settings;
    settings.Set("Tutorial", 4);
    settings.Set("MyName", name);
    return rt::SaveMapFile(data + "/favicon.ico", settings);
}

std::vector<std::string> AppCommand(const std::string& dir, const std::string& who,
                                    const std::string& serverAt, long frames, int rng,
                                    const std::string& broadcast) {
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
            broadcast,
            "--server",
            serverAt};
}

// Gives the exit code of a program that ended by itself, and -1 for one that was ended by a signal
// or ran past the deadline.
int WaitFor(pid_t pid, double seconds) {
    // The steady clock keeps the deadline right even if the system's time is changed meanwhile.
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

// A file that cannot be opened reads as an empty text, the same as an empty file.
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

// The space put before the name keeps "id" from matching inside "netid=5". In "view x=10 y=4" the
// match for x is at 4, the value starts at 4 + 1 + 2 = 7, and the result is "10". A value ends at
// the first space, or at the end of the line for the last field; a missing field gives an empty
// text.
std::string FieldOf(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 2;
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
    // The window size and the tutorial setting match those given to the real programs, so that the
    // same screen is measured.
    TestDeviceOptions o;
    o.w = NetnsW;
    o.h = NetnsH;
    o.settings = {{"Tutorial", 4}, {"MyName", "Ann"}};
    return o;
}

// Works on a device of its own with an untouched table, and needs deckX and deckY already found.
// The result is kept as a distance from the tapped point, so it can be added to wherever a card is
// tapped. If no icon shows, the fields stay as they were.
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

// Where the deal icon shows beside the starting deck once it is tapped, at a table with a seat.
static void FindDeal(Spots& s) {
    TestDevice d(SpotsDevice());
    d.GoToTable();
    ScrAddHand(d.G(), NetOwnIdOf(d.G()), "Ann");
    d.Frames(Game::Frames(0.5));
    d.Tap(s.deckX, s.deckY);
    d.Frames(Game::Frames(0.5));
    if (const ObjIconDeal* deal = d.G().First<ObjIconDeal>()) {
        // Kept as a place in the window and not as a distance, since the deck is tapped where it
        // starts.
        s.dealX = static_cast<float>(deal->x);
        s.dealY = static_cast<float>(deal->y);
    }
}

// Walks one device through the states a script will meet, measuring in each: the menu alone, the
// join menu, a waiting message, the host's menus, the client's menu and a question. Each menu is
// closed before the next state is set up.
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
    // The buttons slide into place, so their middles are taken after a second of frames, when they
    // have come to rest.
    d.Frames(Game::Frames(1));
    std::tie(s.handX, s.handY) = Middle(g, *g.First<ObjButtonHand>());
    std::tie(s.hostX, s.hostY) = Middle(g, *g.First<ObjButtonHost>());
    std::tie(s.joinX, s.joinY) = Middle(g, *g.First<ObjButtonJoin>());
    ScrMenuClose(g);
    d.Frames(Game::Frames(1));
    ScrMenuJoinCreate(g);
    d.Frames(Game::Frames(1));
    std::tie(s.connectX, s.connectY) = Middle(g, *g.First<ObjButtonConnectNow>());
    std::tie(s.hostNameX, s.hostNameY) = Middle(g, *g.First<ObjButtonHostName>());
    std::tie(s.watchX, s.watchY) = Middle(g, *g.First<ObjButtonWatch>());
    const MenuSlots slots = ScrMenuSlots(g);
    for (int i = 0; i < Spots::Slots; ++i) {
        s.slotX[i] = static_cast<float>(slots.X(i));
        s.slotY[i] = static_cast<float>(slots.Y(i));
    }
    ScrMenuClose(g);
    d.Frames(Game::Frames(1));
    ScrMsgQueue(g, rt::Value(rt::None), NoScript, NoScript, 0, "a message");
    d.Frames(Game::Frames(1));
    const ObjMsg* badge = g.First<ObjMsg>();
    const double bw = g.SpriteW(badge->sprite) * badge->xscale;
    const double bh = g.SpriteH(badge->sprite) * badge->yscale;
    // The badge reaches right and up from its own position, so half its width is added and half
    // its height taken away: at 10, 600 with a size of 40 by 20 the middle is 30, 590.
    s.badgeX = static_cast<float>(badge->x + bw / 2);
    s.badgeY = static_cast<float>(badge->y - bh / 2);
    // A host with a seat of its own.
    const ObjHand& own = ScrAddHand(g, NetOwnIdOf(g), "Ann");
    s.ownHandX = static_cast<float>(own.x);
    s.ownHandY = static_cast<float>(own.y);
    // The role is simply set, without any network, because it is enough to make the menu offer the
    // host's buttons; the client's role below is set the same way.
    g.NetType = NetRole::Host;
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    std::tie(s.manageX, s.manageY) = Middle(g, *g.First<ObjButtonManage>());
    std::tie(s.msgHostX, s.msgHostY) = Middle(g, *g.First<ObjButtonSendMsg>());
    std::tie(s.unlockX, s.unlockY) = Middle(g, *g.First<ObjButtonLockTable>());
    g.First<ObjButtonManage>()->Action(g);
    d.Frames(Game::Frames(1));
    for (ObjButtonPlayer* p : g.All<ObjButtonPlayer>())
        if (p->PlayerId == AllPlayersId) std::tie(s.allX, s.allY) = Middle(g, *p);
    // Pressed in a second pass, after its place was taken, because the press leads on to the menu
    // with the disconnect button.
    for (ObjButtonPlayer* p : g.All<ObjButtonPlayer>())
        if (p->PlayerId == AllPlayersId) p->Action(g);
    d.Frames(Game::Frames(1));
    std::tie(s.endX, s.endY) = Middle(g, *g.First<ObjButtonDisconnect>());
    ScrMenuClose(g);
    g.NetType = NetRole::Client;
    d.Frames(Game::Frames(1));
    ScrPressMenu(g);
    d.Frames(Game::Frames(1));
    std::tie(s.msgClientX, s.msgClientY) = Middle(g, *g.First<ObjButtonSendMsg>());
    ScrMenuClose(g);
    g.NetType = NetRole::Alone;
    d.Frames(Game::Frames(1));
    ScrPopUp(g, PopupKind::Question, rt::None, NoScript, NoScript, 0, "Are you sure?");
    d.Frames(Game::Frames(1));
    double l = 0, t = 0, r = 0, b = 0;
    ScrPopupShown(g)->Bounds(g, l, t, r, b);
    // The yes is on the right half of the question, so the tap goes three quarters across the
    // window and three quarters down the pop-up: with its top at 200 and its bottom at 400, y is
    // 300 + 50 = 350.
    s.yesX = static_cast<float>(0.75 * NetnsW);
    s.yesY = static_cast<float>((t + b) / 2 + (b - t) / 4);
    // These two come last because they tap the deck at the place found above.
    FindFlip(s);
    FindDeal(s);
    return s;
}

// Down and up share a frame, so a tap takes up a single frame of the script.
Script& Script::Tap(long frame, float x, float y) {
    out_ << frame << " down 0 " << x << " " << y << "\n" << frame << " up 0\n";
    return *this;
}

// The finger lifts one frame after the last move: a drag at frame 100 in 10 steps moves in frames
// 101 to 110 and ends at 111, so the next touch belongs after that. The last step lands exactly on
// the end point.
Script& Script::Drag(long frame, float x0, float y0, float x1, float y1, int steps) {
    out_ << frame << " down 0 " << x0 << " " << y0 << "\n";
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        out_ << frame + i << " move 0 " << x0 + (x1 - x0) * t << " " << y0 + (y1 - y0) * t << "\n";
    }
    out_ << frame + steps + 1 << " up 0\n";
    return *this;
}

bool Script::Place(const std::string& path) const {
    // Written under another name and then renamed, which happens in one go within a folder, so a
    // program waiting for `path` finds the whole script or none.
    const std::string part = path + ".part";
    if (!Write(part)) return false;
    return std::rename(part.c_str(), path.c_str()) == 0;
}

Script& Script::Line(long frame, const std::string& what) {
    out_ << frame << " " << what << "\n";
    return *this;
}

// The frames are fixed because a script cannot wait for an event; the gaps leave time for menus to
// open and for hosting to start. The seat is taken first, then the menu is opened again to host,
// Return accepts the offered name and the last tap dismisses the pop-up.
Script& HostWithASeat(Script& s, const Spots& at) {
    return s.Tap(30, at.titleX, at.titleY)
        .Tap(200, at.menuX, at.menuY)
        .Tap(250, at.handX, at.handY)
        .Tap(340, at.menuX, at.menuY)
        .Tap(390, at.hostX, at.hostY)
        .Line(560, "key return")
        .Tap(740, at.popupX, at.popupY);
}

bool Script::Write(const std::string& path) const {
    std::ofstream f(path);
    f << out_.str();
    return static_cast<bool>(f);
}

// Reads as soon as the file exists, so its writer must put it there complete, as Script::Place()
// does. An empty text means that the time ran out or that the file was empty.
std::string AwaitFile(const std::string& path, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadText(path);
}

// Rebuilds the program's view of the table from its dump, so that table positions can be turned
// into places to touch. A missing line, or a number that does not parse, leaves before ok_ is set.
DumpScreen::DumpScreen(const std::string& dump) {
    const std::vector<std::string> view = LinesOf(dump, "view "), window = LinesOf(dump, "window ");
    if (view.empty() || window.empty()) return;
    try {
        map_.v.x = std::stod(FieldOf(view[0], "x"));
        map_.v.y = std::stod(FieldOf(view[0], "y"));
        map_.v.w = std::stod(FieldOf(view[0], "w"));
        map_.v.h = std::stod(FieldOf(view[0], "h"));
        map_.v.angle = std::stod(FieldOf(view[0], "angle"));
        w_ = std::stoi(FieldOf(window[0], "w"));
        h_ = std::stoi(FieldOf(window[0], "h"));
    } catch (const std::exception&) {
        return;
    }
    map_.tw = w_;
    map_.th = h_;
    ok_ = w_ > 0 && h_ > 0 && map_.v.w > 0;
}

std::pair<float, float> DumpScreen::Of(double tx, double ty) const {
    double sx = 0, sy = 0;
    map_.ToTarget(tx, ty, sx, sy);
    return {static_cast<float>(sx), static_cast<float>(sy)};
}

// The line must have both x and y: std::stod throws on the empty text of a missing field, and
// nothing catches it here.
std::pair<float, float> DumpScreen::OfLine(const std::string& line) const {
    return Of(std::stod(FieldOf(line, "x")), std::stod(FieldOf(line, "y")));
}

bool DumpScreen::Inside(std::pair<float, float> p, float margin) const {
    // The edges count as inside: in a window 360 wide with a margin of 20, x may run from 20 to
    // 340.
    return p.first >= margin && p.second >= margin && p.first <= w_ - margin &&
           p.second <= h_ - margin;
}

static std::string Whole(const std::string& line, const std::string& name) {
    // Rounding hides small differences between devices: 99.6 and 100.4 both give "100".
    return std::to_string(std::lround(std::stod(FieldOf(line, name))));
}

// Describes a table so that the lists of two devices can be compared line by line. What may differ
// between them is left out or put in a fixed order: a card's depth counts only through its place
// in the list, and seats are given without their positions.
std::vector<std::string> NetTableOf(const std::string& dump) {
    std::vector<std::pair<double, std::string>> cards;
    for (const std::string& l : LinesOf(dump, "ObjCard "))
        cards.emplace_back(std::stod(FieldOf(l, "depth")),
                           "card " + FieldOf(l, "card") + " facing=" + FieldOf(l, "facing") +
                               " at " + Whole(l, "x") + "," + Whole(l, "y") +
                               " angle=" + FieldOf(l, "angle") + " netid=" + FieldOf(l, "netid") +
                               " valid=" + FieldOf(l, "valid"));
    // Highest depth first; cards of equal depth keep the order they have in the dump.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& c : cards) out.push_back(c.second);
    std::vector<std::string> decks;
    for (const std::string& l : LinesOf(dump, "ObjDeck "))
        decks.push_back("deck netid=" + FieldOf(l, "netid") + " at " + Whole(l, "x") + "," +
                        Whole(l, "y") + " angle=" + FieldOf(l, "angle") +
                        " facing=" + FieldOf(l, "facing") + " valid=" + FieldOf(l, "valid") +
                        " list=" + FieldOf(l, "list"));
    // Sorted as text, so the order in which a device lists its decks does not matter; the seats
    // below are treated alike.
    std::sort(decks.begin(), decks.end());
    out.insert(out.end(), decks.begin(), decks.end());
    std::vector<std::string> hands;
    for (const std::string& l : LinesOf(dump, "ObjHand "))
        hands.push_back("hand " + FieldOf(l, "seat") + " name=" + FieldOf(l, "name") +
                        " facing=" + FieldOf(l, "facing") + " haspin=" + FieldOf(l, "haspin") +
                        " cards=" + FieldOf(l, "cards"));
    std::sort(hands.begin(), hands.end());
    out.insert(out.end(), hands.begin(), hands.end());
    std::vector<int> held;
    for (const std::string& l : LinesOf(dump, "ObjHandCard "))
        held.push_back(std::stoi(FieldOf(l, "card")));
    // Sorted as numbers, so 9 comes before 10. The line is added even when no cards are held, and
    // it tells which cards are in hands but not in whose.
    std::sort(held.begin(), held.end());
    std::string numbers = "held in hands:";
    for (int n : held) numbers += " " + std::to_string(n);
    out.push_back(numbers);
    return out;
}
