// Saved layouts and the presets, called directly: what the preset files hold, how a layout
// file that is damaged in any way is refused whole, that names cannot reach outside the
// layout folder, and that dealing a layout anew only moves card numbers between places.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/Dump.h"
#include "net/Transport.h"
#include "runtime/MapFile.h"
#include "storage/Layouts.h"
#include "storage/Presets.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Popup.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so the tests can compare it byte for byte. A file that cannot be
// opened gives an empty vector, not an error, so a test that needs the file to exist has to check
// for that itself.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders above the path first, then replaces whatever the file held. Truncating
// matters where one name is written again and again with contents of different lengths. The stream
// closes on return, so the bytes are out before the caller goes on to load them.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. A failed load marks the
// test as failed, and the caller then goes on with whatever map came back.
rt::DsMap ReadMap(const std::string& path) {
    rt::MapFileLoad load = rt::LoadMapFile(path);
    EXPECT_EQ(load.status, rt::MapFileStatus::Ok) << path << ": " << load.message;
    return load.map;
}

// Every notice's text, lines joined by "#".
std::vector<std::string> Notices(Game& g) {
    std::vector<std::string> out;
    for (const ObjNotify* n : g.All<ObjNotify>()) {
        std::string text;
        // The separator goes in only once there is text, so the lines "Saved layout as" and "Mine"
        // become "Saved layout as#Mine".
        for (const std::string& line : n->DrawText) text += (text.empty() ? "" : "#") + line;
        out.push_back(text);
    }
    return out;
}

// The table's things as the state dump shows them, one line each.
std::vector<std::string> TableLines(Game& g) {
    // Splits the dump at newlines and keeps the lines that start with one of four prefixes. Two
    // such lists, taken before and after a call, show whether the table changed.
    std::vector<std::string> out;
    std::string dump = ScrDumpState(g);
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        // A last line without a newline ends at the end of the dump. The step to end + 1 then
        // passes the size and stops the loop.
        if (end == std::string::npos) end = dump.size();
        const std::string line = dump.substr(at, end - at);
        // The space after "ObjCard" and "ObjDeck" keeps longer names with the same start out.
        // "ObjHand" has no space, so it also matches lines that begin with "ObjHandCard".
        for (const char* kind : {"ObjCard ", "ObjDeck ", "ObjHand", "table "})
            if (line.rfind(kind, 0) == 0) out.push_back(line);
        at = end + 1;
    }
    return out;
}

// A returning player at an empty table with a small known table laid out: two loose cards,
// a deck of five and an empty deck.
class LayoutFiles : public ::testing::Test {
  protected:
    // The order of creation matters: the tests expect the card with number 7 at index 0 of the
    // saved file and the deck of five as "DeckList0". The damage table also counts on exactly two
    // cards and two decks.
    LayoutFiles() : d(TableOptions(360, 640)) {
        d.GoToEmptyTable();
        ObjCard& a = g().Create<ObjCard>(300, 400);
        a.ImgNum = 7;
        a.Facing = 1;
        a.angle = 30;
        ObjCard& b = g().Create<ObjCard>(500, 420);
        b.ImgNum = 8;
        ScrCreateDeck(g(), 800, 900, {1, 2, 3, 4, 5}).Facing = 1;
        ScrCreateDeck(g(), 1000, 900, {});
        d.Frames(1);
    }
    Game& g() { return d.G(); }
    std::string LayoutPath(const std::string& name) {
        return d.Folder() + "/" + ScrLayoutFile(name);
    }
    TestDevice d;
};

