// The glyph sheet SprText: 66 frames of height H, each glyph of DejaVu Sans
// Bold at one common size, centred in the advance width the text layout uses
// for it (and narrowed only where its ink would not fit with a small gap).
#include <algorithm>
#include <string>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

constexpr int kGlyphScale = 2;
constexpr double kSideGap = 1.5;  // units of clear space each side of the ink

std::string GlyphChar(int frame) {
    if (frame < 10) return std::string(1, static_cast<char>('0' + frame));
    if (frame < 36) return std::string(1, static_cast<char>('A' + frame - 10));
    if (frame < 62) return std::string(1, static_cast<char>('a' + frame - 36));
    if (frame == 62) return ".";
    if (frame == 63) return "?";
    if (frame == 64) return "'";
    return "";
}

}  // namespace

Sprite MakeGlyphs(Fonts& f) {
    Font& font = *f.sansBold;
    const double asc = font.Ascent(), desc = font.Descent();
    // One em size for every glyph: the font's whole line box fills 92% of H.
    const double k = kGlyphHeight * 0.92 / (asc + desc);  // units per master pixel
    const double baseline = kGlyphHeight / 2.0 + (asc - desc) / 2 * k;
    const int maxAdv = *std::max_element(std::begin(kGlyphAdvance), std::end(kGlyphAdvance));

    Sprite s;
    s.name = "SprText";
    s.w = maxAdv;
    s.h = kGlyphHeight;
    s.ox = 0;
    s.oy = kGlyphHeight / 2.0;
    s.texscale = kGlyphScale;
    s.blankFrames = {65};
    for (int i = 0; i < 66; ++i) {
        Canvas c(s.w, s.h, kGlyphScale);
        const std::string ch = GlyphChar(i);
        if (!ch.empty()) {
            const TextImage& img = font.Render(ch);
            const double inkW = (img.inkX1 - img.inkX0) * k;
            const double room = kGlyphAdvance[i] - 2 * kSideGap;
            const double kx = inkW > room ? k * room / inkW : k;
            const double inkCentre = (img.inkX0 + img.inkX1) / 2.0;
            Mask m = c.NewMask();
            AddImage(m, img, inkCentre, img.baseline, kGlyphAdvance[i] / 2.0, baseline, kx, k, 0);
            c.Paint(m, pal::kInk);
        }
        s.frames.push_back(std::move(c));
    }
    return s;
}

}  // namespace assetgen
