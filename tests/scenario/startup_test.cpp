// Start-up as a user meets it: the first launch, settings kept across launches, the title
// screen and the way to the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "runtime/MapFile.h"
#include "shell/Start.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"
#include "ui/Tutorial.h"

namespace fs = std::filesystem;

namespace {

rt::DsMap ReadSettings(const std::string& folder) {
    rt::MapFileLoad l = rt::LoadMapFile(folder + "/favicon.ico");
    EXPECT_EQ(l.status, rt::MapFileStatus::Ok) << l.message;
    return l.map;
}

// A storage folder holding only a settings file with the given keys.
std::string FolderWithSettings(const rt::DsMap& settings) {
    std::string folder = MakeTempFolder("seed");
    EXPECT_TRUE(rt::SaveMapFile(folder + "/favicon.ico", settings));
    return folder;
}

TEST(FirstLaunch, WritesEveryKeyWithItsDefault) {
    TestDevice d;
    d.RunUntilRoom(RoomTitle);
    rt::DsMap s = ReadSettings(d.Folder());
    std::vector<std::string> keys;
    for (const auto& [k, v] : s) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"MyName", "HandLayout", "MyId", "TempId", "TableLock",
                                              "HandView", "GotId", "Jokers", "Tutorial"}));
    EXPECT_EQ(s.Text("MyName", "?"), "");
    // No server id yet, and none accepted: a first launch trusts no id but its own.
    for (const auto& [key, want] : {std::pair{"HandLayout", 0},
                                    {"MyId", 0},
                                    {"TableLock", 1},
                                    {"HandView", 0},
                                    {"GotId", 0},
                                    {"Jokers", 0},
                                    {"Tutorial", 0}})
        EXPECT_EQ(s.Real(key, -99), want) << key;
    const double temp = s.Real("TempId");
    EXPECT_GE(temp, 4026531840.0);
    EXPECT_LE(temp, 4294967295.0);
    EXPECT_EQ(temp, std::floor(temp));
    // The player table's first row is this device.
    Game& g = d.G();
    EXPECT_EQ(g.PGrid.Height(), 1);
    EXPECT_EQ(g.PGrid.Get(PCol::Id, 0).Number(), temp);
    EXPECT_EQ(g.PGrid.Get(PCol::Deal, 0).Number(), 1);
    EXPECT_EQ(g.PGrid.Get(PCol::ClientMsgNum, 0).Number(), -1);
    EXPECT_EQ(g.PGrid.Get(PCol::Port, 0).Number(), -1);
}

TEST(FirstLaunch, NetworkGlobalsStartFromTheSettings) {
    TestDeviceOptions o;
    o.addrServ = "127.0.0.9";
    o.portServ = 6001;
    o.portBase = 5888;  // the app's own first port (no socket is opened here)
    TestDevice d(o);
    d.RunUntilRoom(RoomTitle);
    const Game& g = d.G();
    EXPECT_EQ(g.AddrServ, "127.0.0.9");
    EXPECT_EQ(g.PortServ, 6001);
    EXPECT_EQ(g.PortNum, 5888);
    EXPECT_EQ(g.UdpServ, -1);
    EXPECT_EQ(g.NetType, NetRole::Alone);
    EXPECT_EQ(g.ServerWait, NetWait::Nothing);
    // The hand spacing is five blank cards wide at the screen layer's scale.
    EXPECT_DOUBLE_EQ(g.HandSpacing, 5 * g.SpriteW(g.Spr.SprCardBlank) * g.GuiScale);
    EXPECT_GT(g.HandSpacing, 0);
}

// Every device draws its own id from the range above the server's ids, however its random
// numbers fall: many devices, one seed each.
TEST(FirstLaunch, TempIdsLieAboveTheServersIdsOnEveryDevice) {
    std::vector<double> ids;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        TestDeviceOptions o;
        o.seed = seed * 7919;
        TestDevice d(o);
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        const double id = d.G().Setting("TempId");
        EXPECT_GE(id, 4026531840.0) << "seed " << o.seed;  // 0xF0000000
        EXPECT_LE(id, 4294967295.0) << "seed " << o.seed;  // 0xFFFFFFFF
        EXPECT_EQ(id, std::floor(id));
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "two devices drew one id";
}

