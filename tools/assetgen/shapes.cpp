// Suit pips, stars, lines, arrows and the pictogram set.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

// Builds card-table pictograms by adding coverage to masks in logical units, with y pointing down.
// The helpers take a centre and a size and scale their offsets by that size, so one drawing serves
// any scale. Fill and Stroke unite with what a mask already holds, so a gap cannot be drawn
// directly: it goes into a separate mask that is subtracted, and whatever must show inside the gap
// is added afterwards. DrawSymbol picks a drawing by name, gathers it in one mask for the ink and
// one for red, then paints both onto the canvas.
constexpr double kPi = 3.14159265358979323846;

// Unit shapes: height 1, centred on the origin, y down.
Path UnitHeart() {
    // The outline starts at the bottom tip, climbs the left lobe to the notch at y = -0.3, and
    // comes down the right lobe with the same control points mirrored in x. A change to one half
    // needs the same change in the other.
    Path p;
    p.MoveTo(0, 0.5)
        .CubicTo(-0.1, 0.36, -0.5, 0.1, -0.5, -0.18)
        .CubicTo(-0.5, -0.4, -0.33, -0.5, -0.24, -0.5)
        .CubicTo(-0.1, -0.5, -0.02, -0.4, 0, -0.3)
        .CubicTo(0.02, -0.4, 0.1, -0.5, 0.24, -0.5)
        .CubicTo(0.33, -0.5, 0.5, -0.4, 0.5, -0.18)
        .CubicTo(0.5, 0.1, 0.1, 0.36, 0, 0.5)
        .Close();
    return p;
}

// `top` is the y of the stem's point; the foot stays at y = 0.5 and is 0.44 wide. The upper
// control points sit at y = 0.28, so `top` has to lie above that (a smaller y) for the sides to
// flare smoothly.
Path UnitStem(double top) {
    Path p;
    p.MoveTo(0, top)
        .CubicTo(0.03, 0.28, 0.1, 0.42, 0.22, 0.5)
        .LineTo(-0.22, 0.5)
        .CubicTo(-0.1, 0.42, -0.03, 0.28, 0, top)
        .Close();
    return p;
}

// Returns the parts of a pip as separate paths that AddPip fills one by one. The parts overlap,
// and the spade's mirrored heart winds the opposite way to its stem, so in a single path the
// non-zero winding rule would cancel them to a hole where they meet.
std::vector<Path> UnitPip(int suit) {
    switch (suit) {
        case 0:  // spade: an upturned heart on a flared stem
            // The negative y scale turns the heart over: its tip at 0.5 lands on -0.1 - 0.8 * 0.5
            // = -0.5 and its lobes at -0.5 land on 0.3. The notch ends up at 0.14, so a stem
            // starting at 0.05 is rooted inside the body, and its foot brings the total height
            // back to 1.
            return {UnitHeart().Transformed(0, -0.1, 0.96, -0.8, 0), UnitStem(0.05)};
        case 1:
            return {UnitHeart().Transformed(0, 0, 1.04, 1, 0)};
        case 2: {  // club: three leaves and a stem
            std::vector<Path> out;
            out.push_back(Path().Circle(0, -0.27, 0.215));
            out.push_back(Path().Circle(-0.25, 0.06, 0.215));
            out.push_back(Path().Circle(0.25, 0.06, 0.215));
            // Plugs the hole between the leaves: this centre is 0.25 from the top leaf's centre,
            // more than the leaf radius of 0.215, so the middle would otherwise stay empty. The
            // stem starts at the same point.
            out.push_back(Path().Circle(0, -0.02, 0.13));
            out.push_back(UnitStem(-0.02));
            return out;
        }
        default: {
            Path p;
            // The control points lie slightly nearer the centre than the straight edges would
            // (0.17, 0.22 against a midpoint of 0.19, 0.25), which makes the four sides bow
            // inwards.
            p.MoveTo(0, -0.5)
                .QuadTo(0.17, -0.22, 0.38, 0)
                .QuadTo(0.17, 0.22, 0, 0.5)
                .QuadTo(-0.17, 0.22, -0.38, 0)
                .QuadTo(-0.17, -0.22, 0, -0.5)
                .Close();
            return {p};
        }
    }
}

