/*
 * Checks the byte-level helpers of rt: ByteWriter and ByteReader, Base64, and the fixed-width text
 * fields. The writer and reader are tested against each other and also against fixed byte
 * positions, since a round trip alone would miss an error both share. Failing reads must leave the
 * target value and the position as they were. The Base64 and padding tests are mostly tables of
 * input and expected result, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/Wire.h"

namespace {

TEST(ByteWriterReader, EveryTypeRoundTripsLittleEndian) {
    rt::ByteWriter w;
    w.U8(0xAB);
    w.U16(0x1234);
    w.U32(0xDEADBEEF);
    w.S16(-2);
    w.S32(-70000);
    w.Bool(true);
    w.Text("Bob");
    w.Text("");
    const uint8_t raw[] = {9, 0, 8};
    w.Bytes(raw, sizeof(raw));
    std::vector<uint8_t> bytes = w.Take();
    EXPECT_EQ(w.Size(), 0u);
    // 22 bytes in all. "Bob" takes 4 with its closing zero byte and "" takes 1, while the raw
    // bytes add just their 3, with no length or terminator.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 2 + 4 + 1 + 4 + 1 + 3);
    EXPECT_EQ(bytes[1], 0x34);  // low byte first
    EXPECT_EQ(bytes[3], 0xEF);

    rt::ByteReader r(bytes.data(), bytes.size());
    uint8_t u8, b0, b1, b2;
    uint16_t u16;
    uint32_t u32;
    int16_t s16;
    int32_t s32;
    bool flag;
    std::string t1, t2;
    ASSERT_TRUE(r.U8(u8) && r.U16(u16) && r.U32(u32) && r.S16(s16) && r.S32(s32) && r.Bool(flag) &&
                r.Text(t1) && r.Text(t2) && r.U8(b0) && r.U8(b1) && r.U8(b2));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(s32, -70000);
    EXPECT_TRUE(flag);
    EXPECT_EQ(t1, "Bob");
    EXPECT_EQ(t2, "");
    // The middle raw byte is a zero: Bytes passes it through and does not end there as Text would.
    EXPECT_EQ(b1, 0);
    EXPECT_EQ(r.Remaining(), 0u);
}

// Every read one byte short of what it needs fails and moves nothing.
TEST(ByteReader, ReadsPastTheEndFailAndLeaveValueAndPosition) {
    // `read` returns true when something went wrong: the read succeeded, or it failed but changed
    // the value. `need` is the size of the type in bytes.
    struct Case {
        const char* what;
        size_t need;
        std::function<bool(rt::ByteReader&)> read;
    };
    const Case cases[] = {
        {"u8", 1,
         [](rt::ByteReader& r) {
             uint8_t v = 7;
             return r.U8(v) || v != 7;
         }},
        {"u16", 2,
         [](rt::ByteReader& r) {
             uint16_t v = 7;
             return r.U16(v) || v != 7;
         }},
        {"u32", 4,
         [](rt::ByteReader& r) {
             uint32_t v = 7;
             return r.U32(v) || v != 7;
         }},
        {"s16", 2,
         [](rt::ByteReader& r) {
             int16_t v = 7;
             return r.S16(v) || v != 7;
         }},
        {"s32", 4,
         [](rt::ByteReader& r) {
             int32_t v = 7;
             return r.S32(v) || v != 7;
         }},
        {"bool", 1,
         [](rt::ByteReader& r) {
             bool v = true;
             return r.Bool(v) || !v;
         }},
    };
    // The bytes are 1 and the integer targets start at 7, so even a partly stored value would
    // differ from 7.
    const uint8_t data[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (const auto& c : cases) {
        // Starting at 0 and at 1 shows that the bounds check counts from the current position. For
        // u32 with skip 1 the reader has 4 bytes, one is read, and the 3 left are too few.
        for (size_t skip = 0; skip < 2; ++skip) {
            // `skip` bytes already read, then one byte fewer than needed is left.
            rt::ByteReader r(data, skip + c.need - 1);
            uint8_t dummy;
            for (size_t i = 0; i < skip; ++i) ASSERT_TRUE(r.U8(dummy));
            EXPECT_FALSE(c.read(r)) << c.what << " after " << skip;
            EXPECT_EQ(r.Pos(), skip) << c.what;
        }
    }
}

TEST(ByteReader, TextNeedsItsZeroByteInsideTheDatagram) {
    const uint8_t unterminated[] = {'a', 'b', 'c'};
    rt::ByteReader r(unterminated, sizeof(unterminated));
    std::string s = "kept";
    EXPECT_FALSE(r.Text(s));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(r.Pos(), 0u);

    // The zero byte just past the given size does not count.
    const uint8_t longer[] = {'a', 'b', 0};
    rt::ByteReader cut(longer, 2);
    EXPECT_FALSE(cut.Text(s));

    rt::ByteReader empty(longer, 0);
    EXPECT_FALSE(empty.Text(s));
}

TEST(ByteReader, BoolAcceptsOnlyZeroAndOne) {
    const uint8_t data[] = {0, 1, 2};
    rt::ByteReader r(data, sizeof(data));
    bool v = true;
    ASSERT_TRUE(r.Bool(v));
    EXPECT_FALSE(v);
    ASSERT_TRUE(r.Bool(v));
    EXPECT_TRUE(v);
    EXPECT_FALSE(r.Bool(v));
    // The refused 2 is still unread: a failed Bool does not move on.
    EXPECT_EQ(r.Remaining(), 1u);
}

TEST(Base64, KnownVectorsRoundTrip) {
    // The last row is built with an explicit length because its first byte is zero, which would
    // end a plain C string. Its bits split into 0, 15, 63 and 62, which brings in both '/' and
    // '+'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"0000012345", "MDAwMDAxMjM0NQ=="},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(rt::Base64Encode(plain), coded);
        auto back = rt::Base64Decode(coded);
        ASSERT_TRUE(back.has_value()) << coded;
        EXPECT_EQ(*back, plain);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Steps of 37 give lengths 0, 37, 74 and so on up to 222. Their remainders modulo 3 go 0, 1, 2
    // in turn, so endings with no, two and one pad characters all occur.
    for (size_t n = 0; n < all.size(); n += 37) {
        EXPECT_EQ(rt::Base64Decode(rt::Base64Encode(all.substr(0, n))), all.substr(0, n));
    }
}

// Decoding is strict, so that one plain text has one coded form. In "Zh==" the 'h' stands for 33,
// binary 100001, but only its top two bits belong to the byte; the lower four must be zero and are
// not.
TEST(Base64, RejectsMalformedText) {
    const char* cases[] = {
        "Zg",        // not a multiple of 4
        "Zg=",       // not a multiple of 4
        "Z===",      // three pad characters
        "=Zg=",      // padding first
        "Zg==Zm8=",  // padding before the end
        "Zm9v!A==",  // outside the alphabet
        "Zm 9",      // space
        "Zh==",      // leftover bits set
        "Zm9=",      // leftover bits set
        "Zm=v",      // pad in the third place only
    };
    for (const char* c : cases) EXPECT_FALSE(rt::Base64Decode(c).has_value()) << c;
    // The length is given so that the zero byte counts as the fourth character; as a C string this
    // would be "Zm9" and fail merely for its length.
    EXPECT_FALSE(rt::Base64Decode(std::string("Zm9\0", 4)).has_value());
}

// Padding goes in front, and text that is too long keeps its beginning. The widths are 10 for an
// id, just enough for the largest 32-bit number, and 20 for a name. In the "é" row the letter
// takes bytes 20 and 21, so both go and one space fills the 19 bytes left.
TEST(Padding, FixedWidthFields) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {rt::PadString("12345", 10, '0'), "0000012345"},
        {rt::PadString("abcdefghijklmnopqrstuvwxy", 20, ' '), "abcdefghijklmnopqrst"},
        {rt::PadString("", 4, ' '), "    "},
        {rt::PadString("12", 4, ' '), "  12"},
        {rt::PadString("abcd", 4, ' '), "abcd"},
        {rt::IdField(0), "0000000000"},
        {rt::IdField(42), "0000000042"},
        {rt::IdField(4294967295u), "4294967295"},
        {rt::NameField("Bob"), std::string(17, ' ') + "Bob"},
        {rt::NameField("A name that is far too long"), "A name that is far t"},
        // Cut at a whole character: the "é" across the 20th byte goes, a space comes in front.
        {rt::NameField("A name that is far \xC3\xA9"), " A name that is far "},
        {rt::TrimSpaces("  two words  "), "two words"},
        {rt::TrimSpaces("     "), ""},
        {rt::TrimSpaces(""), ""},
        {rt::TrimSpaces("\tx "), "\tx"},  // only the space character is trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
