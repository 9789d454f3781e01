// How a line of text lands on the screen: centred on its point, shrunk to its width, turned,
// every sign and alphabet drawn, and a character the font lacks shown as the replacement.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/Text.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"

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
    const double W = ScrTextWidth(d.G(), text);  // its width when drawn at height 64
    const InkBox full = Draw(text, 64, W + 1);
    const InkBox half = Draw(text, 64, W / 2);
    EXPECT_NEAR(half.Width(), full.Width() / 2.0, 2);
    EXPECT_NEAR(half.Height(), full.Height() / 2.0, 2);
    EXPECT_NEAR(half.CentreX(), 360, 3);
    const InkBox roomy = Draw(text, 32, 1e6);
    EXPECT_NEAR(roomy.Height(), full.Height() / 2.0, 2);  // the height asked for
    EXPECT_NEAR(roomy.Width(), half.Width(), 2);
}

TEST_F(TextScene, EverySignHasItsGlyphAndHashIsABlank) {
    const auto spaced = Shot("A A");
    for (const char* s : {"A,A", "A:A", "A!A", "A-A", "A(A", "A.A", "A?A", "A'A", "A&A"})
        EXPECT_NE(Shot(s), spaced) << s;
    // Within one line "#" is no break: it stands as a space.
    EXPECT_EQ(Shot("A#A"), spaced);
    EXPECT_GT(ScrTextWidth(d.G(), "Deal me in!"), ScrTextWidth(d.G(), "Deal me in"));
}

TEST_F(TextScene, GreekCyrillicAndAccentedLatinAreDrawnAsThemselves) {
    const std::string box = "\xEF\xBF\xBD";  // what a character without a glyph shows
    const auto replaced = Shot(box);
    const auto blank = Shot(" ");
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"e acute", "\xC3\xA9"},         {"U diaeresis", "\xC3\x9C"},
        {"Greek Omega", "\xCE\xA9"},     {"Greek lambda", "\xCE\xBB"},
        {"Cyrillic Zhe", "\xD0\x96"},    {"Cyrillic ya", "\xD1\x8F"},
        {"Polish l stroke", "\xC5\x82"}, {"Turkish dotless i", "\xC4\xB1"},
    };
    for (const Case& c : cases) {
        const auto drawn = Shot(c.text);
        EXPECT_NE(drawn, blank) << c.name;
        EXPECT_NE(drawn, replaced) << c.name;
    }
    // An accent is ink of its own above the letter: "é" reaches higher than "e".
    EXPECT_LT(Draw("\xC3\xA9").top, Draw("e").top - 5);
}

TEST_F(TextScene, ACharacterTheFontLacksShowsTheReplacementNeverNothing) {
    const std::string box = "\xEF\xBF\xBD";
    const auto replaced = Shot("A" + box + "A");
    EXPECT_NE(replaced, Shot("AA"));
    EXPECT_NE(replaced, Shot("A A"));
    // A CJK character, a Hangul syllable and a Devanagari letter (DejaVu Sans Bold has none of
    // them), and a byte that is no UTF-8: each shows as the replacement.
    for (const std::string lacking : {"\xE4\xB8\xAD", "\xED\x95\x9C", "\xE0\xA4\x95", "\xFF"})
        EXPECT_EQ(Shot("A" + lacking + "A"), replaced) << lacking;
}

TEST_F(TextScene, ANameInEveryAlphabetIsPictured) {
    // A picture for people to look at: the accents, Greek and Cyrillic as drawn.
    probe->Str =
        "Jos\xC3\xA9 \xC3\x9Cnal-O'Neil!? \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
        "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F \xE4\xB8\xAD";
    probe->Height = 48;
    probe->MaxW = 700;
    d.Frames(1);
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(d.Screenshot((dir / "text_every_alphabet.png").string()));
    const InkBox ink = FindInk(d, 0, 0, d.G().WinW - 1, d.G().WinH - 1);
    EXPECT_NEAR(ink.Width(), 700, 12);  // shrunk to its width
}

TEST_F(TextScene, EveryPrintableSignDrawnLargeHasInkOfItsOwn) {
    // Large glyphs fill many shelves of a glyph page: each one must still land on it.
    probe->Height = 120;
    for (char c = '!'; c <= '~'; ++c) {
        if (c == '#') continue;  // a space within a line
        probe->Str = std::string(1, c);
        d.Frames(1);
        EXPECT_FALSE(FindInk(d, 260, 540, 460, 740).Empty()) << c;
    }
}

TEST_F(TextScene, GlyphsOfManySizesEachGetAPlaceOfTheirOwnInsideAPage) {
    rt::Font& font = d.G().TextFont;
    rt::Renderer& r = d.P().Render();
    struct Placed {
        rt::TexId tex;
        int x0, y0, x1, y1;
    };
    std::vector<Placed> live;  // placed since the pages last started again
    int resets = font.Resets(), checked = 0;
    for (double h = 9; h < 90 && font.Resets() < 2; h += 0.5) {
        for (char c = '!'; c <= '~'; ++c) {
            const rt::Font::Baked& b = font.Bake(r, font.GlyphOf(static_cast<uint8_t>(c)), h);
            if (font.Resets() != resets) {
                resets = font.Resets();
                live.clear();
            }
            if (b.tex < 0) continue;
            int pw = 0, ph = 0;
            r.TextureSize(b.tex, pw, ph);
            ASSERT_TRUE(b.sx >= 0 && b.sy >= 0 && b.sx + b.sw <= pw && b.sy + b.sh <= ph)
                << c << " at " << h;
            const Placed p{b.tex, b.sx, b.sy, b.sx + b.sw, b.sy + b.sh};
            for (const Placed& o : live)
                ASSERT_FALSE(o.tex == p.tex && o.x0 < p.x1 && p.x0 < o.x1 && o.y0 < p.y1 &&
                             p.y0 < o.y1)
                    << c << " at " << h << " overlaps another glyph";
            live.push_back(p);
            ++checked;
        }
    }
    EXPECT_GT(font.Resets(), 0);  // the pages filled up and started again on the way
    EXPECT_GT(checked, 1000);
}

TEST_F(TextScene, TextsOfManySizesFillTheGlyphPagesWhichStartAgainAndStillDrawTheSame) {
    const auto before = Shot("Allow Kim");
    std::string every;
    for (char c = '!'; c <= '~'; ++c) every.push_back(c);
    rt::Font& font = d.G().TextFont;
    probe->Str = every;
    for (double h = 9; h < 70 && font.Resets() == 0; h += 0.55) {
        probe->Height = h;
        d.Frames(1);
    }
    ASSERT_GT(font.Resets(), 0) << "the pages never filled";
    EXPECT_EQ(Shot("Allow Kim"), before);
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
    EXPECT_GT(below.bottom - 640, 640 - above.top - 10);  // "W" is far wider than a dot
}

}  // namespace