// The shoulders are one cubic whose control points at cy + 0.02s are not reached: the curve peaks
// at 0.25 * 0.42 + 0.75 * 0.02 = 0.12s below cy. The head ends at cy - 0.03s, which leaves a gap
// of 0.15s as the neck.
void Person(Mask& m, double cx, double cy, double s) {
    m.Fill(Path().Circle(cx, cy - 0.2 * s, 0.17 * s));
    Path body;
    body.MoveTo(cx - 0.34 * s, cy + 0.42 * s)
        .CubicTo(cx - 0.34 * s, cy + 0.02 * s, cx + 0.34 * s, cy + 0.02 * s, cx + 0.34 * s,
                 cy + 0.42 * s)
        .Close();
    m.Fill(body);
}

// The card is built around the origin and moved afterwards, so `angle` turns it about its own
// centre. The corner radius of 0.14w matches CardSolid, which lets callers clear a card's area
// with one and outline it with the other.
void CardOutline(Mask& m, double cx, double cy, double w, double h, double angle, double width) {
    Path p =
        Path().RoundRect(-w / 2, -h / 2, w / 2, h / 2, w * 0.14).Transformed(cx, cy, 1, 1, angle);
    m.Stroke(p, width);
}

void CardSolid(Mask& m, double cx, double cy, double w, double h, double angle) {
    m.Fill(
        Path().RoundRect(-w / 2, -h / 2, w / 2, h / 2, w * 0.14).Transformed(cx, cy, 1, 1, angle));
}

void Padlock(Mask& m, double cx, double cy, double s, bool open) {
    m.Fill(Path().RoundRect(cx - 0.3 * s, cy - 0.05 * s, cx + 0.3 * s, cy + 0.42 * s, 0.06 * s));
    Path shackle;
    const double lift = open ? 0.14 * s : 0.0;
    const double r = 0.19 * s;
    shackle.MoveTo(cx - r, cy - 0.05 * s - lift);
    shackle.LineTo(cx - r, cy - 0.2 * s - lift);
    // The angle runs from 180 to 360 degrees, which passes over the top because y points down. The
    // first point repeats the end of the left leg, and the last one is where the right leg begins.
    for (int i = 0; i <= 24; ++i) {
        const double a = kPi + kPi * i / 24.0;
        shackle.LineTo(cx + r * std::cos(a), cy - 0.2 * s - lift + r * std::sin(a));
    }
    shackle.LineTo(cx + r, open ? cy - 0.22 * s - lift : cy - 0.05 * s);
    m.Stroke(shackle, 0.1 * s);
}

// A quadratic curve reaches half the height of its control point, so the lids peak 0.25s from the
// centre line, not 0.5s. With half the stroke taken off, 0.07s stays free between the lids and the
// pupil of radius 0.14s.
void Eye(Mask& m, double cx, double cy, double s) {
    Path outline;
    outline.MoveTo(cx - 0.46 * s, cy)
        .QuadTo(cx, cy - 0.5 * s, cx + 0.46 * s, cy)
        .QuadTo(cx, cy + 0.5 * s, cx - 0.46 * s, cy)
        .Close();
    m.Stroke(outline, 0.08 * s);
    m.Fill(Path().Circle(cx, cy, 0.14 * s));
}

// The body spans cy - 0.36s to cy + 0.22s, so its middle is at cy - 0.07s; anything cut out of the
// bubble has to be centred there and not on cy. The tail starts at 0.18s, inside the body, so that
// no seam shows.
void Bubble(Mask& m, double cx, double cy, double s) {
    m.Fill(Path().RoundRect(cx - 0.45 * s, cy - 0.36 * s, cx + 0.45 * s, cy + 0.22 * s, 0.14 * s));
    m.Fill(Path().Polygon({{cx - 0.22 * s, cy + 0.18 * s},
                           {cx - 0.28 * s, cy + 0.44 * s},
                           {cx + 0.02 * s, cy + 0.18 * s}}));
}

