/*
 * Builds the context icons around whatever is selected, runs them, and handles the grip that
 * resizes the table. ScrIconsCardCreate reads the selection from the State of cards, decks and
 * hands, destroys the old icons and has ScrIconPlace push each new one clear of its target. A
 * press stores the finger's start in g.InitX and g.InitY, which the resize drag and the sort tap
 * test read later. Acts() decides whether an icon's Action runs on press or on release. Icons live
 * in window pixels, while cards, decks and the table size are in table units, so positions are
 * converted between the two.
 */
#include "input/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/Dump.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Deselect.h"
#include "input/Press.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "table/TableLayer.h"

namespace {

constexpr double PopInSeconds = 0.2;
constexpr double PopSeconds = 0.4;
// Icons are drawn into the screen layer above the hands, below everything drawn on top.
constexpr int IconDepth = -1000;
constexpr int ResizerDepth = -9500;
// A placement that never clears its target stops after this many steps.
constexpr int MaxPlaceSteps = 10000;

// A stand-in that plays the pop of an object: the object itself is left untouched, so
// that a button that pops stays as it is. It ends with its last proxy.
struct ObjPopGhost : Tweenable {
    bool InTableImage() const override { return false; }
    // Ends in the first step that finds no tween running, so the tween has to be set right after
    // the ghost is created, as ScrPopAnimation does.
    void Step(Game& g) override {
        if (TweenCount <= 0) g.Destroy(*this);
    }
};

bool IsSortChoice(const ObjIconParent& i) {
    return i.Acts() == IconActs::SortChoice;
}

template <class T>
T& NewIcon(Game& g, double x, double y) {
    return g.Create<T>(x, y);
}

// Places a new icon of kind T at (x, y) around `target`.
template <class T>
void PlaceIcon(Game& g, double x, double y, const rt::Instance& target, double vx, double vy,
               int Animate) {
    ObjIconParent& i = NewIcon<T>(g, x, y);
    ScrIconPlace(g, i, target.id, vx, vy, Animate);
}

void DeckIcons(Game& g, ObjDeck& deck, int Animate) {
    if (!ScrDeckMayMove(g)) return;
    // While this pose lives the deck has its screen look, so x and y below are window pixels and
    // ScrIconPlace measures gaps in the same space. It has to outlive the last PlaceIcon.
    ScreenPose pose(g, deck);
    const double x = deck.x, y = deck.y;
    if (deck.Size() > 0) {
        PlaceIcon<ObjIconFlip>(g, x, y, deck, 1, 0, Animate);
        PlaceIcon<ObjIconSort>(g, x, y, deck, 0, 1, Animate);
        if (g.First<ObjHand>()) PlaceIcon<ObjIconDeal>(g, x, y, deck, -1, 0, Animate);
    } else {
        PlaceIcon<ObjIconFlip>(g, x, y, deck, 1, 0, Animate);
        PlaceIcon<ObjIconFillDeck>(g, x, y, deck, 0, 1, Animate);
        // The icon shows the present setting and its Action switches to the other one: at 1 the
        // "on" icon appears, and tapping it stores 0.
        if (g.Setting("Jokers") == 1)
            PlaceIcon<ObjIconJokersOn>(g, x, y, deck, -1, 0, Animate);
        else
            PlaceIcon<ObjIconJokersOff>(g, x, y, deck, -1, 0, Animate);
    }
    // Only the host is offered the lock, above the deck; here too the icon shows the present
    // state.
    if (g.NetType == NetRole::Host) {
        if (deck.Locked == 1)
            PlaceIcon<ObjIconLocked>(g, x, y, deck, 0, -1, Animate);
        else
            PlaceIcon<ObjIconUnlocked>(g, x, y, deck, 0, -1, Animate);
    }
}

// Reduces a direction component to -1, 0 or 1. The tolerance grows with scale, so rounding residue
// counts as zero and does not push an icon off its axis: with scale 50 it is 5e-8, so 3e-15 gives
// 0 and -50 gives -1.
double Sign(double v, double scale) {
    const double eps = 1e-9 * std::max(1.0, std::abs(scale));
    return v > eps ? 1 : (v < -eps ? -1 : 0);
}

void HandIcons(Game& g, ObjHand& hand, int Animate) {
    const double x = hand.x, y = hand.y;
    if (hand.HandNumber == g.MyHand) {
        // The icons clear the whole row of the hand's cards.
        const double xs = hand.xscale;
        // Widened only for the gap measurement in ScrIconPlace. Every case of the switch has to
        // reach the line that restores xs, or the hand stays ten times as wide.
        hand.xscale = xs * 10;
        // Two independent choices packed into one number: 2 adds the flip icon, 1 adds the
        // view-all icon. HandView 0 with 7 cards gives 3, all three icons; another HandView with 6
        // cards gives 0, sort alone.
        const int value = (g.Setting("HandView") == 0 ? 2 : 0) + (hand.CardList.Size() > 6 ? 1 : 0);
        switch (value) {
            case 0:
                PlaceIcon<ObjIconSort>(g, x, y, hand, 0, -1, Animate);
                break;
            case 1:
                PlaceIcon<ObjIconSort>(g, x, y, hand, 0.5, -1, Animate);
                PlaceIcon<ObjIconViewAll>(g, x, y, hand, -0.5, -1, Animate);
                break;
            case 2:
                PlaceIcon<ObjIconSort>(g, x, y, hand, -0.5, -1, Animate);
                PlaceIcon<ObjIconFlip>(g, x, y, hand, 0.5, -1, Animate);
                break;
            default:
                PlaceIcon<ObjIconFlip>(g, x, y, hand, 1, -1, Animate);
                PlaceIcon<ObjIconSort>(g, x, y, hand, 0, -1, Animate);
                PlaceIcon<ObjIconViewAll>(g, x, y, hand, -1, -1, Animate);
                break;
        }
        hand.xscale = xs;
        return;
    }
    if (static_cast<double>(hand.ControlId) == g.Setting("TempId")) {
        // A seat of this player that it does not play now: towards the table.
        const double d = hand.StepLen(g);
        PlaceIcon<ObjIconPin>(g, x, y, hand, Sign(hand.LenDir[2], d), Sign(hand.LenDir[3], d),
                              Animate);
    }
}

// What the icons are for: none, one card or deck, several, or a hand.
struct Selection {
    enum Kind { None, One, Several } kind = None;
    // Set only for One, and may then be a deck, a card or a hand; ScrIconsCardCreate finds out
    // which by looking it up as each type.
    rt::InstId one = rt::None;
};

// Later loops override earlier ones: a selected hand card or hand replaces even several selected
// cards, and among hands the last one found wins.
Selection CurrentSelection(Game& g) {
    Selection s;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State == CardState::Idle) continue;
        if (s.kind == Selection::None) {
            s.kind = Selection::One;
            s.one = c->id;
        } else {
            s.kind = Selection::Several;
            s.one = rt::None;
        }
    }
    auto shown = [&g](rt::InstId hand) {
        const ObjHand* h = g.Find<ObjHand>(hand);
        // Depth 0 is what ObjIconViewAll gives a hand; such a hand gets no icons, so they do not
        // come back over the opened cards.
        return h && h->depth != 0;
    };
    for (ObjHandCard* c : g.All<ObjHandCard>())
        if (c->State != CardState::Idle && shown(c->MyHand)) {
            s.kind = Selection::One;
            s.one = c->MyHand;
        }
    for (ObjHand* h : g.All<ObjHand>())
        if (h->State != CardState::Idle && h->depth != 0) {
            s.kind = Selection::One;
            s.one = h->id;
        }
    return s;
}

}  // namespace

