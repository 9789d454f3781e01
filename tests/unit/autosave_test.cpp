// The table's autosave file: what a save writes, what a restore rebuilds from it, and how a
// file that is not a table this app wrote is refused whole, kept aside and replaced by a
// fresh table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Tween.h"
#include "input/Carry.h"
#include "net/Transport.h"
#include "runtime/MapFile.h"
#include "runtime/Rng.h"
#include "shell/Start.h"
#include "storage/Autosave.h"
#include "storage/Layouts.h"
#include "storage/TableMap.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

// Card numbers of a hand, index 0 first.
std::vector<int> HandCards(Game& g, const ObjHand& h) {
    std::vector<int> out;
    for (rt::InstId id : h.CardList)
        if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) out.push_back(c->ImgNum);
    return out;
}

// Every hidden file kept aside for the autosave.
std::vector<fs::path> SetAside(const std::string& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".Autosave.Tavlio.damaged-", 0) == 0)
            out.push_back(e.path());
    return out;
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}

// A returning player's table with the fresh pack cleared away.
class Autosave : public ::testing::Test {
  protected:
    Autosave() { d.GoToEmptyTable(); }
    Game& g() { return d.G(); }
    int64_t Me() { return static_cast<int64_t>(g().Setting("TempId")); }
    fs::path File() { return fs::path(d.Folder()) / AutosaveFile; }
    ObjCard& Card(double x, double y, int num, int facing = 0) {
        ObjCard& c = g().Create<ObjCard>(x, y);
        c.ImgNum = num;
        c.Facing = facing;
        return c;
    }
    ObjHand& HandWith(int64_t player, const std::string& name, const std::vector<int>& cards) {
        ObjHand& h = ScrAddHand(g(), player, name);
        // Each card goes in at index 0, as a drop into the hand puts it.
        for (auto it = cards.rbegin(); it != cards.rend(); ++it)
            ScrCard2Hand(g(), Card(100, 100, *it), h);
        return h;
    }
    void SaveAndLoad() {
        ScrSaveTable(g());
        ScrLoadTable(g());
    }
    // One card, one deck of three and one hand of two: a table the edits below start from.
    void OneOfEach() {
        Card(100, 100, 8);
        ScrCreateDeck(g(), 200, 200, {1, 2, 3});
        HandWith(Me(), "Me", {4, 5});
    }
    // A valid saved table of one card, one deck and one hand, changed by edit.
    void WriteEdited(const std::function<void(rt::DsMap&)>& edit) {
        rt::DsMap m = ScrTableToMap(g());
        edit(m);
        ASSERT_TRUE(g().Files.SaveMap(AutosaveFile, m));
    }

    TestDevice d;
};

TEST_F(Autosave, CardsDecksAndHandsComeBackWithEveryField) {
    ObjCard& c = Card(123.5, 456.25, 38, 1);
    c.angle = 37.5;
    c.depth = -4;
    ObjDeck& deck = ScrCreateDeck(g(), 300, 310, {51, 0, 13, 52});
    deck.angle = 270;
    deck.Facing = 1;
    deck.Locked = 0;
    ObjHand& mine = HandWith(Me(), "Me", {7, 3, 9});
    ObjHand& theirs = HandWith(22, "Bo", {44});
    theirs.Pin = 1234;
    theirs.Facing = 1;
    (void)mine;
    SaveAndLoad();

    ASSERT_EQ(g().Count<ObjCard>(), 1);
    const ObjCard& c2 = *g().First<ObjCard>();
    EXPECT_EQ(c2.ImgNum, 38);
    EXPECT_EQ(c2.Facing, 1);
    EXPECT_DOUBLE_EQ(c2.x, 123.5);
    EXPECT_DOUBLE_EQ(c2.y, 456.25);
    EXPECT_DOUBLE_EQ(c2.angle, 37.5);
    EXPECT_DOUBLE_EQ(c2.depth, -4);
    ASSERT_EQ(g().Count<ObjDeck>(), 1);
    const ObjDeck& d2 = *g().First<ObjDeck>();
    EXPECT_EQ(d2.CardList.Items(), (std::vector<double>{51, 0, 13, 52}));
    EXPECT_DOUBLE_EQ(d2.x, 300);
    EXPECT_DOUBLE_EQ(d2.y, 310);
    EXPECT_DOUBLE_EQ(d2.angle, 270);
    EXPECT_EQ(d2.Facing, 1);
    EXPECT_EQ(d2.Locked, 0);

    ASSERT_EQ(g().Count<ObjHand>(), 2);
    const ObjHand* me = ScrFindHand(g(), 1);
    const ObjHand* bo = ScrFindHand(g(), 2);
    ASSERT_TRUE(me && bo);
    EXPECT_EQ(me->HandName, "Me");
    EXPECT_EQ(me->ControlId, Me());
    EXPECT_EQ(me->Pin, -1);
    EXPECT_EQ(HandCards(g(), *me), (std::vector<int>{7, 3, 9}));
    EXPECT_EQ(bo->HandName, "Bo");
    EXPECT_EQ(bo->ControlId, 22);
    EXPECT_EQ(bo->Pin, 1234);
    EXPECT_EQ(bo->Facing, 1);
    EXPECT_EQ(HandCards(g(), *bo), (std::vector<int>{44}));
    EXPECT_EQ(g().MyHand, 1);
    for (const ObjHandCard* hc : g().All<ObjHandCard>()) {
        const ObjHand* h = g().Find<ObjHand>(hc->MyHand);
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h->CardList.FindIndex(hc->id), -1);
    }

    // The hands go to their seats and their cards fly into the fan and settle, unselected.
    d.Frames(2);
    for (const ObjHandCard* hc : g().All<ObjHandCard>())
        EXPECT_FALSE(ScrTweensOf(g(), hc->id).empty()) << "card " << hc->ImgNum;
    d.Frames(60);
    EXPECT_DOUBLE_EQ(me->y,
                     ScrHandPlaceFor(1, 2, g().WinW, g().WinH, g().HandSpacing, g().HandsPos).y);
    for (const ObjHandCard* hc : g().All<ObjHandCard>()) {
        EXPECT_EQ(hc->State, CardState::Idle);
        EXPECT_EQ(hc->blend, rt::White);
        EXPECT_TRUE(hc->visible);
    }
}

