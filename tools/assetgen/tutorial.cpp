// Tutorial pictures: four table panels (each covers half the screen) and the
// network and hand panels (each covers the whole screen). They are drawn over a
// white veil, so they have no background of their own outside the picture.
#include <cmath>
#include <sstream>
#include <string>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

// Draws the tutorial pages as sprites, with each page a canvas built up in painter's order.
// MakeTutorials calls one function per page. That function gets a Panel from Frame, directly or
// through TableFrame, with title, table area and words already painted, then lays cards, arrows
// and finger markers over it and hands back the canvas as a frame. Later calls cover earlier ones,
// so the order of the drawing calls is part of the picture. Positions are in panel units from the
// top left, at two pixels per unit.
constexpr double kPi = 3.14159265358979323846;

// Keeps the size in units beside the canvas, because the canvas's own W() and H() count pixels.
// Lines takes its width limit from w.
struct Panel {
    Canvas c;
    double w, h;
};

// Draws a face when num is 0 or more. Negative numbers select a back, shifted by one because 0 is
// already a face: -1 gives back 0, -2 gives back 1.
void Card(Panel& p, Fonts& f, int num, double x, double y, double angle, double k = 0.42,
          float alpha = 1.0f) {
    Canvas card = num >= 0 ? RenderCardFace(f, num) : RenderCardBack(f, -num - 1);
    // The 6-unit inset centres a 50 by 70 rectangle in the 62 by 82 canvas, so the shadow turns
    // about its own middle, as the card does.
    Canvas shadow(62, 82, 4);
    PaintShadow(shadow, 6, 6, 56, 76, 4, 4, 0.35f);
    // The offset is added in panel coordinates and is not turned with the card, so shadows fall
    // the same way at every angle. Sharing alpha makes a faint card's shadow fade with it.
    p.c.DrawTransformed(shadow, shadow.W() / 2.0, shadow.H() / 2.0, x + 3, y + 4, k, angle, alpha);
    p.c.DrawTransformed(card, card.W() / 2.0, card.H() / 2.0, x, y, k, angle, alpha);
}

// A fingertip: a soft disc with a ring, as a touch marker.
void Finger(Panel& p, double x, double y) {
    Mask halo = p.c.NewMask();
    halo.Fill(Path().Circle(x, y, 26));
    p.c.Paint(halo, WithAlpha(pal::kSelect, 0.22f));
    Mask dot = p.c.NewMask();
    dot.Fill(Path().Circle(x, y, 14));
    p.c.Paint(dot, WithAlpha(pal::kSelect, 0.8f));
    Mask ring = p.c.NewMask();
    // Negative within 1.5 units of the circle, which makes a band from radius 12.5 to 15.5 that
    // straddles the dot's edge.
    ring.Sdf([x, y](double px, double py) { return std::abs(SdCircle(px, py, x, y, 14)) - 1.5; });
    p.c.Paint(ring, pal::kWhite);
}

void Arrow(Panel& p, double x0, double y0, double x1, double y1) {
    Mask m = p.c.NewMask();
    AddArrow(m, x0, y0, x1, y1, 7);
    p.c.Paint(m, pal::kNavy);
}

// Splits the text at newlines and centres each line on cx. AddText anchors at half the capital
// height, so top is the middle of the first line, not its upper edge.
void Lines(Panel& p, Font& font, const std::string& text, double cx, double top, double size,
           double lineH, Color col) {
    std::istringstream in(text);
    std::string line;
    int i = 0;
    Mask m = p.c.NewMask();
    TextStyle ts;
    ts.size = size;
    // Leaves 30 units on each side, so 540 of a 600-unit panel. The limit applies to each line
    // separately: an overlong line shrinks alone while its neighbours keep their size.
    ts.maxWidth = p.w - 60;
    while (std::getline(in, line)) AddText(m, font, line, cx, top + lineH * i++, ts);
    p.c.Paint(m, col);
}

// The frame of every picture: a table-coloured area with rounded corners, a
// title above it and the words below it.
Panel Frame(Fonts& f, double w, double h, const std::string& title, const std::string& words,
            double pictureH) {
    // The scale of 2 must match the texscale set in PanelSprite.
    Panel p{Canvas(w, h, 2), w, h};
    Lines(p, *f.sansBold, title, w / 2, 48, 44, 50, pal::kNavy);
    Mask table = p.c.NewMask();
    table.Fill(Path().RoundRect(40, 90, w - 40, 90 + pictureH, 26));
    p.c.Paint(table, [w, pictureH](double x, double y) {
        // Offsets are relative to the panel width and picture height, so the middle of the top
        // edge has r = 0.5 and a mix of 0.7, while the centre keeps the lighter colour.
        const double r = std::hypot((x - w / 2) / w, (y - 90 - pictureH / 2) / pictureH);
        return Mix(Rgb(56, 122, 170), Rgb(30, 80, 120), static_cast<float>(std::min(1.0, r * 1.4)));
    });
    Mask rim = p.c.NewMask();
    rim.Sdf([w, pictureH](double x, double y) {
        // Inset 4 units from the table area on every side, with the radius cut from 26 to 22 so
        // that the corners stay concentric.
        return SdRoundRectStroke(x, y, 44, 94, w - 44, 86 + pictureH, 22, 3);
    });
    p.c.Paint(rim, pal::kSelect);
    Lines(p, *f.sans, words, w / 2, 90 + pictureH + 46, 30, 40, pal::kInk);
    return p;
}