TEST(FirstLaunch, TempIdsDifferBetweenDevices) {
    TestDeviceOptions a, b;
    b.seed = a.seed + 1;
    TestDevice da(a), db(b);
    da.RunUntilRoom(RoomTitle);
    db.RunUntilRoom(RoomTitle);
    EXPECT_NE(da.G().Setting("TempId"), db.G().Setting("TempId"));
}

// This device's own row of the player table, at the title and again at the table: it sits
// at hand 0 with no score, its id, its name, no address, and it deals.
TEST(PlayerRow, ThisDeviceSitsAtHandZeroWithNoScore) {
    TestDeviceOptions o;
    // A returning player: the back key leaves the table at once (no first-run panels).
    o.settings = {{"MyName", "Kim"}, {"Tutorial", 1}};
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    const Game& g = d.G();
    struct Cell {
        int column;
        rt::Value want;
    };
    Cell row[] = {
        {PCol::Hand, 0},          {PCol::Id, g.Setting("TempId")},
        {PCol::Name, "Kim"},      {PCol::Addr, ""},
        {PCol::Port, -1},         {PCol::Deal, 1},
        {PCol::ClientMsgNum, -1}, {PCol::Ping, 0},
        {PCol::Score, 0},         {PCol::Watch, 0},
    };
    auto check = [&](const char* where) {
        ASSERT_EQ(g.PGrid.Height(), 1) << where;
        ASSERT_EQ(g.PGrid.Width(), PCol::Count) << where;
        for (const Cell& c : row) {
            const rt::Value& v = g.PGrid.Get(c.column, 0);
            EXPECT_EQ(v.IsText(), c.want.IsText()) << where << ", column " << c.column;
            if (c.want.IsText())
                EXPECT_EQ(v.Text(), c.want.text) << where << ", column " << c.column;
            else
                EXPECT_EQ(v.Number(), c.want.Number()) << where << ", column " << c.column;
        }
        EXPECT_EQ(g.MyHand, 0) << where;
    };
    check("at the title");
    d.GoToTable();
    check("at the table");
    d.DismissTutorial();
    d.Key(rt::KeyBack);
    d.Frames(1);
    d.GoToTable();
    // The taps at the table saved it; coming back restores the row from that file, and a
    // restored row is not connected (0) rather than marked as this device's own (-1).
    for (Cell& c : row)
        if (c.column == PCol::ClientMsgNum) c.want = 0;
    check("back at the table");
}

