// Card faces, backgrounds, backs and the card-shaped helpers (blank, shadow,
// mask, deck outline, hand place-holder, the waiting card's face).
//
// A face-up card is drawn as SprCardFaceBg (the card's body) and SprCardFaces
// over it (only the ink), a face-down card as SprCardBackBg (the body) and
// SprCardBack (the pattern, inset by a white margin). Both layers take the same
// tint, so a highlighted card is the whole card in the highlight colour.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

constexpr double kW = 50, kH = 70;
constexpr int kCardScale = 4;  // cards are magnified a lot: hands, carrying, zoom
constexpr double kPi = 3.14159265358979323846;

const char* const kRankText[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                   "8", "9", "10", "J", "Q", "K"};

Sprite CardSprite(const char* name) {
    Sprite s;
    s.name = name;
    s.w = kW;
    s.h = kH;
    s.ox = kW / 2;
    s.oy = kH / 2;
    s.texscale = kCardScale;
    return s;
}

Path Body() {
    return Path().RoundRect(0.4, 0.4, kW - 0.4, kH - 0.4, 3.6);
}

// The white body of every card: soft paper gradient and a thin grey edge.
void PaintBody(Canvas& c) {
    Mask body = c.NewMask();
    body.Fill(Body());
    c.Paint(body, [](double, double y) {
        return Mix(Rgb(255, 255, 252), Rgb(241, 239, 233), static_cast<float>(y / kH));
    });
    Mask edge = c.NewMask();
    edge.Sdf([](double x, double y) {
        return SdRoundRectStroke(x, y, 0.7, 0.7, kW - 0.7, kH - 0.7, 3.3, 0.55);
    });
    c.Paint(edge, Rgb(128, 134, 144));
}

Canvas FaceBg(int suit) {
    Canvas c(kW, kH, kCardScale);
    PaintBody(c);
    if (suit < 4) {
        // A faint inner frame in the suit's colour gives each suit its paper.
        Mask frame = c.NewMask();
        frame.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 2.4, 2.4, kW - 2.4, kH - 2.4, 2.2, 0.3);
        });
        c.Paint(frame, IsRedSuit(suit) ? Rgb(236, 186, 190) : Rgb(190, 196, 206));
    }
    return c;
}

void CornerIndex(Mask& m, Fonts& f, int suit, int rank) {
    TextStyle ts;
    const Font& font = *f.condBold;
    ts.size = 7.4 / (font.CapHeight() / Font::kMasterPx);  // capitals 7.4 units high
    ts.maxWidth = 9.2;
    if (rank == 9) ts.stretchX = 0.78;
    AddText(m, *f.condBold, kRankText[rank], 5.8, 7.6, ts);
    AddPip(m, suit, 5.8, 16.2, 5.6);
}

// Pip centres for ranks two to ten: x in columns L, M, R; rows from the top.
struct PipPos {
    char col;
    double row;  // 0 = top row, 1 = bottom row
};
std::vector<PipPos> PipLayout(int n) {
    const double t = 1.0 / 3, s = 1.0 / 6;
    switch (n) {
        case 2:
            return {{'M', 0}, {'M', 1}};
        case 3:
            return {{'M', 0}, {'M', 0.5}, {'M', 1}};
        case 4:
            return {{'L', 0}, {'R', 0}, {'L', 1}, {'R', 1}};
        case 5:
            return {{'L', 0}, {'R', 0}, {'M', 0.5}, {'L', 1}, {'R', 1}};
        case 6:
            return {{'L', 0}, {'R', 0}, {'L', 0.5}, {'R', 0.5}, {'L', 1}, {'R', 1}};
        case 7:
            return {{'L', 0}, {'R', 0}, {'M', 0.25}, {'L', 0.5}, {'R', 0.5}, {'L', 1}, {'R', 1}};
        case 8:
            return {{'L', 0},   {'R', 0},    {'M', 0.25}, {'L', 0.5},
                    {'R', 0.5}, {'M', 0.75}, {'L', 1},    {'R', 1}};
        case 9:
            return {{'L', 0},     {'R', 0},     {'L', t}, {'R', t}, {'M', 0.5},
                    {'L', 2 * t}, {'R', 2 * t}, {'L', 1}, {'R', 1}};
        default:
            return {{'L', 0},     {'R', 0},     {'M', s},     {'L', t}, {'R', t},
                    {'L', 2 * t}, {'R', 2 * t}, {'M', 1 - s}, {'L', 1}, {'R', 1}};
    }
}

