// The table's border pieces, the overlay over the table, the title image, the
// credit and the title screen's feedback icon.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBorder = 15;  // depth of the border band inside the table edge

// Opacity of the border at depth d (units from the table's edge): a rail
// near the edge and a glow that fades towards the middle of the table.
double BorderProfile(double d) {
    if (d < 0 || d > kBorder) return 0;
    const double rail = std::clamp(std::min(d - 0.8, 4.6 - d) * 2.0 + 0.5, 0.0, 1.0);
    const double glow =
        0.38 * std::pow(std::clamp(1.0 - (d - 4.6) / (kBorder - 4.6), 0.0, 1.0), 2.0);
    return std::max(rail, d > 4.6 ? glow : 0.0);
}

// A stable pseudo-random value in [0, 1) for integer coordinates.
double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

Sprite Simple(const char* name, double w, double h, double ox, double oy, int ts) {
    Sprite s;
    s.name = name;
    s.w = w;
    s.h = h;
    s.ox = ox;
    s.oy = oy;
    s.texscale = ts;
    return s;
}

// Sampled per pixel at 4 x 4 points.
void PaintProfile(Canvas& c, const std::function<double(double, double)>& depth) {
    Mask all = c.NewMask();
    all.Sdf([](double, double) { return -1.0; });
    c.PaintSampled(
        all,
        [&](double x, double y) {
            return WithAlpha(pal::kWhite, static_cast<float>(BorderProfile(depth(x, y))));
        },
        4);
}

Sprite TitleImage(Fonts& f) {
    constexpr double W = 1600, H = 900;
    Sprite s = Simple("BgTitle", W, H, W / 2, H / 2, 1);
    Canvas c(W, H, 1);
    // Felt: the table colour, lighter in the middle, with a fine woven grain.
    Mask all = c.NewMask();
    all.Sdf([](double, double) { return -1.0; });
    c.Paint(all, [](double x, double y) {
        const double r = std::hypot((x - W / 2) / (W * 0.62), (y - H * 0.45) / (H * 0.75));
        const float t = static_cast<float>(std::clamp(r, 0.0, 1.0));
        Color col = Mix(Rgb(58, 128, 176), Rgb(16, 48, 78), t * t);
        const double grain = (Hash(static_cast<int>(x), static_cast<int>(y), 7) - 0.5) * 0.035 +
                             0.012 * std::sin((x + y) * 1.7) * std::sin((x - y) * 1.7);
        col.r += static_cast<float>(grain);
        col.g += static_cast<float>(grain);
        col.b += static_cast<float>(grain);
        return col;
    });
    // Faint suit pips scattered in the background.
    Mask pips = c.NewMask();
    for (int i = 0; i < 26; ++i) {
        const double x = 60 + Hash(i, 1, 3) * (W - 120), y = 60 + Hash(i, 2, 3) * (H - 120);
        if (std::abs(x - W / 2) < 560 && y > 160 && y < 520) continue;  // keep the name clear
        AddPip(pips, i % 4, x, y, 40 + 50 * Hash(i, 3, 3), Hash(i, 4, 3) * 360);
    }
    c.Paint(pips, WithAlpha(pal::kWhite, 0.06f));
    // A fan of cards rising from the bottom edge.
    // Queen of clubs, king of hearts, ace of spades, jack of diamonds, red joker.
    const int shown[5] = {37, 25, 0, 49, 52};
    for (int i = 0; i < 5; ++i) {
        const double a = (2 - i) * 14.0;  // from the left, each card over the last
        const double rad = a * kPi / 180.0;
        const double px = W / 2 - 520 * std::sin(rad), py = 1230 - 520 * std::cos(rad);
        Canvas card = RenderCardFace(f, shown[i]);
        Canvas shadow(card.W() / 4.0 + 12, card.H() / 4.0 + 12, 4);
        PaintShadow(shadow, 6, 6, shadow.W() / 4.0 - 6, shadow.H() / 4.0 - 6, 4, 5, 0.45f);
        c.DrawTransformed(shadow, shadow.W() / 2.0, shadow.H() / 2.0, px + 8, py + 10, 0.9, a);
        c.DrawTransformed(card, card.W() / 2.0, card.H() / 2.0, px, py, 0.9, a);
    }
    // The name, with a soft shadow and a gold edge.
    Mask name = c.NewMask();
    TextStyle ts;
    ts.size = 250;
    AddText(name, *f.serifBold, "Tavlio", W / 2, 300, ts);
    Mask shadowText = c.NewMask();
    AddText(shadowText, *f.serifBold, "Tavlio", W / 2 + 8, 310, ts);
    c.Paint(shadowText, WithAlpha(Rgb(5, 20, 35), 0.45f));
    Mask edge = c.NewMask();
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6;
        AddText(edge, *f.serifBold, "Tavlio", W / 2 + 4 * std::cos(a), 300 + 4 * std::sin(a), ts);
    }
    c.Paint(edge, pal::kGold);
    c.Paint(name, [](double, double y) {
        return Mix(Rgb(255, 255, 255), Rgb(236, 226, 200), static_cast<float>((y - 200) / 200));
    });
    Mask tag = c.NewMask();
    ts.size = 54;
    AddText(tag, *f.sans, "the free-form card table", W / 2, 470, ts);
    c.Paint(tag, WithAlpha(Rgb(236, 242, 248), 0.92f));
    s.frames.push_back(std::move(c));
    return s;
}

}  // namespace