// Turned any way, the table fits in a square of its side plus ViewExtra on each side, and
// needs all of it: ViewExtra is what a view must reach beyond the table's side so that its
// corners never show the floor as it turns.
TEST(StartUp, ViewExtraCoversTheTableTurnedAnyWay) {
    for (const auto& [w, h] : {std::pair{720, 1280}, {1280, 720}, {400, 600}, {2000, 1800}}) {
        TestDeviceOptions o;
        o.w = w;
        o.h = h;
        TestDevice d(o);
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        const Game& g = d.G();
        const double reach = g.MaxTable / 2 + g.ViewExtra;  // from the table's centre
        double farthest = 0;
        for (int deg = 0; deg < 360; deg += 5) {
            const double a = deg * M_PI / 180;
            for (const auto& [cx, cy] :
                 {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
                const double x = cx * g.TableW / 2, y = cy * g.TableH / 2;
                farthest = std::max(farthest, std::abs(x * std::cos(a) - y * std::sin(a)));
            }
        }
        EXPECT_NEAR(farthest, reach, 1e-6) << w << "x" << h;
        EXPECT_GT(g.ViewExtra, 0);
    }
}

TEST(Settings, ServerIdReconciliation) {
    struct Case {
        double myId, gotId;
        bool keepsServerId;
    };
    for (const Case c :
         {Case{123, 0, false}, Case{123, 1, true}, Case{0, 0, false}, Case{0, 1, false}}) {
        rt::DsMap s;
        s.Set("MyId", c.myId);
        s.Set("GotId", c.gotId);
        s.Set("TempId", 4100000000.0);
        const std::string seed = FolderWithSettings(s);
        TestDeviceOptions o;
        o.seedFolder = seed;
        TestDevice d(o);
        d.RunUntilRoom(RoomTitle);
        const Game& g = d.G();
        if (c.keepsServerId) {
            EXPECT_EQ(g.Setting("TempId"), 123);
            EXPECT_EQ(g.Setting("MyId"), 123);
        } else if (c.myId != 0) {
            EXPECT_EQ(g.Setting("MyId"), 0);
            EXPECT_NE(g.Setting("TempId"), 4100000000.0);
            EXPECT_GE(g.Setting("TempId"), 4026531840.0);
        } else {
            EXPECT_EQ(g.Setting("TempId"), 4100000000.0);  // kept as it was
        }
        EXPECT_EQ(g.PGrid.Get(PCol::Id, 0).Number(), g.Setting("TempId"));
        // What start-up decided is on disk too.
        EXPECT_EQ(ReadSettings(d.Folder()).Real("TempId"), g.Setting("TempId"));
        RemoveTree(seed);
    }
}

TEST(Settings, OlderFileGainsMissingKeysAndKeepsItsOwn) {
    rt::DsMap s;
    s.Set("MyName", "Kim");
    s.Set("Jokers", 1);
    s.Set("Tutorial", 3);
    const std::string seed = FolderWithSettings(s);
    TestDeviceOptions o;
    o.seedFolder = seed;
    TestDevice d(o);
    d.RunUntilRoom(RoomTitle);
    rt::DsMap saved = ReadSettings(d.Folder());
    EXPECT_EQ(saved.Size(), 9u);
    EXPECT_EQ(saved.Text("MyName"), "Kim");
    EXPECT_EQ(saved.Real("Jokers"), 1);
    EXPECT_EQ(saved.Real("Tutorial"), 3);
    EXPECT_EQ(saved.Real("TableLock"), 1);
    EXPECT_EQ(d.G().PGrid.Get(PCol::Name, 0).Text(), "Kim");
    RemoveTree(seed);
}

TEST(Settings, DamagedFileIsSetAsideAndTheAppStillStarts) {
    const std::string seed = MakeTempFolder("seed");
    {
        rt::DsMap s;
        s.Set("MyName", "Kim");
        ASSERT_TRUE(rt::SaveMapFile(seed + "/favicon.ico", s));
        // Flip one byte in the middle of the file.
        std::fstream f(seed + "/favicon.ico", std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const auto size = static_cast<long>(f.tellg());
        f.seekp(size / 2);
        char c = 0;
        f.seekg(size / 2);
        f.get(c);
        f.seekp(size / 2);
        f.put(static_cast<char>(c ^ 0x5A));
    }
    TestDeviceOptions o;
    o.seedFolder = seed;
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    // A fresh settings file with the defaults, the damaged one kept beside it.
    EXPECT_EQ(ReadSettings(d.Folder()).Text("MyName", "?"), "");
    int kept = 0;
    for (const auto& e : fs::directory_iterator(d.Folder()))
        if (e.path().filename() != "favicon.ico" &&
            e.path().filename().string().find("favicon.ico") != std::string::npos)
            ++kept;
    EXPECT_EQ(kept, 1);
    ASSERT_FALSE(d.G().Reports.empty());
    EXPECT_NE(d.G().Reports.front().find("damaged"), std::string::npos);
    RemoveTree(seed);
}

// Without its images the app does not start a blank screen: the start-up stops with the
// reason, naming where it looked.
TEST(StartUp, MissingImagesStopTheStartWithAReason) {
    const std::string folder = MakeTempFolder("noassets");
    plat::HeadlessPlatform platform(720, 1280, folder + "/no-such-assets");
    GameConfig config;
    config.storageRoot = folder;
    config.seed = 1;
    config.broadcastAddr = "127.255.255.255";
    {
        Game g(platform, config);
        std::string error;
        EXPECT_FALSE(ScrBoot(g, &error));
        EXPECT_NE(error.find("no-such-assets"), std::string::npos) << error;
    }
    RemoveTree(folder);
}

// Without its font, or with a damaged one, the app says so and does not start: every text
// would be missing.
TEST(StartUp, AMissingOrDamagedFontStopsTheStartWithAReason) {
    const std::string font = std::string(TAVLIO_ASSET_DIR) + "/DejaVuSans-Bold.ttf";
    std::ifstream in(font, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 10000u);
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"not a font", true, "# a text file\n"},
        {"cut short", true, whole.substr(0, 4096)},  // its tables reach past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeTempFolder("badfont");
        const std::string assets = folder + "/assets";
        fs::create_directories(assets);
        for (const auto& e : fs::directory_iterator(TAVLIO_ASSET_DIR))
            if (e.path().filename() != "DejaVuSans-Bold.ttf" && e.is_regular_file())
                fs::create_symlink(e.path(), assets + "/" + e.path().filename().string());
        if (c.present) std::ofstream(assets + "/DejaVuSans-Bold.ttf", std::ios::binary) << c.bytes;
        plat::HeadlessPlatform platform(720, 1280, assets);
        GameConfig config;
        config.storageRoot = folder;
        config.seed = 1;
        config.broadcastAddr = "127.255.255.255";
        {
            Game g(platform, config);
            std::string error;
            EXPECT_FALSE(ScrBoot(g, &error));
            EXPECT_NE(error.find("DejaVuSans-Bold.ttf"), std::string::npos) << error;
        }
        RemoveTree(folder);
    }
}