void NumberPips(Mask& m, int suit, int count) {
    const double size = count >= 9 ? 9.0 : 10.0;
    const double top = 13.5, bottom = kH - 13.5;
    for (const PipPos& p : PipLayout(count)) {
        const double x = p.col == 'L' ? 15.8 : p.col == 'R' ? kW - 15.8 : kW / 2;
        const double y = top + (bottom - top) * p.row;
        // Pips below the middle are printed upside down, as on a real deck.
        AddPip(m, suit, x, y, size, y > kH / 2 + 0.1 ? 180 : 0);
    }
}

void Crown(Mask& m, int rank, double cx, double cy) {
    if (rank == 12) {  // king: three spikes with balls
        m.Fill(Path().Polygon({{cx - 7, cy + 3},
                               {cx - 7, cy - 3},
                               {cx - 3.5, cy},
                               {cx, cy - 4.5},
                               {cx + 3.5, cy},
                               {cx + 7, cy - 3},
                               {cx + 7, cy + 3}}));
        for (double x : {-7.0, 0.0, 7.0})
            m.Fill(Path().Circle(cx + x, cy + (x == 0 ? -4.5 : -3), 1.1));
    } else if (rank == 11) {  // queen: a lower tiara of five points
        m.Fill(Path().Polygon({{cx - 6.5, cy + 3},
                               {cx - 6.5, cy - 1.5},
                               {cx - 4, cy + 0.8},
                               {cx - 2, cy - 2.2},
                               {cx, cy - 3.2},
                               {cx + 2, cy - 2.2},
                               {cx + 4, cy + 0.8},
                               {cx + 6.5, cy - 1.5},
                               {cx + 6.5, cy + 3}}));
        for (double x : {-6.5, -2.0, 0.0, 2.0, 6.5}) {
            m.Fill(Path().Circle(cx + x,
                                 cy + (x == 0            ? -3.2
                                       : std::abs(x) < 3 ? -2.2
                                                         : -1.5),
                                 0.9));
        }
    } else {  // jack: a cap with a feather
        Path cap;
        cap.MoveTo(cx - 6, cy + 3)
            .CubicTo(cx - 6, cy - 3.5, cx + 6, cy - 3.5, cx + 6, cy + 3)
            .Close();
        m.Fill(cap);
        Path feather;
        feather.MoveTo(cx + 2, cy - 1.5).QuadTo(cx + 6, cy - 6, cx + 9, cy - 4.5);
        m.Stroke(feather, 1.1);
    }
}

void CourtCard(Canvas& c, Fonts& f, int suit, int rank, const Mask& index) {
    const Color col = SuitColour(suit);
    const double x0 = 11.5, y0 = 9.5, x1 = kW - 11.5, y1 = kH - 9.5;
    Mask panel = c.NewMask();
    panel.Fill(Path().RoundRect(x0, y0, x1, y1, 2));
    c.Paint(panel, [&](double, double y) {
        const float t = static_cast<float>(std::abs(y - kH / 2) / (kH / 2 - y0));
        return WithAlpha(col, 0.07f + 0.07f * t);
    });
    Mask ink = c.NewMask();
    ink.Sdf([&](double x, double y) { return SdRoundRectStroke(x, y, x0, y0, x1, y1, 2, 0.55); });
    // One half of the double-headed picture; the other half is the same turned.
    Mask half = c.NewMask();
    Crown(half, rank, kW / 2, 16.5);
    TextStyle ts;
    ts.size = 9.2 / (f.serifBold->CapHeight() / Font::kMasterPx);
    AddText(half, *f.serifBold, kRankText[rank], kW / 2, 26.4, ts);
    AddPip(half, suit, 16.4, 26.4, 4.4);
    AddPip(half, suit, kW - 16.4, 26.4, 4.4);
    half.AddRot180();
    ink.Union(half);
    AddLine(ink, x0 + 2.5, kH / 2, x1 - 2.5, kH / 2, 0.4);
    ink.Union(index);
    c.Paint(ink, col);
}

