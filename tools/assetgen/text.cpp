/*
 * Turns strings into coverage in a mask. Font::Render rasterises a line once at the master size
 * with SDL_ttf and keeps the image in the font's cache; AddText derives scale and anchor point
 * from the style, and AddImage resamples the cached image through the inverse transform. SDL_ttf
 * has to be initialised before a font is opened and shut down only after the fonts are destroyed.
 */
#include "tools/assetgen/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// For x = 3.25 the shifted value is 2.75, so column 2 weighs 0.25 and column 3 weighs 0.75.
float Sample(const TextImage& img, double x, double y) {
    // Bilinear lookup with pixel centres at +0.5.
    x -= 0.5;
    y -= 0.5;
    // floor rather than a plain cast, which rounds towards zero: x = -0.3 must give column -1 and
    // fx = 0.7, not column 0 and a negative weight.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const auto at = [&](int xi, int yi) -> double {
        // Outside the image counts as no coverage, so its borders blend out to nothing.
        if (xi < 0 || yi < 0 || xi >= img.w || yi >= img.h) return 0.0;
        return img.cov[static_cast<size_t>(yi) * img.w + xi];
    };
    const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const double bot = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return static_cast<float>(top * (1 - fy) + bot * fy);
}

}  // namespace

Font::Font(const std::string& path) {
    font_ = TTF_OpenFont(path.c_str(), kMasterPx);
    if (!font_) throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
    TTF_SetFontHinting(font_, TTF_HINTING_NONE);
    TTF_SetFontKerning(font_, 1);
    int minx, maxx, miny, maxy, adv;
    // The top of H above the baseline serves as the capital height. If the metrics fail it stays
    // 0, and AddText then centres on the baseline.
    if (TTF_GlyphMetrics(font_, 'H', &minx, &maxx, &miny, &maxy, &adv) == 0) capHeight_ = maxy;
}

Font::~Font() {
    if (font_) TTF_CloseFont(font_);
}

double Font::Ascent() const {
    return TTF_FontAscent(font_);
}
double Font::Descent() const {
    // SDL_ttf reports the descent as a negative number, hence the sign change.
    return -TTF_FontDescent(font_);
}

// The reference stays valid as long as the font lives, because std::map does not move its elements
// on insertion. An empty string is cached with zero width, which AddImage skips.
const TextImage& Font::Render(const std::string& text) {
    auto it = cache_.find(text);
    if (it != cache_.end()) return it->second;
    TextImage img;
    img.baseline = TTF_FontAscent(font_);
    int tw = 0, th = 0;
    TTF_SizeUTF8(font_, text.c_str(), &tw, &th);
    img.advance = tw;
    if (!text.empty()) {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), white);
        if (!s) throw std::runtime_error(std::string("text rendering failed: ") + TTF_GetError());
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        img.w = c->w;
        img.h = c->h;
        img.cov.resize(static_cast<size_t>(img.w) * img.h);
        // The minima start at the far edges so that the first inked pixel pulls them in; a line
        // without ink keeps x1 <= x0.
        img.inkX0 = img.w;
        img.inkY0 = img.h;
        for (int y = 0; y < img.h; ++y) {
            // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
            const auto* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
            for (int x = 0; x < img.w; ++x) {
                // RGBA32 fixes the byte order on any platform, so byte 3 is alpha, where blended
                // rendering puts the coverage.
                const float v = row[x * 4 + 3] / 255.0f;
                img.cov[static_cast<size_t>(y) * img.w + x] = v;
                if (v > 0.0f) {
                    img.inkX0 = std::min(img.inkX0, x);
                    img.inkY0 = std::min(img.inkY0, y);
                    img.inkX1 = std::max(img.inkX1, x + 1);
                    img.inkY1 = std::max(img.inkY1, y + 1);
                }
            }
        }
        SDL_FreeSurface(c);
    }
    return cache_.emplace(text, std::move(img)).first->second;
}

