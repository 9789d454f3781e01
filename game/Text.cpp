#include "game/Text.h"

#include <cmath>

#include "runtime/Utf8.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The glyphs of a line in order, with the pen's advance before each (kerning) and after it,
// in line heights. "#" is no line break within a line: it shows as a space.
template <class Each>
void ForGlyphs(const rt::Font& font, const std::string& text, Each each) {
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = rt::Utf8Next(text, i);
        if (cp == '#') cp = ' ';
        const int glyph = font.GlyphOf(cp);
        const double kern = prev >= 0 ? font.Kern(prev, glyph) : 0;
        each(glyph, kern, font.Advance(glyph));
        prev = glyph;
    }
}

// The width of a line in line heights.
double LineWidth(const rt::Font& font, const std::string& text) {
    double w = 0;
    ForGlyphs(font, text, [&w](int, double kern, double adv) { w += kern + adv; });
    return w;
}

}  // namespace

bool ScrTextSetup(Game& g, std::string* error) {
    return g.TextFont.Load(g.P.AssetDir() + "/" + TextFontFile, error);
}

double ScrTextWidth(const Game& g, const std::string& Str) {
    return LineWidth(g.TextFont, Str.empty() ? std::string(" ") : Str) * TextLineBox * TextSheetH;
}

void ScrTextDraw(Game& g, const std::string& Str, double Height, double MaxW, double Angle,
                 double CentreX, double CentreY, double Alpha) {
    rt::Font& font = g.TextFont;
    const std::string text = Str.empty() ? std::string(" ") : Str;
    const double W = LineWidth(font, text);  // in line heights
    if (W <= 0 || Height <= 0) return;
    // The line box at the asked height; a line wider than MaxW shrinks whole.
    double box = Height * TextLineBox;
    if (W * box > MaxW) box = MaxW / W;
    if (!(box > 0)) return;
    const double a = Angle * Pi / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double L = W * box / 2;
    // The line box is centred on the centre line; the pen runs along its baseline.
    const double below = (font.Ascent() - 0.5) * box;
    double x = CentreX - L * ca + below * sa, y = CentreY + L * sa + below * ca;
    const bool level = Angle == 0;
    rt::Renderer& r = g.P.Render();
    ForGlyphs(font, text, [&](int glyph, double kern, double adv) {
        x += kern * box * ca;
        y -= kern * box * sa;
        const rt::Font::Baked& b = font.Bake(r, glyph, box);
        if (b.tex >= 0) {
            const double f = box / b.size;
            if (level && std::fabs(f - 1) < 0.05) {
                // Level text at its baked size is copied pixel for pixel, as crisp as baked.
                g.DrawImagePart(b.tex, b.sx, b.sy, b.sw, b.sh, std::round(x + b.dx),
                                std::round(y + b.dy), b.sw, b.sh, 0, 0, 0, TextInk, Alpha);
            } else {
                g.DrawImagePart(b.tex, b.sx, b.sy, b.sw, b.sh, x, y, b.sw * f, b.sh * f, -b.dx * f,
                                -b.dy * f, Angle, TextInk, Alpha);
            }
        }
        x += adv * box * ca;
        y -= adv * box * sa;
    });
}

std::vector<std::string> ScrTextSplitLines(const std::string& Text) {
    std::vector<std::string> lines(1);
    for (char c : Text) {
        if (c == '#')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

std::string ScrPadString(const std::string& TempString, int StringNewLen,
                         const std::string& PadChar) {
    if (StringNewLen <= 0) return "";
    return rt::PadString(TempString, static_cast<size_t>(StringNewLen),
                         PadChar.empty() ? ' ' : PadChar[0]);
}

std::string ScrRemoveSpaces(const std::string& Str) {
    return rt::TrimSpaces(Str);
}
