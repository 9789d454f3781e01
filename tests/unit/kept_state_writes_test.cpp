// What the table keeps (faces, locks, the card lists of decks and hands) changes in one
// place, the moves (table/Move.cpp). This reads the app's sources and fails on a write of
// those fields anywhere else, unless the line is one of the few listed here with its reason.

#include <gtest/gtest.h>

// GCC 12 with the sanitizers warns of an uninitialised member deep inside libstdc++'s <regex>
// (in its own std::function copies), a false positive this file cannot mend.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of the app itself; tests, benchmarks and fuzz targets build tables by hand.
const char* const Folders[] = {"app",     "game",  "input",   "net",   "platform",
                               "runtime", "shell", "storage", "table", "ui"};

// The one file that writes kept state.
constexpr const char* MovesFile = "table/Move.cpp";

// A write of a face or a lock (an assignment, not a comparison), or a change of a card list.
const std::regex KeptWrite(
    R"(((\.|->)\s*(Facing|Locked)\s*(=|\+=|-=)[^=])|(^\s*(Facing|Locked)\s*(=|\+=|-=)[^=]))"
    R"(|(CardList\s*(\.|->)\s*(Add|Insert|Delete|Clear|Shuffle|Set|Sort)\s*\())"
    R"(|(CardList\s*=[^=]))");

struct Allowed {
    const char* file;
    const char* line;  // the line's text, without its indentation
    const char* why;
};

// Every line outside the moves that may write such a field, and why. A line listed here that
// is no longer in its file fails too, so that the list never outgrows the code.
const Allowed AllowedWrites[] = {
    // Readers of saved files: the saved table is laid again as it was written.
    {"storage/Autosave.cpp", "c.Facing = h.Facing;", "a restored hand's cards"},
    {"storage/Autosave.cpp", "h.CardList.Add(c.id);", "a restored hand's cards"},
    {"table/Cards.cpp",
     "d.CardList = rt::DsNumList(ScrFieldValue(ObjDeckFields, s, \"DeckList\").list);",
     "saved decks laid (a restore, a layout's move)"},
    // The sort rule on a deck, which the tests of the rule call directly.
    {"table/Cards.cpp", "self.CardList.Sort(true);", "the suit sort rule"},
    // Hand cards show their hand's side: a copy made as the hand is laid out.
    {"table/HandCards.cpp", "c->Facing = self.Facing;", "hand cards laid out (three places)"},
    // A move value being made, not a card.
    {"table/HandCards.cpp", "m.Facing = self.Facing;", "the move of a card out of a hand"},
    // A hand card destroyed anywhere leaves its hand's list.
    {"table/HandCards.cpp", "hand->CardList.Delete(hand->CardList.FindIndex(id));",
     "a hand card's own end"},
    // Move values the network's readers make from a message, not cards or decks.
    {"net/MoveMessages.cpp", "made.Facing = facing;", "a card or deck a message makes"},
    {"net/MoveMessages.cpp", "made.Locked = locked;", "a deck a message makes"},
    {"net/MoveMessages.cpp", "m.Facing = facing;", "a card a message lays"},
    {"net/RcvCards.cpp", "taken.Facing = d->Facing;", "a client's card off a host deck"},
    {"net/RcvCards.cpp", "placed.Facing = m.Facing;", "a client's card put down"},
    {"net/RcvHands.cpp", "made.Facing = hand.Facing;", "where a hand card's move starts"},
    // The trash target's list of what waits for the delete question: no kept state.
    {"input/Release.cpp", "if (c->State == CardState::Carried) trash.CardList.Add(c->id);",
     "the trash's waiting list"},
    {"input/Delete.cpp", "CardList.Clear();", "the trash's waiting list"},
    {"input/Delete.cpp", "self.CardList.Clear();", "the trash's waiting list"},
};

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Found {
    std::string file;
    int line = 0;
    std::string text;
};

std::vector<Found> KeptWritesIn(const fs::path& root) {
    std::vector<Found> out;
    for (const char* folder : Folders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int n = 1; std::getline(in, text); ++n) {
                const std::string code = Trimmed(text.substr(0, text.find("//")));
                if (std::regex_search(code, KeptWrite)) out.push_back({rel, n, code});
            }
        }
    }
    return out;
}

bool IsAllowed(const Found& f) {
    if (f.file == MovesFile) return true;
    for (const Allowed& a : AllowedWrites)
        if (f.file == a.file && f.text == a.line) return true;
    return false;
}

TEST(KeptState, IsWrittenOnlyByTheMovesOutsideTheListedLines) {
    const std::vector<Found> found = KeptWritesIn(TAVLIO_SOURCE_DIR);
    ASSERT_FALSE(found.empty()) << "the scan found no write at all: it reads the wrong folder";
    for (const Found& f : found)
        EXPECT_TRUE(IsAllowed(f)) << f.file << ":" << f.line << " writes kept state outside the "
                                  << "moves: " << f.text;
    for (const Allowed& a : AllowedWrites) {
        bool present = false;
        for (const Found& f : found) present = present || (f.file == a.file && f.text == a.line);
        EXPECT_TRUE(present) << a.file << " no longer has \"" << a.line << "\" (" << a.why
                             << "): take it off the list";
    }
}

// The pattern itself: each kind of write is caught, and comparisons and declarations are not.
TEST(KeptState, ThePatternTellsWritesFromReads) {
    struct Case {
        const char* code;
        bool write;
    };
    const Case cases[] = {
        {"d->Facing = 1;", true},
        {"card.Facing = m.Facing;", true},
        {"Locked = 0;", true},
        {"h->CardList.Add(c.id);", true},
        {"d.CardList.Insert(0, n);", true},
        {"self.CardList.Shuffle(g.Rng);", true},
        {"deck.CardList = rt::DsNumList(list);", true},
        {"if (d->Facing == 1) return;", false},
        {"int Facing = 0, Locked = 0;", false},
        {"const int n = d.CardList.Size();", false},
        {"for (double v : d->CardList.Items()) out.push_back(v);", false},
    };
    for (const Case& c : cases) EXPECT_EQ(std::regex_search(c.code, KeptWrite), c.write) << c.code;
}

}  // namespace
