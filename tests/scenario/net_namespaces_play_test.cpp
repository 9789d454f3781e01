// Four real apps play one game through links that lose a fifth of their datagrams. Each
// `tavlio --headless --realtime --script` runs in a network namespace of its own, with the
// rendezvous server in a fifth, all on one bridge. The host takes a seat, hosts and unlocks
// the table; three players find it by its casts and join through the menus. Then every node
// starts dropping 20% of the datagrams it is sent, and each device plays random touches for
// most of a minute, aimed as a player looks before he touches: every step the app dumps its
// state, the test reads where the deck, the loose cards and the hands lie on that device's
// screen, and hands the app its next touches (cards drawn from the deck, moved, laid back on
// the deck, flipped from their icon, put into the player's own hand and taken out again).
// After a quiet while the four dumps must show one table, with cards in at least three hands
// and on the table.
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
constexpr long MenuOpen = Joined + 50;  // the host's menu, open: its lock button says the lock
constexpr long PlayFrom = Joined + 150;
constexpr long Step = 45;            // a look and a touch every 0.75 s
constexpr long Steps = 3300 / Step;  // 55 seconds of play
constexpr long PlayTo = PlayFrom + Steps * Step;
// Then 20 seconds without a touch, for what was lost to be sent again.
constexpr long EndFrame = PlayTo + 1200;

using Point = std::pair<float, float>;

