#include "ui/Tutorial.h"

#include <algorithm>

#include "game/Dump.h"
#include "game/View.h"
#include "input/Release.h"

namespace {

// The veil behind the table panels: white over the table's blue at 0.9, made opaque.
constexpr rt::Colour PanelVeil{233, 239, 243};

// The pictures are drawn for a 720-pixel short side.
double PictureScale(const Game& g) {
    return std::min(g.WinW, g.WinH) / 720.0;
}

}  // namespace

TutorialPlace ScrTutorialPlace(int image, int w, int h) {
    const bool first = image == 0 || image == 2;
    if (w >= h) return {(first ? 0.25 : 0.75) * w, 0.5 * h};
    return {0.5 * w, (first ? 0.25 : 0.75) * h};
}

ObjTutorial& ScrCreateTutorial(Game& g, int image) {
    const TutorialPlace p = ScrTutorialPlace(image, g.WinW, g.WinH);
    ObjTutorial& t = g.Create<ObjTutorial>(p.x, p.y);
    t.Image = image;
    return t;
}

void ScrTutorialStart(Game& g) {
    ScrCreateTutorial(g, 0);
    ScrCreateTutorial(g, 1);
}

void ObjTutorial::Create(Game& g) {
    sprite = g.SpriteIndex("SprTutorial");
    VeilSprite = g.SpriteIndex("SprPixel");
    depth = -9500;  // above everything of the final pass
    xscale = yscale = PictureScale(g);
}

void ObjTutorial::Alarm(Game& g, int n) {
    if (n != 0) return;
    if (Image == 0) {
        ScrCreateTutorial(g, 2);
        ScrCreateTutorial(g, 3);
        g.SetSetting("Tutorial", 1);
    } else if (Image == 2) {
        g.SetSetting("Tutorial", 1);
    }
    g.P.PlaySound("SndSelect");
    g.Destroy(*this);
}

void ObjTutorial::DrawTop(Game& g) {
    const double W = g.WinW, H = g.WinH;
    // Which half this panel veils follows from where the other panel lies.
    bool alone = true, left = false, above = false, below = false;
    for (ObjTutorial* o : g.All<ObjTutorial>()) {
        if (o == this) continue;
        alone = false;
        if (o->x < x) left = true;
        if (o->y > y) below = true;
        if (o->y < y) above = true;
    }
    double vx = 0, vy = 0, vw = W / 2, vh = H;
    if (alone) {
        // A panel left alone (the back key removed its partner) veils the half it stands
        // in, so that its picture never hangs over the bare table.
        if (W >= H) {
            vx = x > W / 2 ? W / 2 : 0;
        } else {
            vw = W;
            vh = H / 2;
            vy = y > H / 2 ? H / 2 : 0;
        }
    } else if (left) {
        vx = W / 2;
    } else if (below) {
        vw = W;
        vh = H / 2;
    } else if (above) {
        vw = W;
        vh = H / 2;
        vy = H / 2;
    }
    // Opaque, in the light tone a white veil gives over the bare table: nothing of the table
    // (a deck under a heading) shows through the panels' words.
    g.DrawSpriteStretched(VeilSprite, 0, vx, vy, vw, vh, PanelVeil, 1);
    // Without a touch screen the panels' desktop versions, which name the mouse and keys.
    const int frame = Image + (g.P.HasTouchScreen() ? 0 : TutorialDesktopFrames);
    g.DrawSprite(sprite, frame, x, y, xscale, yscale, 0, rt::White, 1);
}

void ObjTutorial::Reorient(Game&, int w, int h) {
    const TutorialPlace p = ScrTutorialPlace(Image, w, h);
    x = p.x;
    y = p.y;
    xscale = yscale = std::min(w, h) / 720.0;
}

void ObjTutorial::Describe(std::string& out) const {
    ScrDumpField(out, "image", Image);
    ScrDumpField(out, "scale", xscale);
}

