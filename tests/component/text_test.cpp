// How a line of bitmap text lands on the screen: centred on its point, shrunk to its width,
// turned, and with blanks where the glyph sheet has no sign.

#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Text.h"

namespace {

// Draws one line over a white page, on top of everything else.
struct ObjTextProbe : rt::Instance {
    std::string Str;
    double Height = 64, MaxW = 1e9, Angle = 0;
    void DrawTop(Game& g) override {
        g.P.Render().FillRect(0, 0, static_cast<float>(g.WinW), static_cast<float>(g.WinH),
                              rt::White, 1);
        ScrTextDraw(g, Str, Height, MaxW, Angle, x, y);
    }
};

class TextScene : public ::testing::Test {
  protected:
    TextScene() : d(TableOptions()) {
        WalkToTable(d);
        probe = &d.G().Create<ObjTextProbe>(360, 640);
        probe->depth = -100000;
    }
    InkBox Draw(const std::string& s, double height = 64, double maxW = 1e9, double angle = 0) {
        probe->Str = s;
        probe->Height = height;
        probe->MaxW = maxW;
        probe->Angle = angle;
        d.Frames(1);
        return FindInk(d, 0, 0, d.G().WinW - 1, d.G().WinH - 1);
    }
    std::vector<uint32_t> Row(int y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < d.G().WinW; ++x) row.push_back(d.Pixel(x, y) & 0xffffff);
        return row;
    }
    std::vector<uint32_t> Shot(const std::string& s) {
        Draw(s);
        std::vector<uint32_t> all;
        for (int y = 600; y < 680; ++y) {
            const auto r = Row(y);
            all.insert(all.end(), r.begin(), r.end());
        }
        return all;
    }
    TestDevice d;
    ObjTextProbe* probe = nullptr;
};

TEST_F(TextScene, EmptyTextDrawsNothingVisible) {
    EXPECT_TRUE(Draw("").Empty());
    EXPECT_TRUE(Draw("   ").Empty());
    EXPECT_FALSE(Draw("Hi").Empty());
}

TEST_F(TextScene, LineIsCentredOnItsPoint) {
    const InkBox ink = Draw("Allow Kim");
    EXPECT_NEAR(ink.CentreX(), 360, 4);
    EXPECT_NEAR(ink.CentreY(), 640, 12);
}

TEST_F(TextScene, WideLineShrinksToItsWidthInBothAxesNarrowLineKeepsItsHeight) {
    const std::string text = "Allow Kimberly";
    const double W = ScrTextWidth(d.G(), text);  // sheet pixels, drawn 1:1 at height 64
    const InkBox full = Draw(text, 64, W + 1);
    const InkBox half = Draw(text, 64, W / 2);
    EXPECT_NEAR(half.Width(), full.Width() / 2.0, 2);
    EXPECT_NEAR(half.Height(), full.Height() / 2.0, 2);
    EXPECT_NEAR(half.CentreX(), 360, 3);
    const InkBox roomy = Draw(text, 32, 1e6);
    EXPECT_NEAR(roomy.Height(), full.Height() / 2.0, 2);  // the height asked for
    EXPECT_NEAR(roomy.Width(), half.Width(), 2);
}

TEST_F(TextScene, SignsWithoutAGlyphLeaveABlankOfTheSpacesWidth) {
    const auto spaced = Shot("A A");
    for (const char* s : {"A,A", "A:A", "A!A", "A#A", "A-A", "A(A"})
        EXPECT_EQ(Shot(s), spaced) << s;
    for (const char* s : {"A.A", "A?A", "A'A"}) EXPECT_NE(Shot(s), spaced) << s;
    EXPECT_EQ(ScrTextWidth(d.G(), "A,A"), 36 + 12 + 36);
}

TEST_F(TextScene, LineTurnedBy90RunsFromBottomToTop) {
    // A wide letter first, then small dots: the wide ink lies below the centre.
    const InkBox ink = Draw("W....", 64, 1e9, 90);
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_NEAR(ink.CentreY(), 640, 16);
    EXPECT_NEAR(ink.CentreX(), 360, 20);
    const InkBox below = FindInk(d, 0, 641, 719, 1279);
    const InkBox above = FindInk(d, 0, 0, 719, 639);
    ASSERT_FALSE(below.Empty());
    ASSERT_FALSE(above.Empty());
    EXPECT_GT(below.count, 3 * above.count);
    EXPECT_GT(below.bottom - 640, 640 - above.top - 10);  // "W" is 57 wide, a dot 12
}

}  // namespace
