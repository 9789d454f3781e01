// A table played through touches comes back as it was when the app starts again on the
// same storage: on a second test device, with the real app run twice, after a save cut off
// part-way and after the app was killed right after a drop.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/Dump.h"
#include "game/Text.h"
#include "input/Icons.h"
#include "runtime/MapFile.h"
#include "shell/Start.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TestDevice.h"
#include "ui/Popup.h"

namespace {

namespace fs = std::filesystem;

// The lines of a state dump that describe the table's things, sorted: a restart builds
// them in another order (cards, then decks, then hands), so the order of the lines is not
// part of what must come back. The order inside each hand is checked on its own. The
// network identities are the instances' ids, which a restart gives anew.
std::vector<std::string> TableLines(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        for (const char* kind : {"ObjCard ", "ObjDeck ", "ObjHand ", "ObjHandCard "})
            if (line.rfind(kind, 0) == 0) out.push_back(WithoutDumpField(line, " netid="));
        if (line.rfind("table ", 0) == 0) out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What a player sees of the table: its things, each hand's cards in order, the players
// and the size of the table and of the view.
struct Seen {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> hands;  // by seat
    std::vector<std::vector<std::string>> players;
    double viewW = 0, viewH = 0;
};

Seen See(Game& g) {
    Seen s;
    s.lines = TableLines(ScrDumpState(g));
    for (int seat = 1; seat <= g.Count<ObjHand>(); ++seat) {
        std::vector<int> cards;
        if (const ObjHand* h = ScrFindHand(g, seat))
            for (rt::InstId id : h->CardList)
                if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) cards.push_back(c->ImgNum);
        s.hands.push_back(cards);
    }
    for (int y = 0; y < g.PGrid.Height(); ++y) {
        std::vector<std::string> row;
        for (int x = 0; x < g.PGrid.Width(); ++x)
            if (x != PCol::ClientMsgNum) row.push_back(g.PGrid.Get(x, y).Text());
        s.players.push_back(row);
    }
    s.viewW = g.TableView.w;
    s.viewH = g.TableView.h;
    return s;
}

void ExpectSame(const Seen& before, const Seen& after) {
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(after.hands, before.hands);
    EXPECT_EQ(after.players, before.players);
    EXPECT_DOUBLE_EQ(after.viewW, before.viewW);
    EXPECT_DOUBLE_EQ(after.viewH, before.viewH);
}

// Resizes the table by dragging the resize handle to the table point (w, h). The handle
// is made as the resize menu button makes it; the drag and its release are touches.
void ResizeTable(TestDevice& d, double w, double h) {
    ObjIconResizer& r = ScrCreateResizer(d.G());
    d.Frames(1);
    const auto to = d.OnScreen(w, h);
    d.Press(static_cast<float>(r.x), static_cast<float>(r.y));
    d.MoveTo(to[0], to[1], 10);
    d.Release();
    d.Frames(2);
}

// Pulls the top card off the deck and drops it at the window point (x, y).
void PullCardTo(TestDevice& d, const ObjDeck& deck, float x, float y) {
    const auto at = d.OnScreen(deck.x, deck.y);
    d.Press(at[0], at[1]);
    d.MoveTo(x, y);
    d.Release();
    d.Frames(2);
}

TEST(Restart, APlayedTableComesBackOnTheNextStart) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}, {"MyName", "Me"}};
    TestDevice a(o);
    a.GoToTable();
    Game& g = a.G();
    ASSERT_EQ(g.Count<ObjDeck>(), 1);
    ObjDeck& pack = *g.First<ObjDeck>();

    // Two seats (as the add-hand button makes them), then cards pulled off the pack: three
    // onto the table, three into my hand, two into the other player's.
    ObjHand& mine = ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me");
    ObjHand& theirs = ScrAddHand(g, 22, "Bo");
    a.Frames(40);
    for (int i = 0; i < 3; ++i) {
        const auto p = a.OnScreen(pack.x - 120 + 110 * i, pack.y - 150 + 20 * i);
        PullCardTo(a, pack, p[0], p[1]);
    }
    for (int i = 0; i < 3; ++i)
        PullCardTo(a, pack, static_cast<float>(mine.x), static_cast<float>(mine.y));
    for (int i = 0; i < 2; ++i)
        PullCardTo(a, pack, static_cast<float>(theirs.x), static_cast<float>(theirs.y));
    ASSERT_EQ(mine.CardList.Size(), 3);
    ASSERT_EQ(theirs.CardList.Size(), 2);
    ASSERT_EQ(g.Count<ObjCard>(), 3);

    // A second pile beside the pack (as a layout lays one out), and the pack moved whole:
    // a long press picks it up, a drag carries it.
    ScrCreateDeck(g, pack.x + 150, pack.y + 150, {52, 13, 26});
    const auto at = a.OnScreen(pack.x, pack.y);
    a.LongPress(at[0], at[1], 0.6);
    a.DragTable(pack.x, pack.y, pack.x - 100, pack.y + 120);
    a.Frames(2);

    // A bigger table, resized by its handle; a tap elsewhere ends the resize.
    ResizeTable(a, 1500, 1100);
    EXPECT_NEAR(g.TableW, 1500, 2);
    EXPECT_NEAR(g.TableH, 1100, 2);
    a.Tap(20, static_cast<float>(g.WinH / 2));
    a.Frames(60);
    const Seen before = See(g);
    ASSERT_EQ(before.hands.size(), 2u);
    ASSERT_EQ(before.hands[0].size(), 3u);

    // Another launch on a copy of this device's storage, with another seed so that a fresh
    // pack would not pass for the old one.
    TestDeviceOptions o2;
    o2.seedFolder = a.Folder();
    o2.seed = o.seed + 1;
    TestDevice b(o2);
    b.GoToTable();
    b.Frames(60);
    SCOPED_TRACE("the second start");
    ExpectSame(before, See(b.G()));
    EXPECT_EQ(b.G().MyHand, 1);
    EXPECT_DOUBLE_EQ(b.G().TableView.x, (g.TableW - before.viewW) / 2);
    EXPECT_TRUE(b.G().Reports.empty());
}

