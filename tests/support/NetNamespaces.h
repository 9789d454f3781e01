#pragma once
// Real apps on a network of their own: network namespaces joined by one bridge in a
// namespace that leads nowhere, the programs run in them, and the scripts of touches that
// drive them through the menus. Making namespaces needs root.

#include <sys/types.h>

#include <sstream>
#include <string>
#include <vector>

// Runs a shell command quietly; its exit status.
int NetnsSh(const std::string& cmd);

// The namespaces of one test: a switch with the bridge, and nodes on it at 10.77.0.10 and
// up, each with its own end of a cable to the bridge. They go when the test ends.
class TestNet {
  public:
    TestNet();
    ~TestNet();
    TestNet(const TestNet&) = delete;
    TestNet& operator=(const TestNet&) = delete;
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

  private:
    bool Add(const std::string& ns);
    std::string tag_;
    std::vector<std::string> made_;
};

// A program run in a namespace, its output kept in a file.
pid_t StartIn(const std::string& ns, const std::vector<std::string>& command,
              const std::string& log);
// The rendezvous server in node `server`, on port 5833, its files in dir; a moment later it
// answers.
pid_t StartRendezvous(const TestNet& net, int server, const std::string& dir);
// A player's storage folder dir/who with the settings of a returning player named `name`.
bool SeedPlayer(const std::string& dir, const std::string& who, const std::string& name);
// The command line of the app that plays dir/who.txt for `frames` frames in real time and
// leaves dir/who.dump (and the dumps its script asks for).
std::vector<std::string> AppCommand(const std::string& dir, const std::string& who,
                                    const std::string& serverAt, long frames, int rng);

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
    // A host's way to end the game: the manage button, "All Players", the disconnect button.
    float manageX = 0, manageY = 0, allX = 0, allY = 0, endX = 0, endY = 0;
    float popupX = NetnsW / 2.0f, popupY = NetnsH / 2.0f, yesX = 0, yesY = 0;
    // The starting table's deck, and the player's own hand once it has a seat.
    float deckX = 0, deckY = 0, ownHandX = 0, ownHandY = 0;
    // The flip icon from the middle of a card that was tapped.
    float flipDx = 0, flipDy = 0;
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

  private:
    std::ostringstream out_;
};
