#include "runtime/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "runtime/Utf8.h"
#include "stb_truetype.h"

namespace rt {

namespace {

constexpr int PageSide = 1024;
// Clear pixels around each glyph, so that a smoothed draw never samples its neighbour.
constexpr int GlyphPad = 2;
// The ladder of baked sizes: 8 pixels and up, five steps an octave, to 256.
constexpr double LadderLow = 8, LadderHigh = 256;
constexpr int LadderSteps = 5;
constexpr double ExactUpTo = 64;
// At most this many atlas pages; when they are full, every glyph is baked anew.
constexpr size_t MostPages = 4;

uint32_t Be32(const std::vector<unsigned char>& d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

// Whether every table the file's directory names lies inside the file: the rasteriser reads
// the tables without checking their bounds.
bool TablesInside(const std::vector<unsigned char>& d) {
    if (d.size() < 12) return false;
    const size_t tables = size_t{d[4]} << 8 | d[5];
    if (tables == 0 || 12 + 16 * tables > d.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = 12 + 16 * i;
        const uint64_t off = Be32(d, rec + 8), len = Be32(d, rec + 12);
        if (off + len > d.size()) return false;
    }
    return true;
}

}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
};

Font::Font() : f_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + path;
        return false;
    };
    if (!in.good() && !in.eof()) return fail("cannot read the font");
    if (data.empty()) return fail("cannot read the font");
    if (!TablesInside(data) || stbtt_GetNumberOfFonts(data.data()) < 1) return fail("not a font");
    data_ = std::move(data);
    *f_ = {};
    if (!stbtt_InitFont(&f_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
        data_.clear();
        return fail("not a font");
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f_->info, &asc, &desc, &gap);
    if (asc - desc <= 0) {
        data_.clear();
        return fail("a font without a line height");
    }
    unitsPerLine_ = asc - desc;
    ascent_ = asc / unitsPerLine_;
    replacement_ = stbtt_FindGlyphIndex(&f_->info, static_cast<int>(ReplacementChar));
    glyphs_.clear();
    advances_.clear();
    kerns_.clear();
    baked_.clear();
    return true;
}

bool Font::Loaded() const {
    return !data_.empty();
}

int Font::GlyphOf(uint32_t cp) const {
    if (!Loaded()) return 0;
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    int g = stbtt_FindGlyphIndex(&f_->info, static_cast<int>(cp));
    if (g == 0) g = replacement_;
    glyphs_.emplace(cp, g);
    return g;
}

double Font::Advance(int glyph) const {
    if (!Loaded()) return 0;
    auto it = advances_.find(glyph);
    if (it != advances_.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f_->info, glyph, &adv, &lsb);
    const double a = adv / unitsPerLine_;
    advances_.emplace(glyph, a);
    return a;
}

double Font::Kern(int left, int right) const {
    if (!Loaded()) return 0;
    const uint64_t key = uint64_t{static_cast<uint32_t>(left)} << 32 | static_cast<uint32_t>(right);
    auto it = kerns_.find(key);
    if (it != kerns_.end()) return it->second;
    const double k = stbtt_GetGlyphKernAdvance(&f_->info, left, right) / unitsPerLine_;
    kerns_.emplace(key, k);
    return k;
}

double Font::BakeSize(double lineH) {
    if (!(lineH > LadderLow)) return LadderLow;
    // Small text, which a rescaled image would blur most, is baked at its own size (to half a
    // pixel); larger text from the ladder.
    if (lineH <= ExactUpTo) return std::ceil(lineH * 2 - 1e-9) / 2;
    if (lineH >= LadderHigh) return LadderHigh;
    const double steps = std::ceil(std::log2(lineH / LadderLow) * LadderSteps - 1e-9);
    return std::min(LadderHigh, LadderLow * std::exp2(steps / LadderSteps));
}

bool Font::Place(Renderer& r, int w, int h, TexId& tex, int& x, int& y) {
    if (w > PageSide || h > PageSide) return false;
    auto fits = [&](Page& p) {
        if (p.x + w > PageSide) {  // a new shelf below
            p.shelfY += p.shelfH;
            p.shelfH = 0;
            p.x = 0;
        }
        return p.shelfY + h <= PageSide;
    };
    if (current_ >= pages_.size() || !fits(pages_[current_])) {
        if (current_ + 1 < pages_.size()) {
            ++current_;  // emptied by a reset
        } else if (pages_.size() < MostPages) {
            const std::vector<uint8_t> clear(size_t{PageSide} * PageSide * 4, 0);
            const TexId t = r.CreateTexture(PageSide, PageSide, clear.data());
            if (t < 0) return false;
            pages_.push_back({t, 0, 0, 0});
            current_ = pages_.size() - 1;
        } else {
            // Texts of many sizes filled every page: they start again empty, and what is drawn
            // next is baked anew (every glyph handed out so far has been drawn already).
            const std::vector<uint8_t> clear(size_t{PageSide} * PageSide * 4, 0);
            baked_.clear();
            for (Page& p : pages_) {
                r.UpdateTexture(p.tex, 0, 0, PageSide, PageSide, clear.data());
                p = {p.tex, 0, 0, 0};
            }
            current_ = 0;
            ++resets_;
        }
    }
    Page& p = pages_[current_];
    tex = p.tex;
    x = p.x;
    y = p.shelfY;
    p.x += w;
    p.shelfH = std::max(p.shelfH, h);
    return true;
}

const Font::Baked& Font::Bake(Renderer& r, int glyph, double lineH) {
    const double size = BakeSize(lineH);
    const uint64_t key = uint64_t{static_cast<uint32_t>(glyph)} << 16 |
                         static_cast<uint64_t>(std::lround(size * 64));
    auto it = baked_.find(key);
    if (it != baked_.end()) return it->second;
    Baked b;
    b.size = size;
    if (Loaded() && !stbtt_IsGlyphEmpty(&f_->info, glyph)) {
        const float scale = static_cast<float>(size / unitsPerLine_);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&f_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        int px = 0, py = 0;
        TexId tex = -1;
        if (gw > 0 && gh > 0 && Place(r, gw + 2 * GlyphPad, gh + 2 * GlyphPad, tex, px, py)) {
            std::vector<unsigned char> cover(static_cast<size_t>(gw) * static_cast<size_t>(gh));
            stbtt_MakeGlyphBitmap(&f_->info, cover.data(), gw, gh, gw, scale, scale, glyph);
            // White ink whose opacity is the coverage: the draw's tint gives it its colour.
            std::vector<uint8_t> rgba(cover.size() * 4);
            for (size_t i = 0; i < cover.size(); ++i) {
                rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 255;
                rgba[4 * i + 3] = cover[i];
            }
            r.UpdateTexture(tex, px + GlyphPad, py + GlyphPad, gw, gh, rgba.data());
            b.tex = tex;
            b.sx = px + GlyphPad;
            b.sy = py + GlyphPad;
            b.sw = gw;
            b.sh = gh;
            b.dx = x0;
            b.dy = y0;
        }
    }
    return baked_.emplace(key, b).first->second;
}

}  // namespace rt
