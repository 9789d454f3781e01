// The namespace tests' comparison of two devices' tables: places may read one unit apart (a
// half unit rounded on either side), nothing else may differ.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/NetNamespaces.h"

namespace {

// Each case replaces one line of a known table and compares the result with the original, so a
// verdict can only come from that one change.
TEST(SameNetTable, PlacesMayReadOneUnitApartAndNothingElseMayDiffer) {
    const std::vector<std::string> host = {
        "card 16 facing=1 at 196,310 angle=0 netid=100365 valid=1",
        "deck netid=100012 at 162,162 angle=0 facing=0 valid=1 list=1,2",
        "hand 1 name=Ann facing=0 haspin=0 cards=2", "held in hands: 3 5"};
    // `line` is the index in `host` of the line that `text` replaces, and `agree` is the expected
    // verdict. The tolerance applies to each coordinate by itself: 162,162 against 161,163 differs
    // by one in both and still agrees, while 310 against 308 is two apart and does not.
    struct Case {
        const char* what;
        size_t line;
        std::string text;
        bool agree;
    } cases[] = {
        {"the same table", 0, host[0], true},
        {"a place one unit apart", 0, "card 16 facing=1 at 196,309 angle=0 netid=100365 valid=1",
         true},
        {"a deck one unit apart", 1,
         "deck netid=100012 at 161,163 angle=0 facing=0 valid=1 list=1,2", true},
        {"a place two units apart", 0, "card 16 facing=1 at 196,308 angle=0 netid=100365 valid=1",
         false},
        {"another face", 0, "card 16 facing=0 at 196,310 angle=0 netid=100365 valid=1", false},
        {"another angle", 0, "card 16 facing=1 at 196,310 angle=90 netid=100365 valid=1", false},
        {"another deck order", 1, "deck netid=100012 at 162,162 angle=0 facing=0 valid=1 list=2,1",
         false},
        {"another hand count", 2, "hand 1 name=Ann facing=0 haspin=0 cards=1", false},
        {"other cards held", 3, "held in hands: 3 6", false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's change out of the next.
        std::vector<std::string> got = host;
        got[c.line] = c.text;
        EXPECT_EQ(static_cast<bool>(SameNetTable(got, host)), c.agree) << c.what;
    }
    // The three remaining lines match exactly, so only the line count can make this comparison
    // fail.
    std::vector<std::string> shorter = host;
    shorter.pop_back();
    EXPECT_FALSE(SameNetTable(shorter, host)) << "a line missing";
}

}  // namespace
