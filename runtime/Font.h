#pragma once
// Text from a TrueType font. The font's outlines are rasterised the first time a glyph is
// drawn at a size and kept in atlas images made through the Renderer, so that every
// platform's renderer draws text as it draws sprites. Glyphs are baked at a ladder of sizes
// of their own size up to 64 pixels, above that at a ladder of sizes a fifth of an octave apart
// and drawn from the nearest size above, scaled down a little.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/Platform.h"

namespace rt {

class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a TrueType file. False, with the reason, when it cannot be read or is no font.
    bool Load(const std::string& path, std::string* error);
    bool Loaded() const;

    // The glyph a character is shown with: the font's own, else the replacement glyph
    // (U+FFFD, or the font's "missing" box where it has none).
    int GlyphOf(uint32_t cp) const;
    // Distances in line heights (the font's ascent plus descent).
    double Advance(int glyph) const;
    double Kern(int left, int right) const;
    double Ascent() const { return ascent_; }

    // Where a glyph's image lies, baked for a line height of `size` pixels: a part of an atlas
    // image, and the offset of its top-left corner from the pen on the baseline, in pixels of
    // that size. tex is -1 for a glyph without ink (a space).
    struct Baked {
        TexId tex = -1;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        double dx = 0, dy = 0;
        double size = 0;
    };
    // The glyph baked for drawing at a line height of about lineH pixels (no smaller).
    const Baked& Bake(Renderer& r, int glyph, double lineH);
    // The size from the ladder that a line height lineH is drawn from.
    static double BakeSize(double lineH);
    // Atlas images made so far.
    size_t Pages() const { return pages_.size(); }
    // How often every page was full and all were emptied.
    int Resets() const { return resets_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> f_;
    std::vector<unsigned char> data_;
    double ascent_ = 0, unitsPerLine_ = 1;
    int replacement_ = 0;
    // What was looked up once, kept: measuring a line is done every frame.
    mutable std::unordered_map<uint32_t, int> glyphs_;
    mutable std::unordered_map<int, double> advances_;
    mutable std::unordered_map<uint64_t, double> kerns_;
    std::unordered_map<uint64_t, Baked> baked_;

    // Atlas pages filled shelf by shelf, left to right.
    struct Page {
        TexId tex = -1;
        int shelfY = 0, shelfH = 0, x = 0;
    };
    std::vector<Page> pages_;
    size_t current_ = 0;  // the page being filled
    int resets_ = 0;
    // Finds room for a w x h image; false when no page can be made.
    bool Place(Renderer& r, int w, int h, TexId& tex, int& x, int& y);
};

}  // namespace rt