// ---- icons ----

void ObjIconParent::Create(Game& g) {
    sprite = g.SpriteIndex(ImageName());
    xscale = yscale = 2 * g.GuiScale;
    depth = IconDepth;
    ScrGuiDrawEnable(g, 2);
}

void ObjIconParent::Destroy(Game& g) {
    ScrGuiDrawEnable(g, 1);
}

void ObjIconParent::DrawScreen(Game& g) {
    if (g.GuiDraw == 0) return;
    g.DrawSelf(*this);
}

// The icon's place was worked out in pixels for the old screen layout, so it is dropped rather
// than moved.
void ObjIconParent::Reorient(Game& g, int, int) {
    g.Destroy(*this);
}

void ObjIconParent::Describe(std::string& out) const {
    ScrDumpField(out, "target", static_cast<double>(MyObj));
}

// Walks the icon from where it was created, in steps of (VecX, VecY), until its outline is
// IconClearance away from the obstacle: 100 steps of (-0.5, -1) end 50 pixels left and 100 up. The
// obstacle is ClearOf if given, otherwise the target; the sort choices use this to spread around
// the sort icon while still acting on its deck or hand. With no obstacle or a zero vector the icon
// stays put.
void ScrIconPlace(Game& g, ObjIconParent& icon, rt::InstId MyObj, double VecX, double VecY,
                  int Animate, const rt::Instance* ClearOf) {
    icon.MyObj = MyObj;
    const double x0 = icon.x, y0 = icon.y;
    const rt::Instance* from = ClearOf ? ClearOf : g.Find<rt::Instance>(MyObj);
    if (from && (VecX != 0 || VecY != 0))
        for (int i = 0; i < MaxPlaceSteps && ScrOutlineGap(g, icon, *from, 0) < IconClearance;
             ++i) {
            icon.x += VecX;
            icon.y += VecY;
        }
    icon.x = std::round(icon.x);
    icon.y = std::round(icon.y);
    // The tween takes its end values from the icon, so it can only be set after the walk and the
    // rounding.
    if (Animate == 1)
        ScrSetTween(g, icon, NoSprBg, rt::EaseKind::QuadIn, Game::Frames(PopInSeconds),
                    {{TweenProp::X, x0, icon.x},
                     {TweenProp::Y, y0, icon.y},
                     {TweenProp::Scale, 0, icon.xscale}});
}

