// The renderer shows a frame only when it differs from the one shown last: every parameter of
// every window draw counts, and so does the content of the surfaces they copy.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/HeadlessPlatform.h"

namespace {

constexpr rt::Colour Red{220, 30, 30};
constexpr rt::Colour Blue{30, 30, 220};
constexpr rt::Colour Green{30, 200, 30};

// A small headless window with one off-screen surface (red) and one image-like surface
// (green) to copy from.
struct Screen {
    plat::HeadlessPlatform p{64, 48, ""};
    rt::Renderer& r = p.Render();
    rt::TexId surf = -1, other = -1;

    Screen() {
        surf = r.CreateSurface(16, 16);
        Paint(surf, Red);
        other = r.CreateSurface(16, 16);
        Paint(other, Green);
    }
    void Paint(rt::TexId s, rt::Colour c) {
        r.SetTarget(s);
        r.Clear(c, 1);
        r.SetTarget(-1);
    }
    uint32_t Pixel(int x, int y) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!r.ReadScreen(px, w, h) || x >= w || y >= h) return 0;
        uint32_t v;
        std::memcpy(&v, &px[(static_cast<size_t>(y) * w + x) * 4], 4);
        return v & 0xffffff;
    }
};

uint32_t Rgb(rt::Colour c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// One frame: a clear, then a copy of a surface, with every parameter open to change.
struct Frame {
    rt::Colour clear = rt::Black;
    bool useOther = false;
    int srcW = 16;
    float x = 10, y = 10, w = 16, h = 16, angle = 0;
    rt::Colour tint = rt::White;
    float alpha = 1;
    rt::BlendMode blend = rt::BlendMode::Normal;
    bool smooth = true;
    bool fill = false;  // one draw more: a filled rectangle

    void Draw(Screen& s) const {
        s.r.SetTarget(-1);
        s.r.SetBlend(rt::BlendMode::Normal);
        s.r.Clear(clear, 1);
        s.r.SetBlend(blend);
        s.r.SetSmoothing(smooth);
        s.r.Draw(useOther ? s.other : s.surf, 0, 0, srcW, 16, x, y, w, h, 0, 0, angle, tint, alpha);
        s.r.SetBlend(rt::BlendMode::Normal);
        if (fill) s.r.FillRect(40, 30, 5, 5, Blue, 1);
    }
};

TEST(FramePresent, AnUnchangedFrameIsShownOnceAndStaysOnTheWindow) {
    Screen s;
    const uint64_t start = s.r.Presented();
    for (int i = 0; i < 5; ++i) {
        Frame{}.Draw(s);
        s.r.Present();
    }
    EXPECT_EQ(s.r.Presented(), start + 1);
    // What the window shows is still that frame, read before and after more idle frames.
    EXPECT_EQ(s.Pixel(12, 12), Rgb(Red));
    EXPECT_EQ(s.Pixel(2, 2), Rgb(rt::Black));
    Frame{}.Draw(s);
    s.r.Present();
    EXPECT_EQ(s.Pixel(12, 12), Rgb(Red));
    EXPECT_EQ(s.r.Presented(), start + 1);
}

TEST(FramePresent, AnyChangeOfAWindowDrawIsShown) {
    struct Case {
        const char* what;
        void (*change)(Frame&);
    };
    const Case cases[] = {
        {"clear colour", [](Frame& f) { f.clear = Blue; }},
        {"other texture", [](Frame& f) { f.useOther = true; }},
        {"source rectangle", [](Frame& f) { f.srcW = 8; }},
        {"moved a pixel", [](Frame& f) { f.x += 1; }},
        {"moved a fraction down", [](Frame& f) { f.y += 0.25f; }},
        {"wider", [](Frame& f) { f.w = 20; }},
        {"mirrored", [](Frame& f) { f.h = -16; }},
        {"turned", [](Frame& f) { f.angle = 90; }},
        {"tinted", [](Frame& f) { f.tint = Blue; }},
        {"fainter", [](Frame& f) { f.alpha = 0.5f; }},
        {"blend", [](Frame& f) { f.blend = rt::BlendMode::Copy; }},
        {"smoothing", [](Frame& f) { f.smooth = false; }},
        {"one draw more", [](Frame& f) { f.fill = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        Frame base;
        base.Draw(s);
        s.r.Present();
        base.Draw(s);
        s.r.Present();
        const uint64_t shown = s.r.Presented();
        Frame changed = base;
        c.change(changed);
        changed.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.r.Presented(), shown + 1);
        // And back: the frame before differs from the one now shown.
        base.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.r.Presented(), shown + 2);
    }
}

TEST(FramePresent, ASurfaceRedrawnAlikeChangesNothingAndRedrawnOtherwiseIsShown) {
    struct Case {
        const char* what;
        void (*redraw)(Screen&);
        bool shown;
        uint32_t pixel;  // the surface's middle on the window afterwards
    };
    const Case cases[] = {
        {"cleared to the same colour", [](Screen& s) { s.Paint(s.surf, Red); }, false, Rgb(Red)},
        {"cleared and drawn on",
         [](Screen& s) {
             s.r.SetTarget(s.surf);
             s.r.Clear(Red, 1);
             s.r.FillRect(0, 0, 4, 4, Blue, 1);
             s.r.SetTarget(-1);
         },
         true, Rgb(Red)},
        {"cleared to another colour", [](Screen& s) { s.Paint(s.surf, Blue); }, true, Rgb(Blue)},
        {"drawn over without a clear",
         [](Screen& s) {
             s.r.SetTarget(s.surf);
             s.r.FillRect(0, 0, 16, 16, Green, 1);
             s.r.SetTarget(-1);
         },
         true, Rgb(Green)},
        {"given the other surface's look",
         [](Screen& s) {
             s.r.SetTarget(s.surf);
             s.r.SetBlend(rt::BlendMode::Copy);
             s.r.Draw(s.other, 0, 0, 16, 16, 0, 0, 16, 16, 0, 0, 0, rt::White, 1);
             s.r.SetBlend(rt::BlendMode::Normal);
             s.r.SetTarget(-1);
         },
         true, Rgb(Green)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        Frame{}.Draw(s);
        s.r.Present();
        const uint64_t shown = s.r.Presented();
        c.redraw(s);
        Frame{}.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.r.Presented(), shown + (c.shown ? 1 : 0));
        EXPECT_EQ(s.Pixel(18, 18), c.pixel);
    }
    // A surface drawn the same way twice over keeps looking the same: the second frame
    // after such a redraw is not shown again.
    Screen s;
    auto redraw = [&] {
        s.r.SetTarget(s.surf);
        s.r.Clear(Red, 1);
        s.r.FillRect(0, 0, 4, 4, Blue, 1);
        s.r.SetTarget(-1);
        Frame{}.Draw(s);
        s.r.Present();
    };
    redraw();
    const uint64_t shown = s.r.Presented();
    redraw();
    redraw();
    EXPECT_EQ(s.r.Presented(), shown);
    EXPECT_EQ(s.Pixel(11, 11), Rgb(Blue));
}

TEST(FramePresent, AWindowDrawShowsTheSurfaceAsItWasWhenDrawn) {
    Screen s;
    Frame{}.Draw(s);
    s.Paint(s.surf, Blue);  // later in the same frame
    s.r.Present();
    EXPECT_EQ(s.Pixel(18, 18), Rgb(Red));
    Frame{}.Draw(s);
    s.r.Present();
    EXPECT_EQ(s.Pixel(18, 18), Rgb(Blue));

    // Freed after it was drawn: the frame still shows it.
    Frame{}.Draw(s);
    s.Paint(s.surf, Green);
    s.r.FreeSurface(s.surf);
    s.r.Present();
    EXPECT_EQ(s.Pixel(18, 18), Rgb(Blue));

    // Changed later in a frame that is otherwise the one shown: that frame is what shows.
    Screen t;
    Frame{}.Draw(t);
    t.r.Present();
    const uint64_t shown = t.r.Presented();
    Frame{}.Draw(t);
    t.Paint(t.surf, Blue);
    t.r.Present();
    EXPECT_EQ(t.r.Presented(), shown);
    EXPECT_EQ(t.Pixel(18, 18), Rgb(Red));
    Frame{}.Draw(t);
    t.r.Present();
    EXPECT_EQ(t.r.Presented(), shown + 1);
    EXPECT_EQ(t.Pixel(18, 18), Rgb(Blue));
}

TEST(FramePresent, TheWindowImageIsTheFrameSoFarThenTheOneShown) {
    Screen s;
    Frame{}.Draw(s);
    s.r.Present();
    Frame moved;
    moved.x = 30;
    moved.Draw(s);
    // Read in the middle of a frame (as a screenshot is): what is drawn so far.
    EXPECT_EQ(s.Pixel(32, 12), Rgb(Red));
    EXPECT_EQ(s.Pixel(12, 12), Rgb(rt::Black));
    s.r.Present();
    EXPECT_EQ(s.Pixel(32, 12), Rgb(Red));
}

TEST(FramePresent, TheWindowLosingItsImageShowsTheSameFrameAgain) {
    struct Case {
        const char* what;
        void (*lose)(Screen&);
    };
    const Case cases[] = {
        {"asked", [](Screen& s) { s.r.ForceRedraw(); }},
        {"resized", [](Screen& s) { s.p.SetWindow(60, 40); }},
        {"resumed",
         [](Screen& s) {
             s.p.PauseAndResume();
             s.p.PumpEvents();
         }},
        {"render targets lost",
         [](Screen& s) {
             s.p.LoseSurfaces();  // their owners make them again
             s.surf = s.r.CreateSurface(16, 16);
             s.other = s.r.CreateSurface(16, 16);
             s.Paint(s.other, Green);
             s.Paint(s.surf, Red);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        Frame{}.Draw(s);
        s.r.Present();
        const uint64_t shown = s.r.Presented();
        c.lose(s);
        Frame{}.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.r.Presented(), shown + 1);
        EXPECT_EQ(s.Pixel(12, 12), Rgb(Red));
        Frame{}.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.r.Presented(), shown + 1);
    }
}

}  // namespace