// The temporary file of a save that was cut off at any byte, next to the previous
// autosave: the next start shows the previous table and is told of no damage.
TEST(Restart, ASaveCutOffAtAnyByteLeavesThePreviousTable) {
    TestDevice d;
    d.GoToEmptyTable();
    Game& g = d.G();
    ScrCreateDeck(g, 300, 300, {3, 1, 4, 1, 5});
    g.Create<ObjCard>(200, 250).ImgNum = 9;
    ScrSaveTable(g);
    d.Frames(1);
    const Seen previous = See(g);

    // The save that is cut off: one card more.
    g.Create<ObjCard>(420, 260).ImgNum = 26;
    const std::vector<uint8_t> next = rt::EncodeMapFile(ScrTableToMap(g));
    const fs::path tmp = fs::path(d.Folder()) / ".Autosave.Tavlio.tmp-4f2a1c";
    for (size_t cut = 0; cut <= next.size(); ++cut) {
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(next.data()), static_cast<std::streamsize>(cut));
        }
        ScrLoadTable(g);
        const Seen now = See(g);
        if (now.lines != previous.lines || !g.Reports.empty()) {
            ADD_FAILURE() << "cut after " << cut << " of " << next.size() << " bytes";
            break;
        }
    }
    fs::remove(tmp);

    // The same file cut off in place of the autosave itself (not something a save does,
    // but a disk can): refused, kept aside and a fresh pack laid out, at every cut.
    for (size_t cut = 0; cut < next.size(); cut += 97) {
        SCOPED_TRACE(cut);
        {
            std::ofstream f(fs::path(d.Folder()) / AutosaveFile,
                            std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(next.data()), static_cast<std::streamsize>(cut));
        }
        const size_t reports = g.Reports.size();
        ScrLoadTable(g);
        EXPECT_EQ(g.Reports.size(), reports + 1);
        EXPECT_EQ(g.Count<ObjCard>(), 0);
        ASSERT_EQ(g.Count<ObjDeck>(), 1);
        EXPECT_EQ(g.First<ObjDeck>()->Size(), 52);
    }
}