// The words of the four table panels: for a touch screen, and for a desktop whose mouse is
// the finger and whose keys make the two-finger gestures.
struct Words {
    const char* touch;
    const char* desktop;
};

// The picture area is a little lower when the words take four lines.
double PictureH(const char* words) {
    // Starts at one because the last line has no newline. Text ending in a newline would count a
    // line that Lines never draws.
    int lines = 1;
    for (const char* c = words; *c; ++c) lines += *c == '\n';
    // Four lines under a height of 300 sit at y = 436 to 556; with 330 the last would be at 586,
    // close to the 600 edge. The drawings keep the same coordinates for both heights, so check new
    // items against the shorter area, which ends at y = 390.
    return lines > 3 ? 300 : 330;
}

Panel TableFrame(Fonts& f, const std::string& title, const Words& w, bool desktop) {
    const char* words = desktop ? w.desktop : w.touch;
    return Frame(f, 600, 600, title, words, PictureH(words));
}

Canvas TableMove(Fonts& f, bool desktop) {
    Panel p = TableFrame(f, "Move cards",
                         {"Drag a card to move it.\nTap a deck to see what it can do:\nflip, "
                          "shuffle, sort and deal.",
                          "Drag a card with the mouse to move it.\nClick a deck to see what it "
                          "can do:\nflip, shuffle, sort and deal."},
                         desktop);
    // The same card twice: faint where the drag began, solid where it ends.
    Card(p, f, 13, 170, 255, 8, 0.42, 0.35f);
    Card(p, f, 13, 430, 230, -6);
    Arrow(p, 230, 280, 350, 245);
    Finger(p, 440, 250);
    return p.c;
}

Canvas TableTake(Fonts& f, bool desktop) {
    Panel p = TableFrame(f, "Take and give",
                         {"Drag off a deck to take its top card.\nTap a deck to select it, then "
                          "drag\nit to carry the whole deck.",
                          "Drag off a deck to take its top card.\nClick a deck to select it, "
                          "then drag\nit to carry the whole deck."},
                         desktop);
    // Each back is shifted 4 units down and right over the last, which shows the deck's thickness.
    for (int i = 0; i < 3; ++i) Card(p, f, -1, 170 + i * 4, 250 + i * 4, 0);
    Card(p, f, 38, 420, 235, -10);
    Arrow(p, 240, 250, 355, 240);
    Finger(p, 420, 250);
    return p.c;
}

Canvas TableZoom(Fonts& f, bool desktop) {
    Panel p = TableFrame(f, "Zoom and turn",
                         {"Pinch with two fingers to zoom\nand turn the table.\nDrag the bare "
                          "table to pan.",
                          "Ctrl + drag to zoom and turn,\nor roll the wheel to zoom.\nDrag the "
                          "bare table to pan;\nShift + drag pans with two fingers."},
                         desktop);
    Card(p, f, 0, 300, 255, 12, 0.5);
    // The two arrows mirror each other about the card's centre: (150, 140) and (450, 370) average
    // to (300, 255). Move them together with the card.
    Arrow(p, 250, 200, 150, 140);
    Arrow(p, 350, 310, 450, 370);
    Finger(p, 150, 140);
    Finger(p, 450, 370);
    return p.c;
}

Canvas TableMenu(Fonts& f, bool desktop) {
    Panel p = TableFrame(f, "Menu and bin",
                         {"The menu button adds decks and\nhands and starts network games.\nDrop "
                          "cards on the bin to delete.",
                          "The menu button or M adds decks\nand hands and starts network "
                          "games.\nDrop cards on the bin to delete.\nEsc goes back."},
                         desktop);
    Canvas plate(90, 90, 2);
    Mask m = plate.NewMask();
    m.Fill(Path().RoundRect(6, 6, 84, 84, 16));
    plate.Paint(m, pal::kWhite);
    Mask rim = plate.NewMask();
    rim.Sdf([](double x, double y) { return SdRoundRectStroke(x, y, 7, 7, 83, 83, 15, 3); });
    plate.Paint(rim, pal::kNavy);
    DrawSymbol(plate, f, "menu", 45, 45, 44, pal::kNavy);
    // The source centre is in pixels: 90 units at scale 2 are 180 pixels, so the middle is 90.
    // Resizing the plate means changing these numbers too.
    p.c.DrawTransformed(plate, 90, 90, 470, 170, 0.5, 0);
    Canvas bin(100, 100, 2);
    Mask d = bin.NewMask();
    d.Fill(Path().Circle(50, 50, 46));
    bin.Paint(d, pal::kWhite);
    DrawSymbol(bin, f, "bin", 50, 50, 56, Rgb(150, 32, 40));
    p.c.DrawTransformed(bin, 100, 100, 470, 330, 0.5, 0);
    Card(p, f, 51, 200, 290, -8);
    Arrow(p, 260, 310, 400, 330);
    Finger(p, 500, 200);
    return p.c;
}

