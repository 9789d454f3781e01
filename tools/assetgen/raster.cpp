/*
 * Turns shapes given in logical units into per-pixel coverage and composites colours through that
 * coverage. A path is flattened to straight pieces while it is built; a mask then rasterises it by
 * winding spans or by distance to the nearest piece, and keeps the larger coverage where shapes
 * overlap. The canvas takes straight colours, stores premultiplied floats and goes back to
 * straight bytes on export. Masks that are combined or painted must match in pixel size, because
 * they are indexed without a check; Canvas::NewMask supplies a matching one.
 */
#include "tools/assetgen/raster.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubRows = 16;  // sub-scanlines per pixel row of a path fill

float Clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

// Channels come in as 0..255 but alpha as 0..1: Rgb(255, 0, 51) gives 1, 0, 0.2 at full alpha.
Color Rgb(int r, int g, int b, float a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// ---- Path ----

Path& Path::MoveTo(double x, double y) {
    // contours_ and closed_ run in parallel, and Stroke reads both with one index, so the two
    // pushes must stay together.
    contours_.push_back({{x, y}});
    closed_.push_back(false);
    cur_ = {x, y};
    return *this;
}

Path& Path::LineTo(double x, double y) {
    if (contours_.empty()) return MoveTo(x, y);
    contours_.back().push_back({x, y});
    cur_ = {x, y};
    return *this;
}

// Flattens the curve into 24 chords from the current point. The start is copied first because
// LineTo moves cur_ on every step.
Path& Path::QuadTo(double cx, double cy, double x, double y) {
    const Vec p0 = cur_;
    constexpr int kSteps = 24;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1 - t;
        LineTo(u * u * p0.x + 2 * u * t * cx + t * t * x,
               u * u * p0.y + 2 * u * t * cy + t * t * y);
    }
    return *this;
}

Path& Path::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    const Vec p0 = cur_;
    constexpr int kSteps = 32;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1 - t;
        // Bernstein weights, which sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375, 0.125. The
        // last step has u = 0, so the curve ends exactly on (x, y).
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        LineTo(a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y);
    }
    return *this;
}

// Sets the flag without repeating the first point. Fill joins last to first whatever the flag
// says; it decides whether Stroke draws the closing edge.
Path& Path::Close() {
    if (!closed_.empty()) closed_.back() = true;
    if (!contours_.empty()) cur_ = contours_.back().front();
    return *this;
}

Path& Path::Ellipse(double cx, double cy, double rx, double ry) {
    constexpr int kSteps = 96;
    MoveTo(cx + rx, cy);
    // Stops before kSteps, since that angle would repeat the starting point; the closing edge
    // covers the last 3.75 degrees.
    for (int i = 1; i < kSteps; ++i) {
        const double a = 2 * kPi * i / kSteps;
        LineTo(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    return Close();
}

Path& Path::Circle(double cx, double cy, double r) {
    return Ellipse(cx, cy, r, r);
}

Path& Path::RoundRect(double x0, double y0, double x1, double y1, double r) {
    // Limits the radius to half the shorter side: a 10 x 4 box asked for r = 5 gets 2 and becomes
    // a capsule.
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    constexpr int kSteps = 16;
    const Vec centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    bool first = true;
    for (int c = 0; c < 4; ++c) {
        // The quarter arcs start at -90, 0, 90 and 180 degrees, in step with the order of centres:
        // top right, bottom right, bottom left, top left. The straight sides appear when LineTo
        // joins one arc to the next.
        const double start = -kPi / 2 + c * kPi / 2;
        for (int i = 0; i <= kSteps; ++i) {
            const double a = start + (kPi / 2) * i / kSteps;
            const double x = centres[c].x + r * std::cos(a), y = centres[c].y + r * std::sin(a);
            if (first) {
                MoveTo(x, y);
                first = false;
            } else {
                LineTo(x, y);
            }
        }
    }
    return Close();
}

Path& Path::Polygon(const std::vector<Vec>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) {
            MoveTo(pts[i].x, pts[i].y);
        } else {
            LineTo(pts[i].x, pts[i].y);
        }
    }
    return Close();
}

