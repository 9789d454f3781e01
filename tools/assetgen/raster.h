// Anti-aliased 2D rasterising for the asset generator: coverage masks built from
// filled paths (exact horizontal coverage over 16 sub-scanlines), from signed
// distance functions and from text, and an RGBA canvas that composites paints
// through them. All drawing coordinates are logical units; a canvas maps them to
// pixels with its integer texture scale.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight (non-premultiplied), 0..1
};

Color Rgb(int r, int g, int b, float a = 1.0f);
Color Mix(Color a, Color b, float t);
Color WithAlpha(Color c, float a);

struct Vec {
    double x = 0, y = 0;
};

// A path of closed polygons; curves are flattened when added.
class Path {
  public:
    Path& MoveTo(double x, double y);
    Path& LineTo(double x, double y);
    Path& QuadTo(double cx, double cy, double x, double y);
    Path& CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    Path& Close();
    Path& Circle(double cx, double cy, double r);
    Path& Ellipse(double cx, double cy, double rx, double ry);
    Path& RoundRect(double x0, double y0, double x1, double y1, double r);
    Path& Polygon(const std::vector<Vec>& pts);
    // Maps every point: p' = origin + rotate(angle) * (p * scale).
    Path Transformed(double ox, double oy, double sx, double sy, double angleDeg) const;
    const std::vector<std::vector<Vec>>& Contours() const { return contours_; }
    const std::vector<bool>& ClosedFlags() const { return closed_; }

  private:
    std::vector<std::vector<Vec>> contours_;
    std::vector<bool> closed_;
    Vec cur_;
};

// Coverage 0..1 per pixel, same geometry as the canvas it is painted on.
class Mask {
  public:
    Mask(int wPx, int hPx, double scale);
    int W() const { return w_; }
    int H() const { return h_; }
    double Scale() const { return scale_; }
    float At(int x, int y) const { return v_[static_cast<size_t>(y) * w_ + x]; }
    float& At(int x, int y) { return v_[static_cast<size_t>(y) * w_ + x]; }

    // Non-zero winding fill; the result is united (max) with what is there.
    Mask& Fill(const Path& p);
    // A round-capped stroke along every contour (closed ones include the closing edge).
    Mask& Stroke(const Path& p, double width);
    // Coverage from a signed distance (units; negative inside) over the whole mask.
    Mask& Sdf(const std::function<double(double, double)>& dist);
    Mask& Union(const Mask& o);
    Mask& Intersect(const Mask& o);
    Mask& Subtract(const Mask& o);
    Mask& Multiply(float k);
    Mask& AddRot180();  // union with itself turned half a turn about the centre
    bool Empty() const;

  private:
    int w_, h_;
    double scale_;
    std::vector<float> v_;
};

class Canvas {
  public:
    // A canvas of wUnits x hUnits logical units at `scale` pixels per unit.
    Canvas(double wUnits, double hUnits, int scale);
    int W() const { return w_; }
    int H() const { return h_; }
    int Scale() const { return scale_; }
    Mask NewMask() const { return Mask(w_, h_, scale_); }

    void Paint(const Mask& m, Color c);
    // Paint a colour that varies with the position (units), e.g. a gradient.
    void Paint(const Mask& m, const std::function<Color(double, double)>& paint);
    // Procedural paint averaged over ss x ss samples per pixel (for fine patterns).
    void PaintSampled(const Mask& m, const std::function<Color(double, double)>& paint, int ss);
    void Draw(const Canvas& src, int dx, int dy);  // source-over, pixel offset
    // Source-over of a resampled copy: the source pixel (sox, soy) lands on (x, y)
    // units, each source pixel spans k units, turned by angle (counter-clockwise).
    void DrawTransformed(const Canvas& src, double sox, double soy, double x, double y, double k,
                         double angle, float alpha = 1.0f);
    // Straight-alpha RGBA8 bytes, row-major.
    std::vector<uint8_t> ToRgba8() const;
    // Premultiplied pixel (r, g, b, a).
    const float* Px(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

  private:
    void Blend(int x, int y, Color c, float cov);
    int w_, h_, scale_;
    std::vector<float> px_;
};

// Signed distances (units), negative inside.
double SdRoundRect(double x, double y, double x0, double y0, double x1, double y1, double r);
double SdCircle(double x, double y, double cx, double cy, double r);
double SdSegment(double x, double y, double ax, double ay, double bx, double by);
// Distance to a rounded rectangle's outline band of the given width (a stroke).
double SdRoundRectStroke(double x, double y, double x0, double y0, double x1, double y1, double r,
                         double width);

}  // namespace assetgen