std::vector<Sprite> MakeTable(Fonts& f) {
    std::vector<Sprite> out;
    // Corner at the origin, table inside towards +x, +y; the outer edge is a
    // quarter circle of radius 15 whose ends meet the side pieces exactly.
    Sprite corner = Simple("SprTableCorner", kBorder, kBorder, 0, 0, 4);
    corner.tintable = true;
    {
        Canvas c(kBorder, kBorder, 4);
        PaintProfile(
            c, [](double x, double y) { return kBorder - std::hypot(kBorder - x, kBorder - y); });
        corner.frames.push_back(std::move(c));
    }
    out.push_back(std::move(corner));

    Sprite side = Simple("SprTableSide", 1, kBorder, 0, 0, 4);
    side.tintable = true;
    {
        Canvas c(1, kBorder, 4);
        PaintProfile(c, [](double, double y) { return y; });
        side.frames.push_back(std::move(c));
    }
    out.push_back(std::move(side));

    // Over the whole window: darker towards the edges, nearly clear in the middle.
    Sprite overlay = Simple("BgOverlay", 256, 256, 0, 0, 1);
    {
        Canvas c(256, 256, 1);
        Mask all = c.NewMask();
        all.Sdf([](double, double) { return -1.0; });
        c.Paint(all, [](double x, double y) {
            const double r = std::hypot((x - 128) / 128, (y - 128) / 128);
            const double v = std::clamp((r - 0.5) / 0.9, 0.0, 1.0);
            const double grain = Hash(static_cast<int>(x), static_cast<int>(y), 11) * 0.03;
            return WithAlpha(Rgb(6, 16, 28), static_cast<float>(0.02 + grain + 0.3 * v * v));
        });
        overlay.frames.push_back(std::move(c));
    }
    out.push_back(std::move(overlay));

    out.push_back(TitleImage(f));

    Sprite credit = Simple("SprCreatedBy", 440, 48, 0, 48, 2);
    {
        Canvas c(440, 48, 2);
        Mask m = c.NewMask();
        TextStyle ts;
        ts.size = 22;
        ts.align = -1;
        AddText(m, *f.sans, "Made by the Tavlio team", 16, 26, ts);
        Mask shadow = c.NewMask();
        AddText(shadow, *f.sans, "Made by the Tavlio team", 17.5, 27.5, ts);
        c.Paint(shadow, WithAlpha(Rgb(0, 0, 0), 0.45f));
        c.Paint(m, WithAlpha(Rgb(240, 244, 248), 0.9f));
        credit.frames.push_back(std::move(c));
    }
    out.push_back(std::move(credit));

    Sprite fb = Simple("SprFeedback", 120, 120, 120, 120, 2);
    {
        Canvas c(120, 120, 2);
        PaintShadow(c, 14, 14, 108, 108, 22, 6, 0.35f);
        Mask plate = c.NewMask();
        plate.Fill(Path().RoundRect(12, 10, 106, 104, 20));
        c.Paint(plate, [](double, double y) {
            return Mix(Rgb(255, 255, 255), Rgb(226, 234, 242), static_cast<float>(y / 110));
        });
        Mask rim = c.NewMask();
        rim.Sdf(
            [](double x, double y) { return SdRoundRectStroke(x, y, 13, 11, 105, 103, 19, 2.5); });
        c.Paint(rim, pal::kNavy);
        DrawSymbol(c, f, "feedback", 59, 50, 52, pal::kTable);
        Mask t = c.NewMask();
        TextStyle ts;
        ts.size = 16;
        ts.maxWidth = 84;
        AddText(t, *f.sansBold, "Feedback", 59, 88, ts);
        c.Paint(t, pal::kInk);
        fb.frames.push_back(std::move(c));
    }
    out.push_back(std::move(fb));
    return out;
}

}  // namespace assetgen
