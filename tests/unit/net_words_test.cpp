// The rules of the players' words: how a text message is shown, and the argument that the
// host's hand question carries to its answers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "net/SendPlayers.h"

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(TextMessageShown, LongTextsBreakAtTheFirstSpaceAfterTheirTwentiethCharacter) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyz 123", "abcdefghijklmnopqrstuvwxyz 123"},  // 30: as it is
        {"abcdefghijklmnopqrstuvwxyz 1234", "abcdefghijklmnopqrstuvwxyz#1234"},
        // A space among the first twenty characters stays; the next one breaks the line.
        {"abc defghijklmnopqrstu vwxyz 1234", "abc defghijklmnopqrstu#vwxyz 1234"},
        {"abcdefghijklmnopqrst uvwxyz 12345", "abcdefghijklmnopqrst#uvwxyz 12345"},
        // No space in the second part: it follows on the same line.
        {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
        // Beyond fifty characters nothing is shown.
        {std::string(49, 'a') + " b", std::string(49, 'a') + "#"},
        // Counted in characters, not bytes: nineteen letters and an "é" stay whole on the
        // first line, and 25 Greek letters (50 bytes) are under the thirty that break a line.
        {std::string(19, 'a') + "\xC3\xA9" + " " + std::string(10, 'b'),
         std::string(19, 'a') + "\xC3\xA9" + "#" + std::string(10, 'b')},
        {Repeat("\xCE\xBB", 25), Repeat("\xCE\xBB", 25)},
    };
    for (const auto& k : cases) EXPECT_EQ(ScrTextMsgShown(k.text), k.shown) << k.text;
}

TEST(HandQuestionArgument, CarriesTheRequesterThePinAndTheNameAndReadsBack) {
    const struct {
        int64_t id;
        int pin;
        std::string name, arg;
    } cases[] = {
        {42, -1, "Bo", "0000000042  -1Bo"},
        {4294967295LL, 9999, "Dee Two", "42949672959999Dee Two"},
        {7, 0, "", "0000000007   0"},
        {4026531840LL, 12, "Ann", "4026531840  12Ann"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arg);
        EXPECT_EQ(ScrHandArgString(k.id, k.pin, k.name), k.arg);
        int64_t id = 0;
        int pin = 5;
        std::string name = "x";
        ASSERT_TRUE(ScrHandArgRead(k.arg, id, pin, name));
        EXPECT_EQ(id, k.id);
        EXPECT_EQ(pin, k.pin);
        EXPECT_EQ(name, k.name);
    }
    // Anything else is no argument of the question.
    for (const std::string bad : {"", "000000004  -1", "00000x0042  -1Bo", "0000000042  abBo",
                                  "0000000042  -2Bo", "0000000042    Bo", "9999999999  -1Bo"}) {
        int64_t id = 0;
        int pin = 0;
        std::string name;
        EXPECT_FALSE(ScrHandArgRead(bad, id, pin, name)) << bad;
    }
}
