#pragma once
// Real apps on a network of their own: network namespaces joined by one bridge in a
// namespace that leads nowhere, the programs run in them, and the scripts of touches that
// drive them through the menus. Making namespaces needs root.

#include <sys/types.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Runtime.h"

// Runs a shell command quietly; its exit status.
int NetnsSh(const std::string& cmd);

// Network namespaces named after this process (so that parallel runs do not meet), deleted
// when this goes.
class NetnsSet {
  public:
    NetnsSet();
    ~NetnsSet();
    NetnsSet(const NetnsSet&) = delete;
    NetnsSet& operator=(const NetnsSet&) = delete;

  protected:
    bool Add(const std::string& ns);
    // Runs a command in a namespace of this set; its exit status.
    int In(const std::string& ns, const std::string& cmd) const;
    // Loads nftables rules (nft -f) in a namespace of this set; nft's exit status.
    int Rules(const std::string& ns, const std::string& rules) const;
    std::string tag_;

  private:
    std::vector<std::string> made_;
};

// The namespaces of one test: a switch with the bridge, and nodes on it at 10.77.0.10 and
// up, each with its own end of a cable to the bridge. They go when the test ends.
class TestNet : public NetnsSet {
  public:
    // Makes the switch and n nodes; false (with why) when the machine does not let it.
    bool Make(int n, std::string& why);
    // Drops `percent` of the datagrams that reach node i, broadcasts included; false (with
    // why) when neither nftables nor netem is there to do it.
    bool DropIncoming(int i, int percent, std::string& why);
    // How many datagrams the drop rule of node i has dropped so far ("?" when unknown).
    std::string Dropped(int i) const;
    std::string Ns(int i) const { return tag_ + "n" + std::to_string(i); }
    static std::string Addr(int i) { return "10.77.0." + std::to_string(10 + i); }
    static std::string Broadcast() { return "10.77.0.255"; }
};

// Two homes on an internet of their own. An "internet" router joins three segments: the
// rendezvous server's (the server at 10.80.0.10) and one for the outside of each home
// router (10.80.1.2 and 10.80.2.2). Each home router hides its home (192.168.1.0/24 in both,
// as home routers ship) behind its outside address with nftables' masquerade and lets in
// only answers to what went out, as Linux-based home routers do; what is sent to the router
// itself it takes. The host lives at 192.168.1.2 behind the first, the player at 192.168.1.2
// behind the second; neither home has a default route, only one to the internet's
// 10.80.0.0/16, so that nothing leaves the test's network.
class HomesNet : public NetnsSet {
  public:
    // False (with why) when the machine does not let it (root, ip netns and nft are needed).
    bool Make(std::string& why);
    // The server's first notice of a join (9) to each address it tells is lost on its way out,
    // with any other it sends there in the half second after.
    bool DropFirstNotice(std::string& why);
    std::string Server() const { return tag_ + "srv"; }
    std::string Host() const { return tag_ + "host"; }
    std::string Player() const { return tag_ + "plr"; }
    static std::string ServerAddr() { return "10.80.0.10"; }
    static std::string HomeBroadcast() { return "192.168.1.255"; }
    // The connection tables of both home routers, to be shown when a join failed.
    std::string Connections() const;

  private:
    bool Cable(const std::string& a, const std::string& aEnd, const std::string& aAddr,
               const std::string& b, const std::string& bEnd, const std::string& bAddr);
};

// A program run in a namespace, its output kept in a file.
pid_t StartIn(const std::string& ns, const std::vector<std::string>& command,
              const std::string& log);
// The rendezvous server in node `server`, on port 5833, its files in dir; a moment later it
// answers.
pid_t StartRendezvous(const TestNet& net, int server, const std::string& dir);
// The same in the namespace ns at the address addr.
pid_t StartRendezvousIn(const std::string& ns, const std::string& addr, const std::string& dir);
// A player's storage folder dir/who with the settings of a returning player named `name`.
bool SeedPlayer(const std::string& dir, const std::string& who, const std::string& name);
// The command line of the app that plays dir/who.txt for `frames` frames in real time and
// leaves dir/who.dump (and the dumps its script asks for).
std::vector<std::string> AppCommand(const std::string& dir, const std::string& who,
                                    const std::string& serverAt, long frames, int rng,
                                    const std::string& broadcast = TestNet::Broadcast());

// Waits at most `seconds` for a program to end by itself: its exit status, else -1 (and it
// is stopped).
int WaitFor(pid_t pid, double seconds);