void Joker(Canvas& c, Fonts& f, bool red) {
    const Color col = red ? pal::kRed : pal::kBlack;
    Mask ink = c.NewMask();
    TextStyle ts;
    ts.size = 4.3 / (f.condBold->CapHeight() / Font::kMasterPx);
    const char* letters[5] = {"J", "O", "K", "E", "R"};
    for (int i = 0; i < 5; ++i) AddText(ink, *f.condBold, letters[i], 5.6, 5.6 + i * 5.6, ts);
    AddStar(ink, 5.6, 34, 2.4, 1.0);
    ink.AddRot180();
    // A jester's hat with three bells over a star.
    Mask hat = c.NewMask();
    Path band = Path().RoundRect(14, 41, 36, 45.5, 1.2);
    hat.Fill(band);
    const double tips[3][2] = {{12, 25}, {25, 17.5}, {38, 25}};
    for (int i = 0; i < 3; ++i) {
        const double bx = 17.5 + i * 7.5;
        Path horn;
        horn.MoveTo(bx - 4, 41.5)
            .QuadTo(bx - 2, 32, tips[i][0], tips[i][1])
            .QuadTo(bx + 2, 33, bx + 4, 41.5)
            .Close();
        hat.Fill(horn);
        hat.Fill(Path().Circle(tips[i][0], tips[i][1], 2.2));
    }
    AddStar(hat, 25, 54, 6, 2.5);
    ink.Union(hat);
    c.Paint(ink, col);
    // Gold bells on the hat.
    Mask bells = c.NewMask();
    for (const auto& t : tips) bells.Fill(Path().Circle(t[0], t[1], 1.3));
    c.Paint(bells, pal::kGold);
}

Canvas Face(Fonts& f, int num) {
    Canvas c(kW, kH, kCardScale);
    if (num >= 52) {
        Joker(c, f, num == 52);
        return c;
    }
    const int suit = num / 13, rank = num % 13;
    Mask index = c.NewMask();
    CornerIndex(index, f, suit, rank);
    index.AddRot180();
    if (rank >= 10) {
        CourtCard(c, f, suit, rank, index);
        return c;
    }
    Mask ink = index;
    if (rank == 0) {
        AddPip(ink, suit, kW / 2, kH / 2, suit == 0 ? 24 : 20);
        if (suit == 0) {
            ink.Sdf([](double x, double y) {
                return std::abs(SdCircle(x, y, kW / 2, kH / 2, 16.5)) - 0.3;
            });
        }
    } else {
        NumberPips(ink, suit, rank + 1);
    }
    c.Paint(ink, SuitColour(suit));
    return c;
}

// ---- Backs ----

struct BackDesign {
    Color base, line, accent;
};
const BackDesign kBacks[5] = {
    {Rgb(30, 58, 112), Rgb(98, 130, 186), Rgb(232, 238, 248)},  // navy lattice
    {Rgb(142, 27, 44), Rgb(196, 78, 92), Rgb(248, 226, 228)},   // crimson diamonds
    {Rgb(28, 104, 74), Rgb(70, 152, 114), Rgb(226, 244, 234)},  // green rings
    {Rgb(74, 42, 120), Rgb(130, 98, 182), Rgb(236, 228, 248)},  // purple dots
    {Rgb(18, 92, 100), Rgb(214, 172, 76), Rgb(246, 226, 170)},  // teal and gold
};

double Frac(double v) {
    return v - std::floor(v);
}

Color BackPattern(int design, double x, double y) {
    const BackDesign& d = kBacks[design];
    const double cx = x - kW / 2, cy = y - kH / 2;
    switch (design) {
        case 0: {  // diagonal lattice with dots at the crossings
            const double u = (cx + cy) / 4.2, v = (cx - cy) / 4.2;
            const double du = std::abs(Frac(u) - 0.5), dv = std::abs(Frac(v) - 0.5);
            if (std::hypot(du, dv) < 0.16) return d.accent;
            if (du < 0.07 || dv < 0.07) return d.line;
            return d.base;
        }
        case 1: {  // nested diamonds
            const double k = (std::abs(cx) + std::abs(cy)) / 3.0;
            const double tile =
                std::abs(Frac((cx + cy) / 6.0) - 0.5) + std::abs(Frac((cx - cy) / 6.0) - 0.5);
            if (std::abs(Frac(k) - 0.5) < 0.1) return Mix(d.base, d.line, 0.5f);
            return tile < 0.22 ? d.line : d.base;
        }
        case 2: {  // rings from the centre
            const double r = std::hypot(cx, cy * 0.8);
            const double w = std::abs(Frac(r / 3.2) - 0.5);
            if (r < 5) return d.accent;
            return w < 0.14 ? d.line : d.base;
        }
        case 3: {  // dots on a hexagonal grid
            const double row = std::floor(cy / 3.6);
            const double off = (static_cast<int>(row) % 2 == 0) ? 0.0 : 1.8;
            const double dx = Frac((cx + off) / 3.6) - 0.5, dy = Frac(cy / 3.6) - 0.5;
            return std::hypot(dx, dy) < 0.24 ? d.line : d.base;
        }
        default: {  // gold stars in a grid, with a medallion in the middle
            const double r = std::hypot(cx, cy);
            if (r < 9.5) return std::abs(r - 8.6) < 0.5 ? d.line : d.base;
            const double gx = Frac(cx / 6.0) - 0.5, gy = Frac(cy / 6.0) - 0.5;
            const double a = std::atan2(gy, gx), rr = std::hypot(gx, gy);
            const double star = 0.16 + 0.08 * std::cos(5 * a);
            return rr < star ? d.line : d.base;
        }
    }
}