TEST(StartUp, TempBuffIsEmptiedAtStart) {
    const std::string seed = MakeTempFolder("seed");
    fs::create_directories(seed + "/TempBuff");
    for (const char* n : {"1", "2", "17"}) std::ofstream(seed + "/TempBuff/" + n) << "old";
    TestDeviceOptions o;
    o.seedFolder = seed;
    TestDevice d(o);
    d.RunUntilRoom(RoomTitle);
    EXPECT_TRUE(fs::is_empty(d.Folder() + "/TempBuff"));
    RemoveTree(seed);
}

TEST(Rooms, OrientThenInitThenTitle) {
    TestDevice d;
    EXPECT_EQ(d.G().Room(), RoomOrient);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomOrient);
    EXPECT_EQ(d.G().TableW, 0);  // the globals come with the start-up script
    d.Frames(1);                 // two frames to settle the orientation, then the start-up script
    EXPECT_EQ(d.G().Room(), RoomInit);
    EXPECT_TRUE(d.RunUntilRoom(RoomTitle, 1));
    EXPECT_DOUBLE_EQ(d.G().TableW, 864);
    EXPECT_DOUBLE_EQ(d.G().TableH, 864);
}

// The title fills the window upright whichever way the device is held, and turning back
// shows it exactly as it first was.
TEST(Title, TurningAndTurningBackShowsTheTitleAsAtFirst) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(1);
    const ObjTitle* t = d.G().First<ObjTitle>();
    ASSERT_NE(t, nullptr);
    const double xs = t->xscale, ys = t->yscale, angle = t->angle, x = t->x, y = t->y;
    const uint32_t a = d.Pixel(150, 600), b = d.Pixel(460, 400);
    d.Turn(0, 1280, 720);
    d.Frames(1);
    EXPECT_NE(t->angle, angle);
    d.Turn(1, 720, 1280);
    d.Frames(1);
    EXPECT_DOUBLE_EQ(t->xscale, xs);
    EXPECT_DOUBLE_EQ(t->yscale, ys);
    EXPECT_EQ(t->angle, angle);
    EXPECT_DOUBLE_EQ(t->x, x);
    EXPECT_DOUBLE_EQ(t->y, y);
    EXPECT_EQ(d.Pixel(150, 600), a);
    EXPECT_EQ(d.Pixel(460, 400), b);
}

TEST(Title, GoesToTheTableAfterSixSeconds) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(rt::Runtime::Frames(6) - 1);
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomTable);
}

TEST(Title, GoesToTheTableOneFrameAfterARelease) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(10);
    d.Press(300, 500);
    d.Hold(0.5);  // holding does nothing
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Release();  // the frame that sees the release
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomTable);
}

// Whatever the first finger does on the title, its lift moves on to the table.
TEST(Title, EveryGestureMovesOnWhenTheFingerLifts) {
    struct Case {
        const char* what;
        void (*gesture)(TestDevice&);
    };
    const Case cases[] = {
        {"tap", [](TestDevice& d) { d.Tap(200, 300); }},
        {"drag", [](TestDevice& d) { d.Drag(100, 900, 600, 200); }},
        {"long press", [](TestDevice& d) { d.LongPress(360, 640, 2); }},
        {"pinch", [](TestDevice& d) { d.Pinch(360, 640, 100, 250); }},
        {"two-finger turn", [](TestDevice& d) { d.TwoFingerTurn(360, 640, 150, 60); }},
    };
    for (const Case& c : cases) {
        TestDevice d;
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        c.gesture(d);
        d.Frames(2);
        EXPECT_EQ(d.G().Room(), RoomTable) << c.what;
    }
}