TEST_F(Autosave, AnEmptyTableComesBackEmptyWithItsPlayersAndView) {
    g().PGrid.Set(PCol::Name, 0, "Kim");
    g().PGrid.Set(PCol::Deal, 0, 0);
    g().PGrid.Set(PCol::Score, 0, 7);
    g().PGrid.Set(PCol::Ping, 0, 99.5);
    const double vw = g().TableView.w * 1.5, vh = g().TableView.h * 1.5;
    g().TableView.w = vw;
    g().TableView.h = vh;
    ScrSaveTable(g());
    g().FlushSaves();
    const rt::MapFileLoad saved = g().Files.LoadMap(AutosaveFile);
    ASSERT_EQ(saved.status, rt::MapFileStatus::Ok);
    for (const char* key : {"CardCount", "DeckCount", "HandCount"})
        EXPECT_EQ(saved.map.Real(key, -1), 0) << key;
    EXPECT_EQ(saved.map.Real("GridCount"), 1);

    ScrLoadTable(g());
    EXPECT_EQ(g().Count<ObjCardHandParent>(), 0);
    EXPECT_EQ(g().Count<ObjHand>(), 0);
    ASSERT_EQ(g().PGrid.Height(), 1);
    EXPECT_EQ(g().PGrid.Get(PCol::Name, 0).Text(), "Kim");
    EXPECT_EQ(g().PGrid.Get(PCol::Deal, 0).Number(), 0);
    EXPECT_EQ(g().PGrid.Get(PCol::Score, 0).Number(), 7);
    EXPECT_EQ(g().PGrid.Get(PCol::Ping, 0).Number(), 99.5);
    EXPECT_DOUBLE_EQ(g().TableView.w, vw);
    EXPECT_DOUBLE_EQ(g().TableView.h, vh);
}

TEST_F(Autosave, AHandKeepsTheOrderOfItsCardsThroughManyRestarts) {
    const std::vector<int> order{12, 0, 53, 27, 27, 40, 1};
    HandWith(Me(), "Me", order);
    for (int cycle = 0; cycle < 5; ++cycle) {
        SaveAndLoad();
        d.Frames(3);  // the layout between restarts does not reorder anything
        ASSERT_EQ(g().Count<ObjHand>(), 1);
        EXPECT_EQ(HandCards(g(), *g().First<ObjHand>()), order) << "cycle " << cycle;
        EXPECT_EQ(g().Count<ObjHandCard>(), static_cast<int>(order.size()));
    }
}

// A window a few dozen pixels across (a desktop window made very small before the table
// was first opened) gives a table far smaller than the resize handle allows; it is still
// this app's table and must come back, not be refused as damaged.
TEST_F(Autosave, TheTableOfATinyWindowComesBack) {
    const double side = ScrTableSideFor(70, 70);
    g().TableW = g().TableH = side;
    ScrSaveTable(g());
    g().TableW = g().TableH = 864;
    ScrLoadTable(g());
    EXPECT_DOUBLE_EQ(g().TableW, side);
    EXPECT_DOUBLE_EQ(g().TableH, side);
    EXPECT_TRUE(g().Reports.empty());
}

