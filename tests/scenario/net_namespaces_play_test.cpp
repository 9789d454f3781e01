// Four real apps play one game through links that lose a fifth of their datagrams. Each
// `tavlio --headless --realtime --script` runs in a network namespace of its own, with the
// rendezvous server in a fifth, all on one bridge. The host takes a seat and hosts; three
// players find it by its casts and join through the menus. Then every node starts dropping
// 20% of the datagrams it is sent, and each device plays its own random touches, made from
// a seed, for most of a minute: cards drawn from the deck, moved, laid back on the deck,
// flipped from their icon, put into the player's hand and taken out again. After a quiet
// while the four dumps must show one table.
//
// Making namespaces needs root; elsewhere the test says so and is skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/NetNamespaces.h"
#include "tests/support/TestDevice.h"

namespace {

// The script's timeline, in frames of each app (they start together and run in real time).
constexpr long HostingDone = 740;  // the host hosts, its pop-up tapped away
constexpr long FirstJoin = 840;    // players press join 480 frames apart
constexpr long JoinGap = 480;
constexpr long AnswerAfter = 380;  // the host opens a player's question this much later
constexpr long Joined = FirstJoin + 3 * JoinGap + 120;  // the host's dump: everyone is in
constexpr long PlayFrom = Joined + 120;
constexpr long PlayTo = PlayFrom + 3300;  // 55 seconds of touches
// Then 20 seconds without a touch, for what was lost to be sent again.
constexpr long EndFrame = PlayTo + 1200;

using Point = std::pair<float, float>;

// One device's random play, generated from its seed. The script cannot see the table, so
// every drag starts where something surely lies: the deck in the middle, the player's own
// hand at the bottom edge once it holds a card, or the card this device laid down in its
// last action (another player may have taken it since, as in a real game). A drag that
// starts on the bare table would pan the view and leave every later touch off its mark.
class RandomPlay {
  public:
    RandomPlay(const Spots& at, uint64_t seed) : at_(at), rng_(seed) {}

    void Into(Script& s) {
        const float handX = at_.ownHandX, handY = at_.ownHandY - 12;
        for (long f = PlayFrom + Int(0, 40); f < PlayTo - 90; f += 40 + Int(0, 40)) {
            const int pick = Int(0, 99);
            const bool fresh = laid_.has_value();
            if (pick < 25 || (!fresh && pick < 60)) {
                const Point p = Free();
                s.Drag(f, at_.deckX, at_.deckY, p.first, p.second, 12);
                laid_ = p;
                continue;
            }
            if (pick < 40 && fresh) {
                const Point q = Free();
                s.Drag(f, laid_->first, laid_->second, q.first, q.second, 12);
                laid_ = q;
                continue;
            }
            if (pick < 55 && fresh) {
                // A tap shows the card's icons, the flip icon turns it, and a tap on the
                // bare table puts the icons away again.
                s.Tap(f, laid_->first, laid_->second);
                s.Tap(f + 20, laid_->first + at_.flipDx, laid_->second + at_.flipDy);
                const Point q = Free();
                s.Tap(f + 40, q.first, q.second);
                continue;
            }
            if (pick < 74) {
                // Into the hand: the card just laid, else one straight from the deck.
                const Point from = fresh ? *laid_ : Point{at_.deckX, at_.deckY};
                s.Drag(f, from.first, from.second, handX, handY + 8, 12);
                ++inHand_;
            } else if (pick < 82 && inHand_ > 0) {
                const Point q = Free();
                s.Drag(f, handX, handY, q.first, q.second, 12);
                --inHand_;
                laid_ = q;
                continue;
            } else if (pick < 92 && fresh) {
                s.Drag(f, laid_->first, laid_->second, at_.deckX, at_.deckY, 12);
            } else {
                const Point q = Free();
                s.Tap(f, q.first, q.second);
            }
            laid_.reset();
        }
    }

  private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // A point of the table away from the deck, the hands along the edges and the menu.
    Point Free() {
        for (;;) {
            const float x = static_cast<float>(Int(45, NetnsW - 45));
            const float y = static_cast<float>(Int(140, NetnsH - 150));
            if (std::hypot(x - at_.deckX, y - at_.deckY) > 60) return {x, y};
        }
    }

    const Spots& at_;
    std::mt19937_64 rng_;
    std::optional<Point> laid_;
    int inHand_ = 0;
};

// What two devices must agree on, taken from a dump: each loose card's number, face,
// place, angle, NetId and Valid, in the order they stack; each deck's place, angle, face,
// NetId, Valid and cards from the bottom up; each hand's seat, owner, face and how many
// cards it holds; and the card numbers held in hands, all together.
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
std::string Whole(const std::string& line, const std::string& name) {
    return std::to_string(std::lround(std::stod(FieldOf(line, name))));
}

std::vector<std::string> TableOf(const std::string& dump) {
    std::vector<std::pair<double, std::string>> cards;
    for (const std::string& l : LinesOf(dump, "ObjCard "))
        cards.emplace_back(std::stod(FieldOf(l, "depth")),
                           "card " + FieldOf(l, "card") + " facing=" + FieldOf(l, "facing") +
                               " at " + Whole(l, "x") + "," + Whole(l, "y") +
                               " angle=" + FieldOf(l, "angle") + " netid=" + FieldOf(l, "netid") +
                               " valid=" + FieldOf(l, "valid"));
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
    std::sort(held.begin(), held.end());
    std::string numbers = "held in hands:";
    for (int n : held) numbers += " " + std::to_string(n);
    out.push_back(numbers);
    return out;
}

}  // namespace