TEST_F(LayoutFiles, ASavedLayoutHoldsCardsDecksAndSizesButNoHandOrPlayer) {
    // With a hand on the table, the check below for missing hand keys means something: the save
    // had a hand to leave out.
    ScrAddHand(g(), 1, "Kim");
    ASSERT_TRUE(ScrSaveSetup(g(), "Mine"));
    // The writer thread writes it; the notice waits for the file to be on the disk.
    EXPECT_TRUE(Notices(g()).empty());
    // Both steps are needed before the checks: the flush gets the file written, and the frame
    // after it lets the game put up the notice.
    g().FlushSaves();
    d.Frames(1);
    const rt::DsMap m = ReadMap(LayoutPath("Mine"));
    EXPECT_EQ(m.Real("CardCount"), 2);
    EXPECT_EQ(m.Real("DeckCount"), 2);
    EXPECT_EQ(m.Real("CardNum0"), 7);
    EXPECT_EQ(m.Real("CardAngle0"), 30);
    EXPECT_EQ(m.List("DeckList0"), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m.Real("TableW"), g().TableW);
    EXPECT_EQ(m.Real("ViewH"), g().TableView.h);
    for (const char* key : {"HandCount", "HandName0", "GridCount", "PGridId0"})
        EXPECT_FALSE(m.Has(key)) << key;
    EXPECT_EQ(Notices(g()), std::vector<std::string>{"Saved layout as#Mine"});
}

// Each kind of damage, made to a good layout file; every one is refused whole.
struct Damage {
    const char* what;
    // Takes the map read from the good file and returns the full bytes of the damaged one.
    std::function<std::vector<uint8_t>(const rt::DsMap&)> make;
};

// Takes the map by value, so the edit touches a copy and the good map can serve the next case. The
// result is encoded again as a proper map file, so only its contents are wrong and the layout's
// own checks have to catch it.
std::vector<uint8_t> Edited(rt::DsMap m, const std::function<void(rt::DsMap&)>& edit) {
    edit(m);
    return rt::EncodeMapFile(m);
}

// The first two cases spoil the file itself; the others keep it readable and break one value. They
// build on the fixture's two cards and two decks: a "CardCount" of 3 asks for a card 2 that has no
// keys, and a "DeckCount" of 1 leaves the keys of deck 1 unaccounted for.
const Damage Damages[] = {
    {"not a map",
     [](const rt::DsMap&) {
         return std::vector<uint8_t>{'n', 'o', 't', ' ', 'a'};
     }},
    {"truncated",
     [](const rt::DsMap& m) {
         std::vector<uint8_t> b = rt::EncodeMapFile(m);
         // The encoded file must be longer than nine bytes, or this unsigned subtraction would
         // wrap round to a huge size.
         b.resize(b.size() - 9);
         return b;
     }},
    {"a card number out of range",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("CardNum1", 54); }); }},
    {"a deck list with a card out of range",
     [](const rt::DsMap& m) {
         // The list mixes a good number with a bad one, so a check of the first entry alone would
         // not be enough.
         return Edited(m, [](rt::DsMap& e) { e.Set("DeckList0", std::vector<double>{1, -1}); });
     }},
    {"a table larger than the app makes",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("TableW", 1e6); }); }},
    {"a text where a number belongs",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("CardX0", "far"); }); }},
    {"more cards counted than written",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("CardCount", 3); }); }},
    {"fewer decks counted than written",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("DeckCount", 1); }); }},
    {"a count that is no whole number",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Set("CardCount", 1.5); }); }},
    {"the view's size missing",
     [](const rt::DsMap& m) { return Edited(m, [](rt::DsMap& e) { e.Erase("ViewW"); }); }},
};