// Whatever window the table was played in and however far the pinch went, the table and
// its view come back as they were.
TEST_F(Autosave, EveryTableAndViewTheAppMakesComesBack) {
    struct Case {
        const char* what;
        double tableW, tableH, viewW, viewH;
    };
    std::vector<Case> cases;
    auto startUp = [&](const char* what, double w, double h) {
        double vw = 0, vh = 0;
        ScrTableViewSize(w, h, 4000, vw, vh);
        const double side = ScrTableSideFor(w, h);
        cases.push_back({what, side, side, vw, vh});
    };
    startUp("a window of 10 x 10 at start-up", 10, 10);
    startUp("a window of 1000 x 200 at start-up", 1000, 200);
    startUp("a window of 200 x 1000 at start-up", 200, 1000);
    startUp("a window of 4000 x 300 at start-up", 4000, 300);
    startUp("a window of 3840 x 2160 at start-up", 3840, 2160);
    startUp("a window of 3840 x 150 at start-up", 3840, 150);
    startUp("a window of one pixel at start-up", 1, 1);
    // The pinch's limits: 150 units on the shorter side, or the table's diagonal.
    cases.push_back({"zoomed in fully in a wide window", 4000, 4000, 150 * 3840 / 200.0, 150});
    cases.push_back({"zoomed out fully in a wide window", 4000, 4000,
                     std::hypot(4000, 4000) * 3840 / 200, std::hypot(4000, 4000)});
    // A table resized to the largest, then fitted into a strip of a window.
    cases.push_back(
        {"the largest table fitted into a strip", 4000, 4000, 6000 * 3840 / 200.0, 6000});
    cases.push_back({"the smallest resized table", 200, 200, 300, 300 * 1280 / 720.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g().TableW = c.tableW;
        g().TableH = c.tableH;
        g().TableView.w = c.viewW;
        g().TableView.h = c.viewH;
        EXPECT_EQ(ScrCheckTableMap(ScrTableToMap(g())), "");
        SaveAndLoad();
        EXPECT_TRUE(g().Reports.empty()) << g().Reports.front();
        g().Reports.clear();
        EXPECT_DOUBLE_EQ(g().TableW, c.tableW);
        EXPECT_DOUBLE_EQ(g().TableH, c.tableH);
        EXPECT_DOUBLE_EQ(g().TableView.w, c.viewW);
        EXPECT_DOUBLE_EQ(g().TableView.h, c.viewH);
    }
}

// A window of more than 27:1 starts closer than 3% of its table; at the next start its view
// is widened to that, with the window's aspect, and the table comes back whole.
TEST_F(Autosave, TheViewOfAStripOfAWindowComesBackWidened) {
    double vw = 0, vh = 0;
    ScrTableViewSize(3840, 10, 4000, vw, vh);
    g().TableW = g().TableH = ScrTableSideFor(3840, 10);
    g().TableView.w = vw;
    g().TableView.h = vh;
    SaveAndLoad();
    EXPECT_TRUE(g().Reports.empty());
    EXPECT_DOUBLE_EQ(g().TableView.h, g().TableW * 0.03);
    EXPECT_DOUBLE_EQ(g().TableView.w / g().TableView.h, vw / vh);
}

// A view far closer than the app ever zooms (a file written by hand) still brings its
// table back; the view is widened about the table's centre to 3% of the table.
TEST_F(Autosave, AViewCloserThanAnyZoomIsWidenedNotRefused) {
    Card(100, 100, 8);
    WriteEdited([](rt::DsMap& m) {
        m.Set("TableW", 1000);
        m.Set("TableH", 800);
        m.Set("ViewW", 0.5);
        m.Set("ViewH", 1);
    });
    ScrLoadTable(g());
    EXPECT_TRUE(g().Reports.empty());
    EXPECT_EQ(g().Count<ObjCard>(), 1);
    EXPECT_DOUBLE_EQ(g().TableView.w, 30);
    EXPECT_DOUBLE_EQ(g().TableView.h, 60);
    EXPECT_DOUBLE_EQ(g().TableView.CentreX(), 500);
    EXPECT_DOUBLE_EQ(g().TableView.CentreY(), 400);
}

// Twenty full packs with their jokers is the most a saved table may hold: it comes back.
TEST_F(Autosave, ATableOfTwentyPacksComesBack) {
    for (int i = 0; i < 19; ++i) {
        std::vector<double> pack(54);
        for (int n = 0; n < 54; ++n) pack[n] = n;
        ScrCreateDeck(g(), 100 + 10 * i, 200, pack);
    }
    for (int n = 0; n < 50; ++n) Card(300, 300, n);
    HandWith(Me(), "Me", {50, 51, 52, 53});
    SaveAndLoad();
    EXPECT_TRUE(g().Reports.empty());
    int cards = g().Count<ObjCard>() + g().Count<ObjHandCard>();
    for (const ObjDeck* dk : g().All<ObjDeck>()) cards += dk->Size();
    EXPECT_EQ(cards, 20 * 54);
}

// The table's size comes from the file and the view is centred on it, unturned, with the
// limits that follow from the size; the orientation is applied afresh next frame.
TEST_F(Autosave, TheTableSizeAndViewSizeComeBackWithTheViewCentredAndUpright) {
    // A table side need not be whole: a window of 721 pixels gives 865.2.
    const double W = 1999.5, H = 1500.25, Diag = std::hypot(W, H);
    g().TableW = W;
    g().TableH = H;
    g().TableView.w = 900;
    g().TableView.h = 1600;
    ScrSaveTable(g());
    g().TableW = g().TableH = 864;
    g().TableView.x = 17;
    g().TableView.y = -40;
    g().TableView.angle = 30;
    g().Orient = 1;
    ScrLoadTable(g());
    EXPECT_DOUBLE_EQ(g().TableW, W);
    EXPECT_DOUBLE_EQ(g().TableH, H);
    EXPECT_DOUBLE_EQ(g().TableView.w, 900);
    EXPECT_DOUBLE_EQ(g().TableView.h, 1600);
    EXPECT_DOUBLE_EQ(g().TableView.x, (W - 900) / 2.0);
    EXPECT_DOUBLE_EQ(g().TableView.y, (H - 1600) / 2.0);
    EXPECT_DOUBLE_EQ(g().TableView.angle, 0);
    EXPECT_DOUBLE_EQ(g().MaxTable, W);
    EXPECT_DOUBLE_EQ(g().ViewExtra, (Diag - W) / 2.0);
    EXPECT_EQ(g().Orient, -1);
}

TEST_F(Autosave, PlayersStillWaitingForAnAnswerDropOutWithoutLeavingAGap) {
    struct Row {
        int hand;
        double id;
        const char* name;
    };
    const Row rows[] = {{1, static_cast<double>(Me()), "Me"},
                        {-1, 501, "Wait1"},
                        {2, 502, "Bo"},
                        {-1, 503, "Wait2"},
                        {0, 504, "Cy"}};
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 502, "Bo");
    g().PGrid.Resize(9, 5);
    for (int y = 0; y < 5; ++y) {
        g().PGrid.Set(PCol::Hand, y, rows[y].hand);
        g().PGrid.Set(PCol::Id, y, rows[y].id);
        g().PGrid.Set(PCol::Name, y, rows[y].name);
        g().PGrid.Set(PCol::Addr, y, y == 0 ? "" : "127.0.0." + std::to_string(y));
        g().PGrid.Set(PCol::Port, y, y == 0 ? -1 : 5888 + y);
        g().PGrid.Set(PCol::ClientMsgNum, y, y == 0 ? -1 : 10 + y);
        g().PGrid.Set(PCol::Ping, y, 1000 + y);
    }
    SaveAndLoad();
    const int kept[] = {0, 2, 4};
    ASSERT_EQ(g().PGrid.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        const int from = kept[y];
        SCOPED_TRACE(rows[from].name);
        EXPECT_EQ(g().PGrid.Get(PCol::Hand, y).Number(), rows[from].hand);
        EXPECT_EQ(g().PGrid.Get(PCol::Id, y).Number(), rows[from].id);
        EXPECT_EQ(g().PGrid.Get(PCol::Name, y).Text(), rows[from].name);
        EXPECT_EQ(g().PGrid.Get(PCol::Addr, y).Text(),
                  from == 0 ? "" : "127.0.0." + std::to_string(from));
        EXPECT_EQ(g().PGrid.Get(PCol::Port, y).Number(), from == 0 ? -1 : 5888 + from);
        EXPECT_EQ(g().PGrid.Get(PCol::ClientMsgNum, y).Number(), 0) << "nobody is connected";
        EXPECT_EQ(g().PGrid.Get(PCol::Ping, y).Number(), 1000 + from);
    }
    EXPECT_EQ(g().MyHand, 1);
}

