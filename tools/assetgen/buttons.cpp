// Menu buttons: one image per button kind, all the size of SprButton (400 x 100,
// origin at the centre). Buttons on which the app writes a name leave that part
// of the face free: the whole face (hand and player buttons), the lower half
// (own name, host name, change name), or the right part (layout buttons, and the
// lower right for disconnect).
#include <cmath>
#include <string>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

// In canvas units, not pixels: Button draws at 2 pixels per unit, which makes an image of 800 x
// 200.
constexpr double kW = 400, kH = 100;

// Selects what Button draws over the face. Its switch has no default, so a value without a case
// there would give a bare face.
enum class Layout { kPlain, kIconLabel, kTopLabel, kIconTopLabel, kIconOnly };

// The table below fills this by position, so the order of the fields matters. With kPlain only the
// name is used.
struct ButtonDef {
    const char* name;
    Layout layout;
    const char* symbol;
    const char* label;
    // Read only for kIconLabel; other layouts ignore it.
    const char* sub;  // second, smaller line (or nullptr)
    // Fills the disc behind the symbol, but for kTopLabel, which has no disc, it is the ink of the
    // pictogram itself.
    Color disc;
};

// Same value as pal::kTable but a separate constant, so changing one leaves the other as it is.
const Color kBlue = Rgb(36, 93, 136);
const Color kGreen = Rgb(40, 130, 80);
const Color kRedDisc = Rgb(176, 40, 48);
const Color kGoldDisc = Rgb(196, 142, 40);

// The sprites come out in this order. On the switching buttons the label names the action and the
// smaller line the present state: "Hide Hands" stands above "hands are shown to all".
const ButtonDef kButtons[] = {
    {"SprButton", Layout::kPlain, "", "", nullptr, kBlue},
    {"SprButtonRenew", Layout::kIconLabel, "renew", "Renew Connection", nullptr, kGreen},
    {"SprButtonDeck", Layout::kIconLabel, "deck", "New Deck", nullptr, kBlue},
    {"SprButtonHand", Layout::kIconLabel, "hand", "Add Hand", nullptr, kBlue},
    {"SprButtonHost", Layout::kIconLabel, "host", "Host Game", nullptr, kGreen},
    {"SprButtonJoin", Layout::kIconLabel, "join", "Join Game", nullptr, kGreen},
    {"SprButtonClear", Layout::kIconLabel, "clear", "Clear Table", nullptr, kRedDisc},
    {"SprButtonManage", Layout::kIconLabel, "players", "Players", nullptr, kBlue},
    {"SprButtonHideHands", Layout::kIconLabel, "hide", "Hide Hands", "hands are shown to all",
     kBlue},
    {"SprButtonRevealHands", Layout::kIconLabel, "reveal", "Reveal Hands", "hands are hidden",
     kBlue},
    {"SprButtonLockTable", Layout::kIconLabel, "lock", "Unlock Table",
     "only the dealer moves decks", kGoldDisc},
    {"SprButtonUnlockTable", Layout::kIconLabel, "unlock", "Lock Table", "everyone moves decks",
     kGoldDisc},
    {"SprButtonResize", Layout::kIconLabel, "resize", "Resize Table", nullptr, kBlue},
    {"SprButtonSaveLayout", Layout::kIconLabel, "save", "Save Layout", nullptr, kBlue},
    {"SprButtonLoadLayout", Layout::kIconLabel, "load", "Load Layout", nullptr, kBlue},
    {"SprButtonDeleteLayout", Layout::kIconLabel, "bin", "Delete Layout", nullptr, kRedDisc},
    {"SprButtonSendMsg", Layout::kIconLabel, "message", "Send Message", nullptr, kBlue},
    {"SprButtonUndo", Layout::kIconLabel, "undo", "Undo", "your last move", kBlue},
    {"SprButtonInvite", Layout::kIconLabel, "share", "Invite Friends", nullptr, kGreen},
    {"SprButtonPHand", Layout::kPlain, "", "", nullptr, kBlue},
    {"SprButtonPlayer", Layout::kPlain, "", "", nullptr, kBlue},
    {"SprButtonDisconnect", Layout::kIconTopLabel, "disconnect", "Disconnect", nullptr, kRedDisc},
    {"SprButtonRemoveHand", Layout::kIconLabel, "removehand", "Remove Hand", nullptr, kRedDisc},
    {"SprButtonIsDealer", Layout::kIconLabel, "dealer", "Make Dealer", nullptr, kGoldDisc},
    {"SprButtonChangeName", Layout::kTopLabel, "rename", "Change Name", nullptr, kBlue},
    {"SprButtonLayoutLoad", Layout::kIconOnly, "load", "", nullptr, kBlue},
    {"SprButtonLayoutDelete", Layout::kIconOnly, "bin", "", nullptr, kRedDisc},
    {"SprButtonName", Layout::kTopLabel, "person", "Your Name", nullptr, kBlue},
    {"SprButtonHostName", Layout::kTopLabel, "host", "Host Name", nullptr, kGreen},
    {"SprButtonConnectNow", Layout::kIconLabel, "connect", "Connect Now", nullptr, kGreen},
    {"SprButtonWatch", Layout::kIconLabel, "reveal", "Watch", "see the game, move nothing", kGreen},
    {"SprButtonSeat", Layout::kIconLabel, "hand", "Give a Seat", nullptr, kBlue},
    {"SprButtonHandOver", Layout::kIconLabel, "players", "Hand Over Seat",
     "its cards and PIN go too", kBlue},
    {"SprButtonBugs", Layout::kIconLabel, "bugs", "Bugs and Ideas", nullptr, kBlue},
    {"SprButtonFacebook", Layout::kIconLabel, "share", "Share", nullptr, kBlue},
    {"SprButtonRate", Layout::kIconLabel, "rate", "Rate Tavlio", nullptr, kGoldDisc},
    {"SprButtonTweet", Layout::kIconLabel, "tweet", "Tweet", nullptr, kBlue},
};