TEST_F(LayoutFiles, ADamagedFileIsRefusedWholeKeptAsItIsAndNamedInANotice) {
    ASSERT_TRUE(ScrSaveSetup(g(), "Good"));
    g().FlushSaves();
    const rt::DsMap good = ReadMap(LayoutPath("Good"));
    // The hand comes after the save, so it is on the table but not in the file. Together with its
    // card it gives a refused load something more to disturb.
    ScrAddHand(g(), 1, "Kim");
    ObjHand* hand = g().First<ObjHand>();
    ASSERT_NE(hand, nullptr);
    ObjHandCard& held = g().Create<ObjHandCard>(hand->x, hand->y);
    held.ImgNum = 40;
    // The link between a held card and its hand runs both ways: the card stores the hand's id, and
    // the hand's list stores the card's id.
    held.MyHand = hand->id;
    hand->CardList.Add(held.id);
    d.Frames(130);  // the saved notice has gone
    // Taken after the frames have run, so that nothing but the loads can make a later list differ.
    const std::vector<std::string> before = TableLines(g());
    for (const Damage& damage : Damages) {
        SCOPED_TRACE(damage.what);
        const std::vector<uint8_t> bytes = damage.make(good);
        WriteBytes(LayoutPath("Broken"), bytes);
        EXPECT_EQ(ScrLoadSetup(g(), "Broken"), LayoutLoad::Refused);
        d.Frames(1);
        EXPECT_EQ(TableLines(g()), before);
        // The refused file must stay exactly as written, neither repaired nor replaced.
        EXPECT_EQ(Bytes(LayoutPath("Broken")), bytes);
        EXPECT_EQ(Notices(g()), std::vector<std::string>{ScrLayoutRefusedText("Broken")});
        EXPECT_NE(ScrLayoutRefusedText("Broken").find("#Broken#"), std::string::npos);
        // Nothing was set aside beside it: the folder holds just the two files.
        EXPECT_EQ(g().Files.List("SaveFiles", ".*").size() + g().Files.List("SaveFiles").size(),
                  2u);
        // Lets this round's notice run out. The next round expects exactly one notice, and one
        // left over would make it fail.
        d.Frames(130);
    }
    // The good one still loads.
    EXPECT_EQ(ScrLoadSetup(g(), "Good"), LayoutLoad::Loaded);
    // The count is two because the layout's cards replace those on the table; were they added to
    // them, there would be four.
    EXPECT_EQ(g().Count<ObjCard>(), 2);
}

TEST_F(LayoutFiles, ALoadIsOneMoveThatAHostHandsOnAsTheWholeTable) {
    ASSERT_TRUE(ScrSaveSetup(g(), "Hosted"));
    NetPeer peer;
    peer.JoinAsClient(g());
    EXPECT_EQ(ScrLoadSetup(g(), "Hosted"), LayoutLoad::Loaded);
    EXPECT_TRUE(g().TableSaveDue) << "the next release writes the new table";
    std::vector<NetMsg> got;
    // The table may reach the client over several frames, so messages are gathered after each one
    // and kept in the order they came.
    for (int i = 0; i < 3; ++i) {
        d.Frames(1);
        for (NetMsg& m : peer.TakeMessages()) got.push_back(std::move(m));
    }
    // The client's table is cleared by the first player record and laid out anew from what
    // follows: the layout's two decks and two loose cards.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().code, NetCode::PlayerFirst);
    // The empty deck counts here too: each of the two decks sends its own record and its own card
    // list.
    EXPECT_EQ(NetOfCode(got, NetCode::Deck).size(), 2u);
    EXPECT_EQ(NetOfCode(got, NetCode::DeckCards).size(), 2u);
    const std::vector<NetMsg> cards = NetOfCode(got, NetCode::Card);
    ASSERT_EQ(cards.size(), 2u);
    for (const NetMsg& c : cards) EXPECT_EQ(c.Int("Code"), 0);
    // Puts the game back to playing alone before the peer goes out of scope. The device belongs to
    // the fixture and outlives the peer.
    g().NetType = NetRole::Alone;
}

TEST_F(LayoutFiles, ASaveThatCannotBeWrittenSaysSoAndNotThatItSaved) {
    // The layout folder's name is taken by a plain file: nothing can be written below it.
    WriteBytes(d.Folder() + "/SaveFiles", {'x'});
    // Only reports added from here on count, so whatever was reported during start-up does not
    // matter.
    const size_t reports = g().Reports.size();
    EXPECT_TRUE(ScrSaveSetup(g(), "Mine")) << "handed to the writer";
    g().FlushSaves();
    d.Frames(1);
    EXPECT_EQ(Notices(g()), std::vector<std::string>{"Could not save#the layout"});
    // This is an ASSERT because the next check reads the last report, which must exist.
    ASSERT_EQ(g().Reports.size(), reports + 1) << "told once, by the layout itself";
    // Only the start of the report is compared; the reason after the colon is left open.
    EXPECT_EQ(g().Reports.back().rfind("Could not save the layout \"Mine\": ", 0), 0u)
        << g().Reports.back();
    EXPECT_EQ(Bytes(d.Folder() + "/SaveFiles"), std::vector<uint8_t>{'x'});
}