// A saved table that is not one (here: cut off in the middle) met at start-up: the player
// is told, the bytes are kept aside as they were, a fresh pack is laid out, and the first
// release saves a new table beside the one kept.
TEST(Restart, ADamagedSaveAtStartUpIsKeptAsideAndAFreshPackLaidOut) {
    TestDevice a;
    a.GoToEmptyTable();
    a.G().Create<ObjCard>(300, 300).ImgNum = 17;
    ScrSaveTable(a.G());
    a.G().FlushSaves();
    std::vector<uint8_t> bytes = a.G().Files.Load(AutosaveFile).value_or(std::vector<uint8_t>{});
    ASSERT_GT(bytes.size(), 40u);
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(a.G().Files.Save(AutosaveFile, bytes));

    TestDeviceOptions o;
    o.seedFolder = a.Folder();
    o.settings = {{"Tutorial", 1}};
    TestDevice b(o);
    b.GoToTable();
    Game& g = b.G();
    ASSERT_EQ(g.Reports.size(), 1u);
    EXPECT_NE(g.Reports[0].find("set aside"), std::string::npos) << g.Reports[0];
    EXPECT_EQ(g.Count<ObjCard>(), 0);
    ASSERT_EQ(g.Count<ObjDeck>(), 1);
    EXPECT_EQ(g.First<ObjDeck>()->Size(), 52);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(b.Folder()))
        if (e.path().filename().string().rfind(".Autosave.Tavlio.damaged-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    const std::vector<uint8_t> keptBytes((std::istreambuf_iterator<char>(kept)),
                                         std::istreambuf_iterator<char>());
    EXPECT_EQ(keptBytes, bytes);

    // The player is told, on the screen, once: a tap takes the message away.
    b.Frames(60);
    const ObjPopupParent* told = ScrPopupShown(g);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->MyText, ScrTextSplitLines(TableKeptAsideText));
    b.Tap(static_cast<float>(g.WinW / 2), static_cast<float>(g.WinH / 2));
    b.Frames(30);
    EXPECT_EQ(ScrPopupShown(g), nullptr);

    b.TapTable(100, 100);
    EXPECT_EQ(g.Files.LoadMap(AutosaveFile).status, rt::MapFileStatus::Ok);
    EXPECT_TRUE(fs::exists(aside[0]));

    // The next start finds the new table and has nothing to tell.
    TestDeviceOptions o3;
    o3.seedFolder = b.Folder();
    TestDevice c(o3);
    c.GoToTable();
    c.Frames(60);
    EXPECT_EQ(ScrPopupShown(c.G()), nullptr);
    EXPECT_TRUE(c.G().Reports.empty());
}

// Lines of the table with what a restart does not keep taken out: selection, and whether a
// thing is hidden behind the animation of its last move.
std::vector<std::string> Unselected(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        for (const char* field : {" state=", " visible="}) line = WithoutDumpField(line, field);
    }
    return lines;
}
Seen Unselected(Seen s) {
    s.lines = Unselected(std::move(s.lines));
    return s;
}

// Whatever the window, from the smallest to a strip to a large screen, and however far the
// pinch went, the next start on that window shows the table as it was left.
TEST(Restart, EveryWindowSizeRestartsWithItsCards) {
    const std::pair<int, int> windows[] = {
        {10, 10}, {1000, 200}, {200, 1000}, {4000, 300}, {3840, 2160}};
    for (const auto& [w, h] : windows) {
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        TestDeviceOptions o;
        o.w = w;
        o.h = h;
        o.settings = {{"Tutorial", 1}};
        TestDevice a(o);
        a.GoToTable();
        const float s = static_cast<float>(std::min(w, h));
        const float cx = static_cast<float>(w) * 0.25f, cy = static_cast<float>(h) * 0.5f;
        const std::pair<const char*, std::function<void()>> plays[] = {
            {"as it opened", [&] { a.Tap(cx, cy); }},
            {"pinched out as far as it goes",
             [&] {
                 for (int i = 0; i < 3; ++i) a.Pinch(cx, cy, 0.45f * s, 0.05f * s);
             }},
            {"pinched in as far as it goes",
             [&] {
                 for (int i = 0; i < 3; ++i) a.Pinch(cx, cy, 0.05f * s, 0.45f * s);
             }},
        };
        for (const auto& [what, play] : plays) {
            SCOPED_TRACE(size + ", " + what);
            play();
            a.Frames(30);
            const Seen before = Unselected(See(a.G()));
            TestDeviceOptions o2 = o;
            o2.seedFolder = a.Folder();
            o2.seed = o.seed + 1;
            TestDevice b(o2);
            b.GoToTable();
            b.Frames(30);
            ExpectSame(before, Unselected(See(b.G())));
            EXPECT_TRUE(b.G().Reports.empty()) << b.G().Reports.front();
        }
    }
}

// ---- the real app ----

