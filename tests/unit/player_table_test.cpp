// The player table's grid functions.

#include <gtest/gtest.h>

#include "game/PlayerTable.h"
#include "tests/support/TestDevice.h"

namespace {

// A grid of two columns: a key and a label that shows where each row went.
rt::Grid KeyedGrid(std::initializer_list<std::pair<double, const char*>> rows) {
    rt::Grid g(2, static_cast<int>(rows.size()));
    int y = 0;
    for (auto [key, label] : rows) {
        g.Set(0, y, key);
        g.Set(1, y, label);
        ++y;
    }
    return g;
}

std::string Labels(const rt::Grid& g) {
    std::string s;
    for (int y = 0; y < g.Height(); ++y) s += g.Get(1, y).Text();
    return s;
}

TEST(GridSearch, TextMatchesNumericCellsByTheirDecimalForm) {
    rt::Grid g(9, 3);
    g.Set(PCol::Id, 0, 4026531841.0);
    g.Set(PCol::Id, 1, 123);
    g.Set(PCol::Name, 2, "123");
    EXPECT_EQ(ScrGridSearch(g, PCol::Id, rt::Value("123")), 1);
    EXPECT_EQ(ScrGridSearch(g, PCol::Id, rt::Value("4026531841")), 0);
    EXPECT_EQ(ScrGridSearch(g, PCol::Id, rt::Value(123)), 1);
    // A number never matches a text cell, and a miss is -1.
    EXPECT_EQ(ScrGridSearch(g, PCol::Name, rt::Value(123)), -1);
    EXPECT_EQ(ScrGridSearch(g, PCol::Name, rt::Value("123")), 2);
    EXPECT_EQ(ScrGridSearch(g, PCol::Id, rt::Value("77")), -1);
}

TEST(GridDeleteLine, RemovesTheRowAndOrdersTheRestStably) {
    struct Case {
        const char* what;
        rt::Grid grid;
        int row;
        const char* want;
    };
    Case cases[] = {
        {"own row stays first", KeyedGrid({{-1, "a"}, {3, "b"}, {0, "c"}, {5, "d"}}), 1, "acd"},
        {"equal keys keep their order", KeyedGrid({{-1, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}), 2,
         "abd"},
        {"after a restore the own row holds 0", KeyedGrid({{0, "a"}, {0, "b"}, {2, "c"}}), 2, "ab"},
        {"last row", KeyedGrid({{-1, "a"}, {1, "b"}}), 1, "a"},
        {"a row that already holds the largest key",
         KeyedGrid({{-1, "a"}, {4294967295.0, "b"}, {1, "c"}}), 2, "ab"},
    };
    for (auto& c : cases) {
        ScrGridDeleteLine(c.grid, 0, c.row);
        EXPECT_EQ(Labels(c.grid), c.want) << c.what;
        EXPECT_EQ(c.grid.Width(), 2) << c.what;
    }
}

TEST(GridDeleteLine, OutOfRangeRowChangesNothing) {
    rt::Grid g = KeyedGrid({{5, "a"}, {1, "b"}});  // out of order: not even sorted
    ScrGridDeleteLine(g, 0, 2);                    // one past the last row
    ScrGridDeleteLine(g, 0, 5);
    ScrGridDeleteLine(g, 0, -1);
    EXPECT_EQ(Labels(g), "ab");
}

TEST(GridCountGreater, CountsNumbersOnly) {
    rt::Grid g(9, 4);
    const double msg[] = {-1, 0, 3, 1};
    for (int y = 0; y < 4; ++y) g.Set(PCol::ClientMsgNum, y, msg[y]);
    EXPECT_EQ(ScrGridCountGreater(g, PCol::ClientMsgNum, 0), 2);
    EXPECT_EQ(ScrGridCountGreater(g, PCol::ClientMsgNum, -2), 4);
    g.Set(PCol::ClientMsgNum, 2, "9");
    EXPECT_EQ(ScrGridCountGreater(g, PCol::ClientMsgNum, 0), 1);
}

// A search that finds nothing says so, even for the value an empty cell holds.
TEST(GridSearch, AMissIsAMissEvenForTheEmptyValue) {
    rt::Grid g(9, 2);
    g.Set(PCol::Id, 0, 4026531841.0);
    g.Set(PCol::Id, 1, 77);
    g.Set(PCol::Name, 0, "Kim");
    g.Set(PCol::Name, 1, "Ode");
    EXPECT_EQ(ScrGridSearch(g, PCol::Id, rt::Value(0)), -1);
    EXPECT_EQ(ScrGridSearch(g, PCol::Name, rt::Value("")), -1);
    EXPECT_EQ(ScrGridSearch(rt::Grid(9, 0), PCol::Id, rt::Value(0)), -1);
}

// The sender of a datagram is named by its address and port together; a sender the table
// does not hold is nobody (-1), never a player id (0 is the id of a player who has none).
TEST(GridGetId, NamesTheSenderByAddressAndPort) {
    TestDevice d;
    Game& g = d.G();
    g.PGrid.Resize(9, 4);
    struct Row {
        double id;
        const char* addr;
        double port;
    };
    const Row rows[] = {{4026531841.0, "", -1},
                        {0, "127.0.0.2", 5888},
                        {42, "127.0.0.3", 5888},
                        {43, "127.0.0.3", 5890}};
    for (int y = 0; y < 4; ++y) {
        g.PGrid.Set(PCol::Id, y, rows[y].id);
        g.PGrid.Set(PCol::Addr, y, rows[y].addr);
        g.PGrid.Set(PCol::Port, y, rows[y].port);
    }
    struct Case {
        const char* addr;
        double port;
        int64_t want;
    };
    const Case cases[] = {
        {"127.0.0.3", 5888, 42}, {"127.0.0.3", 5890, 43},
        {"127.0.0.2", 5888, 0},  {"127.0.0.3", 5889, -1},  // known address, another port
        {"127.0.0.9", 5888, -1},                           // unknown address, a known port
        {"127.0.0.2", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrGridGetId(g, c.addr, c.port), c.want) << c.addr << ":" << c.port;
}

}  // namespace