// A watcher's mark comes back with his row; a table saved before watchers existed, without
// the marks, is taken whole and its players play.
TEST_F(Autosave, AWatchersMarkComesBackAndATableSavedWithoutMarksIsTaken) {
    g().PGrid.Resize(PCol::Count, 3);
    const double ids[] = {static_cast<double>(Me()), 501, 502};
    for (int y = 0; y < 3; ++y) {
        g().PGrid.Set(PCol::Id, y, ids[y]);
        g().PGrid.Set(PCol::Name, y, "P" + std::to_string(y));
        g().PGrid.Set(PCol::Watch, y, y == 2 ? 1 : 0);
    }
    SaveAndLoad();
    ASSERT_EQ(g().PGrid.Height(), 3);
    EXPECT_EQ(g().PGrid.Get(PCol::Watch, 1).Number(), 0);
    EXPECT_EQ(g().PGrid.Get(PCol::Watch, 2).Number(), 1);
    EXPECT_TRUE(ScrIsWatcher(g(), 502));

    WriteEdited([](rt::DsMap& m) {
        for (int y = 0; y < 3; ++y) m.Erase("PGridWatch" + std::to_string(y));
    });
    ScrLoadTable(g());
    for (const std::string& r : g().Reports) EXPECT_EQ(r.find("set aside"), std::string::npos) << r;
    ASSERT_EQ(g().PGrid.Height(), 3);
    EXPECT_EQ(g().PGrid.Get(PCol::Name, 2).Text(), "P2");
    EXPECT_FALSE(ScrIsWatcher(g(), 502));
}