void ScrIconsCardCreate(Game& g) {
    const Selection S = CurrentSelection(g);
    const rt::InstId target = S.kind == Selection::One ? S.one : rt::None;

    // The same selection keeps its icons without the pop-in. An icon whose target has gone
    // belongs to nothing selected now: the new icons pop in.
    int Animate = 1;
    for (ObjIconParent* i : g.All<ObjIconParent>()) {
        // The flip icon of a multiple selection has no target, hence the test for None. Sort
        // choices share the target of the icons they replaced but are ignored, so the full set
        // pops in again after them.
        if (i->MyObj == rt::None || (!IsSortChoice(*i) && i->MyObj == target && target != rt::None))
            Animate = 0;
    }
    for (ObjIconParent* i : g.All<ObjIconParent>()) g.Destroy(*i);

    if (S.kind == Selection::Several) {
        const int flip = g.SpriteIndex("SprFlip");
        // One and a half times the icon's drawn width. For a sprite 32 wide at GuiScale 1 it is
        // 96: in a window 800 wide, a finger at 700 would put the icon at 748, past the limit of
        // 704, so it goes to 652 instead.
        const double Offset = 3 * g.GuiScale * (flip >= 0 ? g.SpriteW(flip) : 0);
        const rt::PointerState p = g.P.Pointer(0);
        // Beside the finger, on its left where the right has no room: an icon clamped onto
        // the finger would take the next press meant for the selection.
        double x = p.x + Offset / 2;
        if (x > g.WinW - Offset) x = p.x - Offset / 2;
        // The inner max keeps the upper bound from falling below the lower one in a very small
        // window, which std::clamp does not allow.
        x = std::clamp(x, Offset, std::max(Offset, g.WinW - Offset));
        const double y = std::clamp<double>(p.y, Offset, std::max(Offset, g.WinH - Offset));
        ObjIconFlip& i = g.Create<ObjIconFlip>(x, y);
        if (Animate == 1)
            ScrSetTween(g, i, NoSprBg, rt::EaseKind::QuadIn, Game::Frames(PopInSeconds),
                        {{TweenProp::Scale, 0, i.xscale}});
        return;
    }
    if (S.kind != Selection::One) return;
    if (ObjDeck* deck = g.Find<ObjDeck>(S.one)) {
        DeckIcons(g, *deck, Animate);
    } else if (ObjCard* card = g.Find<ObjCard>(S.one)) {
        // A card lies in table units and needs the pose until its icon is placed; HandIcons uses
        // the hand's coordinates as they are.
        ScreenPose pose(g, *card);
        PlaceIcon<ObjIconFlip>(g, card->x, card->y, *card, 1, 0, Animate);
    } else if (ObjHand* hand = g.Find<ObjHand>(S.one)) {
        HandIcons(g, *hand, Animate);
    }
}

