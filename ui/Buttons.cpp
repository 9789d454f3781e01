#include "ui/Buttons.h"

#include <algorithm>

#include "game/Dump.h"
#include "game/Hit.h"
#include "game/Tween.h"
#include "game/View.h"
#include "ui/Menus.h"

namespace {

constexpr double ButtonScale = 1.5;
constexpr double SlideSeconds = 0.8;
constexpr int ButtonDepth = -9000;
// The back button lies above the text input's backdrop and every pop-up: it can always be
// seen and pressed.
constexpr int BackDepth = -9900;
// The pressed back button sits on a light patch this much larger than itself.
constexpr double BackPatchW = 20, BackPatchH = 40, BackPatchAlpha = 0.4;
// The feedback icon is drawn at this fraction of the title view's shorter side per unit.
constexpr double FeedbackPerUnit = 1.0 / 600;

// The button slides down from above the screen to where it stands.
void SlideIn(Game& g, Tweenable& b) {
    ScrSetTween(g, b, NoSprBg, rt::EaseKind::QuartIn, Game::Frames(SlideSeconds),
                {{TweenProp::Y, ButtonSlideFrom, b.y}});
}

}  // namespace

// ---- the menu button ----

void ObjOptions::Create(Game& g) {
    for (ObjOptions* other : g.All<ObjOptions>())
        if (other != this) {
            g.Destroy(*this);
            return;
        }
    sprite = g.SpriteIndex("SprOptions");
    xscale = yscale = ButtonScale * g.GuiScale;
    depth = ButtonDepth;
    x = g.WinW - OptionsMargin;
    SlideIn(g, *this);
}

void ObjOptions::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

void ObjOptions::Reorient(Game&, int w, int) {
    x = w - OptionsMargin;
}

void ScrCreateOptions(Game& g) {
    // While a menu is open the menu button is away; its closing brings it back.
    if (g.Room() != RoomTable || g.First<ObjOptions>() || ScrMenuIsOpen(g)) return;
    g.Create<ObjOptions>(g.WinW - OptionsMargin, OptionsMargin);
}

// ---- the back button ----

void ObjBack::Create(Game& g) {
    State = BackAtRest;
    sprite = g.SpriteIndex("SprBack");
    xscale = yscale = ButtonScale * g.GuiScale;
    depth = BackDepth;
    SlideIn(g, *this);
}

void ObjBack::DrawTop(Game& g) {
    if (State != BackAtRest && sprite >= 0) {
        const int pixel = g.SpriteIndex("SprPixel");
        const double w = g.SpriteW(sprite) * xscale, h = g.SpriteH(sprite) * yscale;
        if (pixel >= 0)
            g.DrawSprite(pixel, 0, 0, 0, w + BackPatchW, h + BackPatchH, 0, rt::White,
                         BackPatchAlpha);
    }
    g.DrawSelf(*this);
}

void ObjBack::Describe(std::string& out) const {
    ScrDumpField(out, "state", State);
}

ObjBack& ScrCreateBack(Game& g, double x, double y) {
    return g.Create<ObjBack>(x, y);
}

// ---- the feedback icon ----

void ObjIconFeedback::Create(Game& g) {
    // A first run shows the tutorial, not the feedback menu.
    if (g.Setting("Tutorial") == 0) {
        g.Destroy(*this);
        return;
    }
    sprite = g.SpriteIndex("SprFeedback");
    Step(g);
}

void ObjIconFeedback::Step(Game& g) {
    const rt::View& v = g.TableView;
    xscale = yscale = std::min(v.w, v.h) * FeedbackPerUnit;
    x = v.w;
    y = v.h;
    if (g.MouseButton != 2) return;
    const rt::PointerState p = g.P.Pointer(0);
    const auto at = ScrGetViewPos(g, p.x, p.y);
    if (ScrInstanceContains(g, *this, at[0], at[1], 1, 0)) g.ViewFeedback = 1;
}

void ObjIconFeedback::DrawTable(Game& g) {
    g.DrawSelf(*this);
}

void ScrCreateFeedbackIcon(Game& g) {
    g.Create<ObjIconFeedback>(0, 0);
}