void Bin(Mask& m, double cx, double cy, double s) {
    m.Fill(Path().Polygon({{cx - 0.3 * s, cy - 0.22 * s},
                           {cx + 0.3 * s, cy - 0.22 * s},
                           {cx + 0.24 * s, cy + 0.44 * s},
                           {cx - 0.24 * s, cy + 0.44 * s}}));
    // The lid ends at cy - 0.26s and the body starts at cy - 0.22s; that 0.04s slit is what
    // separates them in a single-colour drawing. The handle below overlaps the lid so the two
    // join.
    m.Fill(Path().RoundRect(cx - 0.38 * s, cy - 0.36 * s, cx + 0.38 * s, cy - 0.26 * s, 0.03 * s));
    m.Fill(Path().RoundRect(cx - 0.1 * s, cy - 0.45 * s, cx + 0.1 * s, cy - 0.33 * s, 0.03 * s));
}

// Kept apart from Bin because the slots have to be subtracted from it. Their spacing narrows from
// 0.13s at the top to 0.11s at the bottom to follow the tapering sides.
void BinSlots(Mask& m, double cx, double cy, double s) {
    for (int i = -1; i <= 1; ++i) {
        AddLine(m, cx + i * 0.13 * s, cy - 0.1 * s, cx + i * 0.11 * s, cy + 0.33 * s, 0.06 * s);
    }
}

void JesterHat(Mask& m, double cx, double cy, double s) {
    m.Fill(Path().RoundRect(cx - 0.36 * s, cy + 0.18 * s, cx + 0.36 * s, cy + 0.34 * s, 0.05 * s));
    const struct { double tx, ty; } tips[3] = {{-0.46, -0.22}, {0, -0.42}, {0.46, -0.22}};
    for (int i = 0; i < 3; ++i) {
        // The horns' feet are 0.24s apart but 0.26s wide, so neighbours overlap slightly, and they
        // end at cy + 0.2s, inside the band that starts at 0.18s. Both overlaps keep the hat in
        // one piece.
        const double bx = cx + (i - 1) * 0.24 * s;
        Path horn;
        horn.MoveTo(bx - 0.13 * s, cy + 0.2 * s)
            .QuadTo(bx - 0.1 * s, cy - 0.1 * s, cx + tips[i].tx * s, cy + tips[i].ty * s)
            .QuadTo(bx + 0.1 * s, cy - 0.02 * s, bx + 0.13 * s, cy + 0.2 * s)
            .Close();
        m.Fill(horn);
        m.Fill(Path().Circle(cx + tips[i].tx * s, cy + tips[i].ty * s, 0.07 * s));
    }
}

void Broadcast(Mask& m, double cx, double cy, double s) {
    m.Fill(Path().Circle(cx, cy + 0.22 * s, 0.08 * s));
    for (int i = 1; i <= 3; ++i) {
        Path arc;
        const double r = 0.17 * s * i;
        for (int k = 0; k <= 24; ++k) {
            // Runs from 225 to 315 degrees, the quarter circle facing up when y points down. The
            // radii grow in steps of 0.17s with strokes 0.08s wide, which leaves 0.09s between
            // arcs.
            const double a = kPi * (1.25 + 0.5 * k / 24.0);
            const double x = cx + r * std::cos(a), y = cy + 0.22 * s + r * std::sin(a);
            if (k == 0) {
                arc.MoveTo(x, y);
            } else {
                arc.LineTo(x, y);
            }
        }
        m.Stroke(arc, 0.08 * s);
    }
}

}  // namespace

// The suit numbers are 0 spade, 1 heart, 2 club and 3 diamond, as drawn by UnitPip; the two have
// to change together.
bool IsRedSuit(int suit) {
    return suit == 1 || suit == 3;
}
Color SuitColour(int suit) {
    return IsRedSuit(suit) ? pal::kRed : pal::kBlack;
}

// `size` is the height of the pip, because the unit shapes are 1 high. The parts are turned about
// the shared unit origin before being moved to (cx, cy), so a spade or club keeps its stem in
// place at any angle.
void AddPip(Mask& m, int suit, double cx, double cy, double size, double angle) {
    for (const Path& p : UnitPip(suit)) m.Fill(p.Transformed(cx, cy, size, size, angle));
}