namespace {

// A texture made from pixels (the font's glyph pages): drawn as given, and a rewrite of a part
// of it is shown by the next frame that copies it, even when its draws are the same, while
// the draws made before the rewrite in that frame show the old pixels.
TEST(FramePresent, ATextureFromPixelsShowsThemAndARewriteIsShownByTheSameDraws) {
    Screen s;
    auto pixels = [](rt::Colour c, int n) {
        std::vector<uint8_t> px;
        for (int i = 0; i < n; ++i) px.insert(px.end(), {c.r, c.g, c.b, 255});
        return px;
    };
    const std::vector<uint8_t> green = pixels(Green, 8 * 8), blue = pixels(Blue, 4 * 8);
    const rt::TexId tex = s.r.CreateTexture(8, 8, green.data());
    ASSERT_GE(tex, 0);
    EXPECT_EQ(s.r.CreateTexture(0, 8, green.data()), -1);
    auto frame = [&](rt::Colour clear = rt::Black) {
        s.r.SetTarget(-1);
        s.r.Clear(clear, 1);
        s.r.Draw(tex, 0, 0, 8, 8, 10, 10, 8, 8, 0, 0, 0, rt::White, 1);
    };
    frame();
    s.r.Present();
    EXPECT_EQ(s.Pixel(11, 11), Rgb(Green));
    const uint64_t shown = s.r.Presented();
    // The left half rewritten blue after a frame (another one) drew it: that frame shows the
    // green it drew.
    frame(Red);
    s.r.UpdateTexture(tex, 0, 0, 4, 8, blue.data());
    s.r.Present();
    EXPECT_EQ(s.r.Presented(), shown + 1);
    EXPECT_EQ(s.Pixel(2, 2), Rgb(Red));
    EXPECT_EQ(s.Pixel(11, 11), Rgb(Green));
    frame(Red);
    s.r.Present();
    EXPECT_EQ(s.r.Presented(), shown + 2);
    EXPECT_EQ(s.Pixel(11, 11), Rgb(Blue));
    EXPECT_EQ(s.Pixel(16, 11), Rgb(Green));
    // A rewrite that does not fit the texture changes nothing.
    s.r.UpdateTexture(tex, 6, 0, 4, 8, blue.data());
    frame(Red);
    s.r.Present();
    EXPECT_EQ(s.r.Presented(), shown + 2);
    EXPECT_EQ(s.Pixel(16, 11), Rgb(Green));
}

TEST(FramePresent, ASurfaceMadeInPlaceOfAFreedOneTakesItsOwnDraws) {
    // Freed while it is the target, as a resize does with the window-sized surfaces, then
    // made again (SDL may hand out the same texture memory).
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Screen s;
        s.r.SetTarget(s.surf);
        s.r.Clear(Red, 1);
        s.r.FreeSurface(s.surf);
        s.surf = s.r.CreateSurface(16, 16);
        s.Paint(s.surf, round % 2 ? Blue : Green);
        Frame{}.Draw(s);
        s.r.Present();
        EXPECT_EQ(s.Pixel(18, 18), Rgb(round % 2 ? Blue : Green));
        EXPECT_EQ(s.Pixel(2, 2), Rgb(rt::Black));
    }
}

