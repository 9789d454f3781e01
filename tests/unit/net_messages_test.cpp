// The one description of every message: what its writer makes its reader takes back, the
// sizes it gives are the sizes the writer makes at its extremes, and the reader refuses
// anything that is not exactly one message of its layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Messages.h"
#include "net/Transport.h"

namespace {

// Values for every field of a layout: each at its least (smallest) or beyond its most
// (largest), so that the writer has to hold it to its bounds.
std::vector<rt::Value> Extreme(const MessageLayout& l, bool largest) {
    std::vector<rt::Value> out;
    for (size_t k = 0; k < l.fields.size(); ++k) {
        const WireField& f = l.fields[k];
        if (f.type == WireType::Text) {
            out.emplace_back(std::string(largest ? static_cast<size_t>(f.hi) + 30 : 0, 'n'));
        } else if (f.type == WireType::Repeat) {
            std::vector<double> list;
            if (largest)
                for (int i = 0; i < static_cast<int>(f.hi) + 5; ++i)
                    for (int j = 1; j <= f.group; ++j) list.push_back(1e12);
            out.emplace_back(std::move(list));
            k += static_cast<size_t>(f.group);
        } else {
            // A fixed field (a flip's kind) keeps its one value.
            out.emplace_back(f.lo == f.hi ? f.lo : largest ? 1e12 : -1e12);
        }
    }
    return out;
}

std::vector<uint8_t> Written(const MessageLayout& l, const std::vector<rt::Value>& values) {
    rt::ByteWriter w;
    w.U8(l.code);
    if (l.numbered) w.U32(77);
    EXPECT_TRUE(ScrNetWrite(w, l.code, l.to, values));
    return w.Take();
}

const char* Side(Toward t) {
    return t == Toward::Host ? "to the host" : "to a client";
}

}  // namespace

TEST(NetMessages, EveryWriterMakesWhatItsReaderTakesAtBothEndsOfItsSizes) {
    for (const MessageLayout& l : ScrNetLayouts()) {
        SCOPED_TRACE("code " + std::to_string(l.code) + " " + Side(l.to));
        const SizeBounds sizes = ScrNetSizes(l);
        for (bool largest : {false, true}) {
            const std::vector<rt::Value> values = Extreme(l, largest);
            const std::vector<uint8_t> bytes = Written(l, values);
            EXPECT_EQ(bytes.size(), largest ? sizes.hi : sizes.lo);
            NetMsg m;
            ASSERT_TRUE(ScrNetRead(bytes.data(), bytes.size(), l.to, m));
            EXPECT_EQ(m.layout, &l);
            if (l.numbered) {
                EXPECT_EQ(m.num, 77u);
            }
            // Every value read back lies within its field's bounds.
            size_t v = 0;
            for (size_t k = 0; k < l.fields.size(); ++k, ++v) {
                const WireField& f = l.fields[k];
                if (f.type == WireType::Text) {
                    EXPECT_GE(m.values[v].text.size(), f.lo) << f.name;
                    EXPECT_LE(m.values[v].text.size(), f.hi) << f.name;
                } else if (f.type == WireType::Repeat) {
                    EXPECT_EQ(m.values[v].list.size(),
                              largest ? static_cast<size_t>(f.hi) * f.group : 0u);
                    k += static_cast<size_t>(f.group);
                } else {
                    EXPECT_EQ(m.values[v].num, largest ? f.hi : f.lo) << f.name;
                }
            }
        }
    }
}

