#include "ui/Menus.h"

#include <algorithm>
#include <cmath>

#include "game/Dump.h"
#include "game/Hit.h"
#include "game/View.h"
#include "input/Icons.h"
#include "input/Release.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/Status.h"
#include "net/Transport.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

// The backdrop lies in the cached screen layer above the hands and the icons; the buttons
// are drawn in the final pass above the name labels and below the badge, notices, pop-ups,
// the text input and the back button, which stay usable over a menu.
constexpr int MenuBgDepth = -2000;
constexpr int MenuButtonDepth = -7500;
constexpr double MenuBgAlpha = 0.6;
// One notch of the mouse wheel scrolls a menu by this many slots.
constexpr double MenuWheelSlots = 0.5;
// The menu's timer that closes it after a turn of the device.
constexpr int MenuTimerTurnClose = 0;

int ButtonSprite(const Game& g) {
    return g.SpriteIndex("SprButton");
}

// The slide-out copy of a closed backdrop: it stands in for the backdrop while its proxy
// plays, and goes when the proxy is done.
struct ObjMenuBgGhost : Tweenable {
    bool InTableImage() const override { return false; }
    bool MovesSilently() const override { return true; }
    void Step(Game& g) override {
        if (TweenCount <= 0) g.Destroy(*this);
    }
};

}  // namespace

// ---- slot geometry ----

MenuSlots ScrMenuSlots(int w, int h, double sprW, double sprH) {
    MenuSlots s;
    const double W = w;
    if (sprW <= 0) sprW = 1;
    if (w >= h) {
        s.ButtonW = 0.4 * W;
        s.SlotH = sprH * (0.45 * W / sprW);
        s.Columns = 2;
        s.ColX[0] = std::round(0.275 * W);
        s.ColX[1] = std::round(0.275 * 2.6364 * W);
    } else {
        s.ButtonW = 0.8 * W;
        s.SlotH = sprH * (0.9 * W / sprW);
        s.Columns = 1;
        s.ColX[0] = s.ColX[1] = W / 2;
    }
    s.FirstY = s.SlotH / 2;
    return s;
}

MenuSlots ScrMenuSlots(const Game& g) {
    const int spr = ButtonSprite(g);
    const double sw = spr >= 0 ? g.SpriteW(spr) : 400, sh = spr >= 0 ? g.SpriteH(spr) : 100;
    return ScrMenuSlots(g.WinW, g.WinH, sw, sh);
}

// ---- the backdrop ----

void ObjMenuBg::Create(Game& g) {
    // One menu at a time: the one that was open closes.
    for (ObjMenuBg* other : g.All<ObjMenuBg>())
        if (other != this) g.Destroy(*other);
    sprite = g.SpriteIndex("SprMenuBg");
    x = y = 0;
    xscale = g.WinW;
    yscale = g.WinH;
    alpha = MenuBgAlpha;
    depth = MenuBgDepth;
    State = MenuIdle;
    First = Last = rt::None;
    MenuY = InitY = 0;
    for (ObjOptions* o : g.All<ObjOptions>()) {
        ScrDestroyMyTweens(g, *o);
        g.Destroy(*o);
    }
    ScrGuiDrawEnable(g, 1);
}

void ObjMenuBg::Alarm(Game& g, int n) {
    if (n == MenuTimerTurnClose) g.Destroy(*this);
}

void ObjMenuBg::DrawScreen(Game& g) {
    if (g.GuiDraw != 0 && sprite >= 0)
        g.DrawSpriteStretched(sprite, 0, x, y, xscale, yscale, rt::White, alpha);
}