void AddStar(Mask& m, double cx, double cy, double rOuter, double rInner, double angle) {
    std::vector<Vec> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the two radii. Subtracting 90 puts the
        // first outer point straight above the centre when `angle` is 0; larger angles turn the
        // star clockwise on screen.
        const double a = (angle - 90 + 36.0 * i) * kPi / 180.0;
        const double r = (i % 2 == 0) ? rOuter : rInner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    m.Fill(Path().Polygon(pts));
}

// The stroke has round caps, so the drawn line reaches half of `width` beyond both end points.
// Gaps and margins have to allow for that.
void AddLine(Mask& m, double x0, double y0, double x1, double y1, double width) {
    m.Stroke(Path().MoveTo(x0, y0).LineTo(x1, y1), width);
}

// The two ends must differ, since the direction is found by dividing by their distance. The head's
// point lies 0.3 widths beyond (x1, y1), so the drawn arrow is slightly longer than the distance
// asked for.
void AddArrow(Mask& m, double x0, double y0, double x1, double y1, double width) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    const double head = width * 2.6;
    // Stops the shaft 0.6 * 2.6 = 1.56 widths short, so its round cap ends inside the head. Run to
    // the full length, the cap would reach 0.5 widths past the end, further than the point at 0.3,
    // and blunt it.
    AddLine(m, x0, y0, x1 - ux * head * 0.6, y1 - uy * head * 0.6, width);
    m.Fill(Path().Polygon({{x1 + ux * width * 0.3, y1 + uy * width * 0.3},
                           {x1 - ux * head - uy * head * 0.8, y1 - uy * head + ux * head * 0.8},
                           {x1 - ux * head + uy * head * 0.8, y1 - uy * head - ux * head * 0.8}}));
}

// Angles are in degrees, counter-clockwise on screen with 0 at the right, because y is negated.
// The direction comes from comparing a1 with a0, so an arc crossing 360 needs an end angle above
// 360 and must not be wrapped.
void AddArcArrow(Mask& m, double cx, double cy, double r, double a0, double a1, double width) {
    Path arc;
    const int steps = 32;
    const double headLen = width * 2.4;
    // Shortens the stroke by 0.55 head lengths, converted from arc length to degrees and signed to
    // match the direction of travel. With width 0.1 and r 0.36 the head is 0.24 long and the trim
    // is 0.132 / 0.36 radians, about 21 degrees, so an arc from 110 to 340 is stroked to about
    // 319.
    const double trim = (headLen * 0.55 / r) * 180.0 / kPi * (a1 > a0 ? 1 : -1);
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - trim - a0) * i / steps) * kPi / 180.0;
        const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
        if (i == 0) {
            arc.MoveTo(x, y);
        } else {
            arc.LineTo(x, y);
        }
    }
    m.Stroke(arc, width);
    // Head: along the tangent at a1.
    const double a = a1 * kPi / 180.0, dir = a1 > a0 ? 1.0 : -1.0;
    const double ex = cx + r * std::cos(a), ey = cy - r * std::sin(a);
    // The derivative of the position by angle, reversed for clockwise arcs. At a1 = 90 going
    // counter-clockwise it gives (-1, 0), so the head at the top of the circle points left.
    const double tx = -std::sin(a) * dir, ty = -std::cos(a) * dir;  // tangent, y-down
    const double nx = -ty, ny = tx;
    m.Fill(Path().Polygon({{ex + tx * headLen * 0.45, ey + ty * headLen * 0.45},
                           {ex - tx * headLen * 0.6 + nx * headLen * 0.75,
                            ey - ty * headLen * 0.6 + ny * headLen * 0.75},
                           {ex - tx * headLen * 0.6 - nx * headLen * 0.75,
                            ey - ty * headLen * 0.6 - ny * headLen * 0.75}}));
}