float Apart(Point a, Point b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

// One device's random play, made from its seed: each step looks at the device's dump and
// aims at what lies on its screen.
class AimedPlay {
  public:
    AimedPlay(const Spots& at, std::string name, uint64_t seed, bool dealer = false)
        : at_(at), name_(std::move(name)), rng_(seed), dealer_(dealer) {}

    // The touches of one step (frames from 0), from the dump taken just before it. In the
    // last steps the dealer only lays cards off the deck and the others rest, so that the
    // game ends with cards loose on the table, whatever the players took before.
    void Next(const std::string& dump, bool late, bool last, Script& s) {
        const DumpScreen screen(dump);
        if (!screen.Ok()) return;
        Look(dump, screen);
        // A drag that starts on nothing pans the view, so a player's view drifts: one who can
        // touch nothing, and the dealer near the end, pan the deck back to the middle when it
        // has gone off the screen (or under a hand), so that the steps find it again.
        if (!deck_ && seenDeck_ && (loose_.empty() || (dealer_ && late))) {
            if (const auto from = Bare()) {
                const float tx = from->first + w_ / 2 - seenDeck_->first;
                const float ty = from->second + h_ / 2 - seenDeck_->second;
                s.Drag(0, from->first, from->second, std::clamp(tx, 20.0f, w_ - 20),
                       std::clamp(ty, 20.0f, h_ - 20), 12);
            }
            return;
        }
        if (last) {
            if (dealer_ && deck_) Drag(s, *deck_);
            return;
        }
        const int pick = Int(0, 99);
        const bool few = loose_.size() < 3;
        if (late) {
            // The last steps fill this player's hand a little and leave cards on the table.
            if (ownCards_ < 2 && !loose_.empty()) return Into(s, loose_[Int(0, Last(loose_))]);
            if (few && deck_) return Drag(s, *deck_);
        }
        if (deck_ && (pick < 30 || loose_.empty()) && loose_.size() < 10) return Drag(s, *deck_);
        if (loose_.empty()) return;
        const Point card = loose_[Int(0, Last(loose_))];
        if (pick < 45) return Drag(s, card);
        if (pick < 58) {
            // A tap shows the card's icons, the flip icon turns it, and a tap on the bare
            // table puts the icons away again.
            s.Tap(0, card.first, card.second);
            s.Tap(20, card.first + at_.flipDx, card.second + at_.flipDy);
            if (const auto q = Bare()) s.Tap(40, q->first, q->second);
            return;
        }
        if (pick < 82 && ownCards_ < 6) return Into(s, card);
        if (pick < 92 && ownCard_) return Drag(s, *ownCard_);
        if (deck_ && !few) s.Drag(0, card.first, card.second, deck_->first, deck_->second, 12);
    }

  private:
    static int Last(const std::vector<Point>& v) { return static_cast<int>(v.size()) - 1; }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Where the deck, the loose cards this device can touch, its own hand and a card in it
    // lie on the screen. Things near a hand are left alone (a press there takes the hand),
    // as are things in flight (hidden while their move plays).
    void Look(const std::string& dump, const DumpScreen& screen) {
        hands_.clear();
        loose_.clear();
        things_.clear();
        deck_.reset();
        seenDeck_.reset();
        ownCard_.reset();
        ownCards_ = 0;
        std::optional<Point> own;
        for (const std::string& l : LinesOf(dump, "ObjHand ")) {
            const Point p{std::stof(FieldOf(l, "x")), std::stof(FieldOf(l, "y"))};
            hands_.push_back(p);
            if (FieldOf(l, "name") == name_) {
                own = p;
                ownCards_ = std::stoi(FieldOf(l, "cards"));
            }
        }
        own_ = own;
        // The undo chip that stands a few seconds after a move takes a press on it.
        std::vector<Point> chips;
        for (const std::string& l : LinesOf(dump, "ObjUndoChip ")) {
            chips.push_back({std::stof(FieldOf(l, "x")), std::stof(FieldOf(l, "y"))});
            things_.push_back(chips.back());
        }
        auto touchable = [&](Point p) {
            if (!screen.Inside(p, 40)) return false;
            for (const Point& h : hands_)
                if (Apart(p, h) < 85) return false;
            for (const Point& c : chips)
                if (Apart(p, c) < 85) return false;
            return true;
        };
        for (const std::string& l : LinesOf(dump, "ObjDeck ")) {
            const Point p = screen.OfLine(l);
            things_.push_back(p);
            if (FieldOf(l, "visible") != "1" || FieldOf(l, "valid") != "1" ||
                std::stoi(FieldOf(l, "cards")) == 0)
                continue;
            if (!seenDeck_) seenDeck_ = p;
            if (!deck_ && touchable(p)) deck_ = p;
        }
        for (const std::string& l : LinesOf(dump, "ObjCard ")) {
            const Point p = screen.OfLine(l);
            things_.push_back(p);
            if (FieldOf(l, "visible") == "1" && touchable(p) && (!deck_ || Apart(p, *deck_) > 30))
                loose_.push_back(p);
        }
        // A card of this player's own hand: the hand card nearest to it.
        if (own)
            for (const std::string& l : LinesOf(dump, "ObjHandCard ")) {
                const Point p{std::stof(FieldOf(l, "x")), std::stof(FieldOf(l, "y"))};
                if (FieldOf(l, "visible") == "1" && Apart(p, *own) < 70 &&
                    (!ownCard_ || Apart(p, *own) < Apart(*ownCard_, *own)))
                    ownCard_ = p;
            }
        w_ = static_cast<float>(screen.W());
        h_ = static_cast<float>(screen.H());
    }

    // A bare point of the table, away from everything and from the hands and the menu.
    std::optional<Point> Bare() {
        for (int tries = 0; tries < 50; ++tries) {
            const Point p{static_cast<float>(Int(50, static_cast<int>(w_) - 50)),
                          static_cast<float>(Int(110, static_cast<int>(h_) - 110))};
            bool bare = true;
            for (const Point& t : things_) bare = bare && Apart(p, t) > 55;
            for (const Point& h : hands_) bare = bare && Apart(p, h) > 95;
            if (bare) return p;
        }
        return std::nullopt;
    }

    void Drag(Script& s, Point from) {
        if (const auto to = Bare()) s.Drag(0, from.first, from.second, to->first, to->second, 12);
    }

    void Into(Script& s, Point card) {
        if (own_) s.Drag(0, card.first, card.second, own_->first, own_->second - 4, 12);
    }

    const Spots& at_;
    std::string name_;
    std::mt19937_64 rng_;
    bool dealer_;
    std::vector<Point> hands_, loose_, things_;
    std::optional<Point> deck_, seenDeck_, own_, ownCard_;
    int ownCards_ = 0;
    float w_ = NetnsW, h_ = NetnsH;
};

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

    // The host: a seat of its own, then hosting, and the table unlocked for the players; each
    // player's question answered from the badge with Yes; a dump once all are in; then its
    // own play.
    Script hostScript;
    hostScript.Tap(30, at.titleX, at.titleY)
        .Tap(200, at.menuX, at.menuY)
        .Tap(250, at.handX, at.handY)
        .Tap(340, at.menuX, at.menuY)
        .Tap(390, at.hostX, at.hostY)
        .Line(560, "key return")
        .Tap(HostingDone, at.popupX, at.popupY)
        .Tap(HostingDone + 40, at.menuX, at.menuY)
        .Tap(HostingDone + 90, at.unlockX, at.unlockY);
    // Every step of play: a dump, and the touches the test places from it.
    auto steps = [&](Script& s, const std::string& who) {
        for (long k = 0; k < Steps; ++k) {
            const long f = PlayFrom + k * Step;
            s.Line(f, "dump").Line(f + 1,
                                   "follow " + dir + "/" + who + ".step." + std::to_string(f));
        }
    };
    for (size_t i = 0; i < players.size(); ++i) {
        const long asked = FirstJoin + static_cast<long>(i) * JoinGap + AnswerAfter;
        hostScript.Tap(asked, at.badgeX, at.badgeY).Tap(asked + 60, at.yesX, at.yesY);
    }
    // Once all are in, the host opens the menu again: the test reads from the lock button
    // whether the table is unlocked, unlocks it if not, and closes the menu.
    hostScript.Line(Joined, "dump")
        .Tap(Joined + 10, at.menuX, at.menuY)
        .Line(MenuOpen, "dump")
        .Line(MenuOpen + 1, "follow " + dir + "/host.unlock");
    steps(hostScript, "host");
    ASSERT_TRUE(hostScript.Write(dir + "/host.txt"));
    for (size_t i = 0; i < players.size(); ++i) {
        const long start = FirstJoin + static_cast<long>(i) * JoinGap;
        Script s;
        s.Tap(30, at.titleX, at.titleY)
            .Tap(start, at.menuX, at.menuY)
            .Tap(start + 50, at.joinX, at.joinY)
            .Tap(start + 200, at.connectX, at.connectY);
        steps(s, players[i]);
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

    // The players can move the table's cards only once the host has unlocked it.
    const std::string menu = AwaitFile(dir + "/host.dump." + std::to_string(MenuOpen), 30);
    ASSERT_FALSE(LinesOf(menu, "ObjMenuBg ").empty()) << "the host never dumped its open menu";
    const bool locked = !LinesOf(menu, "ObjButtonLockTable ").empty();
    ASSERT_TRUE(locked || !LinesOf(menu, "ObjButtonUnlockTable ").empty())
        << "the host's menu shows no lock button:\n"
        << menu;
    Script unlock;
    if (locked) {
        std::printf("  the host's table was still locked once all were in: unlocked now\n");
        unlock.Tap(0, at.unlockX, at.unlockY);  // which closes the menu
    } else {
        unlock.Line(0, "key back");
    }
    ASSERT_TRUE(unlock.Place(dir + "/host.unlock"));

    // The play: each device's dump of a step is read as soon as it is there, and the touches
    // aimed from it go where its script follows. The apps' frames drift apart (a slow frame
    // is not made up), so every device is watched at once: waiting for one device's dump
    // would hold back the touches of the devices ahead of it. A step placed once the device
    // has dumped its next one comes too late: its script follows the next file by then.
    std::vector<AimedPlay> plays;
    plays.emplace_back(at, "Ann", 21, true);
    for (size_t i = 0; i < players.size(); ++i) plays.emplace_back(at, players[i], 22 + i);
    int aimed = 0, late = 0;
    for (long k = 0; k < Steps; ++k) {
        const long f = PlayFrom + k * Step;
        std::vector<bool> placed(apps.size(), false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (size_t left = apps.size(); left > 0 && std::chrono::steady_clock::now() < until;) {
            for (size_t d = 0; d < apps.size(); ++d) {
                const std::string base = dir + "/" + apps[d].first;
                if (placed[d] || !std::filesystem::exists(base + ".dump." + std::to_string(f)))
                    continue;
                placed[d] = true;
                --left;
                Script next;
                plays[d].Next(ReadText(base + ".dump." + std::to_string(f)), k >= Steps - 8,
                              k >= Steps - 2, next);
                ASSERT_TRUE(next.Place(base + ".step." + std::to_string(f)));
                ++aimed;
                if (std::filesystem::exists(base + ".dump." + std::to_string(f + Step))) ++late;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_EQ(aimed, Steps * static_cast<long>(apps.size())) << "some steps never dumped";
    std::printf("  %d of %d steps placed too late to be played\n", late, aimed);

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

    const std::vector<std::string> want = NetTableOf(ReadText(dir + "/host.dump"));
    std::map<std::string, int> kinds;
    for (const std::string& l : want) ++kinds[l.substr(0, l.find(' '))];
    std::printf("  the host's table: %d loose cards, %d decks, %d hands; %s\n", kinds["card"],
                kinds["deck"], kinds["hand"], want.back().c_str());
    // The play did happen: cards left the deck and lie loose on the table, and at least
    // three players hold cards.
    EXPECT_GT(kinds["card"], 0);
    EXPECT_EQ(kinds["hand"], 4);
    int holding = 0;
    std::string hands;
    for (const std::string& l : want)
        if (l.rfind("hand ", 0) == 0) {
            hands += "\n  " + l;
            if (l.find(" cards=0") == std::string::npos) ++holding;
        }
    EXPECT_GE(holding, 3) << hands << "\n  (" << late << " steps came too late to be played)";
    for (const std::string& p : players) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(SameNetTable(NetTableOf(ReadText(dir + "/" + p + ".dump")), want));
    }
    if (HasFailure())
        std::printf("the apps' files are kept in %s\n", dir.c_str());
    else
        RemoveTree(dir);
}
