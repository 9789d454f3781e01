// A replay script of touches and keys drives a whole run, as `--script` does in the app.

#include <gtest/gtest.h>

#include "platform/InputScript.h"
#include "tests/support/TestDevice.h"

namespace {

TEST(Replay, TitleTapTurnAndBack) {
    plat::InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Load(std::string(TAVLIO_SOURCE_DIR) + "/tests/replays/title_to_table.txt", &error))
        << error;
    TestDevice d;
    d.P().UseScript(script);
    d.Frames(33);  // the release is seen in frame 32; the next frame goes to the table
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Frames(1);
    EXPECT_EQ(d.G().Room(), RoomTable);
    d.Frames(60 - 34 + 1);
    EXPECT_EQ(d.G().Orient, 0);
    EXPECT_EQ(d.G().TableView.angle, -90);
    EXPECT_GT(d.G().TableView.w, d.G().TableView.h);
    d.Frames(31);
    EXPECT_EQ(d.G().Room(), RoomTitle);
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