TEST(Title, BackKeyOnTheTitleEndsTheAppAndOnTheTableReturnsToTheTitle) {
    TestDevice d;
    d.GoToTable();
    d.DismissTutorial();
    ASSERT_EQ(d.G().Room(), RoomTable);
    d.Key(rt::KeyBack);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Key(rt::KeyBack);
    EXPECT_TRUE(d.G().Ended());
}

TEST(PointerCodes, ReachTheDispatcher) {
    TestDevice d;
    d.GoToTable();
    d.Press(100, 100);
    EXPECT_EQ(d.G().MouseEventCode, 2);
    d.Move(110, 100);
    EXPECT_EQ(d.G().MouseEventCode, 1);
    d.Press(300, 300, 1);
    EXPECT_EQ(d.G().MouseEventCode, 1 + 8);
    d.Frames(1);
    EXPECT_EQ(d.G().MouseEventCode, 1 + 4);
    d.Release(0);
    EXPECT_EQ(d.G().MouseEventCode, -1 + 4);
    d.Release(1);
    EXPECT_EQ(d.G().MouseEventCode, 0 - 4);
    d.Frames(1);
    EXPECT_EQ(d.G().MouseEventCode, 0);
}

TEST(FirstRun, TableRoomShowsTwoTutorialPanels) {
    TestDevice d;
    d.GoToTable();
    std::vector<int> images;
    for (ObjTutorial* t : d.G().All<ObjTutorial>()) images.push_back(t->Image);
    EXPECT_EQ(images, (std::vector<int>{0, 1}));
}

}  // namespace

namespace {

TEST(FreshTable, PackIsAShuffledFullSetOfCardNumbers) {
    TestDevice d;
    d.RunUntilRoom(RoomTitle);
    for (int jokers : {0, 1}) {
        d.G().MapSettings.Set("Jokers", jokers);
        std::vector<double> pack = ScrShuffledPack(d.G());
        const size_t n = jokers ? 54 : 52;
        ASSERT_EQ(pack.size(), n);
        std::vector<double> sorted = pack;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], static_cast<double>(i));
        EXPECT_NE(pack, sorted);  // shuffled (the chance of sorted order is nil)
    }
}

// TempBuff is emptied at every start; when it is a link to a folder elsewhere, that
// folder's files are not the app's to delete.
TEST(StartUp, TempBuffLinkedElsewhereLeavesThatFolderAlone) {
    const std::string elsewhere = MakeTempFolder("elsewhere");
    for (const char* n : {"1", "thesis.txt"}) std::ofstream(elsewhere + "/" + n) << "keep";
    TestDevice d;
    fs::create_directory_symlink(elsewhere, d.Folder() + "/TempBuff");
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    for (const char* n : {"1", "thesis.txt"}) EXPECT_TRUE(fs::exists(elsewhere + "/" + n)) << n;
    bool told = false;
    for (const std::string& r : d.G().Reports)
        told = told || (r.find("TempBuff") != std::string::npos &&
                        r.find("symbolic link") != std::string::npos);
    EXPECT_TRUE(told) << "the report names the link";
    RemoveTree(elsewhere);
}

TEST(Settings, OversizedSettingsFileIsSetAsideAndTheAppStarts) {
    const std::string seed = MakeTempFolder("seed");
    {
        std::ofstream(seed + "/favicon.ico") << "TVMF";
        fs::resize_file(seed + "/favicon.ico", rt::kSettingsFileMaxBytes + 1);
    }
    TestDeviceOptions o;
    o.seedFolder = seed;
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    EXPECT_EQ(ReadSettings(d.Folder()).Text("MyName", "?"), "") << "fresh defaults";
    ASSERT_FALSE(d.G().Reports.empty());
    EXPECT_NE(d.G().Reports.front().find("too large"), std::string::npos) << d.G().Reports.front();
    int kept = 0;
    for (const auto& e : fs::directory_iterator(d.Folder()))
        kept += e.path().filename().string().rfind(".favicon.ico.damaged-", 0) == 0 &&
                fs::file_size(e.path()) == rt::kSettingsFileMaxBytes + 1;
    EXPECT_EQ(kept, 1);
    RemoveTree(seed);
}

}  // namespace