void ObjMenuBg::Destroy(Game& g) {
    ScrCreateOptions(g);
    for (ObjMenuParent* b : g.All<ObjMenuParent>()) g.Destroy(*b);
    g.MouseSelect = rt::None;
    ScrGuiDrawEnable(g, 1);
    // A copy slides down off the screen.
    ObjMenuBgGhost& ghost = g.Create<ObjMenuBgGhost>(0, 0);
    ScrCopyLook(ghost, *this);
    ghost.alpha = alpha;
    ScrSetTween(g, ghost, NoSprBg, rt::EaseKind::QuartIn, Game::Frames(MenuSlideOutSeconds),
                {{TweenProp::Y, 0, static_cast<double>(g.WinH)}});
}

void ObjMenuBg::Reorient(Game& g, int w, int h) {
    xscale = w;
    yscale = h;
    alarm[MenuTimerTurnClose] = Game::Frames(MenuTurnCloseSeconds);
    ScrGuiDrawEnable(g, 1);
}

void ObjMenuBg::Describe(std::string& out) const {
    ScrDumpField(out, "state", State);
    ScrDumpField(out, "menuy", MenuY);
}

bool ObjMenuBg::Press(Game& g, const rt::PointerAt& p, rt::InstId&) {
    g.InitX = p.x;
    g.InitY = p.y;
    ScrMenuPress(g, p.y);
    return true;
}

void ObjMenuBg::Hold(Game& g, const rt::PointerAt& p) {
    ScrMenuHold(g, p.y);
}

bool ObjMenuBg::Release(Game&, const rt::PointerAt&, int&) {
    // A tap on the bare backdrop does nothing; the common end makes the menu ready again.
    return true;
}

// ---- the buttons ----

void ObjMenuParent::Create(Game& g) {
    State = MenuIdle;
    HomeY = y;
    sprite = g.SpriteIndex(Image());
    depth = MenuButtonDepth;
    ObjMenuBg* bg = ScrMenuBg(g);
    if (bg) {
        if (bg->First == rt::None) bg->First = id;
        bg->Last = id;
        y = HomeY + bg->MenuY;
    }
    const MenuSlots s = ScrMenuSlots(g);
    const double sw = sprite >= 0 ? g.SpriteW(sprite) : 0;
    xscale = yscale = sw > 0 ? s.ButtonW / sw : 1;
    // Slides up from below the screen to its place.
    const double from = g.WinH + DrawnH(g);
    ScrSetTween(g, *this, NoSprBg, rt::EaseKind::QuartIn, Game::Frames(MenuSlideInSeconds),
                {{TweenProp::Y, from, y}});
}

double ObjMenuParent::DrawnW(const Game& g) const {
    return sprite >= 0 ? g.SpriteW(sprite) * xscale : 0;
}

double ObjMenuParent::DrawnH(const Game& g) const {
    return sprite >= 0 ? g.SpriteH(sprite) * yscale : 0;
}

void ObjMenuParent::DrawTop(Game& g) {
    const double h = DrawnH(g);
    // Only what lies on the screen, or within a button's height of it, is drawn.
    if (y < -h || y > g.WinH + h) return;
    g.DrawSelf(*this);
}

void ObjMenuParent::Destroy(Game& g) {
    // A button closed while it slides in takes its animation with it.
    for (ObjTween* p : ScrTweensOf(g, id)) g.Destroy(*p);
}

void ObjMenuParent::Reorient(Game& g, int, int) {
    g.Destroy(*this);
}

void ObjMenuParent::Describe(std::string& out) const {
    ScrDumpField(out, "state", State);
    ScrDumpField(out, "home", HomeY);
}

bool ObjMenuParent::Press(Game& g, const rt::PointerAt& p, rt::InstId&) {
    g.InitX = p.x;
    g.InitY = p.y;
    ScrMenuPress(g, p.y);
    return true;
}

void ObjMenuParent::Hold(Game& g, const rt::PointerAt& p) {
    ScrMenuHold(g, p.y);
}

bool ObjMenuParent::Release(Game& g, const rt::PointerAt&, int&) {
    if (State != MenuIdle && !ActsAfterScroll()) return true;
    if (PlaysSound()) g.P.PlaySound("SndButton");
    Action(g);
    return true;
}