std::string ReadText(const std::string& path);
// The lines of a text that begin with `start`.
std::vector<std::string> LinesOf(const std::string& text, const std::string& start);
// A field of a dump line ("list" of "ObjDeck ... list=3,4 ..."), "" when absent.
std::string FieldOf(const std::string& line, const std::string& name);

// The window every app of these tests opens.
constexpr int NetnsW = 270, NetnsH = 480;

// Where a player's finger goes, found on a device of the same window in this process: the
// middle of what it taps.
struct Spots {
    float titleX = NetnsW / 2.0f, titleY = NetnsH / 2.0f;
    float menuX = 0, menuY = 0, handX = 0, handY = 0, hostX = 0, hostY = 0, joinX = 0, joinY = 0;
    float connectX = 0, connectY = 0, badgeX = 0, badgeY = 0;
    // The join menu's host-name button; the send-message button of a host's and of a
    // client's menu.
    float hostNameX = 0, hostNameY = 0, msgHostX = 0, msgHostY = 0, msgClientX = 0, msgClientY = 0;
    // The host menu's button that unlocks the table (locked, players may touch no card).
    float unlockX = 0, unlockY = 0;
    // A host's way to end the game: the manage button, "All Players", the disconnect button.
    float manageX = 0, manageY = 0, allX = 0, allY = 0, endX = 0, endY = 0;
    float popupX = NetnsW / 2.0f, popupY = NetnsH / 2.0f, yesX = 0, yesY = 0;
    // The starting table's deck, and the player's own hand once it has a seat.
    float deckX = 0, deckY = 0, ownHandX = 0, ownHandY = 0;
    // The flip icon from the middle of a card that was tapped.
    float flipDx = 0, flipDy = 0;
    // The join menu's watch button; the deal icon of the starting deck once it is tapped at a
    // table with a seat.
    float watchX = 0, watchY = 0, dealX = 0, dealY = 0;
    // The middles of the first slots of a list menu (players, manage, hand-over), in order.
    static constexpr int Slots = 6;
    float slotX[Slots] = {}, slotY[Slots] = {};
};
Spots FindSpots();

// One player's script: taps (a press and a release in one frame), drags, keys and dumps.
class Script {
  public:
    Script& Tap(long frame, float x, float y);
    // A press, a move in `steps` frames, and a release where it ended.
    Script& Drag(long frame, float x0, float y0, float x1, float y1, int steps);
    Script& Line(long frame, const std::string& what);
    bool Write(const std::string& path) const;
    // Written beside the path and renamed into place, for an app whose `follow` waits for it.
    bool Place(const std::string& path) const;

  private:
    std::ostringstream out_;
};

// A host's first steps, done by frame 740: the title tapped away, a seat of its own from the
// hand button, then the host button, the name it offers confirmed with Return, and the pop-up
// that says it hosts tapped away.
Script& HostWithASeat(Script& s, const Spots& at);

// Steering a running app from its dumps: the app's script dumps at a frame and then follows
// a file; the test reads the dump, aims at what it shows, and places the next touches.

// Waits at most `seconds` for a file; its text, "" when it never came.
std::string AwaitFile(const std::string& path, double seconds);

// What a dump says of its device's screen.
class DumpScreen {
  public:
    explicit DumpScreen(const std::string& dump);
    bool Ok() const { return ok_; }
    int W() const { return w_; }
    int H() const { return h_; }
    // Where a point of the table shows, in window pixels.
    std::pair<float, float> Of(double tx, double ty) const;
    // Where the thing of a dump line (a loose card or a deck) shows.
    std::pair<float, float> OfLine(const std::string& line) const;
    bool Inside(std::pair<float, float> p, float margin) const;

  private:
    rt::ViewMap map_;
    int w_ = 0, h_ = 0;
    bool ok_ = false;
};

// What two devices must agree on, from a dump: each loose card's number, face, place, angle,
// NetId and Valid, in the order they stack; each deck's place, angle, face, NetId, Valid and
// cards from the bottom up; each hand's seat, owner, face, PIN flag and how many cards it
// holds; and the card numbers held in hands, all together.
//
// Places are compared in whole table units: the network carries them so, and the device
// where a card was moved keeps the fraction its finger left.
//
// Left out: depths (only the order they make shows on the screen), state (whether a card is
// selected is each player's own), the hands' places and angles and the view (each player
// sees the table turned to his own seat), hand cards' places (they fan out where their hand
// lies on that device), which hand holds which card number (a hand card's line does not
// name its hand; the counts per seat and the numbers held together stand for it), and
// everything that is not the table (menus, the badge, player rows with each device's own
// message counters).
std::vector<std::string> NetTableOf(const std::string& dump);