void AddImage(Mask& m, const TextImage& img, double ox, double oy, double x, double y, double kx,
              double ky, double angle) {
    if (img.w == 0 || kx <= 0 || ky <= 0) return;
    // The angle is negated because y grows downwards: at 90 degrees a point to the right of the
    // anchor lands above it, which is counter-clockwise on screen.
    const double a = -angle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double sc = m.Scale();
    // Bounding box of the image's corners in mask pixels.
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
    // Bit 0 of k picks the right edge and bit 1 the bottom edge, which gives the four corners.
    for (int k = 0; k < 4; ++k) {
        const double u = ((k & 1) ? img.w : 0) - ox, v = ((k & 2) ? img.h : 0) - oy;
        const double dx = (x + c * u * kx - s * v * ky) * sc;
        const double dy = (y + s * u * kx + c * v * ky) * sc;
        bx0 = std::min(bx0, dx);
        by0 = std::min(by0, dy);
        bx1 = std::max(bx1, dx);
        by1 = std::max(by1, dy);
    }
    // One extra pixel on each side catches the soft edge from bilinear sampling; the clamp keeps
    // the loops inside the mask.
    const int px0 = std::max(0, static_cast<int>(std::floor(bx0)) - 1);
    const int py0 = std::max(0, static_cast<int>(std::floor(by0)) - 1);
    const int px1 = std::min(m.W() - 1, static_cast<int>(std::ceil(bx1)) + 1);
    const int py1 = std::min(m.H() - 1, static_cast<int>(std::ceil(by1)) + 1);
    // Sub-samples per destination pixel: enough to integrate over the source
    // pixels one destination pixel spans when the text is scaled down.
    const double srcPerDst = 1.0 / (std::min(kx, ky) * sc);
    // Size 44 in a mask of scale 2 spans 256 / 88 = 2.9 source pixels, so 3 x 3 samples are taken.
    // The cap of 8 limits the cost to 64 samples per pixel.
    const int ss = std::clamp(static_cast<int>(std::ceil(srcPerDst)), 2, 8);
    for (int py = py0; py <= py1; ++py) {
        for (int px = px0; px <= px1; ++px) {
            double acc = 0;
            for (int j = 0; j < ss; ++j) {
                for (int i = 0; i < ss; ++i) {
                    const double ux = (px + (i + 0.5) / ss) / sc - x;
                    const double uy = (py + (j + 0.5) / ss) / sc - y;
                    // Inverse rotation, then inverse scale.
                    const double rx = c * ux + s * uy, ry = -s * ux + c * uy;
                    acc += Sample(img, rx / kx + ox, ry / ky + oy);
                }
            }
            const float v = static_cast<float>(acc / (ss * ss));
            // Keeping the larger value merges overlapping text into one shape instead of adding up
            // its coverage.
            if (v > m.At(px, py)) m.At(px, py) = v;
        }
    }
}

double AddText(Mask& m, Font& f, const std::string& text, double x, double y, const TextStyle& st) {
    const TextImage& img = f.Render(text);
    double k = st.size / Font::kMasterPx;  // units per master pixel
    double kx = k * st.stretchX;
    // Both scales shrink by the same factor, so the proportions hold: a width of 100 units against
    // a limit of 84 multiplies each by 0.84. Text that already fits is not enlarged.
    if (st.maxWidth > 0 && img.advance * kx > st.maxWidth) {
        const double shrink = st.maxWidth / (img.advance * kx);
        k *= shrink;
        kx *= shrink;
    }
    // The anchor is expressed in master pixels of the image, so AddImage places that very point at
    // (x, y) and rotates around it.
    const double ox = st.align < 0 ? 0.0 : st.align > 0 ? img.advance : img.advance / 2;
    const double oy = img.baseline - f.CapHeight() / 2;
    AddImage(m, img, ox, oy, x, y, kx, k, st.angle);
    return img.advance * kx;
}

// The first font that cannot be opened throws, and the ones already opened are released by their
// unique_ptr.
Fonts::Fonts(const std::string& dir) {
    sans = std::make_unique<Font>(dir + "/DejaVuSans.ttf");
    sansBold = std::make_unique<Font>(dir + "/DejaVuSans-Bold.ttf");
    condBold = std::make_unique<Font>(dir + "/DejaVuSansCondensed-Bold.ttf");
    serifBold = std::make_unique<Font>(dir + "/DejaVuSerif-Bold.ttf");
    serif = std::make_unique<Font>(dir + "/DejaVuSerif.ttf");
}

}  // namespace assetgen
