// The string rules of the app's text: splitting, padding and cutting at characters, trimming.

#include <gtest/gtest.h>

#include <cmath>

#include "game/Text.h"
#include "runtime/Font.h"
#include "runtime/Utf8.h"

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

TEST(PadString, CutsAtACharacterOrPadsInFrontToExactlyTheBytes) {
    struct Case {
        std::string in;
        int len;
        const char* pad;
        std::string out;
    };
    const Case cases[] = {
        {"12345", 10, "0", "0000012345"},
        {"abcdefghijklmnopqrstuvwxy", 20, " ", "abcdefghijklmnopqrst"},
        {"Kim", 20, " ", std::string(17, ' ') + "Kim"},
        {"12", 4, " ", "  12"},
        {"", 3, "0", "000"},
        // 19 letters and an "é" of two bytes across the 20th byte: the "é" goes whole.
        {std::string(19, 'a') + "\xC3\xA9", 20, " ", " " + std::string(19, 'a')},
        {"Jos\xC3\xA9 \xC3\x9Cnal-O'Neil", 20, " ", "  Jos\xC3\xA9 \xC3\x9Cnal-O'Neil"},
        // Ten Greek letters are twenty bytes; an eleventh does not fit.
        {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB",
         20, " ",
         "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA"},
    };
    for (const Case& c : cases) {
        const std::string got = ScrPadString(c.in, c.len, c.pad);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_EQ(got.size(), static_cast<size_t>(c.len)) << c.in;
    }
}

TEST(Utf8Cut, NeverEndsInsideACharacter) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string zh = "\xE4\xB8\xAD";        // a CJK character, three bytes
    const std::string card = "\xF0\x9F\x82\xA1";  // a playing card sign, four bytes
    struct Case {
        std::string in;
        size_t most;
        std::string out;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a" + e, 2, "a"},
        {"a" + e, 3, "a" + e},
        {zh + zh, 4, zh},
        {zh + zh, 5, zh},
        {zh + zh, 6, zh + zh},
        {"x" + card, 1, "x"},
        {"x" + card, 4, "x"},
        {"x" + card, 5, "x" + card},
        // Bytes that are not UTF-8 count one each and may be cut anywhere.
        {"\x80\x80\x80", 2, "\x80\x80"},
        {"a\xC3", 2, "a\xC3"},
        {"a\xC3" + e, 3, "a\xC3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::Utf8Cut(c.in, c.most), c.out) << c.in << " " << c.most;
}

TEST(Utf8Next, DecodesCharactersAndReplacesWhatIsNotUtf8) {
    struct Case {
        std::string in;
        std::vector<uint32_t> cps;
    };
    const uint32_t R = rt::ReplacementChar;
    const Case cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xD0\x96\xCE\xA9", {0x416, 0x3A9}},
        {"\xF0\x9F\x82\xA1", {0x1F0A1}},
        {"\xC3", {R}},                       // cut short
        {"\xC3(", {R, '('}},                 // a lead byte without its continuation
        {"\xA9", {R}},                       // a continuation byte alone
        {"\xC0\xAF", {R, R}},                // an overlong "/"
        {"\xE0\x80\xAF", {R, R, R}},         // the same in three bytes
        {"\xF0\x80\x80\xAF", {R, R, R, R}},  // and in four
        {"\xED\xA0\x80", {R, R, R}},         // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
        {"\xFF", {R}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.in.size();) got.push_back(rt::Utf8Next(c.in, i));
        EXPECT_EQ(got, c.cps) << c.in;
    }
}

TEST(RemoveSpaces, OnlyLeadingAndTrailingSpaces) {
    EXPECT_EQ(ScrRemoveSpaces("  Anna Berg  "), "Anna Berg");
    EXPECT_EQ(ScrRemoveSpaces("    "), "");
    EXPECT_EQ(ScrRemoveSpaces("\tx "), "\tx");  // only the space character counts
}

TEST(FontBakeSize, GlyphsAreBakedNoSmallerThanDrawnAndLittleLarger) {
    // A glyph drawn from a smaller image would be blown up and blurred; one baked much larger
    // than drawn wastes the glyph pages and thins when scaled down.
    for (double h = 8; h < 300; h += 0.37) {
        const double b = rt::Font::BakeSize(h);
        EXPECT_GE(b, std::min(h, 256.0) - 1e-6) << h;
        if (h <= 64) {
            EXPECT_LE(b - h, 0.5) << h;  // small text at its own size, to half a pixel
        } else if (h <= 256) {
            EXPECT_LE(b / h, std::exp2(0.2) + 1e-9) << h;  // larger text within a ladder step
        }
    }
    EXPECT_EQ(rt::Font::BakeSize(3), 8);  // tiny text from the smallest size
}

}  // namespace