void ObjMenuParent::Pop(Game& g) const {
    ScrPopAnimation(g, *this);
}

// ---- building, closing and finding ----

ObjMenuBg& ScrMenuOpen(Game& g, bool Scrolls) {
    ObjMenuBg& bg = g.Create<ObjMenuBg>(0, 0);
    bg.Scrolls = Scrolls;
    g.P.PlaySound("SndMenu");
    return bg;
}

ObjMenuBg* ScrMenuBg(const Game& g) {
    return g.First<ObjMenuBg>();
}

bool ScrMenuIsOpen(const Game& g) {
    return ScrMenuBg(g) != nullptr;
}

void ScrMenuClose(Game& g) {
    for (ObjMenuBg* bg : g.All<ObjMenuBg>()) g.Destroy(*bg);
}

std::vector<ObjMenuParent*> ScrMenuButtons(const Game& g) {
    return g.All<ObjMenuParent>();
}

MenuPlace ScrMenuNextSlot(Game& g) {
    const MenuSlots s = ScrMenuSlots(g);
    int i = 0;
    if (ObjMenuBg* bg = ScrMenuBg(g)) i = bg->Slots++;
    return {s.X(i), s.Y(i)};
}

// ---- scrolling ----

namespace {

// MenuY within the menu's limits: the last button no higher than MenuEdgeHeights of its
// height above the bottom edge, and the menu pulled no further down than where it opened,
// which wins when the two disagree (a menu that fits the screen stays where it is).
double ClampMenuY(Game& g, const ObjMenuBg& bg, double MenuY) {
    if (const ObjMenuParent* last = g.Find<ObjMenuParent>(bg.Last)) {
        const double lowest = g.WinH - MenuEdgeHeights * last->DrawnH(g);
        if (last->HomeY + MenuY < lowest) MenuY = lowest - last->HomeY;
    }
    return std::min(MenuY, 0.0);
}

void PlaceButtons(Game& g, ObjMenuBg& bg, double MenuY) {
    bg.MenuY = MenuY;
    for (ObjMenuParent* b : g.All<ObjMenuParent>()) b->y = b->HomeY + MenuY;
}

}  // namespace

void ScrMenuPress(Game& g, double y) {
    ObjMenuBg* bg = ScrMenuBg(g);
    if (!bg) return;
    bg->PressY = y;
    bg->InitY = bg->MenuY;
}

void ScrMenuHold(Game& g, double y) {
    ObjMenuBg* bg = ScrMenuBg(g);
    if (!bg || !bg->Scrolls) return;
    if (bg->State == MenuIdle && std::abs(y - bg->PressY) > MenuScrollDistance) {
        bg->State = MenuScrolling;
        for (ObjMenuParent* b : g.All<ObjMenuParent>()) b->State = MenuScrolling;
    }
    PlaceButtons(g, *bg, ClampMenuY(g, *bg, bg->InitY + (y - bg->PressY)));
}

void ScrMenuScrollBy(Game& g, double dy) {
    ObjMenuBg* bg = ScrMenuBg(g);
    if (!bg || !bg->Scrolls) return;
    PlaceButtons(g, *bg, ClampMenuY(g, *bg, bg->MenuY + dy));
}

bool ScrMenuWheel(Game& g, double notches) {
    if (!ScrMenuIsOpen(g)) return false;
    ScrMenuScrollBy(g, notches * MenuWheelSlots * ScrMenuSlots(g).SlotH);
    return true;
}

void ScrMenuPageKeys(Game& g) {
    if (!ScrMenuIsOpen(g)) return;
    const double page = g.WinH - ScrMenuSlots(g).SlotH;
    if (g.P.KeyPressed(rt::KeyPageUp)) ScrMenuScrollBy(g, page);
    if (g.P.KeyPressed(rt::KeyPageDown)) ScrMenuScrollBy(g, -page);
}