TEST_F(LayoutFiles, ADeleteThatFailsSaysSo) {
    // Something that is no file stands at the layout's name.
    fs::create_directories(d.Folder() + "/SaveFiles/Stuck/inside");
    // A folder with something in it cannot be removed the way a single file is, so the delete has
    // to fail, and the inner folder must still be there afterwards.
    EXPECT_FALSE(ScrDeleteLayout(g(), "Stuck"));
    EXPECT_TRUE(fs::exists(d.Folder() + "/SaveFiles/Stuck/inside"));
    EXPECT_EQ(Notices(g()), std::vector<std::string>{"The layout#Stuck#could not be deleted."});
}

TEST_F(LayoutFiles, AMissingLayoutChangesNothingAndSaysSo) {
    const std::vector<std::string> before = TableLines(g());
    // A file that is not there is told apart from one that is damaged: the result is Missing, not
    // Refused, and the notice has its own text.
    EXPECT_EQ(ScrLoadSetup(g(), "Gone"), LayoutLoad::Missing);
    d.Frames(1);
    EXPECT_EQ(TableLines(g()), before);
    EXPECT_EQ(Notices(g()), std::vector<std::string>{"The layout#Gone#is no longer there."});
}

TEST(LayoutNames, OnlyPlainNamesInsideTheFolderAreTaken) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Dots within a name are fine, as in "a..b", but a name may not start with one. The length
    // limit is tested on both sides: exactly MostLayoutNameBytes passes and one more fails. The
    // name with a zero byte is built with its length of 3, since a plain literal would end at the
    // zero and give just "a".
    const Case cases[] = {
        {"Ring of Cards", true},
        {"a..b", true},
        {std::string(MostLayoutNameBytes, 'x'), true},
        {"", false},
        {"..", false},
        {".", false},
        {".hidden", false},
        {"../favicon.ico", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {std::string(MostLayoutNameBytes + 1, 'x'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrLayoutNameOk(c.name), c.ok) << c.name;
}

TEST_F(LayoutFiles, ANameThatWouldLeaveTheFolderReachesNoFile) {
    const std::vector<uint8_t> settings = Bytes(d.Folder() + "/favicon.ico");
    // A missing file also reads as empty, so without this the comparison at the end could pass
    // with no file there at all.
    ASSERT_FALSE(settings.empty());
    const std::vector<std::string> before = TableLines(g());
    const std::string names[] = {"../favicon.ico", "..", "sub/x", ".x", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ScrSaveSetup(g(), name));
        // Either of the other results will do; what matters is that nothing gets loaded.
        EXPECT_NE(ScrLoadSetup(g(), name), LayoutLoad::Loaded);
        EXPECT_FALSE(ScrDeleteLayout(g(), name));
    }
    d.Frames(1);
    EXPECT_EQ(TableLines(g()), before);
    EXPECT_EQ(Bytes(d.Folder() + "/favicon.ico"), settings);
    // Saving as "sub/x" must not even create the folder that the name asks for.
    EXPECT_FALSE(fs::exists(d.Folder() + "/SaveFiles/sub"));
    EXPECT_TRUE(ScrLayoutNames(g()).empty());
}

TEST_F(LayoutFiles, DealingAnewKeepsEveryPlaceAndCountAndTheMultisetOfNumbers) {
    // Twenty packs in ten decks and 540 loose cards.
    std::vector<SavedItem> cards, decks;
    // 540 is ten times 54, so each number from 0 to 53 lies loose exactly ten times. The x value
    // is the card's index, which gives every card a place of its own to check later.
    for (int i = 0; i < 540; ++i) {
        ObjCard c;
        c.ImgNum = i % 54;
        c.x = i;
        cards.push_back(ScrItemValues(ObjCardFields, g(), c));
    }
    for (int k = 0; k < 10; ++k) {
        ObjDeck deck;
        // Deck k holds the full pack, started at k: deck 1 runs from 1 to 53 and then 0. No two
        // decks begin alike, and with the loose cards there are 1080 numbers, each one twenty
        // times.
        for (int i = 0; i < 54; ++i) deck.CardList.Add((i + k) % 54);
        decks.push_back(ScrItemValues(ObjDeckFields, g(), deck));
    }
    MoveLayout m = ScrLayoutMove(g(), cards, decks, 800, 800, 720, 1280);
    // ScrRandomCards changes the move in place, so the state before it has to be copied first.
    const MoveLayout was = m;
    ScrRandomCards(g(), m);
    // Lists every number, loose cards first and then the decks in order. Unsorted, the list shows
    // who holds what; sorted, it shows only how often each number occurs.
    auto numbers = [](const MoveLayout& l) {
        std::vector<double> all;
        for (const SavedItem& c : l.Cards)
            all.push_back(ScrFieldValue(ObjCardFields, c, "CardNum").num);
        for (const SavedItem& dk : l.Decks)
            for (double n : ScrFieldValue(ObjDeckFields, dk, "DeckList").list) all.push_back(n);
        return all;
    };
    std::vector<double> a = numbers(was), b = numbers(m);
    EXPECT_NE(a, b);
    // Each loose card keeps where it lies; each deck keeps its count.
    ASSERT_EQ(m.Cards.size(), was.Cards.size());
    // Card i was given x = i, so this fails if cards were reordered or moved and not just
    // renumbered.
    for (size_t i = 0; i < m.Cards.size(); ++i)
        EXPECT_EQ(ScrFieldValue(ObjCardFields, m.Cards[i], "CardX").num, static_cast<double>(i));
    for (size_t k = 0; k < m.Decks.size(); ++k)
        EXPECT_EQ(ScrFieldValue(ObjDeckFields, m.Decks[k], "DeckList").list.size(), 54u);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Equal sorted lists mean that no number was lost, added or changed, only moved.
    EXPECT_EQ(a, b);
    // Not each place's numbers among themselves: numbers cross between cards and decks.
    auto loose = [](const MoveLayout& l) {
        std::vector<double> out;
        for (const SavedItem& c : l.Cards)
            out.push_back(ScrFieldValue(ObjCardFields, c, "CardNum").num);
        // Sorting hides any reordering among the loose cards. Before the deal the list holds each
        // number ten times, and a shuffle within the loose cards alone would leave it so; a deal
        // across cards and decks has next to no chance of giving that again.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_NE(loose(was), loose(m));
}

// ---- the presets ----

class Presets : public ::testing::Test {
  protected:
    // A first run: the tutorial has not begun, so entering the table room writes them.
    Presets() : d(TestDeviceOptions{}) { d.GoToTable(); }
    // Reads the file straight from the disk without a flush, so the presets must be written by the
    // time the constructor has entered the table room.
    rt::DsMap Preset(const char* name) { return ReadMap(d.Folder() + "/" + ScrLayoutFile(name)); }
    TestDevice d;
};

TEST_F(Presets, TheFirstStartOfTheTableWritesAllThree) {
    // The comparison is exact, so a fourth name or another order fails as well.
    EXPECT_EQ(ScrLayoutNames(d.G()),
              (std::vector<std::string>{"Deck and Discard", "Ring of Cards", "Solitaire"}));
}

TEST_F(Presets, TheRingLiesAsItsTableGives) {
    const rt::DsMap m = Preset(PresetCircleName);
    EXPECT_EQ(m.Real("CardCount"), 53);
    struct Row {
        int i;
        double x, y, angle, depth;
    };
    // A sample of places round the ring. Depth falls by one per card, as 53 - i: card 12 has 41
    // and card 52 has 1. Card 52 lies right where card 0 does, a full turn later, so its angle is
    // 90 + 360 = 450; angles are stored without being wrapped.
    const Row rows[] = {
        {0, 651.78, 369.42, 90, 53}, {1, 646.26, 339.3, 95, 52},   {2, 637.15, 310.06, 105, 51},
        {12, 400, 146.36, 175, 41},  {25, 146.36, 400, 265, 28},   {38, 400, 653.63, 355, 15},
        {51, 653.63, 400, 445, 2},   {52, 651.78, 369.42, 450, 1},
    };
    // Two decimals are stored; the table's values lie within 0.01 of them.
    constexpr double Within = 0.01 + 1e-9;
    // The tiny extra in the tolerance keeps a difference of exactly 0.01 from failing through
    // floating-point rounding.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.i);
        EXPECT_NEAR(m.Real(ScrFieldKey("CardX", r.i)), r.x, Within);
        EXPECT_NEAR(m.Real(ScrFieldKey("CardY", r.i)), r.y, Within);
        EXPECT_EQ(m.Real(ScrFieldKey("CardAngle", r.i)), r.angle);
        EXPECT_EQ(m.Real(ScrFieldKey("CardDepth", r.i)), r.depth);
    }
    std::vector<double> nums;
    for (int i = 0; i < 53; ++i) {
        // The -1 goes with checks that expect 0, so that a missing key cannot pass for a stored 0.
        EXPECT_EQ(m.Real(ScrFieldKey("CardFacing", i), -1), 0) << i;
        const double x = m.Real(ScrFieldKey("CardX", i)), y = m.Real(ScrFieldKey("CardY", i));
        // Every card lies equally far from the centre at (400, 400). Card 0 is off by 251.78 and
        // -30.58, which gives 253.63.
        EXPECT_NEAR(std::hypot(x - 400, y - 400), 253.63, 0.01) << i;
        EXPECT_NEAR(std::round(x * 100), x * 100, 1e-6) << i;  // two decimals
        nums.push_back(m.Real(ScrFieldKey("CardNum", i)));
    }
    std::sort(nums.begin(), nums.end());
    // The ring has 53 cards but a pack has 52 numbers, so 0 comes twice: sorted, the list runs 0,
    // 0, 1 and on to 51.
    std::vector<double> expected{0};
    for (int n = 0; n < 52; ++n) expected.push_back(n);
    EXPECT_EQ(nums, expected);
    EXPECT_EQ(m.Real("DeckCount"), 1);
    EXPECT_EQ(m.Real("DeckX0"), 400);
    EXPECT_EQ(m.Real("DeckY0"), 400);
    EXPECT_EQ(m.Real("DeckFacing0", -1), 0);
    EXPECT_EQ(m.Real("DeckLocked0"), 1);
    // The key has to be written even though the deck is empty.
    EXPECT_TRUE(m.Has("DeckList0"));
    EXPECT_TRUE(m.List("DeckList0").empty());
    EXPECT_EQ(
        (std::vector<double>{m.Real("TableW"), m.Real("TableH"), m.Real("ViewW"), m.Real("ViewH")}),
        (std::vector<double>{800, 800, 720, 1280}));
}

TEST_F(Presets, SolitaireHasSevenColumnsAStockAndFivePiles) {
    const rt::DsMap m = Preset(PresetSolitaireName);
    EXPECT_EQ(m.Real("CardCount"), 28);
    int i = 0;
    // Column c holds c + 1 cards, which makes 28 in all, and i counts on across the columns. In
    // column 2 the cards are 3, 4 and 5; card 5 lies at x 300 and y 310 with depth 24, and as the
    // last of its column it is the one with Facing 1.
    for (int c = 0; c < 7; ++c)
        for (int k = 0; k <= c; ++k, ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.Real(ScrFieldKey("CardX", i)), 100 + 100 * c);
            EXPECT_EQ(m.Real(ScrFieldKey("CardY", i)), 250 + 30 * k);
            EXPECT_EQ(m.Real(ScrFieldKey("CardNum", i)), i);
            EXPECT_EQ(m.Real(ScrFieldKey("CardDepth", i)), 29 - i);
            EXPECT_EQ(m.Real(ScrFieldKey("CardAngle", i), -1), 0);
            EXPECT_EQ(m.Real(ScrFieldKey("CardFacing", i), -1), k == c ? 1 : 0);
        }
    EXPECT_EQ(m.Real("DeckCount"), 6);
    // The first two decks stand 110 apart, then comes a wider gap of 160, and the last four follow
    // in steps of 110.
    const double xs[] = {100, 210, 370, 480, 590, 700};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m.Real(ScrFieldKey("DeckX", k)), xs[k]);
        EXPECT_EQ(m.Real(ScrFieldKey("DeckY", k)), 100);
        EXPECT_EQ(m.Real(ScrFieldKey("DeckAngle", k), -1), 0);
        EXPECT_EQ(m.Real(ScrFieldKey("DeckLocked", k)), 1);
        EXPECT_EQ(m.Real(ScrFieldKey("DeckFacing", k), -1), k == 0 ? 0 : 1);
    }
    std::vector<double> stock;
    // The columns use numbers 0 to 27, so the stock's 24 numbers from 28 to 51 complete the pack
    // with none used twice.
    for (int n = 28; n <= 51; ++n) stock.push_back(n);
    EXPECT_EQ(m.List("DeckList0"), stock);
    for (int k = 1; k < 6; ++k) EXPECT_TRUE(m.List(ScrFieldKey("DeckList", k)).empty());
    EXPECT_EQ(
        (std::vector<double>{m.Real("TableW"), m.Real("TableH"), m.Real("ViewW"), m.Real("ViewH")}),
        (std::vector<double>{800, 650, 1280, 720}));
}