// A settings file whose values are out of range (edited by hand, or written by a faulty
// build): each value is replaced as it is read (an id drawn afresh, anything else its
// default) and reported, the file on disk holds the replacement, and the table played on
// that device comes back at the next start instead of being refused as damaged.
TEST(Settings, ValuesOutOfRangeAreReplacedAndTheTableStillComesBack) {
    constexpr double Drawn = -1;  // a new id from 0xF0000000 to 0xFFFFFFFF
    struct Case {
        const char* key;
        rt::Value value;
        std::vector<std::pair<std::string, rt::Value>> also;
        rt::Value want;  // Drawn for an id drawn afresh
    };
    const Case cases[] = {
        {"TempId", std::nan(""), {}, Drawn},
        {"TempId", -5, {}, Drawn},
        {"TempId", 0.5, {}, Drawn},
        {"TempId", 1e300, {}, Drawn},
        {"TempId", 4294967296.0, {}, Drawn},
        {"TempId", 0, {}, Drawn},
        {"TempId", "4100000000", {}, Drawn},
        {"MyId", 5e9, {{"GotId", 1}, {"TempId", 4100000000.0}}, 0},
        {"MyId", -3, {{"GotId", 1}, {"TempId", 4100000000.0}}, 0},
        {"GotId", 7, {}, 0},
        {"TableLock", 2, {}, 1},
        {"HandView", -1, {}, 0},
        {"Jokers", 0.5, {}, 0},
        {"HandLayout", 3, {}, 0},
        {"MyName", 5, {}, ""},
        {"MyName", "A name of twenty five ch", {}, ""},
        {"Tutorial", 9, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.Text());
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 1}};
        for (const auto& kv : c.also) o.settings.push_back(kv);
        o.settings.emplace_back(c.key, c.value);
        TestDevice a(o);
        ASSERT_TRUE(a.RunUntilRoom(RoomTitle));
        Game& g = a.G();
        const rt::Value* now = g.MapSettings.Get(c.key);
        ASSERT_NE(now, nullptr);
        if (c.want == rt::Value(Drawn)) {
            EXPECT_GE(now->Number(), 4026531840.0);
            EXPECT_LE(now->Number(), 4294967295.0);
            EXPECT_EQ(now->Number(), std::floor(now->Number()));
        } else {
            EXPECT_EQ(*now, c.want);
        }
        const rt::DsMap disk = ReadSettings(a.Folder());
        ASSERT_NE(disk.Get(c.key), nullptr);
        EXPECT_EQ(*disk.Get(c.key), *now) << "kept on disk";
        bool told = false;
        for (const std::string& r : g.Reports) told = told || r.find(c.key) != std::string::npos;
        EXPECT_TRUE(told) << "the replaced value is reported";
        if (std::string(c.key) == "MyId") {
            EXPECT_EQ(g.Setting("GotId"), 0) << "no accepted id without an id";
            EXPECT_EQ(g.Setting("TempId"), 4100000000.0) << "the id in use stays";
        }
        if (std::string(c.key) == "Tutorial") continue;  // its panels are another test's

        // A tap on the bare table saves it; the next start shows the same pack.
        a.GoToTable();
        a.Tap(40, 40);
        a.Frames(2);
        ASSERT_EQ(g.Count<ObjDeck>(), 1);
        const std::vector<double> pack = g.First<ObjDeck>()->CardList.Items();
        TestDeviceOptions o2;
        o2.seedFolder = a.Folder();
        o2.seed = o.seed + 1;
        TestDevice b(o2);
        b.GoToTable();
        for (const std::string& r : b.G().Reports)
            EXPECT_EQ(r.find("saved table"), std::string::npos) << r;
        ASSERT_EQ(b.G().Count<ObjDeck>(), 1);
        EXPECT_EQ(b.G().First<ObjDeck>()->CardList.Items(), pack);
        EXPECT_EQ(b.G().PGrid.Get(PCol::Id, 0).Number(), g.Setting("TempId"));
    }
}

