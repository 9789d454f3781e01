// Screen-layer images: context icons, screen buttons, the trash target, the
// resize handle, the signal, hint arrows, pop-ups, notices, the message badge,
// hand-name labels and the one-pixel backdrops.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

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

Color PlateGradient(double y, double y0, double y1) {
    return Mix(Rgb(255, 255, 255), Rgb(224, 232, 240), static_cast<float>((y - y0) / (y1 - y0)));
}

// A round white icon with a highlight-coloured ring and a dark pictogram.
Sprite Icon(Fonts& f, const char* name, const char* symbol) {
    constexpr double S = 32;
    Sprite s = Simple(name, S, S, S / 2, S / 2, 4);
    Canvas c(S, S, 4);
    Mask sh = c.NewMask();
    sh.Sdf([](double x, double y) { return SdCircle(x, y, S / 2, S / 2 + 1.0, 14.5); });
    c.Paint(sh, WithAlpha(Rgb(0, 0, 0), 0.3f));
    Mask disc = c.NewMask();
    disc.Fill(Path().Circle(S / 2, S / 2, 14.2));
    c.Paint(disc, [](double, double y) { return PlateGradient(y, 2, 30); });
    Mask ring = c.NewMask();
    ring.Sdf([](double x, double y) { return std::abs(SdCircle(x, y, S / 2, S / 2, 13.3)) - 1.1; });
    c.Paint(ring, pal::kSelect);
    DrawSymbol(c, f, symbol, S / 2, S / 2, 16.5, pal::kNavy);
    s.frames.push_back(std::move(c));
    return s;
}

// A rounded square plate for the corner buttons.
Canvas Plate(Fonts& f, const char* symbol) {
    constexpr double S = 40;
    Canvas c(S, S, 4);
    PaintShadow(c, 3, 4, S - 3, S - 2, 8, 2.5, 0.35f);
    Mask plate = c.NewMask();
    plate.Fill(Path().RoundRect(3, 2, S - 3, S - 4, 8));
    c.Paint(plate, [](double, double y) { return PlateGradient(y, 2, 36); });
    Mask rim = c.NewMask();
    rim.Sdf([](double x, double y) {
        return SdRoundRectStroke(x, y, 3.6, 2.6, S - 3.6, S - 4.6, 7.4, 1.2);
    });
    c.Paint(rim, pal::kNavy);
    DrawSymbol(c, f, symbol, S / 2, S / 2 - 1, 20, pal::kNavy);
    return c;
}

// Pop-up panel: cream card with a navy border and a thin gold line inside.
Canvas Panel(double w, double h, int ts) {
    Canvas c(w, h, ts);
    PaintShadow(c, 8, 10, w - 8, h - 4, 26, 8, 0.4f);
    Mask body = c.NewMask();
    body.Fill(Path().RoundRect(6, 6, w - 6, h - 8, 26));
    c.Paint(body, [h](double, double y) {
        return Mix(Rgb(255, 254, 249), Rgb(238, 236, 228), static_cast<float>(y / h));
    });
    Mask rim = c.NewMask();
    rim.Sdf([w, h](double x, double y) {
        return SdRoundRectStroke(x, y, 8, 8, w - 8, h - 10, 24, 4.5);
    });
    c.Paint(rim, pal::kNavy);
    Mask line = c.NewMask();
    line.Sdf([w, h](double x, double y) {
        return SdRoundRectStroke(x, y, 17, 17, w - 17, h - 19, 16, 1.2);
    });
    c.Paint(line, pal::kSelect);
    return c;
}

Sprite Label(Fonts& f, const char* name, bool dealer) {
    constexpr double W = 200, H = 32;
    Sprite s = Simple(name, W, H, W / 2, H / 2, 4);
    Canvas c(W, H, 4);
    PaintShadow(c, 3, 4, W - 3, H - 2, 13, 2.5, 0.3f);
    Mask pill = c.NewMask();
    pill.Fill(Path().RoundRect(2, 2, W - 2, H - 3, 13.5));
    if (dealer) {
        c.Paint(pill, [](double, double y) {
            return Mix(Rgb(255, 236, 170), Rgb(232, 188, 84), static_cast<float>(y / H));
        });
    } else {
        c.Paint(pill, [](double, double y) {
            return Mix(Rgb(255, 255, 255), Rgb(230, 236, 242), static_cast<float>(y / H));
        });
    }
    Mask rim = c.NewMask();
    rim.Sdf([](double x, double y) {
        return SdRoundRectStroke(x, y, 2.6, 2.6, W - 2.6, H - 3.6, 12.9, 1.2);
    });
    c.Paint(rim, dealer ? Rgb(140, 96, 30) : pal::kNavy);
    if (dealer) {
        // Dealer chips in the margins the name leaves free.
        for (double x : {12.5, W - 12.5}) {
            Mask chip = c.NewMask();
            chip.Fill(Path().Circle(x, H / 2 - 0.5, 7.5));
            c.Paint(chip, Rgb(150, 30, 40));
            Mask mark = c.NewMask();
            mark.Sdf([x](double px, double py) {
                return std::abs(SdCircle(px, py, x, H / 2 - 0.5, 5.6)) - 0.6;
            });
            TextStyle ts;
            ts.size = 9;
            AddText(mark, *f.sansBold, "D", x, H / 2 - 0.5, ts);
            c.Paint(mark, Rgb(255, 240, 200));
        }
    }
    s.frames.push_back(std::move(c));
    return s;
}

}  // namespace