Path Path::Transformed(double ox, double oy, double sx, double sy, double angleDeg) const {
    // Counter-clockwise on a y-down screen, as the runtime turns sprites.
    const double a = -angleDeg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // The copy keeps the closed flags, but cur_ is not mapped, so adding to the result should
    // begin with MoveTo.
    Path out = *this;
    for (auto& contour : out.contours_) {
        for (auto& p : contour) {
            const double x = p.x * sx, y = p.y * sy;
            // The scale is applied before the turn. With a 90 degree angle c is 0 and s is -1, so
            // (1, 0) goes to (ox, oy - 1), which is up on screen.
            p = {ox + c * x - s * y, oy + s * x + c * y};
        }
    }
    return out;
}

// ---- Mask ----

Mask::Mask(int wPx, int hPx, double scale)
    : w_(wPx), h_(hPx), scale_(scale), v_(static_cast<size_t>(wPx) * hPx, 0.0f) {}

// Cuts each pixel row into sub-scanlines, finds where the edges cross them and adds up the widths
// of the spans with non-zero winding. Contours of one path share a winding count, so overlapping
// ones that run in opposite directions cancel; separate Fill calls unite instead.
Mask& Mask::Fill(const Path& p) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double ymin = 1e30, ymax = -1e30;
    for (const auto& c : p.Contours()) {
        for (size_t i = 0; i < c.size(); ++i) {
            const Vec a = c[i], b = c[(i + 1) % c.size()];
            // A horizontal edge has no height, so it would divide by zero in t below; its
            // neighbours already bound the span.
            if (a.y == b.y) continue;
            Edge e{a.x * scale_, a.y * scale_, b.x * scale_, b.y * scale_, 1};
            // Orders the ends so that y0 < y1 and keeps the original direction in dir, which the
            // winding count needs.
            if (e.y0 > e.y1) {
                std::swap(e.x0, e.x1);
                std::swap(e.y0, e.y1);
                e.dir = -1;
            }
            ymin = std::min(ymin, e.y0);
            ymax = std::max(ymax, e.y1);
            edges.push_back(e);
        }
    }
    if (edges.empty()) return *this;
    std::vector<float> row(static_cast<size_t>(w_) + 2);
    std::vector<std::pair<double, int>> xs;
    const int r0 = std::max(0, static_cast<int>(std::floor(ymin)));
    const int r1 = std::min(h_ - 1, static_cast<int>(std::ceil(ymax)));
    for (int y = r0; y <= r1; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < kSubRows; ++s) {
            const double sy = y + (s + 0.5) / kSubRows;
            xs.clear();
            for (const Edge& e : edges) {
                // The range is half open, so a vertex shared by two stacked edges is counted once
                // and the winding stays balanced.
                if (sy < e.y0 || sy >= e.y1) continue;
                const double t = (sy - e.y0) / (e.y1 - e.y0);
                xs.push_back({e.x0 + t * (e.x1 - e.x0), e.dir});
            }
            if (xs.empty()) continue;
            std::sort(xs.begin(), xs.end());
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].second;
                if (wind == 0) continue;
                // Exact coverage of the span [xa, xb) along this sub-scanline.
                const double xa = std::clamp(xs[i].first, 0.0, static_cast<double>(w_));
                // Clamping the span rather than dropping it keeps the visible part of shapes that
                // reach past the left or right border.
                const double xb = std::clamp(xs[i + 1].first, 0.0, static_cast<double>(w_));
                if (xb <= xa) continue;
                any = true;
                const int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
                const float k = 1.0f / kSubRows;
                // A span from 2.25 to 4.5 adds 0.75, 1 and 0.5 of k to pixels 2, 3 and 4. One that
                // starts and ends in the same pixel needs its own case, or both end terms would be
                // added.
                if (ia == ib) {
                    row[ia] += static_cast<float>((xb - xa) * k);
                    continue;
                }
                row[ia] += static_cast<float>((ia + 1 - xa) * k);
                for (int x = ia + 1; x < ib; ++x) row[x] += k;
                // ib equals w_ when the span was clamped to the right border; nothing is left to
                // add there.
                if (ib < w_) row[ib] += static_cast<float>((xb - ib) * k);
            }
        }
        if (!any) continue;
        // Summed sixteenths can drift slightly above 1, hence the min.
        for (int x = 0; x < w_; ++x) At(x, y) = std::max(At(x, y), std::min(1.0f, row[x]));
    }
    return *this;
}