Canvas BackBg() {
    Canvas c(kW, kH, kCardScale);
    PaintBody(c);
    return c;
}

Canvas Back(Fonts* f, int design) {
    Canvas c(kW, kH, kCardScale);
    const BackDesign& d = kBacks[design];
    Mask inset = c.NewMask();
    inset.Fill(Path().RoundRect(3, 3, kW - 3, kH - 3, 2.4));
    c.PaintSampled(
        inset, [design](double x, double y) { return BackPattern(design, x, y); }, 4);
    Mask frame = c.NewMask();
    frame.Sdf([](double x, double y) {
        return SdRoundRectStroke(x, y, 5, 5, kW - 5, kH - 5, 1.4, 0.45);
    });
    c.Paint(frame, d.accent);
    if (design == 4 && f) {
        Mask t = c.NewMask();
        TextStyle ts;
        ts.size = 10 / (f->serifBold->CapHeight() / Font::kMasterPx);
        AddText(t, *f->serifBold, "T", kW / 2, kH / 2, ts);
        c.Paint(t, d.accent);
    }
    return c;
}

}  // namespace

Canvas RenderCardFace(Fonts& f, int imgNum) {
    Canvas c = FaceBg(imgNum >= 52 ? 4 : imgNum / 13);
    c.Draw(Face(f, imgNum), 0, 0);
    return c;
}

Canvas RenderCardBack(Fonts& f, int design) {
    Canvas c = BackBg();
    c.Draw(Back(&f, design), 0, 0);
    return c;
}