void ScrMenuReady(Game& g) {
    for (ObjMenuBg* bg : g.All<ObjMenuBg>()) bg->State = MenuIdle;
    for (ObjMenuParent* b : g.All<ObjMenuParent>()) b->State = MenuIdle;
}

// ---- Menu and Back ----

void ScrPressMenu(Game& g) {
    if (ScrMenuIsOpen(g)) {
        ScrMenuClose(g);
    } else if (g.First<ObjOptions>()) {
        ScrMenuCreate(g);
    }
    g.P.PlaySound("SndButton");
}

namespace {

constexpr const char* LeaveQuestion = "Are you sure you want#to end the game?";
constexpr const char* LeaveScript = "LeaveGame";
constexpr const char* QuitQuestion = "Quit Tavlio?";
constexpr const char* QuitScript = "QuitApp";
constexpr const char* QuitContext = "FirstInstance";

// A hand open in full view goes back to its place along the edge. False when none is open.
bool CloseFullView(Game& g) {
    bool closed = false;
    for (ObjHand* h : g.All<ObjHand>())
        if (h->depth == 0) {
            h->depth = HandDepthNormal;
            ScrHandLayout(g, *h);
            closed = true;
        }
    if (closed) ScrGuiDrawEnable(g, 1);
    return closed;
}

// Asks whether to end the game the device hosts or has joined; "Yes" ends it once.
void AskLeave(Game& g) {
    ScrPopupScript(g, LeaveScript,
                   [](Game& gg, rt::Instance&, const rt::Value&) { ScrDisconnectHost(gg); });
    ScrPopUp(g, PopupKind::Question, ScrPopupKind<ObjUdpServ>(g, "ObjUdpServ"),
             rt::Value(LeaveScript), NoScript, rt::Value(-1), LeaveQuestion);
}

// Asks before the app ends from the title. A desktop's Escape sits next to keys typed all the
// time, so only there; a phone's back key ends the app as phone users expect. The answer
// runs once, in the context of the room's first instance (the game controller).
void AskQuit(Game& g) {
    ScrPopupScript(g, QuitScript, [](Game& gg, rt::Instance&, const rt::Value&) { gg.End(); });
    g.PopupKinds[QuitContext] = [](Game& gg) {
        std::vector<rt::Instance*> first;
        if (rt::Instance* i = gg.First<rt::Instance>()) first.push_back(i);
        return first;
    };
    ScrPopUp(g, PopupKind::Question, rt::Value(QuitContext), rt::Value(QuitScript), NoScript,
             rt::Value(-1), QuitQuestion);
}

// From the table to the title screen, with no game and no socket left behind.
void LeaveTable(Game& g) {
    g.ServerWait = NetWait::Nothing;
    if (g.UdpServ >= 0) ScrUdpClose(g);
    ScrNetStop(g);
    ScrRemoveOnline(g);
    ScrMsgQueueClear(g);  // waiting messages do not outlive the table
    g.GotoRoom(RoomTitle);
}

}  // namespace

void ScrPressBack(Game& g) {
    g.P.PlaySound("SndButton");
    if (ScrTutorialBack(g)) return;  // one overlay, the setting unchanged
    if (ScrInputBack(g)) return;     // the caller receives ""
    if (CloseFullView(g)) return;
    if (ScrPopupBack(g)) {
        // One pop-up answered per press, settled as an answer by touch is.
        ScrMouseReleaseEnd(g, 1);
        return;
    }
    if (g.Room() == RoomTitle) {
        if (g.P.HasTouchScreen())
            g.End();
        else
            AskQuit(g);
        return;
    }
    if (g.Room() != RoomTable) return;
    if (ScrMenuIsOpen(g)) {
        ScrMenuClose(g);
    } else if (g.NetType != NetRole::Alone) {
        AskLeave(g);
    } else if (!ScrNetCancelWait(g)) {
        LeaveTable(g);
    }
}
