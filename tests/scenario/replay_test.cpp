// A replay script of touches and keys drives a whole run, as `--script` does in the app.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "tests/support/TestDevice.h"

namespace {

plat::InputScript LoadReplay(const std::string& name) {
    plat::InputScript script;
    std::string error;
    EXPECT_TRUE(script.Load(std::string(TAVLIO_SOURCE_DIR) + "/tests/replays/" + name, &error))
        << error;
    return script;
}

// Where the app's replay scripts must have brought the device after a number of frames.
TEST(Replay, ScriptsPassTheirCheckpoints) {
    struct Checkpoint {
        int frames;  // frames run from the start
        rt::RoomId room;
        int orient, winW, winH;
        double angle;  // of the table view
    };
    struct Case {
        const char* script;
        std::vector<Checkpoint> checkpoints;
    };
    const Case cases[] = {
        {"title_to_table.txt",
         {
             {33, RoomTitle, 1, 720, 1280, 0},  // the release is seen in frame 32...
             {35, RoomTable, 1, 720, 1280, 0},  // ...the next goes to the table, set up in one more
             {100, RoomTable, 1, 720, 1280, 0},  // the back key comes in frame 100
             {102, RoomTitle, 1, 720, 1280, 0},
             {200, RoomTitle, 1, 720, 1280, 0},  // the title waits six seconds
         }},
        {"turn_and_resize.txt",
         {
             {35, RoomTable, 1, 720, 1280, 0},
             {92, RoomTable, 0, 1280, 720, -90},
             {152, RoomTable, 2, 1280, 720, 90},
             {202, RoomTable, 2, 1000, 600, 90},
             {260, RoomTable, 2, 1000, 600, 90},
         }},
    };
    for (const Case& c : cases) {
        const plat::InputScript script = LoadReplay(c.script);
        TestDevice d;
        d.P().UseScript(script);
        int ran = 0;
        for (const Checkpoint& k : c.checkpoints) {
            d.Frames(k.frames - ran);
            ran = k.frames;
            const Game& g = d.G();
            const std::string at = std::string(c.script) + " after " + std::to_string(k.frames);
            EXPECT_EQ(g.Room(), k.room) << at;
            if (k.room != RoomTable) continue;
            EXPECT_EQ(g.Orient, k.orient) << at;
            EXPECT_EQ(g.WinW, k.winW) << at;
            EXPECT_EQ(g.WinH, k.winH) << at;
            EXPECT_EQ(g.TableView.angle, k.angle) << at;
            // The view keeps the window's aspect whatever shape the window takes.
            EXPECT_NEAR(g.TableView.w / g.TableView.h, double(k.winW) / k.winH, 1e-9) << at;
        }
        EXPECT_GE(ran, script.LastFrame() + 1) << c.script << ": an event lies past the run";
    }
}

TEST(Replay, MalformedLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"10 down 0 1 2\n11 jump\n", "line 2"},
        {"# comment\n\n5 down 2 1 1\n", "line 3"},  // only pointers 0 and 1
        {"x down 0 1 1\n", "line 1"},
        {"5 up 0 extra\n", "line 1"},
        {"5 resize 0 100\n", "line 1"},
        {"-1 key back\n", "line 1"},
        {"5 key home\n", "line 1"},
    };
    for (const auto& c : cases) {
        plat::InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
    plat::InputScript ok;
    EXPECT_TRUE(ok.Parse("  # indented comment\n3 key menu\n1 orient 3\n", nullptr));
    EXPECT_EQ(ok.EventsAt(3).size(), 1u);
    EXPECT_EQ(ok.LastFrame(), 3);  // events are kept in frame order
}

}  // namespace