// The Action may destroy the icon, as the lock and sort icons do, so callers play the pop first
// and do not touch the icon afterwards.
void ScrIconSelect(Game& g, ObjIconParent& icon) {
    g.P.PlaySound("SndButton");
    icon.Action(g);
}

// The copy doubles in size while fading out. Both scales run separately, so something scaled 1 by
// 3 ends at 2 by 6 and keeps its proportions.
void ScrPopAnimation(Game& g, const rt::Instance& obj) {
    ObjPopGhost& ghost = g.Create<ObjPopGhost>(obj.x, obj.y);
    ScrCopyLook(ghost, obj);
    ghost.alpha = 1;
    ScrSetTween(g, ghost, NoSprBg, rt::EaseKind::QuadIn, Game::Frames(PopSeconds),
                {{TweenProp::XScale, obj.xscale, 2 * obj.xscale},
                 {TweenProp::YScale, obj.yscale, 2 * obj.yscale},
                 {TweenProp::Alpha, 1, 0}});
}

// ---- the resize handle ----

void ObjIconResizer::Create(Game& g) {
    sprite = g.SpriteIndex("SprResizer");
    xscale = yscale = 2 * g.GuiScale;
    depth = ResizerDepth;
    ScrGuiDrawEnable(g, 2);
}

void ObjIconResizer::Destroy(Game& g) {
    // Cleared here as well as in Release, because Reorient can remove the handle in the middle of
    // a drag.
    if (ObjTable* t = g.First<ObjTable>()) t->BorderOnScreen = false;
    ScrPopAnimation(g, *this);
    ScrGuiDrawEnable(g, 1);
    g.TableRedraw = true;
}

void ObjIconResizer::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

void ObjIconResizer::Reorient(Game& g, int, int) {
    g.Destroy(*this);
}

// Centres the unturned view on the table. One factor for both sides keeps the view's proportions,
// and the larger one makes each side at least 1.5 times the table's: a 1000 x 600 table in an 800
// x 800 view gives 1.875, so the view becomes 1500 x 1500 with its origin at (-250, -450).
void ScrFitViewToTable(Game& g) {
    rt::View& v = g.TableView;
    const double factor = std::max(g.TableW * 1.5 / v.w, g.TableH * 1.5 / v.h);
    v.w *= factor;
    v.h *= factor;
    v.x = g.TableW / 2 - v.w / 2;
    v.y = g.TableH / 2 - v.h / 2;
    v.angle = 0;
    g.TableRedraw = true;
}

ObjIconResizer& ScrCreateResizer(Game& g) {
    const auto at = ScrGetWinPos(g, g.TableW, g.TableH);
    return g.Create<ObjIconResizer>(at[0], at[1]);
}

namespace {

void ResizerRelease(Game& g, ObjIconResizer& r) {
    g.P.PlaySound("SndSelect");
    g.MaxTable = std::max(g.TableW, g.TableH);
    // Half of what the diagonal exceeds the longer side by: 800 x 600 has a diagonal of 1000,
    // which gives 100.
    g.ViewExtra = (std::hypot(g.TableW, g.TableH) - g.MaxTable) / 2;
    ScrFitViewToTable(g);
    // What lies outside the new table is lifted, so that the deselection that ends the
    // release puts it back inside.
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State == CardState::Carried) continue;
        const double x = c->x, y = c->y;
        // The clamp serves only as a test here; the position is put back at once so that the thing
        // is lifted from where it really lies.
        const bool outside = ScrMoveWithinTable(g, *c) == 1;
        c->x = x;
        c->y = y;
        if (outside) ScrSelectCardMove(g, *c, 0);
    }
    // The view has just been refitted, so the table's corner is now at another pixel and the
    // handle has to follow it.
    const auto corner = ScrGetWinPos(g, g.TableW, g.TableH);
    r.x = corner[0];
    r.y = corner[1];
    ScrApplyMove(g, ScrTableSizeMove(g, r.WasW, r.WasH));
}

}  // namespace