// A file from a table this device never sat at: the player table starts again with this
// device alone, as at start-up, whatever seat row 0 held.
TEST_F(Autosave, WithoutThisDevicesIdThePlayerTableIsThisDeviceAlone) {
    g().MapSettings.Set("MyName", "Kim");
    ScrAddHand(g(), 77, "Al");
    ScrAddHand(g(), 4100000000, "Di");
    g().PGrid.Resize(9, 2);
    g().PGrid.Set(PCol::Ping, 0, 5);
    g().PGrid.Set(PCol::Score, 0, 3);
    g().PGrid.Set(PCol::Addr, 0, "10.0.0.9");
    g().PGrid.Set(PCol::Id, 0, 4100000000.0);
    g().PGrid.Set(PCol::Hand, 0, 2);
    g().PGrid.Set(PCol::Id, 1, 77);
    g().PGrid.Set(PCol::Hand, 1, 1);
    SaveAndLoad();
    ASSERT_EQ(g().PGrid.Height(), 1);
    const rt::Value want[] = {0, static_cast<double>(Me()), "Kim", "", -1, 1, -1, 0, 0};
    for (int x = 0; x < 9; ++x) EXPECT_EQ(g().PGrid.Get(x, 0), want[x]) << "column " << x;
    EXPECT_EQ(g().MyHand, 0);
}

TEST_F(Autosave, ThingsCarriedWhileSavingAreKeptWhereTheyWouldLieOnTheTable) {
    g().TableView.angle = 30;
    ObjCard& c = Card(400, 420, 5);
    c.angle = 10;
    ScrSelectCardMove(g(), c, 0);
    ASSERT_EQ(c.State, CardState::Carried);
    ScrSaveTable(g());
    g().FlushSaves();
    const rt::DsMap m = g().Files.LoadMap(AutosaveFile).map;
    EXPECT_NEAR(m.Real("CardX0"), 400, 1e-6);
    EXPECT_NEAR(m.Real("CardY0"), 420, 1e-6);
    EXPECT_NEAR(m.Real("CardAngle0"), 10, 1e-6);
}

TEST_F(Autosave, AClientNeverWritesTheFile) {
    Card(100, 100, 1);
    ScrSaveTable(g());
    g().FlushSaves();
    const std::vector<uint8_t> before = FileBytes(File());
    ASSERT_FALSE(before.empty());
    Card(200, 200, 2);
    g().NetType = NetRole::Client;
    ScrSaveTable(g());
    g().FlushSaves();
    EXPECT_EQ(FileBytes(File()), before);
    g().NetType = NetRole::Host;
    ScrSaveTable(g());
    g().FlushSaves();
    EXPECT_NE(FileBytes(File()), before) << "a host saves";
}

TEST_F(Autosave, WithoutAFileTheTableIsOneShuffledFullPackAtTheViewsCentre) {
    for (int jokers : {0, 1}) {
        SCOPED_TRACE(jokers);
        Card(10, 10, 3);
        ScrSaveTable(g());
        g().FlushSaves();
        fs::remove(File());
        g().MapSettings.Set("Jokers", jokers);
        g().TableView.x += 55;
        ScrLoadTable(g());
        EXPECT_EQ(g().Count<ObjCard>(), 0);
        ASSERT_EQ(g().Count<ObjDeck>(), 1);
        const ObjDeck& deck = *g().First<ObjDeck>();
        EXPECT_DOUBLE_EQ(deck.x, g().TableView.CentreX());
        EXPECT_DOUBLE_EQ(deck.y, g().TableView.CentreY());
        std::vector<double> sorted = deck.CardList.Items();
        EXPECT_NE(sorted, ScrShuffledPack(g())) << "two shuffles agree only by rare chance";
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> full(jokers ? 54 : 52);
        for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<double>(i);
        EXPECT_EQ(sorted, full);
        g().Destroy(*g().First<ObjDeck>());
    }
}