// `blur` must be above zero because distances are divided by it. The shape itself gets the full
// `alpha`, and the fade lies wholly outside its edge.
void PaintShadow(Canvas& c, double x0, double y0, double x1, double y1, double r, double blur,
                 float alpha) {
    Mask m = c.NewMask();
    m.Sdf([&](double x, double y) {
        const double d = SdRoundRect(x, y, x0, y0, x1, y1, r);
        // A smooth falloff over `blur` units outside the shape.
        const double t = std::clamp(1.0 - d / blur, 0.0, 1.0);
        // Fakes a soft edge through the signed distance: within the fade the value slides from
        // half a pixel outside (t near 0) to half a pixel inside (t near 1), following t squared.
        // The falloff therefore depends on Sdf turning such sub-pixel distances into partial
        // coverage. The fixed 1 and -1 mark points beyond the fade and inside the shape.
        return t >= 1.0 ? -1.0 : (t <= 0.0 ? 1.0 : 0.5 / c.Scale() - t * t / c.Scale());
    });
    c.Paint(m, WithAlpha(Rgb(0, 0, 0), alpha));
}

// Some names share a drawing, such as "lock" and "locked". A name that matches no branch adds
// nothing to either mask and reports no error, so a misspelt name shows up as a missing symbol.
void DrawSymbol(Canvas& c, Fonts& f, const std::string& name, double cx, double cy, double s,
                Color ink) {
    Mask m = c.NewMask();
    // Parts collected here are painted in the palette's red whatever `ink` is. A cut made in `m`
    // does not affect them.
    Mask red = c.NewMask();
    const double w = 0.1 * s;  // standard line width
    TextStyle ts;
    if (name == "flip") {
        // A card half turned, between two arrows going round.
        AddArcArrow(m, cx, cy, 0.42 * s, 205, 335, w * 0.9);
        // The first arrow turned by half a turn (205 - 180 = 25, 335 - 180 = 155). Both run
        // counter-clockwise, with 50 degrees between their end angles on either side.
        AddArcArrow(m, cx, cy, 0.42 * s, 25, 155, w * 0.9);
        m.Fill(Path().Polygon({{cx - 0.16 * s, cy - 0.22 * s},
                               {cx + 0.1 * s, cy - 0.26 * s},
                               {cx + 0.16 * s, cy + 0.22 * s},
                               {cx - 0.1 * s, cy + 0.26 * s}}));
    } else if (name == "sort") {
        for (int i = 0; i < 3; ++i) {
            AddLine(m, cx - 0.4 * s, cy - 0.28 * s + i * 0.28 * s,
                    cx - 0.4 * s + (0.28 + 0.2 * i) * s, cy - 0.28 * s + i * 0.28 * s, w * 1.1);
        }
        AddArrow(m, cx + 0.3 * s, cy - 0.4 * s, cx + 0.3 * s, cy + 0.42 * s, w);
    } else if (name == "shuffle") {
        AddArrow(m, cx - 0.42 * s, cy + 0.26 * s, cx + 0.44 * s, cy - 0.26 * s, w);
        AddArrow(m, cx - 0.42 * s, cy - 0.26 * s, cx + 0.44 * s, cy + 0.26 * s, w);
    } else if (name == "suit") {
        AddPip(m, 0, cx - 0.22 * s, cy - 0.22 * s, 0.38 * s);
        AddPip(red, 1, cx + 0.22 * s, cy - 0.22 * s, 0.38 * s);
        AddPip(m, 2, cx - 0.22 * s, cy + 0.22 * s, 0.38 * s);
        AddPip(red, 3, cx + 0.22 * s, cy + 0.22 * s, 0.38 * s);
    } else if (name == "number") {
        ts.size = 0.62 * s;
        ts.maxWidth = 0.95 * s;
        AddText(m, *f.condBold, "123", cx, cy, ts);
    } else if (name == "locked" || name == "lock") {
        Padlock(m, cx, cy, s, false);
    } else if (name == "unlocked" || name == "unlock") {
        Padlock(m, cx, cy, s, true);
    } else if (name == "pin") {
        ts.size = 0.4 * s;
        AddText(m, *f.sansBold, "PIN", cx, cy - 0.16 * s, ts);
        // Four dots centred on cx: the offsets are -0.33s, -0.11s, 0.11s and 0.33s.
        for (int i = 0; i < 4; ++i)
            m.Fill(Path().Circle(cx + (i - 1.5) * 0.22 * s, cy + 0.28 * s, 0.07 * s));
    } else if (name == "filldeck") {
        CardOutline(m, cx - 0.06 * s, cy, 0.56 * s, 0.8 * s, 0, w * 0.8);
        AddLine(m, cx - 0.06 * s, cy - 0.2 * s, cx - 0.06 * s, cy + 0.2 * s, w * 1.2);
        AddLine(m, cx - 0.26 * s, cy, cx + 0.14 * s, cy, w * 1.2);
    } else if (name == "jokerson") {
        JesterHat(red, cx, cy + 0.04 * s, s * 0.95);
    } else if (name == "jokersoff") {
        JesterHat(m, cx, cy + 0.04 * s, s * 0.95);
        // Cuts a band 0.22s wide and then draws a 0.1s line down its middle, which leaves 0.06s
        // clear on both sides so the slash stands out from the hat in the same colour. Subtracting
        // after drawing the line would erase it too.
        Mask slash = c.NewMask();
        AddLine(slash, cx - 0.42 * s, cy - 0.42 * s, cx + 0.42 * s, cy + 0.42 * s, w * 2.2);
        m.Subtract(slash);
        AddLine(m, cx - 0.42 * s, cy - 0.42 * s, cx + 0.42 * s, cy + 0.42 * s, w);
    } else if (name == "viewall" || name == "reveal") {
        Eye(m, cx, cy, s);
    } else if (name == "hide") {
        Eye(m, cx, cy, s);
        Mask slash = c.NewMask();
        AddLine(slash, cx - 0.4 * s, cy + 0.4 * s, cx + 0.4 * s, cy - 0.4 * s, w * 2.4);
        m.Subtract(slash);
        AddLine(m, cx - 0.4 * s, cy + 0.4 * s, cx + 0.4 * s, cy - 0.4 * s, w);
    } else if (name == "deal") {
        // A deck giving cards to the left, right and front.
        CardSolid(m, cx, cy - 0.18 * s, 0.3 * s, 0.42 * s, 0);
        AddArrow(m, cx - 0.2 * s, cy - 0.1 * s, cx - 0.48 * s, cy + 0.3 * s, w * 0.9);
        AddArrow(m, cx + 0.2 * s, cy - 0.1 * s, cx + 0.48 * s, cy + 0.3 * s, w * 0.9);
        AddArrow(m, cx, cy + 0.1 * s, cx, cy + 0.48 * s, w * 0.9);
    } else if (name == "feedback") {
        Bubble(m, cx, cy, s);
        Mask star = c.NewMask();
        AddStar(star, cx, cy - 0.07 * s, 0.2 * s, 0.085 * s);
        m.Subtract(star);
    } else if (name == "resize") {
        AddArrow(m, cx - 0.05 * s, cy - 0.05 * s, cx - 0.42 * s, cy - 0.42 * s, w * 1.1);
        AddArrow(m, cx + 0.05 * s, cy + 0.05 * s, cx + 0.42 * s, cy + 0.42 * s, w * 1.1);
    } else if (name == "bin") {
        Bin(m, cx, cy, s);
        Mask slots = c.NewMask();
        BinSlots(slots, cx, cy, s);
        m.Subtract(slots);
    } else if (name == "menu") {
        for (int i = -1; i <= 1; ++i)
            AddLine(m, cx - 0.36 * s, cy + i * 0.3 * s, cx + 0.36 * s, cy + i * 0.3 * s, w * 1.3);
    } else if (name == "back") {
        AddArrow(m, cx + 0.4 * s, cy, cx - 0.44 * s, cy, w * 1.4);
    } else if (name == "deck") {
        // Works from back to front: each card first clears its own area and then draws its
        // outline, hiding the lines of the cards behind it. The last one, up and to the left, ends
        // up on top.
        for (int i = 2; i >= 0; --i) {
            Mask cm = c.NewMask();
            CardSolid(cm, cx + (i - 1) * 0.1 * s, cy + (i - 1) * 0.08 * s, 0.5 * s, 0.72 * s, 0);
            m.Subtract(cm);
            CardOutline(m, cx + (i - 1) * 0.1 * s, cy + (i - 1) * 0.08 * s, 0.5 * s, 0.72 * s, 0,
                        w * 0.7);
        }
    } else if (name == "hand" || name == "removehand") {
        for (int i = -1; i <= 1; ++i) {
            Mask cm = c.NewMask();
            // The outer cards tilt 16 degrees in opposite directions and sit 0.04s lower than the
            // middle one, which forms the fan. Clearing before outlining puts the rightmost card
            // on top.
            CardSolid(cm, cx + i * 0.16 * s, cy + 0.06 * s + std::abs(i) * 0.04 * s, 0.42 * s,
                      0.6 * s, -i * 16);
            m.Subtract(cm);
            CardOutline(m, cx + i * 0.16 * s, cy + 0.06 * s + std::abs(i) * 0.04 * s, 0.42 * s,
                        0.6 * s, -i * 16, w * 0.7);
        }
        if (name == "removehand") {
            // Clears room in the finished fan for the minus sign; done earlier, later outlines
            // would run through it. The cut is 0.3s high and the red bar 0.12s, so 0.09s stays
            // free above and below.
            Mask bar = c.NewMask();
            AddLine(bar, cx + 0.18 * s, cy + 0.3 * s, cx + 0.46 * s, cy + 0.3 * s, w * 3);
            m.Subtract(bar);
            AddLine(red, cx + 0.2 * s, cy + 0.3 * s, cx + 0.44 * s, cy + 0.3 * s, w * 1.2);
        }
    } else if (name == "host") {
        Broadcast(m, cx, cy, s);
    } else if (name == "join") {
        Path door;
        // Left open on purpose of the drawing: without Close, Stroke adds no edge on the left, and
        // the arrow enters through that side.
        door.MoveTo(cx + 0.02 * s, cy - 0.42 * s)
            .LineTo(cx + 0.4 * s, cy - 0.42 * s)
            .LineTo(cx + 0.4 * s, cy + 0.42 * s)
            .LineTo(cx + 0.02 * s, cy + 0.42 * s);
        m.Stroke(door, w);
        AddArrow(m, cx - 0.46 * s, cy, cx + 0.2 * s, cy, w);
    } else if (name == "clear") {
        CardOutline(m, cx, cy, 0.56 * s, 0.8 * s, 0, w * 0.7);
        AddLine(m, cx - 0.15 * s, cy - 0.15 * s, cx + 0.15 * s, cy + 0.15 * s, w * 1.1);
        AddLine(m, cx - 0.15 * s, cy + 0.15 * s, cx + 0.15 * s, cy - 0.15 * s, w * 1.1);
    } else if (name == "players") {
        Person(m, cx - 0.2 * s, cy, s * 0.75);
        Mask front = c.NewMask();
        Person(front, cx + 0.14 * s, cy + 0.06 * s, s * 0.9);
        // A larger copy of the front person, at 1.15s instead of 0.9s, cuts into the one behind so
        // that the two silhouettes stay distinct. The front person is added last because the cut
        // would remove it as well.
        Mask gap = c.NewMask();
        Person(gap, cx + 0.14 * s, cy + 0.06 * s, s * 1.15);
        m.Subtract(gap).Union(front);
    } else if (name == "person") {
        Person(m, cx, cy, s);
    } else if (name == "save") {
        AddArrow(m, cx, cy - 0.44 * s, cx, cy + 0.14 * s, w);
        Path tray;
        tray.MoveTo(cx - 0.4 * s, cy + 0.05 * s)
            .LineTo(cx - 0.4 * s, cy + 0.4 * s)
            .LineTo(cx + 0.4 * s, cy + 0.4 * s)
            .LineTo(cx + 0.4 * s, cy + 0.05 * s);
        m.Stroke(tray, w);
    } else if (name == "load") {
        m.Fill(Path().Polygon({{cx - 0.44 * s, cy - 0.32 * s},
                               {cx - 0.12 * s, cy - 0.32 * s},
                               {cx - 0.04 * s, cy - 0.22 * s},
                               {cx + 0.44 * s, cy - 0.22 * s},
                               {cx + 0.44 * s, cy + 0.36 * s},
                               {cx - 0.44 * s, cy + 0.36 * s}}));
        Mask inner = c.NewMask();
        // Hollows out the folder, leaving a border of 0.08s at the sides and bottom and 0.12s
        // along the top.
        inner.Fill(
            Path().RoundRect(cx - 0.36 * s, cy - 0.1 * s, cx + 0.36 * s, cy + 0.28 * s, 0.03 * s));
        m.Subtract(inner);
    } else if (name == "message") {
        Bubble(m, cx, cy, s);
        Mask dots = c.NewMask();
        for (int i = -1; i <= 1; ++i)
            dots.Fill(Path().Circle(cx + i * 0.2 * s, cy - 0.07 * s, 0.06 * s));
        m.Subtract(dots);
    } else if (name == "disconnect") {
        Path ring;
        for (int k = 0; k <= 40; ++k) {
            // Sweeps 300 degrees from 120 to 420, which leaves a 60-degree opening centred on the
            // top, where the vertical bar passes through.
            const double a = (120 + 300.0 * k / 40) * kPi / 180.0;
            const double x = cx + 0.36 * s * std::cos(a),
                         y = cy - 0.36 * s * std::sin(a) + 0.04 * s;
            if (k == 0) {
                ring.MoveTo(x, y);
            } else {
                ring.LineTo(x, y);
            }
        }
        m.Stroke(ring, w * 1.1);
        AddLine(m, cx, cy - 0.46 * s, cx, cy - 0.04 * s, w * 1.1);
    } else if (name == "dealer") {
        m.Fill(Path().Circle(cx, cy, 0.44 * s));
        Mask inner = c.NewMask();
        inner.Fill(Path().Circle(cx, cy, 0.36 * s));
        m.Subtract(inner);
        ts.size = 0.56 * s;
        AddText(m, *f.sansBold, "D", cx, cy, ts);
    } else if (name == "rename") {
        // Drawn upright at unit size around the origin, with its point at y = 0.5, so the
        // transform below can scale it and turn it about its middle.
        Path pencil =
            Path().Polygon({{-0.08, -0.5}, {0.08, -0.5}, {0.08, 0.3}, {0, 0.5}, {-0.08, 0.3}});
        m.Fill(pencil.Transformed(cx, cy, s, s, -45));
    } else if (name == "renew") {
        AddArcArrow(m, cx, cy, 0.36 * s, 110, 340, w);
        // The first arrow plus 180 degrees. The end stays at 520 because writing it as 160 would
        // make it smaller than 290 and reverse the arrow.
        AddArcArrow(m, cx, cy, 0.36 * s, 290, 520, w);
    } else if (name == "undo") {
        // An arrow that curls back anticlockwise over the top, to the left.
        AddArcArrow(m, cx, cy + 0.06 * s, 0.34 * s, -30, 170, w);
    } else if (name == "connect") {
        m.Fill(Path().Polygon(
            {{cx - 0.24 * s, cy - 0.4 * s}, {cx + 0.42 * s, cy}, {cx - 0.24 * s, cy + 0.4 * s}}));
    } else if (name == "bugs") {
        ts.size = 0.8 * s;
        AddText(m, *f.sansBold, "?", cx, cy, ts);
    } else if (name == "share") {
        const Vec a{cx + 0.3 * s, cy - 0.3 * s}, b{cx - 0.3 * s, cy}, d{cx + 0.3 * s, cy + 0.3 * s};
        AddLine(m, a.x, a.y, b.x, b.y, w * 0.9);
        AddLine(m, d.x, d.y, b.x, b.y, w * 0.9);
        for (const Vec& p : {a, b, d}) m.Fill(Path().Circle(p.x, p.y, 0.13 * s));
    } else if (name == "rate") {
        AddStar(m, cx, cy + 0.04 * s, 0.48 * s, 0.2 * s);
    } else if (name == "tweet") {
        Bubble(m, cx, cy, s);
        Mask hash = c.NewMask();
        ts.size = 0.46 * s;
        AddText(hash, *f.sansBold, "#", cx, cy - 0.07 * s, ts);
        m.Subtract(hash);
    }
    // Red is painted second, so it covers the ink wherever the two masks overlap.
    c.Paint(m, ink);
    c.Paint(red, pal::kRed);
}

}  // namespace assetgen