// Measures each pixel centre against the nearest segment. Taking the minimum distance rounds the
// joints and keeps crossing segments from adding up.
Mask& Mask::Stroke(const Path& p, double width) {
    const auto& cs = p.Contours();
    const auto& closed = p.ClosedFlags();
    std::vector<std::pair<Vec, Vec>> segs;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (size_t k = 0; k < cs.size(); ++k) {
        const auto& c = cs[k];
        // MoveTo creates each contour with one point, so the subtraction cannot wrap. An open
        // single point gives no segment, while a closed one gives a zero-length segment that draws
        // a dot.
        const size_t n = closed[k] ? c.size() : c.size() - 1;
        for (size_t i = 0; i < n; ++i) segs.push_back({c[i], c[(i + 1) % c.size()]});
        for (const Vec& v : c) {
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
    }
    const double hw = width / 2;
    // Two extra pixels on each side leave room for the soft edge, which reaches half a pixel
    // beyond the stroke.
    const int px0 = std::max(0, static_cast<int>((x0 - hw) * scale_) - 2);
    const int py0 = std::max(0, static_cast<int>((y0 - hw) * scale_) - 2);
    const int px1 = std::min(w_ - 1, static_cast<int>((x1 + hw) * scale_) + 2);
    const int py1 = std::min(h_ - 1, static_cast<int>((y1 + hw) * scale_) + 2);
    for (int y = py0; y <= py1; ++y) {
        for (int x = px0; x <= px1; ++x) {
            const double ux = (x + 0.5) / scale_, uy = (y + 0.5) / scale_;
            double d = 1e30;
            for (const auto& s : segs) {
                d = std::min(d, SdSegment(ux, uy, s.first.x, s.first.y, s.second.x, s.second.y));
            }
            // A ramp one pixel wide, centred on the edge. At 4 pixels per unit and hw = 0.5,
            // distances 0.375, 0.5 and 0.625 give 1, 0.5 and 0.
            const float cov = Clamp01(0.5 - (d - hw) * scale_);
            At(x, y) = std::max(At(x, y), cov);
        }
    }
    return *this;
}

// Uses the same one-pixel ramp as Stroke. dist is called for every pixel, so its cost grows with
// the mask area and not with the shape.
Mask& Mask::Sdf(const std::function<double(double, double)>& dist) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const double d = dist((x + 0.5) / scale_, (y + 0.5) / scale_);
            At(x, y) = std::max(At(x, y), Clamp01(0.5 - d * scale_));
        }
    }
    return *this;
}

Mask& Mask::Union(const Mask& o) {
    for (size_t i = 0; i < v_.size(); ++i) v_[i] = std::max(v_[i], o.v_[i]);
    return *this;
}

// Multiplies rather than taking the minimum, so two half-covered edges leave 0.25.
Mask& Mask::Intersect(const Mask& o) {
    for (size_t i = 0; i < v_.size(); ++i) v_[i] *= o.v_[i];
    return *this;
}

Mask& Mask::Subtract(const Mask& o) {
    for (size_t i = 0; i < v_.size(); ++i) v_[i] *= 1.0f - o.v_[i];
    return *this;
}

Mask& Mask::Multiply(float k) {
    for (float& v : v_) v *= k;
    return *this;
}

