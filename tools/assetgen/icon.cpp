// The app's icon for the desktop's menu: two aces fanned on a rounded square of the blue felt,
// drawn afresh at each size so that every size is sharp. From 48 px up the cards are the real
// card faces; below that they are plain white cards with one large pip, which still reads at
// 16 px where the faces' corner indices would blur to noise.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

struct IconCard {
    int imgNum;
    double cx, cy, angle;  // centre in 512ths of the icon; degrees, counter-clockwise
};
// The ace of spades behind, leaning left; the ace of hearts in front, leaning right.
constexpr IconCard kCards[2] = {{0, 206, 272, 14}, {13, 306, 262, -12}};
constexpr double kCardH = 300;  // in 512ths

void PaintFelt(Canvas& c, double u) {
    const double x0 = 24 * u, y0 = 24 * u, x1 = 488 * u, y1 = 488 * u, r = 96 * u;
    Mask plate = c.NewMask();
    plate.Fill(Path().RoundRect(x0, y0, x1, y1, r));
    c.Paint(plate, [&](double x, double y) {
        const double d = std::hypot((x - 256 * u) / (300 * u), (y - 230 * u) / (330 * u));
        const float t = static_cast<float>(std::clamp(d, 0.0, 1.0));
        return Mix(Rgb(58, 128, 176), Rgb(16, 48, 78), t * t);
    });
    Mask rim = c.NewMask();
    rim.Sdf([&](double x, double y) {
        return SdRoundRectStroke(x, y, x0, y0, x1, y1, r, std::max(1.0, 10 * u));
    });
    c.Paint(rim, pal::kGold);
}

// A card face resampled into the icon, with a soft shadow below it.
void DrawFaceCard(Canvas& c, Fonts& f, const IconCard& card, double u) {
    const Canvas face = RenderCardFace(f, card.imgNum);
    const double k = kCardH * u / face.H();
    Canvas shadow(face.W() / 4.0 + 12, face.H() / 4.0 + 12, 4);
    PaintShadow(shadow, 6, 6, shadow.W() / 4.0 - 6, shadow.H() / 4.0 - 6, 4, 5, 0.5f);
    c.DrawTransformed(shadow, shadow.W() / 2.0, shadow.H() / 2.0, card.cx * u + 6 * u,
                      card.cy * u + 8 * u, k, card.angle);
    c.DrawTransformed(face, face.W() / 2.0, face.H() / 2.0, card.cx * u, card.cy * u, k,
                      card.angle);
}

// A plain card for the smallest sizes: white body, a grey edge and one pip.
void DrawPlainCard(Canvas& c, const IconCard& card, double u) {
    const double h = kCardH * u, w = h * 50 / 70;
    const Path body = Path()
                          .RoundRect(-w / 2, -h / 2, w / 2, h / 2, h * 0.08)
                          .Transformed(card.cx * u, card.cy * u, 1, 1, card.angle);
    Mask m = c.NewMask();
    m.Fill(body);
    Mask edge = c.NewMask();
    edge.Stroke(body, std::max(1.0, 6 * u));
    edge.Intersect(m);
    c.Paint(m, pal::kCream);
    c.Paint(edge, Rgb(120, 126, 134));
    Mask pip = c.NewMask();
    AddPip(pip, card.imgNum / 13, card.cx * u, card.cy * u, h * 0.5, card.angle);
    c.Paint(pip, SuitColour(card.imgNum / 13));
}

bool SavePng(const Canvas& c, const std::string& path) {
    std::vector<uint8_t> px = c.ToRgba8();
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), c.W(), c.H(), 32, c.W() * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    const std::string tmp = path + ".tmp.png";
    const bool saved = surf && IMG_SavePNG(surf, tmp.c_str()) == 0;
    SDL_FreeSurface(surf);
    return saved && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

Canvas MakeAppIcon(Fonts& f, int px) {
    Canvas c(px, px, 1);
    const double u = px / 512.0;
    PaintFelt(c, u);
    for (const IconCard& card : kCards) {
        if (px >= 48)
            DrawFaceCard(c, f, card, u);
        else
            DrawPlainCard(c, card, u);
    }
    return c;
}

int WriteAppIcons(Fonts& f, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tavlio-assetgen: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (int px : kAppIconSizes) {
        const Canvas icon = MakeAppIcon(f, px);
        // The corners stay clear and the middle is covered: a shape, not a filled square.
        const std::vector<uint8_t> rgba = icon.ToRgba8();
        const auto alpha = [&](int x, int y) {
            return rgba[(static_cast<size_t>(y) * px + x) * 4 + 3];
        };
        if (alpha(0, 0) != 0 || alpha(px / 2, px / 2) != 255) {
            std::fprintf(
                stderr,
                "tavlio-assetgen: the %d px icon has no clear corners or a see-through middle\n",
                px);
            ++failures;
            continue;
        }
        const std::string path = dir + "/tavlio-" + std::to_string(px) + ".png";
        if (!SavePng(icon, path)) {
            std::fprintf(stderr, "tavlio-assetgen: cannot write %s: %s\n", path.c_str(),
                         IMG_GetError());
            ++failures;
        }
    }
    return failures;
}

}  // namespace assetgen