Canvas NetPanel(Fonts& f) {
    Panel p = Frame(f, 680, 680, "Playing together",
                    "Players on the same Wi-Fi see the\nhost's game appear by itself.\nOnline, ask "
                    "the host for the name\nthey host with, and type it in.",
                    340);
    // Two devices with waves between them.
    for (int i = 0; i < 2; ++i) {
        const double x = i == 0 ? 180 : 500;
        Mask phone = p.c.NewMask();
        phone.Fill(Path().RoundRect(x - 55, 150, x + 55, 370, 18));
        p.c.Paint(phone, Rgb(24, 30, 40));
        Mask screen = p.c.NewMask();
        screen.Fill(Path().RoundRect(x - 46, 168, x + 46, 352, 8));
        p.c.Paint(screen, Rgb(60, 130, 176));
        Card(p, f, i == 0 ? 12 : 29, x, 260, i == 0 ? -8 : 8, 0.3);
    }
    Mask waves = p.c.NewMask();
    for (int i = 1; i <= 3; ++i) {
        waves.Sdf([i](double x, double y) {
            // Rings of radius 24, 48 and 72, each 7 units thick.
            const double ring = std::abs(std::hypot(x - 340, y - 260) - 24.0 * i) - 3.5;
            // Taking the maximum keeps only the parts of a ring inside the left and right wedges.
            // On the first ring, (364, 260) gives max(-3.5, -10.8), which is inside; (340, 284)
            // gives max(-3.5, 12), which is cut away.
            return std::max(ring, (std::abs(y - 260) - std::abs(x - 340) * 0.9) * 0.5);
        });
    }
    p.c.Paint(waves, pal::kWhite);
    return p.c;
}

Canvas PinPanel(Fonts& f) {
    Panel p =
        Frame(f, 680, 680, "Hands and PINs",
              "Share Screen adds a hand for a friend\non this device. Each hand keeps a\n4 digit "
              "PIN: press the PIN icon by\na hand and enter it to take that seat.\nCards played "
              "from a hand land face\ndown: tap one and flip it to show it.",
              300);
    for (int i = -2; i <= 2; ++i) {
        // The cards sit on a circle of radius 300 around (238, 570), and one angle both places and
        // tilts them, so they fan out from that point. i = 0 lands at (238, 270), i = 2 at about
        // (116, 296). Drawing runs from right to left, so each card overlaps its right-hand
        // neighbour.
        const double a = i * 12.0, r = a * kPi / 180.0;
        Card(p, f, -1, 238 - 300 * std::sin(r), 570 - 300 * std::cos(r), a, 0.4);
    }
    Canvas icon(80, 80, 2);
    Mask disc = icon.NewMask();
    disc.Fill(Path().Circle(40, 40, 36));
    icon.Paint(disc, pal::kWhite);
    Mask ring = icon.NewMask();
    ring.Sdf([](double x, double y) { return std::abs(SdCircle(x, y, 40, 40, 34)) - 3; });
    icon.Paint(ring, pal::kSelect);
    DrawSymbol(icon, f, "pin", 40, 40, 42, pal::kNavy);
    p.c.DrawTransformed(icon, 80, 80, 520, 200, 0.5, 0);
    Mask code = p.c.NewMask();
    TextStyle ts;
    ts.size = 46;
    AddText(code, *f.sansBold, "1 2 3 4", 520, 335, ts);
    p.c.Paint(code, pal::kWhite);
    // About 40 units from the icon's centre, beyond the halo's radius of 26, so the middle of the
    // symbol stays visible.
    Finger(p, 548, 228);
    return p.c;
}

// The size must equal the width and height given to Frame for the same page; the origin is the
// centre.
Sprite PanelSprite(const char* name, double size) {
    Sprite s;
    s.name = name;
    s.w = size;
    s.h = size;
    s.ox = size / 2;
    s.oy = size / 2;
    s.texscale = 2;
    return s;
}

}  // namespace

std::vector<Sprite> MakeTutorials(Fonts& f) {
    std::vector<Sprite> out;
    Sprite table = PanelSprite("SprTutorial", 600);
    // The touch screen's four, then the desktop's four in the same order.
    for (bool desktop : {false, true}) {
        // Frames 0 to 3 are for touch and 4 to 7 for desktop, so a page's desktop picture is four
        // frames after its touch one. Adding or moving a page shifts these indices.
        table.frames.push_back(TableMove(f, desktop));
        table.frames.push_back(TableTake(f, desktop));
        table.frames.push_back(TableZoom(f, desktop));
        table.frames.push_back(TableMenu(f, desktop));
    }
    out.push_back(std::move(table));
    Sprite net = PanelSprite("SprTutorialNet", 680);
    net.frames.push_back(NetPanel(f));
    out.push_back(std::move(net));
    Sprite pin = PanelSprite("SprTutorialPin", 680);
    pin.frames.push_back(PinPanel(f));
    out.push_back(std::move(pin));
    return out;
}

}  // namespace assetgen