TEST(FramePresent, OutlineMarksAreDrawnWhereAskedAndShownWhenTheyMove) {
    plat::HeadlessPlatform p{64, 48, ""};
    plat::SdlRenderer& r = static_cast<plat::SdlRenderer&>(p.Render());
    auto frame = [&](float x) {
        r.SetTarget(-1);
        r.Clear(rt::Black, 1);
        r.DrawRing(x, 24, 10, rt::White, 1);
        r.DrawLine(x - 5, 24, x + 5, 24, Red, 1);
        r.Present();
    };
    auto pixel = [&](int x, int y) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        r.ReadScreen(px, w, h);
        uint32_t v;
        std::memcpy(&v, &px[(static_cast<size_t>(y) * w + x) * 4], 4);
        return v & 0xffffff;
    };
    frame(30);
    const uint64_t shown = r.Presented();
    EXPECT_EQ(pixel(40, 24), 0xffffffu);  // on the ring, right of the centre
    EXPECT_EQ(pixel(30, 24), Rgb(Red));   // the line through the centre
    EXPECT_EQ(pixel(30, 30), 0u);         // inside the ring, off the line
    frame(30);
    EXPECT_EQ(r.Presented(), shown);
    frame(31);
    EXPECT_EQ(r.Presented(), shown + 1);
}

}  // namespace
