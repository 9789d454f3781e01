/*
 * Maps each byte of a string to a glyph frame and lays the frames end to end by their advance
 * widths, so measuring and drawing share one table. ScrTextSetup has to run first: until it fills
 * g.TextSizes, every width is 0 and nothing is drawn. Splitting, padding and trimming need no
 * setup.
 */
#include "ui/Text.h"

#include <cmath>

namespace {

// Advance widths of the 66 glyphs at the sheet's own height.
constexpr double GlyphWidths[66] = {
    32, 20, 29, 30, 30, 29, 30, 26, 28, 28,              // 0-9
    36, 36, 36, 40, 36, 30, 36, 42, 20, 18, 36, 34, 50,  // A-M
    36, 38, 34, 40, 36, 32, 36, 42, 41, 57, 38, 37, 36,  // N-Z
    32, 34, 30, 36, 32, 23, 38, 36, 20, 18, 34, 20, 50,  // a-m
    36, 32, 34, 37, 26, 26, 24, 35, 34, 46, 32, 34, 28,  // n-z
    12, 24, 12, 12,                                      // . ? ' blank
};

constexpr double Pi = 3.14159265358979323846;

}  // namespace

int ScrTextFrame(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 36 + (c - 'a');
    if (c == '.') return 62;
    if (c == '?') return 63;
    if (c == '\'') return 64;
    // Bytes are mapped singly, so a two-byte UTF-8 character takes two blanks.
    return 65;
}

void ScrTextSetup(Game& g) {
    g.TextSizes.assign(std::begin(GlyphWidths), std::end(GlyphWidths));
}

double ScrTextWidth(const Game& g, const std::string& Str) {
    if (g.TextSizes.size() != 66) return 0;
    // An empty line measures as one blank, matching the space ScrTextDraw puts in its place.
    if (Str.empty()) return g.TextSizes[65];
    double w = 0;
    for (unsigned char c : Str) w += g.TextSizes[static_cast<size_t>(ScrTextFrame(c))];
    return w;
}

void ScrTextDraw(Game& g, const std::string& Str, double Height, double MaxW, double Angle,
                 double CentreX, double CentreY, double Alpha) {
    const std::string text = Str.empty() ? std::string(" ") : Str;
    const double W = ScrTextWidth(g, text);
    const double H = g.Spr.SprText >= 0 ? g.SpriteH(g.Spr.SprText) : Height;
    if (W <= 0 || H <= 0) return;
    double s = Height / H;
    // Shrinks both axes together: "10" is 52 wide, so at scale 0.5 it takes 26, and a MaxW of 13
    // lowers the scale to 0.25.
    if (W * s > MaxW) s = MaxW / W;
    const double a = Angle * Pi / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double L = W * s / 2;
    // Starts half the line's length back from the centre. Window y grows downwards, hence the
    // opposite signs: at 90 degrees the text starts below the centre and runs up.
    double x = CentreX - L * ca, y = CentreY + L * sa;
    for (unsigned char c : text) {
        const int f = ScrTextFrame(c);
        g.DrawSprite(g.Spr.SprText, f, x, y, s, s, Angle, rt::White, Alpha);
        const double adv = g.TextSizes[static_cast<size_t>(f)] * s;
        x += adv * ca;
        y -= adv * sa;
    }
}

std::vector<std::string> ScrTextSplitLines(const std::string& Text) {
    std::vector<std::string> lines(1);
    for (char c : Text) {
        // Each # ends a line, so "a##b" gives "a", "" and "b", and empty text still gives one
        // line.
        if (c == '#')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

std::string ScrPadString(const std::string& TempString, int StringNewLen,
                         const std::string& PadChar) {
    // A negative length would turn into a huge size_t in the cast below.
    if (StringNewLen <= 0) return "";
    return rt::PadString(TempString, static_cast<size_t>(StringNewLen),
                         PadChar.empty() ? ' ' : PadChar[0]);
}

std::string ScrRemoveSpaces(const std::string& Str) {
    return rt::TrimSpaces(Str);
}