std::vector<Sprite> MakeGui(Fonts& f) {
    std::vector<Sprite> out;
    const struct {
        const char* name;
        const char* symbol;
    } icons[] = {
        {"SprFlip", "flip"},           {"SprSort", "sort"},
        {"SprShuffle", "shuffle"},     {"SprSuit", "suit"},
        {"SprNumber", "number"},       {"SprLocked", "locked"},
        {"SprUnlocked", "unlocked"},   {"SprPin", "pin"},
        {"SprFillDeck", "filldeck"},   {"SprJokersOn", "jokerson"},
        {"SprJokersOff", "jokersoff"}, {"SprViewAll", "viewall"},
        {"SprDeal", "deal"},           {"SprResizer", "resize"},
    };
    for (const auto& i : icons) out.push_back(Icon(f, i.name, i.symbol));

    // Corner buttons: the menu button hangs from the top-right corner, the back
    // button from the top-left.
    Sprite options = Simple("SprOptions", 40, 40, 40, 0, 4);
    options.frames.push_back(Plate(f, "menu"));
    out.push_back(std::move(options));
    Sprite back = Simple("SprBack", 40, 40, 0, 0, 4);
    back.frames.push_back(Plate(f, "back"));
    out.push_back(std::move(back));
    // The undo chip that stands for a few seconds after a move: a plate like the corner
    // buttons', wide enough for its word beside the arrow; origin at its centre.
    {
        constexpr double W = 92, H = 40;
        Sprite chip = Simple("SprUndoChip", W, H, W / 2, H / 2, 4);
        Canvas c(W, H, 4);
        PaintShadow(c, 3, 4, W - 3, H - 2, 8, 2.5, 0.35f);
        Mask plate = c.NewMask();
        plate.Fill(Path().RoundRect(3, 2, W - 3, H - 4, 8));
        c.Paint(plate, [](double, double y) { return PlateGradient(y, 2, 36); });
        Mask rim = c.NewMask();
        rim.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 3.6, 2.6, W - 3.6, H - 4.6, 7.4, 1.2);
        });
        c.Paint(rim, pal::kNavy);
        DrawSymbol(c, f, "undo", 21, H / 2 - 1, 20, pal::kInk);
        Mask word = c.NewMask();
        TextStyle ts;
        ts.size = 15;
        AddText(word, *f.sansBold, "Undo", 61, H / 2 - 1, ts);
        c.Paint(word, pal::kInk);
        chip.frames.push_back(std::move(c));
        out.push_back(std::move(chip));
    }

    // Trash target: white so that the hover tint shows on it.
    Sprite bin = Simple("SprDelete", 48, 48, 24, 24, 4);
    {
        Canvas c(48, 48, 4);
        Mask sh = c.NewMask();
        sh.Sdf([](double x, double y) { return SdCircle(x, y, 24, 25.5, 22); });
        c.Paint(sh, WithAlpha(Rgb(0, 0, 0), 0.3f));
        Mask disc = c.NewMask();
        disc.Fill(Path().Circle(24, 24, 21.5));
        c.Paint(disc, [](double, double y) { return PlateGradient(y, 2, 46); });
        Mask ring = c.NewMask();
        ring.Sdf([](double x, double y) { return std::abs(SdCircle(x, y, 24, 24, 20.5)) - 1.2; });
        c.Paint(ring, Rgb(150, 32, 40));
        DrawSymbol(c, f, "bin", 24, 24.5, 26, Rgb(150, 32, 40));
        bin.frames.push_back(std::move(c));
    }
    out.push_back(std::move(bin));

    // Connection signal in the bottom-right corner: three rising bars.
    Sprite signal = Simple("SprSignal", 32, 32, 32, 32, 4);
    {
        Canvas c(32, 32, 4);
        for (int i = 0; i < 3; ++i) {
            const double x0 = 8 + i * 7.0, top = 21 - i * 6.5;
            Mask dark = c.NewMask();
            dark.Fill(Path().RoundRect(x0 - 1, top - 1, x0 + 6, 28, 1.8));
            c.Paint(dark, WithAlpha(Rgb(10, 30, 44), 0.75f));
            Mask bar = c.NewMask();
            bar.Fill(Path().RoundRect(x0, top, x0 + 5, 27, 1.2));
            c.Paint(bar, [top](double, double y) {
                return Mix(Rgb(150, 240, 150), Rgb(60, 180, 80),
                           static_cast<float>((y - top) / (27 - top)));
            });
        }
        signal.frames.push_back(std::move(c));
    }
    out.push_back(std::move(signal));

    // Hint arrow, pointing right.
    Sprite arrow = Simple("SprArrow", 48, 32, 24, 16, 4);
    {
        Canvas c(48, 32, 4);
        Path p =
            Path().Polygon({{4, 11}, {26, 11}, {26, 3}, {45, 16}, {26, 29}, {26, 21}, {4, 21}});
        Mask sh = c.NewMask();
        sh.Fill(p.Transformed(0.8, 1.4, 1, 1, 0));
        c.Paint(sh, WithAlpha(Rgb(0, 0, 0), 0.3f));
        Mask body = c.NewMask();
        body.Fill(p);
        c.Paint(body, pal::kWhite);
        Mask rim = c.NewMask();
        rim.Stroke(p, 1.6);
        c.Paint(rim, pal::kSelect);
        arrow.frames.push_back(std::move(c));
    }
    out.push_back(std::move(arrow));

    Sprite popup = Simple("SprPopup", 600, 300, 300, 150, 2);
    popup.frames.push_back(Panel(600, 300, 2));
    out.push_back(std::move(popup));

    // The question: a tap on its lower half answers, "No" on the left and "Yes" on
    // the right. The tinted answer fields keep to the bottom band, where the answer
    // line is drawn, so that the text lines above never run into them.
    Sprite question = Simple("SprQuestion", 600, 300, 300, 150, 2);
    {
        Canvas c = Panel(600, 300, 2);
        Mask left = c.NewMask(), right = c.NewMask();
        left.Fill(Path().RoundRect(24, 216, 294, 284, 14));
        right.Fill(Path().RoundRect(306, 216, 576, 284, 14));
        c.Paint(left, WithAlpha(Rgb(214, 60, 60), 0.13f));
        c.Paint(right, WithAlpha(Rgb(50, 160, 80), 0.15f));
        question.frames.push_back(std::move(c));
    }
    out.push_back(std::move(question));

    // Notice box, stretched to any size; its origin is its top-left corner.
    Sprite notice = Simple("SprNotify", 240, 80, 0, 0, 2);
    {
        Canvas c(240, 80, 2);
        Mask body = c.NewMask();
        body.Fill(Path().RoundRect(2, 2, 238, 78, 14));
        c.Paint(body, [](double, double y) {
            return Mix(Rgb(255, 255, 252), Rgb(236, 240, 244), static_cast<float>(y / 80));
        });
        Mask rim = c.NewMask();
        rim.Sdf([](double x, double y) { return SdRoundRectStroke(x, y, 3, 3, 237, 77, 13, 2.2); });
        c.Paint(rim, pal::kSelect);
        notice.frames.push_back(std::move(c));
    }
    out.push_back(std::move(notice));

    // Message badge: a speech bubble whose body holds the count; origin bottom-left.
    Sprite badge = Simple("SprMsg", 48, 40, 0, 40, 4);
    {
        Canvas c(48, 40, 4);
        Path bubble = Path().RoundRect(2, 1.5, 46, 31, 9);
        Path tail = Path().Polygon({{9, 28}, {6, 39}, {20, 29}});
        Mask body = c.NewMask();
        body.Fill(bubble).Fill(tail);
        c.Paint(body, [](double, double y) {
            return Mix(Rgb(255, 226, 120), Rgb(244, 182, 52), static_cast<float>(y / 32));
        });
        Mask rim = c.NewMask();
        rim.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 2.6, 2.1, 45.4, 30.4, 8.4, 1.3);
        });
        c.Paint(rim, Rgb(150, 96, 20));
        badge.frames.push_back(std::move(c));
    }
    out.push_back(std::move(badge));

    out.push_back(Label(f, "SprName", false));
    out.push_back(Label(f, "SprNameDeal", true));

    // One-pixel images stretched over the screen: the menu's dimming backdrop,
    // and a white one for the input screen and the tutorial veils.
    Sprite menuBg = Simple("SprMenuBg", 1, 1, 0, 0, 1);
    {
        Canvas c(1, 1, 1);
        Mask m = c.NewMask();
        m.Sdf([](double, double) { return -1.0; });
        c.Paint(m, Rgb(8, 18, 30));
        menuBg.frames.push_back(std::move(c));
    }
    out.push_back(std::move(menuBg));
    Sprite pixel = Simple("SprPixel", 1, 1, 0, 0, 1);
    pixel.tintable = true;
    {
        Canvas c(1, 1, 1);
        Mask m = c.NewMask();
        m.Sdf([](double, double) { return -1.0; });
        c.Paint(m, pal::kWhite);
        pixel.frames.push_back(std::move(c));
    }
    out.push_back(std::move(pixel));
    return out;
}

}  // namespace assetgen