// Every way a file can fail to be a table: it is refused whole (nothing of it is built),
// reported, kept aside byte for byte, and the table starts with a fresh pack; the next save
// writes a new file and leaves the one kept aside alone.
TEST_F(Autosave, ADamagedFileIsReportedKeptAsideAndATableLaidOutAfresh) {
    OneOfEach();
    struct Case {
        const char* what;
        std::function<void(rt::DsMap&)> edit;  // null: raw bytes below instead
        std::string bytes;
    };
    auto set = [](const char* key, rt::Value v) {
        return [key, v](rt::DsMap& m) { m.Set(key, v); };
    };
    const Case cases[] = {
        {"not a map file at all", nullptr, "Cards: 8 at 100,100\n"},
        {"an empty file", nullptr, ""},
        {"a key missing", [](rt::DsMap& m) { m.Erase("DeckX0"); }, ""},
        {"a count missing", [](rt::DsMap& m) { m.Erase("HandCount"); }, ""},
        {"a negative count", set("CardCount", -1), ""},
        {"a huge count", set("DeckCount", 1e12), ""},
        {"a count past the items written", set("CardCount", 2), ""},
        {"a fractional count", set("HandCount", 0.5), ""},
        {"a count that is a text", set("CardCount", "1"), ""},
        {"a card number past the jokers", set("CardNum0", 54), ""},
        {"a negative card number", set("CardNum0", -1), ""},
        {"a card number between two", set("CardNum0", 7.5), ""},
        {"a deck card out of range", set("DeckList0", std::vector<double>{1, 99}), ""},
        {"a hand card out of range", set("HandList0", std::vector<double>{4, -3}), ""},
        {"a deck list that is a number", set("DeckList0", 3), ""},
        {"a hand list that is a text", set("HandList0", "4,5"), ""},
        {"a position that is not finite", set("CardX0", std::nan("")), ""},
        {"a facing of 2", set("DeckFacing0", 2), ""},
        {"a seat past the hands", set("HandNum0", 2), ""},
        {"a PIN of five digits", set("HandPin0", 12345), ""},
        {"a name that is a number", set("HandName0", 5), ""},
        {"a player id past 32 bits", set("PGridId0", 4294967296.0), ""},
        {"a player id between two", set("PGridId0", 5.5), ""},
        {"a seat's player between two", set("HandControl0", 0.5), ""},
        {"a player in a seat no hand has", set("PGridHand0", 2), ""},
        {"a table of no size", set("TableW", 0), ""},
        {"a table past the largest", set("TableH", 4001), ""},
        {"a view of no size", set("ViewH", 0), ""},
        {"a view past any zoom out", set("ViewW", 2e9), ""},
        {"a deck of more cards than twenty packs", set("DeckList0", std::vector<double>(1081, 7)),
         ""},
        {"a deck of 100,000 cards", set("DeckList0", std::vector<double>(100000, 7)), ""},
        {"more cards than twenty packs in all",
         [](rt::DsMap& m) {
             m.Set("DeckList0", std::vector<double>(1000, 7));
             m.Set("HandList0", std::vector<double>(80, 4));
         },
         ""},
    };
    size_t asideBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.edit) {
            WriteEdited(c.edit);
        } else {
            ASSERT_TRUE(
                g().Files.Save(AutosaveFile, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
        }
        const std::vector<uint8_t> bytes = FileBytes(File());
        const size_t reports = g().Reports.size();
        ScrLoadTable(g());

        ASSERT_EQ(g().Reports.size(), reports + 1);
        EXPECT_NE(g().Reports.back().find("set aside"), std::string::npos) << g().Reports.back();
        EXPECT_EQ(g().Count<ObjCard>(), 0);
        EXPECT_EQ(g().Count<ObjHand>(), 0);
        EXPECT_EQ(g().Count<ObjHandCard>(), 0);
        ASSERT_EQ(g().Count<ObjDeck>(), 1);
        EXPECT_EQ(g().First<ObjDeck>()->Size(), 52);
        EXPECT_FALSE(fs::exists(File()));
        const std::vector<fs::path> aside = SetAside(d.Folder());
        ASSERT_EQ(aside.size(), asideBefore + 1);
        asideBefore = aside.size();
        const bool kept = std::any_of(aside.begin(), aside.end(),
                                      [&](const fs::path& p) { return FileBytes(p) == bytes; });
        EXPECT_TRUE(kept) << "the refused bytes are kept as they were";

        ScrSaveTable(g());
        g().FlushSaves();
        EXPECT_EQ(g().Files.LoadMap(AutosaveFile).status, rt::MapFileStatus::Ok);
        EXPECT_EQ(SetAside(d.Folder()).size(), asideBefore);

        // Back to the table the cases edit.
        for (ObjCardHandParent* x : g().All<ObjCardHandParent>()) g().Destroy(*x);
        OneOfEach();
    }
}

