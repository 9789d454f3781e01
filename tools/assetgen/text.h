// Text from the DejaVu fonts, rendered large by SDL_ttf and resampled into masks
// with any scale and rotation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/raster.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

// One rendered line: an 8-bit coverage image at the font's master size.
struct TextImage {
    int w = 0, h = 0;
    std::vector<float> cov;
    double baseline = 0;  // y of the baseline in the image
    double advance = 0;   // pen advance of the whole line
    // Ink bounds in image pixels (inclusive-exclusive); empty when x1 <= x0.
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
};

class Font {
  public:
    static constexpr int kMasterPx = 256;  // master rendering size, pixels per em
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const TextImage& Render(const std::string& text);
    double CapHeight() const { return capHeight_; }  // master pixels
    double Ascent() const;
    double Descent() const;  // positive, below the baseline

  private:
    TTF_Font* font_ = nullptr;
    double capHeight_ = 0;
    std::map<std::string, TextImage> cache_;
};

struct TextStyle {
    double size = 10;       // em size in units
    double angle = 0;       // degrees, counter-clockwise
    double maxWidth = 0;    // shrink uniformly to this advance width (units); 0 = no limit
    double stretchX = 1.0;  // horizontal scale (below 1 condenses)
    int align = 0;          // -1 left, 0 centre, 1 right (on the anchor)
};

// Adds a line of text to the mask. The anchor is the point on the line's middle:
// horizontally by `align`, vertically half-way up the capitals (so labels centre
// the way a reader sees them). Returns the drawn advance width in units.
double AddText(Mask& m, Font& f, const std::string& text, double x, double y, const TextStyle& st);

// Adds an arbitrary master-pixel image with the affine map
// dest = (x, y) + R(angle) * ((src - (ox, oy)) * (kx, ky)), kx, ky in units per master px.
void AddImage(Mask& m, const TextImage& img, double ox, double oy, double x, double y, double kx,
              double ky, double angle);

// The fonts used by the generator, opened from one folder.
struct Fonts {
    explicit Fonts(const std::string& dir);
    std::unique_ptr<Font> sans, sansBold, condBold, serifBold, serif;
};

}  // namespace assetgen