Mask& Mask::AddRot180() {
    const std::vector<float> src = v_;
    const size_t n = v_.size();
    // Reversing the row-major index is a half turn: in a 4 x 3 mask, index 1 at (1, 0) pairs with
    // index 10 at (2, 2).
    for (size_t i = 0; i < n; ++i) v_[i] = std::max(src[i], src[n - 1 - i]);
    return *this;
}

bool Mask::Empty() const {
    return std::all_of(v_.begin(), v_.end(), [](float v) { return v <= 0.0f; });
}

// ---- Canvas ----

Canvas::Canvas(double wUnits, double hUnits, int scale)
    : w_(static_cast<int>(std::lround(wUnits * scale))),
      h_(static_cast<int>(std::lround(hUnits * scale))),
      scale_(scale),
      px_(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}

// Source-over with a straight colour c onto a premultiplied pixel, which is why c is multiplied by
// a here. White at a = 0.5 over opaque black gives 0.5 grey with alpha 1.
void Canvas::Blend(int x, int y, Color c, float cov) {
    const float a = c.a * cov;
    if (a <= 0.0f) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const float k = 1.0f - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

void Canvas::Paint(const Mask& m, Color c) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) Blend(x, y, c, m.At(x, y));
    }
}

void Canvas::Paint(const Mask& m, const std::function<Color(double, double)>& paint) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const float cov = m.At(x, y);
            // Skips the callback where nothing would show, so paint must not count on being called
            // for every pixel.
            if (cov <= 0.0f) continue;
            Blend(x, y, paint((x + 0.5) / scale_, (y + 0.5) / scale_), cov);
        }
    }
}

void Canvas::PaintSampled(const Mask& m, const std::function<Color(double, double)>& paint,
                          int ss) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const float cov = m.At(x, y);
            if (cov <= 0.0f) continue;
            // Average premultiplied samples, then blend the mean as one colour.
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ss; ++j) {
                for (int i = 0; i < ss; ++i) {
                    const Color c =
                        paint((x + (i + 0.5) / ss) / scale_, (y + (j + 0.5) / ss) / scale_);
                    // Weighting by alpha keeps the colour of transparent samples out of the mean.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            if (a <= 0.0f) continue;
            const float n = static_cast<float>(ss * ss);
            // Blend expects a straight colour, so the sums are divided by a. With ss = 2, one
            // opaque red sample and three clear ones give pure red at alpha 0.25.
            Blend(x, y, {r / a, g / a, b / a, a / n}, cov);
        }
    }
}

// Copies pixel for pixel and ignores both scales; parts outside this canvas are clipped. The
// source is already premultiplied, so it is added without another multiplication by its alpha.
void Canvas::Draw(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h_; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= w_) continue;
            const float* s = src.Px(x, y);
            float* p = &px_[(static_cast<size_t>(ty) * w_ + tx) * 4];
            const float k = 1.0f - s[3];
            for (int i = 0; i < 4; ++i) p[i] = s[i] + p[i] * k;
        }
    }
}