TEST(NetMessages, AReaderRefusesWhatIsNotExactlyOneMessageOfItsLayout) {
    for (const MessageLayout& l : ScrNetLayouts()) {
        SCOPED_TRACE("code " + std::to_string(l.code) + " " + Side(l.to));
        const std::vector<uint8_t> whole = Written(l, Extreme(l, true));
        NetMsg m;
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        EXPECT_FALSE(ScrNetRead(longer.data(), longer.size(), l.to, m)) << "a byte left over";
        // A byte short may be another message of the code (a join to play is a join to
        // watch without its last byte), never this one.
        if (whole.size() > 1) {
            EXPECT_FALSE(ScrNetRead(whole.data(), whole.size() - 1, l.to, m) && m.layout == &l)
                << "a byte short";
        }
    }

    struct Case {
        const char* what;
        uint8_t code;
        Toward to;
        std::vector<uint8_t> bytes;
    };
    auto numbered = [](uint8_t code, std::vector<uint8_t> fields) {
        std::vector<uint8_t> b = {code, 9, 0, 0, 0};
        b.insert(b.end(), fields.begin(), fields.end());
        return b;
    };
    const std::vector<Case> cases = {
        {"a bool of 2", NetCode::Deck, Toward::Client,
         numbered(22, {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a card number beyond 53", NetCode::DeckCards, Toward::Client,
         numbered(23, {1, 0, 0, 0, 1, 2, 5, 54})},
        {"a count above its records", NetCode::DeckCards, Toward::Client,
         numbered(23, {1, 0, 0, 0, 1, 3, 5, 6})},
        {"more hand cards than a part holds", NetCode::HandCards, Toward::Client,
         numbered(21, {1, 1, 17})},
        {"a text without its zero", NetCode::TextMessage, Toward::Host,
         numbered(38, {1, 0, 0, 0, 'h', 'i'})},
        {"an empty text message", NetCode::TextMessage, Toward::Host,
         numbered(38, {1, 0, 0, 0, 0})},
        {"a table wider than its room", NetCode::TableSettings, Toward::Client,
         numbered(26, {0, 0, 0xA1, 0x0F, 1, 0})},
        {"a PIN beyond four digits", NetCode::Hand, Toward::Host, numbered(20, {0x10, 0x27, 0})},
        {"a move code beyond a card's", NetCode::Card, Toward::Client,
         numbered(24, {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a flip of a deck at a hand's size", NetCode::Flip, Toward::Host, numbered(29, {1, 3})},
        {"an undo request whose redo flag is 2",
         NetCode::Undo,
         Toward::Host,
         {39, 2, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"an undo request with a number before its fields", NetCode::Undo, Toward::Host,
         numbered(39, {0, 1, 0, 0, 0, 1, 0, 0, 0})},
        {"a client's card without its list place", NetCode::Card, Toward::Host,
         numbered(24, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        NetMsg m;
        EXPECT_FALSE(ScrNetRead(c.bytes.data(), c.bytes.size(), c.to, m)) << c.what;
    }
    // The two flips are both taken, each at its own size.
    NetMsg m;
    const std::vector<uint8_t> hand = numbered(29, {0, 3}), deck = numbered(29, {1, 7, 0, 0, 0});
    ASSERT_TRUE(ScrNetRead(hand.data(), hand.size(), Toward::Host, m));
    EXPECT_EQ(m.Int("IsDeck"), 0);
    EXPECT_EQ(m.Int("Target"), 3);
    ASSERT_TRUE(ScrNetRead(deck.data(), deck.size(), Toward::Host, m));
    EXPECT_EQ(m.Int("Target"), 7);
}

TEST(NetMessages, WhatPeersSendAndAcceptStaysTheSame) {
    // The sizes that peers of this protocol send and take: every message written now lies
    // within what they accept, and the fixed ones are exactly the bytes they send.
    struct Peer {
        uint8_t code;
        Toward to;
        size_t lo, hi;
    };
    const std::vector<Peer> peers = {
        {3, Toward::Host, 26, 26},
        {7, Toward::Host, 5, 5},
        {7, Toward::Client, 5, 5},
        {12, Toward::Client, 28, 28},
        {13, Toward::Host, 3, 3},
        {14, Toward::Client, 5, 5},
        {16, Toward::Client, 14, 40},
        {17, Toward::Client, 14, 40},
        {18, Toward::Host, 9, 9},
        {18, Toward::Client, 9, 9},
        {19, Toward::Client, 13, 13},
        {20, Toward::Client, 12, 39},
        {20, Toward::Host, 7, 32},
        {21, Toward::Client, 8, 200},
        {22, Toward::Client, 22, 22},
        {22, Toward::Host, 22, 22},
        {23, Toward::Client, 11, 211},
        {24, Toward::Client, 28, 28},
        {24, Toward::Host, 30, 30},
        {25, Toward::Client, 13, 13},
        {26, Toward::Client, 11, 11},
        {27, Toward::Client, 10, 10},
        {27, Toward::Host, 10, 10},
        {28, Toward::Host, 11, 11},
        {29, Toward::Host, 7, 10},
        {30, Toward::Client, 9, 33},
        {31, Toward::Client, 10, 200},
        {38, Toward::Client, 11, 60},
        {38, Toward::Host, 11, 60},
        // The undo: a client's request, without a number, and the host's answer to it.
        {39, Toward::Host, 10, 10},
        {39, Toward::Client, 16, 205},
    };
    // Messages this version adds to a code the peers know, at a size they do not take: a peer
    // that predates them drops them as it drops any malformed datagram. A join to watch is
    // one byte longer than a join to play, so an older host never seats a watcher as a player.
    const std::vector<Peer> added = {{3, Toward::Host, 27, 27}};
    for (const Peer& a : added)
        for (const Peer& q : peers)
            if (q.code == a.code && q.to == a.to) {
                EXPECT_TRUE(a.hi < q.lo || a.lo > q.hi)
                    << "an older peer takes code " << int(a.code);
            }
    for (const MessageLayout& l : ScrNetLayouts()) {
        SCOPED_TRACE("code " + std::to_string(l.code) + " " + Side(l.to));
        const SizeBounds s = ScrNetSizes(l);
        const Peer* p = nullptr;
        for (const std::vector<Peer>* list : {&peers, &added})
            for (const Peer& q : *list)
                if (q.code == l.code && q.to == l.to && s.lo >= q.lo && s.hi <= q.hi) p = &q;
        ASSERT_NE(p, nullptr) << "a message no peer knows at its size";
        if (p->lo == p->hi) {
            EXPECT_EQ(s.lo, s.hi);
        }
    }
    for (const Peer& q : peers) EXPECT_TRUE(ScrNetDescribed(q.code, q.to)) << int(q.code);
}

TEST(NetMessages, TextsAreCutAtACharacterAndNamesPaddedInFront) {
    // A 23-byte name field: 22 bytes of letters, then a two-byte character, which a cut at
    // 23 bytes would split.
    const std::string name = std::string(22, 'a') + "\xC3\xA9" + "zz";
    rt::ByteWriter w;
    w.U8(NetCode::HandRefused);
    w.U32(1);
    ASSERT_TRUE(
        ScrNetWrite(w, NetCode::HandRefused, Toward::Client, std::vector<rt::Value>{5, name}));
    std::vector<uint8_t> bytes = w.Take();
    NetMsg m;
    ASSERT_TRUE(ScrNetRead(bytes.data(), bytes.size(), Toward::Client, m));
    EXPECT_EQ(m.Text("Name"), std::string(22, 'a'));

    rt::ByteWriter j;
    j.U8(NetCode::Join);
    ASSERT_TRUE(ScrNetWrite(j, NetCode::Join, Toward::Host, std::vector<rt::Value>{7, "Kim"}));
    bytes = j.Take();
    ASSERT_TRUE(ScrNetRead(bytes.data(), bytes.size(), Toward::Host, m));
    EXPECT_EQ(m.Text("Name"), std::string(17, ' ') + "Kim");
    EXPECT_EQ(m.Num("Id"), 7);
}