TEST(NetNamespaces, FourAppsPlayingThroughLossyLinksEndWithOneTable) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "makes network namespaces, which needs root: run the suite as root to "
                        "include this test";
    TestNet net;
    std::string why;
    if (!net.Make(5, why)) GTEST_SKIP() << why << " (it makes them as root with ip netns)";

    const Spots at = FindSpots();
    ASSERT_NE(at.flipDx, 0.0f) << "a tapped card showed no flip icon";
    const std::string dir = MakeTempFolder("netnsplay");
    const int server = 0, host = 1;
    const std::string nobody = "10.77.0.99:5833";
    const std::string served = TestNet::Addr(server) + ":5833";
    const std::vector<std::string> players = {"Bo", "Cy", "Di"};

    // The host: a seat of its own, then hosting; each player's question answered from the
    // badge with Yes; a dump once all are in; then its own play.
    Script hostScript;
    hostScript.Tap(30, at.titleX, at.titleY)
        .Tap(200, at.menuX, at.menuY)
        .Tap(250, at.handX, at.handY)
        .Tap(340, at.menuX, at.menuY)
        .Tap(390, at.hostX, at.hostY)
        .Line(560, "key return")
        .Tap(HostingDone, at.popupX, at.popupY);
    for (size_t i = 0; i < players.size(); ++i) {
        const long asked = FirstJoin + static_cast<long>(i) * JoinGap + AnswerAfter;
        hostScript.Tap(asked, at.badgeX, at.badgeY).Tap(asked + 60, at.yesX, at.yesY);
    }
    hostScript.Line(Joined, "dump");
    RandomPlay(at, 21).Into(hostScript);
    ASSERT_TRUE(hostScript.Write(dir + "/host.txt"));
    for (size_t i = 0; i < players.size(); ++i) {
        const long start = FirstJoin + static_cast<long>(i) * JoinGap;
        Script s;
        s.Tap(30, at.titleX, at.titleY)
            .Tap(start, at.menuX, at.menuY)
            .Tap(start + 50, at.joinX, at.joinY)
            .Tap(start + 200, at.connectX, at.connectY);
        RandomPlay(at, 22 + i).Into(s);
        ASSERT_TRUE(s.Write(dir + "/" + players[i] + ".txt"));
    }

    ASSERT_TRUE(SeedPlayer(dir, "host", "Ann"));
    for (const std::string& p : players) ASSERT_TRUE(SeedPlayer(dir, p, p));

    const pid_t rendezvous = StartRendezvous(net, server, dir);
    std::vector<std::pair<std::string, pid_t>> apps;
    apps.emplace_back("host", StartIn(net.Ns(host), AppCommand(dir, "host", served, EndFrame, 11),
                                      dir + "/host.log"));
    for (size_t i = 0; i < players.size(); ++i)
        apps.emplace_back(players[i], StartIn(net.Ns(2 + static_cast<int>(i)),
                                              AppCommand(dir, players[i], nobody, EndFrame,
                                                         12 + static_cast<int>(i)),
                                              dir + "/" + players[i] + ".log"));

    // The players join over whole links; the loss starts once the host's dump says all are
    // in, before the first touch of play.
    const std::string joinedDump = dir + "/host.dump." + std::to_string(Joined);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Joined / 60 + 60);
    while (!std::filesystem::exists(joinedDump) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool lossy = true;
    for (int i = 0; i < 2 + static_cast<int>(players.size()) && lossy; ++i)
        lossy = net.DropIncoming(i, 20, why);

    int exits = 0;
    const double limit = EndFrame / 60.0 + 60;
    for (auto& [who, pid] : apps) {
        const int rc = WaitFor(pid, limit);
        exits |= rc;
        EXPECT_EQ(rc, 0) << who << ":\n" << ReadText(dir + "/" + who + ".log");
    }
    ::kill(rendezvous, SIGTERM);
    WaitFor(rendezvous, 10);
    if (!lossy) {
        RemoveTree(dir);
        GTEST_SKIP() << why;
    }
    for (int i = 1; i < 2 + static_cast<int>(players.size()); ++i)
        std::printf("  %s dropped %s datagrams\n", apps[static_cast<size_t>(i - 1)].first.c_str(),
                    net.Dropped(i).c_str());
    ASSERT_EQ(exits, 0);

    const std::string joined = ReadText(joinedDump);
    ASSERT_EQ(LinesOf(joined, "player ").size(), 4u) << "not everyone joined:\n" << joined;

    const std::vector<std::string> want = TableOf(ReadText(dir + "/host.dump"));
    std::map<std::string, int> kinds;
    for (const std::string& l : want) ++kinds[l.substr(0, l.find(' '))];
    std::printf("  the host's table: %d loose cards, %d decks, %d hands; %s\n", kinds["card"],
                kinds["deck"], kinds["hand"], want.back().c_str());
    // The play did happen: cards left the deck and lie loose on the table.
    EXPECT_GT(kinds["card"], 0);
    EXPECT_EQ(kinds["hand"], 4);
    for (const std::string& p : players) {
        SCOPED_TRACE(p);
        EXPECT_EQ(TableOf(ReadText(dir + "/" + p + ".dump")), want);
    }
    if (HasFailure())
        std::printf("the apps' files are kept in %s\n", dir.c_str());
    else
        RemoveTree(dir);
}