// Projects the source corners forward to find the pixels to visit, then maps samples of each pixel
// back into the source. k must be positive, as the mapping back divides by it.
void Canvas::DrawTransformed(const Canvas& src, double sox, double soy, double x, double y,
                             double k, double angle, float alpha) {
    const double a = -angle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the right side and bit 1 the bottom, so i = 3 is the bottom right
        // corner.
        const double u = ((i & 1) ? src.w_ : 0) - sox, v = ((i & 2) ? src.h_ : 0) - soy;
        const double dx = (x + (c * u - s * v) * k) * scale_,
                     dy = (y + (s * u + c * v) * k) * scale_;
        bx0 = std::min(bx0, dx);
        by0 = std::min(by0, dy);
        bx1 = std::max(bx1, dx);
        by1 = std::max(by1, dy);
    }
    const int px0 = std::max(0, static_cast<int>(bx0) - 1),
              py0 = std::max(0, static_cast<int>(by0) - 1);
    const int px1 = std::min(w_ - 1, static_cast<int>(bx1) + 1);
    const int py1 = std::min(h_ - 1, static_cast<int>(by1) + 1);
    // 1 / (k * scale_) is the number of source pixels per target pixel. At k = 0.25 and scale 1
    // that is 4, giving 4 x 4 samples; the clamp limits the cost when shrinking far.
    const int ss = std::clamp(static_cast<int>(std::ceil(1.0 / (k * scale_))), 2, 6);
    const auto fetch = [&](double sx, double sy, float out[4]) {
        // Pixel centres lie at half positions: sx = 2.5 becomes 2.0 and reads column 2 alone.
        // Neighbours outside the source count as transparent, which softens its border.
        sx -= 0.5;
        sy -= 0.5;
        const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
        const float fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
        for (int ch = 0; ch < 4; ++ch) out[ch] = 0;
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const int xi = x0 + i, yi = y0 + j;
                if (xi < 0 || yi < 0 || xi >= src.w_ || yi >= src.h_) continue;
                const float wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                const float* p = src.Px(xi, yi);
                for (int ch = 0; ch < 4; ++ch) out[ch] += p[ch] * wgt;
            }
        }
    };
    for (int py = py0; py <= py1; ++py) {
        for (int px = px0; px <= px1; ++px) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < ss; ++j) {
                for (int i = 0; i < ss; ++i) {
                    const double ux = (px + (i + 0.5) / ss) / scale_ - x;
                    const double uy = (py + (j + 0.5) / ss) / scale_ - y;
                    // The transposed matrix undoes the forward turn used for the corners; the two
                    // must change together.
                    const double rx = c * ux + s * uy, ry = -s * ux + c * uy;
                    float smp[4];
                    fetch(rx / k + sox, ry / k + soy, smp);
                    for (int ch = 0; ch < 4; ++ch) acc[ch] += smp[ch];
                }
            }
            const float n = static_cast<float>(ss * ss);
            float* p = &px_[(static_cast<size_t>(py) * w_ + px) * 4];
            const float sa = acc[3] / n * alpha;
            if (sa <= 0) continue;
            const float kk = 1.0f - sa;
            // The samples are premultiplied, so alpha scales the colour channels as well as the
            // coverage.
            for (int ch = 0; ch < 3; ++ch) p[ch] = acc[ch] / n * alpha + p[ch] * kk;
            p[3] = sa + p[3] * kk;
        }
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
    for (size_t i = 0; i < static_cast<size_t>(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        const float a = std::clamp(p[3], 0.0f, 1.0f);
        const auto q = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        const uint8_t a8 = q(a);
        // Testing the rounded alpha also keeps a zero out of the divisions below. A stored 0.25 at
        // alpha 0.5 comes out as 128.
        if (a8 == 0) continue;  // fully transparent pixels stay 0,0,0,0
        out[i * 4 + 0] = q(p[0] / a);
        out[i * 4 + 1] = q(p[1] / a);
        out[i * 4 + 2] = q(p[2] / a);
        out[i * 4 + 3] = a8;
    }
    return out;
}

// ---- Distances ----

double SdRoundRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box left after taking r off each side; the distance is measured to
    // that box and r subtracted at the end.
    const double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    // The root counts outside the inner box and the min term inside it. For a 10 x 10 box with r =
    // 2, the middle of a side gives 2 + 0 - 2 = 0 and the centre 0 - 3 - 2 = -5.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

double SdCircle(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Clamping t to the segment gives strokes their round caps, and zero length falls back to the
// distance to a point. The result is never negative; Stroke subtracts the half width itself.
double SdSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

double SdRoundRectStroke(double x, double y, double x0, double y0, double x1, double y1, double r,
                         double width) {
    // The band is centred on the outline: with width 2 it gives -1 on the outline and 0 one unit
    // to either side.
    return std::abs(SdRoundRect(x, y, x0, y0, x1, y1, r)) - width / 2;
}

}  // namespace assetgen