TEST_F(Presets, DeckAndDiscardHasTwoDecksAndNoCardCount) {
    const rt::DsMap m = Preset(PresetDeckDiscardName);
    // The key must be absent, not zero; the load at the end of this test depends on that case.
    EXPECT_FALSE(m.Has("CardCount"));
    EXPECT_EQ(m.Real("DeckCount"), 2);
    std::vector<double> pack;
    for (int n = 0; n < 52; ++n) pack.push_back(n);
    EXPECT_EQ(m.List("DeckList0"), pack);
    EXPECT_TRUE(m.List("DeckList1").empty());
    // Compares both decks at once as x, y and facing: the first at (140, 200) with 0, the second
    // at (260, 200) with 1.
    EXPECT_EQ((std::vector<double>{m.Real("DeckX0"), m.Real("DeckY0"), m.Real("DeckFacing0", -1),
                                   m.Real("DeckX1"), m.Real("DeckY1"), m.Real("DeckFacing1")}),
              (std::vector<double>{140, 200, 0, 260, 200, 1}));
    for (const char* key : {"DeckAngle0", "DeckAngle1"}) EXPECT_EQ(m.Real(key, -1), 0) << key;
    for (const char* key : {"DeckLocked0", "DeckLocked1"}) EXPECT_EQ(m.Real(key), 1) << key;
    EXPECT_EQ(
        (std::vector<double>{m.Real("TableW"), m.Real("TableH"), m.Real("ViewW"), m.Real("ViewH")}),
        (std::vector<double>{400, 400, 540, 960}));
    // Loading it counts the missing "CardCount" as none.
    EXPECT_EQ(ScrLoadSetup(d.G(), PresetDeckDiscardName), LayoutLoad::Loaded);
    // The 52 numbers of the pack stay in the first deck's list, so no ObjCard stands for them on
    // the table.
    EXPECT_EQ(d.G().Count<ObjCard>(), 0);
    EXPECT_EQ(d.G().Count<ObjDeck>(), 2);
}

}  // namespace