// The arguments of a headless run on the data folder with a loopback network.
std::vector<std::string> HeadlessOn(const std::string& data, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless",      "--data",   data,       "--broadcast",
                                  "127.255.255.255", "--server", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Runs the app headless on the data folder; returns its exit status, or -1.
int RunAppOn(const std::string& data, std::vector<std::string> extra) {
    return RunApp(HeadlessOn(data, std::move(extra)));
}
std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A new player: the title tapped, the two pairs of first-run panels tapped away, then the
// pack's top card pulled to the lower left; the drop ends in frame 124.
const char* const PlayScript =
    "30 down 0 360 640\n32 up 0\n60 down 0 360 640\n62 up 0\n70 down 0 360 640\n72 up 0\n"
    "100 down 0 360 640\n104 move 0 350 680\n108 move 0 320 760\n112 move 0 280 860\n"
    "116 move 0 240 940\n120 move 0 200 1000\n124 up 0\n";
// A later start: the title tapped, nothing done at the table.
const char* const LookScript = "30 down 0 360 640\n32 up 0\n";

// The app run twice on one folder, the first run ending long after its drop or in the very
// frame of it (its exit waits for the save): the second run shows the table it left.
TEST(Restart, TheAppRunTwiceOnOneFolderShowsTheTableItLeft) {
    const struct {
        const char* what;
        const char* frames;
    } cases[] = {{"ended long after the drop", "200"},
                 {"ended in the frame of the drop, the last of 125", "125"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = MakeTempFolder("twice");
        WriteText(dir + "/play.txt", PlayScript);
        WriteText(dir + "/look.txt", LookScript);
        ASSERT_EQ(RunAppOn(dir + "/data", {"--seed", "7", "--script", dir + "/play.txt", "--frames",
                                           c.frames, "--dump", dir + "/first.dump"}),
                  0);
        ASSERT_EQ(RunAppOn(dir + "/data", {"--seed", "8", "--script", dir + "/look.txt", "--frames",
                                           "120", "--dump", dir + "/second.dump"}),
                  0);
        const std::vector<std::string> first = TableLines(ReadText(dir + "/first.dump"));
        const std::vector<std::string> second = TableLines(ReadText(dir + "/second.dump"));
        const auto cards = std::count_if(first.begin(), first.end(), [](const std::string& l) {
            return l.rfind("ObjCard ", 0) == 0;
        });
        EXPECT_EQ(cards, 1) << "the first run drops one card off the pack";
        EXPECT_EQ(Unselected(second), Unselected(first));
        RemoveTree(dir);
    }
}

// After the drop the app keeps tapping the bare table, so that it saves again and again,
// and is killed with SIGKILL at several moments after the drop reached the file: whatever
// the moment, even inside a save, the next start shows the drop.
TEST(Restart, AnAppKilledAnyTimeAfterADropShowsTheDropAtItsNextStart) {
    const std::string dir = MakeTempFolder("killed");
    std::string taps = PlayScript;
    for (int f = 130; f < 100000; f += 4)
        taps += std::to_string(f) + " down 0 600 200\n" + std::to_string(f + 1) + " up 0\n";
    WriteText(dir + "/play.txt", taps);
    WriteText(dir + "/look.txt", LookScript);
    // The same play run to its end: what the table must look like.
    ASSERT_EQ(RunAppOn(dir + "/ref", {"--seed", "7", "--script", dir + "/play.txt", "--frames",
                                      "400", "--dump", dir + "/ref.dump"}),
              0);
    const std::vector<std::string> want = TableLines(ReadText(dir + "/ref.dump"));

    for (int waitMs : {0, 1, 3, 10, 40}) {
        SCOPED_TRACE("killed " + std::to_string(waitMs) + " ms after the drop was saved");
        const std::string data = dir + "/data" + std::to_string(waitMs);
        const pid_t pid = StartApp(
            HeadlessOn(data, {"--seed", "7", "--script", dir + "/play.txt", "--frames", "100000"}));
        ASSERT_GE(pid, 0);
        // Waits for the file to hold the dropped card (the app writes it in the drop's
        // frame), then lets the app run on for a moment.
        bool dropped = false;
        for (int i = 0; i < 60000 && !dropped; ++i) {
            const rt::MapFileLoad l = rt::LoadMapFile(data + "/" + AutosaveFile);
            dropped = l.status == rt::MapFileStatus::Ok && l.map.Real("CardCount") == 1;
            if (!dropped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(dropped) << "the drop never reached the file";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the app ended before it was killed";

        ASSERT_EQ(RunAppOn(data, {"--seed", "8", "--script", dir + "/look.txt", "--frames", "120",
                                  "--dump", dir + "/next.dump"}),
                  0);
        const std::string next = ReadText(dir + "/next.dump");
        EXPECT_EQ(TableLines(next), want);
    }
    RemoveTree(dir);
}

}  // namespace
