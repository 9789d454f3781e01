// The string rules of the bitmap text: splitting, padding, trimming, glyph frames.

#include <gtest/gtest.h>

#include "ui/Text.h"

namespace {

// A text with n hashes gives n + 1 lines, so empty pieces are kept: "#" yields two empty lines,
// and the empty text still yields one.
TEST(SplitLines, EveryHashStartsALine) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ScrTextSplitLines("no break"), V{"no break"});
    EXPECT_EQ(ScrTextSplitLines("#"), (V{"", ""}));
    EXPECT_EQ(ScrTextSplitLines(""), V{""});
    EXPECT_EQ(ScrTextSplitLines("a##b#"), (V{"a", "", "b", ""}));
    EXPECT_EQ(ScrTextSplitLines("You are now.#hosting under#the name##Kim"),
              (V{"You are now.", "hosting under", "the name", "", "Kim"}));
}

// The second argument is the exact length of the result, whether the input is shorter or longer.
TEST(PadString, CutsOrPadsInFront) {
    EXPECT_EQ(ScrPadString("12345", 10, "0"), "0000012345");
    // The 25 letters are cut to the first 20, so the end is lost and not the front.
    EXPECT_EQ(ScrPadString("abcdefghijklmnopqrstuvwxy", 20, " "), "abcdefghijklmnopqrst");
    EXPECT_EQ(ScrPadString("Kim", 20, " "), std::string(17, ' ') + "Kim");
    EXPECT_EQ(ScrPadString("12", 4, " "), "  12");
    EXPECT_EQ(ScrPadString("", 3, "0"), "000");
}

TEST(RemoveSpaces, OnlyLeadingAndTrailingSpaces) {
    EXPECT_EQ(ScrRemoveSpaces("  Anna Berg  "), "Anna Berg");
    EXPECT_EQ(ScrRemoveSpaces("    "), "");
    EXPECT_EQ(ScrRemoveSpaces("\tx "), "\tx");  // only the space character counts
}

// The frames run without gaps: ten digits from 0, 26 capitals from 10, 26 small letters from 36,
// then three signs from 62. Everything else shares frame 65 with the space.
TEST(TextFrame, MappingOfTheGlyphSheet) {
    struct Case {
        char c;
        int frame;
    };
    const Case cases[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35},  {'a', 36},
                          {'z', 61}, {'.', 62}, {'?', 63}, {'\'', 64}, {' ', 65},
                          {'#', 65}, {',', 65}, {':', 65}, {'!', 65}};
    for (const auto& c : cases)
        EXPECT_EQ(ScrTextFrame(static_cast<unsigned char>(c.c)), c.frame) << c.c;
    EXPECT_EQ(ScrTextFrame(0xC3), 65);  // any byte of a non-ASCII character
}

}  // namespace