// ---- the panels over the whole screen ----

int ScrTutorialAfterNet(int Tutorial) {
    return Tutorial == 3 || Tutorial == 4 ? 4 : 2;
}

int ScrTutorialAfterPin(int Tutorial) {
    return Tutorial == 2 || Tutorial == 4 ? 4 : 3;
}

void ObjTutorialScreen::Create(Game& g) {
    sprite = g.SpriteIndex(Picture());
    VeilSprite = g.SpriteIndex("SprPixel");
    depth = -9500;  // above everything of the final pass, as the table panels
    Reorient(g, g.WinW, g.WinH);
}

void ObjTutorialScreen::Alarm(Game& g, int n) {
    if (n != 0) return;
    g.SetSetting("Tutorial", Seen(static_cast<int>(g.Setting("Tutorial"))));
    g.P.PlaySound("SndSelect");
    g.Destroy(*this);
}

void ObjTutorialScreen::DrawTop(Game& g) {
    g.DrawSpriteStretched(VeilSprite, 0, 0, 0, g.WinW, g.WinH, rt::White, 0.9);
    g.DrawSprite(sprite, 0, x, y, xscale, yscale, 0, rt::White, 1);
}

void ObjTutorialScreen::Reorient(Game&, int w, int h) {
    x = w / 2.0;
    y = h / 2.0;
    xscale = yscale = std::min(w, h) / 720.0;
}

bool ObjTutorialScreen::Release(Game& g, const rt::PointerAt&, int&) {
    g.MouseSelect = rt::None;
    alarm[0] = 1;
    return true;
}

void ObjTutorialPin::Destroy(Game& g) {
    // The hand button acts now, as if it had just been released where the pointer is. A
    // button gone meanwhile (a turn of the device takes the menu away) ends it here.
    if (!g.Find<rt::Instance>(HandButton)) return;
    const rt::PointerState p = g.P.Pointer(0);
    g.MouseSelect = HandButton;
    ScrMouseRelease(g, ScrGetViewPos(g, p.x, p.y), p.x, p.y);
}

void ObjTutorialPin::Describe(std::string& out) const {
    ScrDumpField(out, "button", HandButton);
}

bool ScrShowNetTutorial(Game& g) {
    const int seen = static_cast<int>(g.Setting("Tutorial"));
    if (seen == 2 || seen == 4) return false;
    g.Create<ObjTutorialNet>(g.WinW / 2.0, g.WinH / 2.0);
    return true;
}

void ScrShowPinTutorial(Game& g, rt::InstId HandButton) {
    ObjTutorialPin& pin = g.Create<ObjTutorialPin>(g.WinW / 2.0, g.WinH / 2.0);
    pin.HandButton = HandButton != rt::None ? HandButton : g.MouseSelect;
}

bool ScrNetTutorialShown(const Game& g) {
    return g.First<ObjTutorialNet>() != nullptr;
}

// ---- every overlay ----

rt::InstId ScrTutorialOverlay(const Game& g) {
    if (const ObjTutorial* t = g.First<ObjTutorial>()) return t->id;
    if (const ObjTutorialNet* t = g.First<ObjTutorialNet>()) return t->id;
    if (const ObjTutorialPin* t = g.First<ObjTutorialPin>()) return t->id;
    return rt::None;
}

bool ScrTutorialRelease(Game& g, rt::InstId inst) {
    if (g.Find<ObjTutorial>(inst)) {
        for (ObjTutorial* t : g.All<ObjTutorial>()) t->alarm[0] = 1;
        return true;
    }
    if (ObjTutorialScreen* t = g.Find<ObjTutorialScreen>(inst)) {
        t->alarm[0] = 1;
        return true;
    }
    return false;
}

bool ScrTutorialBack(Game& g) {
    const rt::InstId overlay = ScrTutorialOverlay(g);
    if (overlay == rt::None) return false;
    g.Destroy(overlay);
    return true;
}