// Paints the layers from back to front: shadow, body, shine, rim. The body stops at y = 93 and
// leaves the last 7 units to the shadow.
void Face(Canvas& c) {
    PaintShadow(c, 6, 8, kW - 6, kH - 2, 24, 5, 0.4f);
    Mask body = c.NewMask();
    body.Fill(Path().RoundRect(4, 4, kW - 4, kH - 7, 24));
    c.Paint(body, [](double, double y) {
        // Runs from 0 at the body's top, y = 4, to 1 at its bottom, y = 93, since 93 - 4 = 89 = kH
        // - 11.
        return Mix(Rgb(255, 255, 255), Rgb(218, 228, 238), static_cast<float>((y - 4) / (kH - 11)));
    });
    Mask shine = c.NewMask();
    shine.Fill(Path().RoundRect(12, 8, kW - 12, 30, 12));
    c.Paint(shine, WithAlpha(pal::kWhite, 0.55f));
    Mask rim = c.NewMask();
    rim.Sdf([](double x, double y) {
        // The outline lies half the rim's width of 3 inside the body: 4 + 1.5 = 5.5, and the
        // radius shrinks likewise from 24 to 22.5. Change these together with the body's
        // rectangle.
        return SdRoundRectStroke(x, y, 5.5, 5.5, kW - 5.5, kH - 8.5, 22.5, 3);
    });
    c.Paint(rim, pal::kNavy);
}

// Draws the disc and then its symbol in white. The symbol's box is 1.15 r wide, so for r = 32 it
// is 36.8 units and its corners, about 26 from the centre, stay inside the circle.
void Disc(Canvas& c, Fonts& f, const ButtonDef& b, double cx, double cy, double r) {
    Mask d = c.NewMask();
    d.Fill(Path().Circle(cx, cy, r));
    c.Paint(d, [&](double, double y) {
        // The colour is a quarter white at the disc's top and reaches the plain disc colour at its
        // bottom.
        return Mix(Mix(b.disc, pal::kWhite, 0.25f), b.disc,
                   static_cast<float>((y - cy + r) / (2 * r)));
    });
    DrawSymbol(c, f, b.symbol, cx, cy, r * 1.15, pal::kWhite);
}

// Takes the height of the capitals in canvas units instead of a font size, so labels in different
// fonts can be matched by eye.
void Text(Canvas& c, Font& font, const std::string& s, double x, double y, double cap, double maxW,
          Color col) {
    Mask m = c.NewMask();
    TextStyle ts;
    // CapHeight over kMasterPx is the share of the font size that capitals take. If that were 0.7,
    // a cap of 28 would need a size of 40.
    ts.size = cap / (font.CapHeight() / Font::kMasterPx);
    ts.maxWidth = maxW;
    AddText(m, font, s, x, y, ts);
    c.Paint(m, col);
}

// The face goes down first because everything else is painted over it.
Canvas Button(Fonts& f, const ButtonDef& b) {
    Canvas c(kW, kH, 2);
    Face(c);
    // Comes to 46.5 + 2 = 48.5, halfway between the body's edges at 4 and 93.
    const double mid = (kH - 7) / 2 + 2;  // visual middle of the face
    switch (b.layout) {
        case Layout::kPlain:
            break;
        case Layout::kIconLabel:
            // Covers x from 26 to 90. The labels' 280 units about x = 238 span 98 to 378, clear of
            // both the disc and the rim.
            Disc(c, f, b, 58, mid, 32);
            // Tests for nullptr only, so an empty string would still get the smaller, raised
            // label. With a second line the two sit at y = 38.5 and 72.5.
            if (b.sub) {
                Text(c, *f.sansBold, b.label, 238, mid - 10, 24, 280, pal::kInk);
                Text(c, *f.sans, b.sub, 238, mid + 24, 13, 280, Rgb(70, 86, 102));
            } else {
                Text(c, *f.sansBold, b.label, 238, mid, 27, 280, pal::kInk);
            }
            break;
        case Layout::kTopLabel: {
            // The name goes in the lower half; the label and a small pictogram above.
            Mask sep = c.NewMask();
            AddLine(sep, 40, 46, kW - 40, 46, 1.2);
            c.Paint(sep, WithAlpha(pal::kNavy, 0.25f));
            // A box of 26 about y = 27 reaches from 14 to 40, which keeps it above the separator
            // at 46.
            DrawSymbol(c, f, b.symbol, 78, 27, 26, b.disc);
            Text(c, *f.sansBold, b.label, 210, 27, 17, 220, pal::kInk);
            break;
        }
        case Layout::kIconTopLabel:
            Disc(c, f, b, 58, mid, 32);
            // The label stays at the top, so the face to the right of the disc is free below it.
            Text(c, *f.sansBold, b.label, 252, 27, 16, 240, pal::kInk);
            break;
        // Leaves the face right of x = 90 empty for the name.
        case Layout::kIconOnly:
            Disc(c, f, b, 58, mid, 32);
            break;
    }
    return c;
}

}  // namespace

std::vector<Sprite> MakeButtons(Fonts& f) {
    std::vector<Sprite> out;
    for (const ButtonDef& b : kButtons) {
        Sprite s;
        s.name = b.name;
        s.w = kW;
        s.h = kH;
        // The origin is in the same units as w and h, not in pixels.
        s.ox = kW / 2;
        s.oy = kH / 2;
        // Must equal the scale Button gives its canvas, or the stated size and the pixels no
        // longer agree.
        s.texscale = 2;
        s.frames.push_back(Button(f, b));
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace assetgen