// Each kind's saved numbers take the ends of their range and refuse what lies just beyond:
// the restore holds every field to the bounds its kind describes.
TEST_F(Autosave, EverySavedNumberTakesTheEndsOfItsRangeAndNothingBeyond) {
    OneOfEach();
    struct Kind {
        const char* name;
        std::vector<FieldSpec> fields;
    };
    auto specs = [](const auto& list) {
        std::vector<FieldSpec> out;
        for (const auto& f : list.fields) out.push_back(f);
        return out;
    };
    const Kind kinds[] = {{"card", specs(ObjCardFields)},
                          {"deck", specs(ObjDeckFields)},
                          {"hand", specs(ObjHandFields)},
                          {"player", specs(PlayerRowFields)}};
    const rt::DsMap good = ScrTableToMap(g());
    int checked = 0;
    for (const Kind& k : kinds) {
        for (const FieldSpec& f : k.fields) {
            if (!f.key || (f.type != FieldType::Number && f.type != FieldType::Whole)) continue;
            const std::string key = std::string(f.key) + "0";
            SCOPED_TRACE(key);
            ASSERT_NE(good.Get(key), nullptr);
            const bool whole = f.type == FieldType::Whole;
            const double below = whole ? f.lo - 1 : std::nextafter(f.lo, -INFINITY);
            const double above = whole ? f.hi + 1 : std::nextafter(f.hi, INFINITY);
            for (const auto& [value, ok] : {std::pair{f.lo, true}, std::pair{f.hi, true},
                                            std::pair{below, false}, std::pair{above, false}}) {
                rt::DsMap m = good;
                m.Set(key, value);
                EXPECT_EQ(ScrCheckTableMap(m).empty(), ok) << value << ": " << ScrCheckTableMap(m);
            }
            if (whole && f.lo < f.hi) {
                rt::DsMap m = good;
                m.Set(key, f.lo + 0.5);
                EXPECT_FALSE(ScrCheckTableMap(m).empty()) << "a whole number between two";
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

// Random edits of a saved table, one key at a time: every file either builds a table
// whose cards, seats and sizes are all in range, or is refused with a report and a fresh
// pack; nothing in between and never a crash.
TEST_F(Autosave, ARandomlyEditedFileBuildsAWholeTableOrNone) {
    OneOfEach();
    HandWith(22, "Bo", {6});
    const rt::DsMap good = ScrTableToMap(g());
    std::vector<std::string> keys;
    for (const auto& [k, v] : good) keys.push_back(k);
    rt::Rng rng(99);
    const double odd[] = {-1, 0, 1, 2, 0.5, 53, 54, 1e300, -1e300, std::nan(""), INFINITY, 4001};
    int refused = 0, built = 0;
    for (int round = 0; round < 300; ++round) {
        rt::DsMap m = good;
        const std::string key = keys[static_cast<size_t>(rng.Int(0, keys.size() - 1))];
        switch (rng.Int(0, 3)) {
            case 0:
                m.Erase(key);
                break;
            case 1:
                m.Set(key, odd[rng.Int(0, std::size(odd) - 1)]);
                break;
            case 2:
                m.Set(key, "x");
                break;
            default:
                m.Set(key, std::vector<double>{odd[rng.Int(0, std::size(odd) - 1)], 3});
                break;
        }
        ASSERT_TRUE(g().Files.SaveMap(AutosaveFile, m));
        const size_t reports = g().Reports.size();
        ScrLoadTable(g());
        SCOPED_TRACE(key);
        if (g().Reports.size() > reports) {
            ++refused;
            ASSERT_EQ(g().Count<ObjCardHandParent>(), 1);
            ASSERT_EQ(g().First<ObjDeck>()->Size(), 52);
        } else {
            ++built;
            for (const ObjCard* c : g().All<ObjCard>())
                ASSERT_TRUE(c->ImgNum >= 0 && c->ImgNum <= 53);
            for (const ObjHandCard* c : g().All<ObjHandCard>())
                ASSERT_TRUE(c->ImgNum >= 0 && c->ImgNum <= 53);
            for (const ObjDeck* dk : g().All<ObjDeck>())
                for (double n : dk->CardList) ASSERT_TRUE(n >= 0 && n <= 53 && n == std::floor(n));
            const int hands = g().Count<ObjHand>();
            for (int seat = 1; seat <= hands; ++seat) ASSERT_NE(ScrFindHand(g(), seat), nullptr);
            ASSERT_GE(g().PGrid.Height(), 1);
            ASSERT_TRUE(g().TableW >= 1 && g().TableW <= 4000);
            // Never closer than 3% of the table on its shorter side.
            const double side = std::min(g().TableView.w, g().TableView.h);
            ASSERT_TRUE(std::isfinite(std::max(g().TableView.w, g().TableView.h)));
            ASSERT_GE(side, std::max(g().TableW, g().TableH) * 0.03 * (1 - 1e-12));
        }
        d.Frames(1);
    }
    // Both outcomes were met (a changed name or ping still builds).
    EXPECT_GT(refused, 0);
    EXPECT_GT(built, 0);
}

// The edits above would each be refused; the file they start from is not, nor one holding
// the extremes of what a player can set: the ids a device or the server gives, the longest
// name, every PIN, the highest port.
TEST_F(Autosave, TheTablesItWritesPassItsOwnChecks) {
    Card(100, 100, 53);
    ScrCreateDeck(g(), 200, 200, {});
    HandWith(Me(), "Me", {0});
    HandWith(9, "", {});
    EXPECT_EQ(ScrCheckTableMap(ScrTableToMap(g())), "");

    for (const double id : {1.0, 4026531840.0, 4294967295.0}) {
        SCOPED_TRACE(id);
        for (ObjHand* h : g().All<ObjHand>()) g().Destroy(*h);
        g().MapSettings.Set("TempId", id);
        g().MapSettings.Set("MyName", "Twenty characters ok");
        ScrPlayerRowReset(g());
        ObjHand& mine = ScrAddHand(g(), static_cast<int64_t>(id), g().SettingText("MyName"));
        mine.Pin = 9999;
        ScrAddHand(g(), static_cast<int64_t>(id) - 1, "B").Pin = 0;
        g().PGrid.Set(PCol::Port, 0, 65535);
        EXPECT_EQ(ScrCheckTableMap(ScrTableToMap(g())), "");
        SaveAndLoad();
        EXPECT_TRUE(g().Reports.empty());
        EXPECT_EQ(g().PGrid.Get(PCol::Id, 0).Number(), id);
    }
}

}  // namespace

// For every bound the reader of a saved table checks, a table that goes past it on this
// device: the autosave and the layout written from it still pass their own checks (what
// lies past a bound is cut to it), and the table comes back without a word.
TEST_F(Autosave, NoTableThisDeviceHoldsIsWrittenPastWhatItsReaderTakes) {
    const double huge = 3 * MostCoord;
    const std::string longText(static_cast<size_t>(MostTextLen) + 5, 'x');
    auto row = [&](double hand, double id, const std::string& name) {
        const int y = g().PGrid.AddRow();
        for (int c = 0; c < 9; ++c) g().PGrid.Set(c, y, 0);
        g().PGrid.Set(PCol::Hand, y, hand);
        g().PGrid.Set(PCol::Id, y, id);
        g().PGrid.Set(PCol::Name, y, name);
        g().PGrid.Set(PCol::Addr, y, "127.0.0.1");
        g().PGrid.Set(PCol::Port, y, 5889);
        return y;
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        int rowsBack = 0;  // players restored, when it matters
    };
    const std::vector<Case> cases = {
        {"a card far off the table", [&] { Card(huge, -huge, 3).depth = huge; }},
        {"a card at no place", [&] { Card(std::nan(""), 1 / 0.0, 3).angle = std::nan(""); }},
        {"a card turned many times", [&] { Card(10, 10, 3).angle = 3 * MostAngle + 90; }},
        {"a deck far off the table",
         [&] {
             ScrCreateDeck(g(), -huge, huge, {1, 2}).angle = -3 * MostAngle;
         }},
        {"more cards than a table holds",
         [&] {
             ScrCreateDeck(g(), 100, 100, std::vector<double>(MostCards - 10, 7));
             for (int i = 0; i < 20; ++i) Card(50, 50, 9);
             HandWith(Me(), "Me", {1, 2, 3});
         }},
        {"more loose cards than a table holds",
         [&] {
             for (int i = 0; i <= MostCards; ++i) Card(50, 50, i % 54);
         }},
        {"more hands than a table holds",
         [&] {
             for (int i = 0; i <= MostHands; ++i) ScrAddHand(g(), 100 + i, "H" + std::to_string(i));
         }},
        {"two hands in one seat",
         [&] {
             ScrAddHand(g(), 7, "A");
             ScrAddHand(g(), 8, "B").HandNumber = 1;
             ScrAddHand(g(), 9, "C").HandNumber = 2;
         }},
        {"a hand's name too long", [&] { ScrAddHand(g(), 7, longText + "\xc3\xa9"); }},
        {"a player's name and address too long",
         [&] {
             const int y = row(0, 7, longText);
             g().PGrid.Set(PCol::Addr, y, longText);
         }},
        {"a player in a seat that is not there", [&] { row(5, 7, "Bo"); }},
        {"more players than a table holds",
         [&] {
             for (int i = 0; i <= MostPlayers; ++i) row(0, 100 + i, "P" + std::to_string(i));
         }},
        {"players waiting for an answer",
         [&] {
             for (int i = 0; i < 3; ++i) row(-1, 100 + i, "W" + std::to_string(i));
         },
         1},
        {"a table and a view past their sizes",
         [&] {
             g().TableW = 2 * 4000;
             g().TableH = 0.5;
             g().TableView.w = 1e12;
             g().TableView.h = 1e-9;
         }},
        {"a player's numbers out of range",
         [&] {
             const int y = row(0, 2 * HighestPlayerId, "Bo");
             g().PGrid.Set(PCol::Port, y, 70000);
             g().PGrid.Set(PCol::Deal, y, 2);
             g().PGrid.Set(PCol::Ping, y, 1e15);
             g().PGrid.Set(PCol::Score, y, -1e10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrClearTable(g());
        ScrPlayerRowReset(g());
        c.make();
        EXPECT_EQ(ScrCheckTableMap(ScrTableToMap(g())), "");
        SavedTable layout;
        EXPECT_EQ(ScrReadTableMap(ScrLayoutToMap(g()), TableKind::Layout, layout), "");
        g().Reports.clear();
        SaveAndLoad();
        EXPECT_TRUE(g().Reports.empty()) << g().Reports.front();
        EXPECT_GE(g().PGrid.Height(), 1);
        if (c.rowsBack > 0) {
            EXPECT_EQ(g().PGrid.Height(), c.rowsBack);
        }
    }
}