// ---- press, hold and release ----

bool ObjIconResizer::Press(Game& g, const rt::PointerAt& p, rt::InstId&) {
    if (ObjTable* t = g.First<ObjTable>()) t->BorderOnScreen = true;
    // Two starting points are kept, the finger's in g and the handle's own, so that Hold can add
    // the finger's travel to the handle. A handle at 500 pressed at 510 moves to 530 when the
    // finger reaches 540, without jumping under it.
    g.InitX = p.x;
    g.InitY = p.y;
    InitX = x;
    InitY = y;
    // The size before the drag, sent along by the release as the one being replaced.
    WasW = g.TableW;
    WasH = g.TableH;
    g.TableRedraw = true;
    g.P.PlaySound("SndSelect");
    return true;
}

bool ObjIconParent::Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) {
    g.InitX = p.x;
    g.InitY = p.y;
    // Worked out before the Action runs, since that may destroy this icon. For a deck or card icon
    // it is None.
    Kept = g.Find<ObjHand>(MyObj) ? MyObj : rt::None;
    if (Acts() == IconActs::Press) {
        ScrPopAnimation(g, *this);
        ScrIconSelect(g, *this);
    }
    return true;
}

void ObjIconResizer::Hold(Game& g, const rt::PointerAt& p) {
    x = InitX + (p.x - g.InitX);
    y = InitY + (p.y - g.InitY);
    // The table begins at (0, 0), so the handle's place in table units is directly its new width
    // and height. Only the size is clamped: the handle may run past the corner until the release
    // puts it back there.
    const auto T = ScrGetViewPos(g, x, y);
    const double w = std::clamp(T[0], TableSideMin, TableSideMax);
    const double h = std::clamp(T[1], TableSideMin, TableSideMax);
    if (w != g.TableW || h != g.TableH) g.TableRedraw = true;
    g.TableW = w;
    g.TableH = h;
}

bool ObjIconResizer::Release(Game& g, const rt::PointerAt&, int&) {
    if (ObjTable* t = g.First<ObjTable>()) t->BorderOnScreen = false;
    ResizerRelease(g, *this);
    return true;
}

bool ObjIconParent::Release(Game& g, const rt::PointerAt& p, int& HandleHand) {
    // A sort choice, left open by a tap on the sort icon, acts on a tap of its own too.
    const bool acts = Acts() == IconActs::Release || Acts() == IconActs::SortChoice;
    // The finger has to lift over the icon itself; sliding off it first cancels the action and
    // leaves HandleHand as it was.
    if (acts && ScrInstanceContains(g, *this, p.x, p.y, 1, 0)) {
        ScrPopAnimation(g, *this);
        ScrIconSelect(g, *this);
        HandleHand = 0;
    }
    return true;
}

// True when sort choices are open and the finger has strayed no more than DragDistance from its
// press, measured on each axis separately.
bool ScrSortChoicesTapped(const Game& g, double RawX, double RawY) {
    bool shown = false;
    for (const ObjIconParent* i : g.All<ObjIconParent>())
        if (IsSortChoice(*i)) shown = true;
    return shown && std::abs(RawX - g.InitX) <= DragDistance &&
           std::abs(RawY - g.InitY) <= DragDistance;
}

bool ScrSortChoiceRelease(Game& g, double RawX, double RawY) {
    // The finger went down on the sort icon and lifts over one of its choices.
    ObjIconParent* under = ScrInsPos<ObjIconParent>(g, RawX, RawY, 1, rt::None, 0);
    if (!under || !IsSortChoice(*under)) return false;
    ScrPopAnimation(g, *under);
    ScrIconSelect(g, *under);
    return true;
}