// Values at the ends of their ranges are the player's own: they are kept, untold.
TEST(Settings, ValuesInRangeAreKeptAsTheyAre) {
    TestDeviceOptions o;
    o.settings = {{"MyName", "Twenty characters ok"},
                  {"HandLayout", 0},
                  {"TempId", 4294967295.0},
                  {"TableLock", 0},
                  {"HandView", 1},
                  {"GotId", 0},
                  {"Jokers", 1},
                  {"Tutorial", 4}};
    for (const double id : {1.0, 4294967295.0}) {
        SCOPED_TRACE(id);
        o.settings[2].second = id;
        TestDevice d(o);
        ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
        for (const auto& [key, value] : o.settings)
            EXPECT_EQ(*d.G().MapSettings.Get(key), value) << key;
        EXPECT_TRUE(d.G().Reports.empty()) << d.G().Reports.front();
    }
    // A server id that was accepted becomes the id in use.
    o.settings.push_back({"MyId", 4294967295.0});
    o.settings.push_back({"GotId", 1});
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    EXPECT_EQ(d.G().Setting("TempId"), 4294967295.0);
    EXPECT_EQ(d.G().Setting("GotId"), 1);
    EXPECT_TRUE(d.G().Reports.empty());
}

// What a save cut off by a kill leaves behind (the hidden temporary files of the atomic
// writes) is removed at the next start; every other file stays, hidden ones included.
TEST(StartUp, TemporaryFilesOfCutOffSavesAreRemovedAtStart) {
    const std::string seed = MakeTempFolder("seed");
    fs::create_directories(seed + "/SaveFiles");
    fs::create_directories(seed + "/HostBuff");
    const char* const stale[] = {".Autosave.Tavlio.tmp-4f2a1c", ".favicon.ico.tmp-00aa9f",
                                 "SaveFiles/.Ring of Cards.tmp-123abc", "HostBuff/.12.tmp-ffffff"};
    const char* const kept[] = {
        "Autosave.Tavlio.tmp-4f2a1c", ".Autosave.Tavlio.tmp-4f2a1",
        ".notes.tmp-4F2A1C",          ".Autosave.Tavlio.damaged-20260101-120000",
        "SaveFiles/Ring of Cards",    ".hidden"};
    for (const char* n : stale) std::ofstream(seed + "/" + n) << "half a save";
    for (const char* n : kept) std::ofstream(seed + "/" + n) << "keep";
    TestDeviceOptions o;
    o.seedFolder = seed;
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    for (const char* n : stale) EXPECT_FALSE(fs::exists(d.Folder() + "/" + n)) << n;
    for (const char* n : kept) EXPECT_TRUE(fs::exists(d.Folder() + "/" + n)) << n;
    RemoveTree(seed);
}

// A pipe among the message stores would block the first read of its name (a message kept
// early is read by its number): it is reported and removed at start, and the messages kept
// beside it stay for the catch-up to find.
TEST(StartUp, PipesInTheMessageStoresAreReportedAndRemovedAtStart) {
    TestDevice d;
    const std::string root = d.Folder();
    for (const char* folder : {"TempBuff", "HostBuff"}) {
        fs::create_directories(root + "/" + folder);
        ASSERT_EQ(::mkfifo((root + "/" + folder + "/12").c_str(), 0600), 0) << folder;
    }
    std::ofstream(root + "/HostBuff/13") << "kept early";
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    for (const char* folder : {"TempBuff", "HostBuff"}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/" + folder + "/12")));
        const std::string said = std::string("Removed ") + folder + "/12,";
        EXPECT_TRUE(std::any_of(d.G().Reports.begin(), d.G().Reports.end(),
                                [&](const std::string& r) { return r.rfind(said, 0) == 0; }));
    }
    EXPECT_TRUE(fs::is_regular_file(root + "/HostBuff/13"));
}

// A settings file that cannot be written says why, as the table's save does.
TEST(Settings, ASaveThatFailsSaysWhy) {
    TestDevice d;
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    // Something that no file can be renamed over, where the settings file was.
    fs::remove(d.Folder() + "/favicon.ico");
    fs::create_directory(d.Folder() + "/favicon.ico");
    fs::create_directory(d.Folder() + "/favicon.ico/in the way");
    d.GoToTable();
    d.DismissTutorial();  // the first-run panels write the "Tutorial" setting
    std::string said;
    for (const std::string& r : d.G().Reports)
        if (r.find("settings file") != std::string::npos) said = r;
    EXPECT_NE(said.find(std::strerror(EISDIR)), std::string::npos) << said;
}