std::vector<Sprite> MakeCards(Fonts& f) {
    std::vector<Sprite> out;
    Sprite faces = CardSprite("SprCardFaces");
    for (int n = 0; n < 54; ++n) faces.frames.push_back(Face(f, n));
    out.push_back(std::move(faces));

    Sprite bg = CardSprite("SprCardFaceBg");
    for (int s = 0; s < 5; ++s) bg.frames.push_back(FaceBg(s));
    out.push_back(std::move(bg));

    Sprite backs = CardSprite("SprCardBack");
    for (int d = 0; d < 5; ++d) backs.frames.push_back(Back(&f, d));
    out.push_back(std::move(backs));

    Sprite backBg = CardSprite("SprCardBackBg");
    for (int d = 0; d < 5; ++d) backBg.frames.push_back(BackBg());
    out.push_back(std::move(backBg));

    // The blank face: only a faint inner edge, so stacked cards read as separate.
    Sprite blank = CardSprite("SprCardBlank");
    {
        Canvas c(kW, kH, kCardScale);
        Mask m = c.NewMask();
        m.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 1.6, 1.6, kW - 1.6, kH - 1.6, 2.6, 0.5);
        });
        c.Paint(m, WithAlpha(Rgb(150, 156, 166), 0.35f));
        blank.frames.push_back(std::move(c));
    }
    out.push_back(std::move(blank));

    // White so that the tint (black, or the highlight) decides its colour.
    Sprite shadow = CardSprite("SprCardShadow");
    shadow.tintable = true;
    {
        Canvas c(kW, kH, kCardScale);
        Mask m = c.NewMask();
        m.Sdf([](double x, double y) {
            const double d = SdRoundRect(x, y, 1.5, 1.5, kW - 1.5, kH - 1.5, 3.2);
            return d;  // crisp inside
        });
        c.Paint(m, WithAlpha(pal::kWhite, 0.32f));
        Mask rim = c.NewMask();
        rim.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 1.5, 1.5, kW - 1.5, kH - 1.5, 3.2, 0.8);
        });
        c.Paint(rim, WithAlpha(pal::kWhite, 0.5f));
        shadow.frames.push_back(std::move(c));
    }
    out.push_back(std::move(shadow));

    Sprite mask = CardSprite("SprCardMask");
    mask.tintable = true;
    {
        Canvas c(kW, kH, kCardScale);
        Mask m = c.NewMask();
        m.Fill(Body());
        c.Paint(m, pal::kWhite);
        mask.frames.push_back(std::move(c));
    }
    out.push_back(std::move(mask));

    // Drawn under every deck in the highlight colour: an outline and a faint fill
    // that mark where an empty deck lies.
    Sprite outline = CardSprite("SprDeckOutline");
    outline.tintable = true;
    {
        Canvas c(kW, kH, kCardScale);
        Mask fill = c.NewMask();
        fill.Fill(Path().RoundRect(1, 1, kW - 1, kH - 1, 3.2));
        c.Paint(fill, WithAlpha(pal::kWhite, 0.14f));
        Mask m = c.NewMask();
        m.Sdf([](double x, double y) {
            const double band = SdRoundRectStroke(x, y, 1, 1, kW - 1, kH - 1, 3.2, 1.1);
            // Dashes along the edge: cut by a pattern on the angle about the centre.
            const double a = std::atan2((y - kH / 2) / kH, (x - kW / 2) / kW);
            const double dash = std::abs(std::fmod(a / (2 * kPi) * 28 + 100.25, 1.0) - 0.5) - 0.17;
            return std::max(band, dash * 6);
        });
        c.Paint(m, WithAlpha(pal::kWhite, 0.95f));
        outline.frames.push_back(std::move(c));
    }
    out.push_back(std::move(outline));

    // A hand's place-holder, drawn twice like two tilted cards; tinted black when
    // idle and in the highlight colour when active.
    Sprite hand = CardSprite("SprHand");
    hand.tintable = true;
    {
        Canvas c(kW, kH, kCardScale);
        Mask fill = c.NewMask();
        fill.Fill(Path().RoundRect(1, 1, kW - 1, kH - 1, 3.4));
        c.Paint(fill, WithAlpha(pal::kWhite, 0.22f));
        Mask m = c.NewMask();
        m.Sdf([](double x, double y) {
            return SdRoundRectStroke(x, y, 1.2, 1.2, kW - 1.2, kH - 1.2, 3.2, 1.4);
        });
        c.Paint(m, WithAlpha(pal::kWhite, 0.9f));
        hand.frames.push_back(std::move(c));
    }
    out.push_back(std::move(hand));

    // The waiting card's face: waves going out from a dot, in 8 frames.
    Sprite online = CardSprite("SprOnline");
    for (int fr = 0; fr < 8; ++fr) {
        Canvas c(kW, kH, kCardScale);
        Mask title = c.NewMask();
        TextStyle ts;
        ts.size = 7.5;
        AddText(title, *f.sansBold, "Tavlio", kW / 2, 10.5, ts);
        ts.size = 5.6;
        AddText(title, *f.sans, "online", kW / 2, kH - 9.5, ts);
        c.Paint(title, pal::kNavy);
        Mask dot = c.NewMask();
        dot.Fill(Path().Circle(kW / 2, 44, 3.2));
        c.Paint(dot, pal::kTable);
        for (int i = 0; i < 3; ++i) {
            Mask arc = c.NewMask();
            const double r = 7.5 + 6.5 * i;
            arc.Sdf([r](double x, double y) {
                const double dx = x - kW / 2, dy = y - 44;
                const double ring = std::abs(std::hypot(dx, dy) - r) - 1.15;
                // Only the upper wedge of each ring: a fan opening upwards.
                const double wedge = (std::abs(dx) * 0.75 + dy * 1.0);
                return std::max(ring, wedge * 0.6);
            });
            const double phase = std::cos(2 * kPi * (fr / 8.0 - i / 6.0));
            const float a = static_cast<float>(0.3 + 0.7 * std::max(0.0, phase));
            c.Paint(arc, WithAlpha(pal::kTable, a));
        }
        online.frames.push_back(std::move(c));
    }
    out.push_back(std::move(online));
    return out;
}

}  // namespace assetgen
