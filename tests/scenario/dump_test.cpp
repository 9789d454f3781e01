// The state dump that replays compare: what it shows of the device, and how a kind adds its
// own fields.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/Dump.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A kind with fields of its own.
struct ObjCounter : rt::Instance {
    int count = 3;
    void Describe(std::string& out) const override {
        ScrDumpField(out, "count", count);
        ScrDumpField(out, "label", std::string("red"));
    }
};

TEST(StateDump, ShowsTheRoomTheWindowTheViewAndEveryObjectInCreationOrder) {
    TestDevice d;
    d.GoToTable();
    Game& g = d.G();
    ObjCounter& c = g.Create<ObjCounter>(10.25, -3.5);
    c.angle = 45;
    c.depth = -7;
    c.visible = false;
    std::vector<std::string> lines = Lines(ScrDumpState(g));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "room table");
    EXPECT_EQ(lines[1], "window w=720 h=1280 orient=1");
    EXPECT_EQ(lines[2], "view x=229.5 y=72 w=405 h=720 angle=0");
    EXPECT_EQ(lines[3], "table w=864 h=864");
    // The network state follows the header: the role, the wait and the host's name, then
    // one line per player.
    EXPECT_EQ(lines[4], "net role=0 wait=0 host=");
    ASSERT_EQ(g.PGrid.Height(), 1);
    EXPECT_EQ(lines[5], "player id=" + rt::NumberText(g.Setting("TempId")) +
                            " name=" + g.SettingText("MyName") + " hand=0 msg=-1 deal=1");
    EXPECT_EQ(lines[6].rfind("ObjGame ", 0), 0u) << lines[6];
    // The last object made comes last, with its own fields after the common ones.
    EXPECT_EQ(lines.back(),
              "ObjCounter x=10.25 y=-3.5 angle=45 depth=-7 visible=0 count=3 label=red");
    EXPECT_EQ(static_cast<int>(lines.size()) - 6, g.Count<rt::Instance>());

    // A turn changes what the dump shows; a destroyed object leaves it.
    d.Turn(0, 1280, 720);
    d.Frames(1);
    g.Destroy(c);
    lines = Lines(ScrDumpState(g));
    EXPECT_EQ(lines[1], "window w=1280 h=720 orient=0");
    EXPECT_EQ(lines[2], "view x=72 y=229.5 w=720 h=405 angle=-90");
    for (const std::string& l : lines) EXPECT_EQ(l.find("ObjCounter"), std::string::npos) << l;
}

// Cards, decks and hands each show the fields a replay compares, after the common ones.
TEST(StateDump, TheTablesThingsShowTheirOwnFields) {
    TestDevice d;
    d.GoToEmptyTable();
    Game& g = d.G();
    ObjCard& c = g.Create<ObjCard>(100, 200);
    c.ImgNum = 38;
    c.Facing = 1;
    const ObjDeck& deck = ScrCreateDeck(g, 300, 200, {51, 0, 13});
    ObjHand& h = ScrAddHand(g, 22, "Bo");
    h.Pin = 1234;
    // Alone, a card's and a deck's network identity is its own id, agreed with nobody else.
    const struct {
        const char* kind;
        std::string fields;
    } want[] = {
        {"ObjCard ", " card=38 facing=1 state=1 netid=" + std::to_string(c.id) + " valid=1"},
        {"ObjDeck ",
         " cards=3 facing=0 state=1 netid=" + std::to_string(deck.id) + " valid=1 list=51,0,13"},
        {"ObjHand ", " seat=1 name=Bo cards=0 facing=0 haspin=1 state=1"}};
    const std::vector<std::string> lines = Lines(ScrDumpState(g));
    for (const auto& w : want) {
        SCOPED_TRACE(w.kind);
        int found = 0;
        for (const std::string& l : lines) {
            if (l.rfind(w.kind, 0) != 0) continue;
            ++found;
            const std::string tail = w.fields;
            ASSERT_GE(l.size(), tail.size());
            EXPECT_EQ(l.substr(l.size() - tail.size()), tail) << l;
            EXPECT_NE(l.find(" visible="), std::string::npos) << "after the common fields";
        }
        EXPECT_EQ(found, 1);
    }
    // A seat's PIN is its player's secret: the account says only that there is one.
    EXPECT_EQ(ScrDumpState(g).find("1234"), std::string::npos);
}

TEST(StateDump, NumbersAreRoundedSoThatLastBitsDoNotShow) {
    struct Case {
        double v;
        const char* text;
    };
    for (const Case c : {Case{0.1 + 0.2, "0.3"}, Case{-0.0001, "0"}, Case{1e6, "1000000"},
                         Case{-2.5, "-2.5"}, Case{1.0 / 3, "0.333"}}) {
        std::string out;
        ScrDumpField(out, "v", c.v);
        EXPECT_EQ(out, std::string(" v=") + c.text) << c.v;
    }
}

}  // namespace
