// A screen of text: 24 lines of names and messages in Latin with accents, Greek and Cyrillic,
// drawn every frame on the headless renderer, level, turned a quarter (as the side seats'
// name labels are) and shrunk to fit a narrow width (so that the glyphs are scaled). The
// text changes its opacity every frame so that every frame is drawn and shown. BM_TextWidth
// is the layout alone: the width of one line, as the pop-ups measure theirs.
//
// On the shared build machine (RelWithDebInfo, software renderer) the font drew the level
// screen in about 3.3 ms, the turned one in 4.3 ms and the shrunk one in 2.6 ms, where the
// glyph sheet it replaced (66 glyphs, every one drawn scaled) took 5.9, 5.8 and 3.8 ms: level
// glyphs are now copied pixel for pixel. Measuring a line went from 0.03 to 0.45 us (the
// characters are decoded and looked up, pairs kerned), a cost no frame notices.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Text.h"
#include "tests/support/TestDevice.h"

namespace {

std::vector<std::string> Lines() {
    return {
        "Jos\xC3\xA9 \xC3\x9Cnal-O'Neil has joined the game.",
        "Hello from Dev! Deal me in for the next round.",
        "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCF\x83\xCF\x80\xCE\xAD\xCF\x81\xCE\xB1, "
        "\xCE\xB8\xCE\xAD\xCE\xBB\xCF\x89 \xCE\xBA\xCE\xAC\xCF\x81\xCF\x84\xCE\xB5\xCF\x82!",
        "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F: \xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xB0\xD0\xB9 "
        "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B, \xD0\xBF\xD0\xBE\xD0\xB6\xD0\xB0\xD0\xBB"
        "\xD1\x83\xD0\xB9\xD1\x81\xD1\x82\xD0\xB0.",
        "Allow Fran\xC3\xA7oise to join your game?",
        "The dealer has locked the table (ask Bj\xC3\xB6rk).",
    };
}

// Draws the screen of text on top of everything.
struct ObjTextScreen : rt::Instance {
    std::vector<std::string> lines = Lines();
    double Angle = 0, MaxW = 1e9, Alpha = 1;
    void DrawTop(Game& g) override {
        const double lineH = g.WinH / 26.0;
        for (int i = 0; i < 24; ++i) {
            const double y = (i + 1.5) * lineH;
            ScrTextDraw(g, lines[static_cast<size_t>(i) % lines.size()], 0.8 * lineH, MaxW, Angle,
                        g.WinW / 2.0, Angle == 0 ? y : g.WinH / 2.0, Alpha);
        }
    }
};

void BM_TextScreen(benchmark::State& state) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice d(o);
    d.GoToEmptyTable();
    ObjTextScreen& s = d.G().Create<ObjTextScreen>(0, 0);
    s.depth = -100000;
    if (state.range(0) == 1) s.Angle = 90;
    if (state.range(0) == 2) s.MaxW = 0.4 * d.G().WinW;
    d.Frames(2);  // the glyphs are baked
    int frame = 0;
    for (auto _ : state) {
        s.Alpha = (++frame % 2) ? 1 : 0.99;
        d.Frames(1);
    }
    state.counters["glyph_pages"] = static_cast<double>(d.G().TextFont.Pages());
    state.counters["glyph_resets"] = d.G().TextFont.Resets();
}
// 0: level, 1: turned a quarter, 2: shrunk to 0.4 of the width.
BENCHMARK(BM_TextScreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TextWidth(benchmark::State& state) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice d(o);
    d.GoToEmptyTable();
    const std::string line = Lines()[1];
    double w = 0;
    for (auto _ : state) {
        w = ScrTextWidth(d.G(), line);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_TextWidth)->Unit(benchmark::kMicrosecond);

}  // namespace
