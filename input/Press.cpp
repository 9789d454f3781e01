#include "input/Press.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/Talk.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Icons.h"
#include "input/Pointer.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/NameLabel.h"
#include "table/TableLayer.h"

namespace {

constexpr double RadToDeg = 180 / std::numbers::pi;
constexpr double DegToRad = std::numbers::pi / 180;

bool BeyondDrag(const Game& g, double rx, double ry) {
    return std::abs(rx - g.InitX) > DragDistance || std::abs(ry - g.InitY) > DragDistance;
}

bool IsSelection(int s) {
    return s == CardState::Pressed || s == CardState::PressedWhole || s == CardState::Selected ||
           s == CardState::SelectedWhole;
}

// Every hand's name label starts to fade in again.
void NamesFadeIn(Game& g) {
    for (ObjName* label : g.All<ObjName>()) {
        label->Alpha = 0;
        label->AlphaAdd = 0.1;
        label->JoinPass(rt::PassStep);
    }
}

// Every card and deck lying on the table goes back to Idle, untinted.
void TableIdle(Game& g) {
    bool changed = false;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State == CardState::Carried) continue;
        if (c->State != CardState::Idle || c->blend != rt::White) changed = true;
        c->State = CardState::Idle;
        c->blend = rt::White;
    }
    if (changed) g.TableRedraw = true;
}

bool AnyHandOffScreen(const Game& g) {
    for (const ObjHand* h : g.All<ObjHand>())
        if (!h->visible) return true;
    return false;
}

// The one-time hint that the row of hands scrolls, shown with two arrows.
void SwipeHint(Game& g, bool handCard) {
    if (g.HandInfo != 1 || ScrPopupOpen(g) || ScrNoticeOpen(g) || !AnyHandOffScreen(g)) return;
    g.HandInfo = 0;
    const double W = g.WinW, H = g.WinH, s = g.GuiScale;
    if (handCard) {
        ScrNotify(g, W / 2, 0.15 * H, "View other hands#by dragging any#hand sideways.", 500 * s,
                  200 * s, 0, 0.5, Game::Frames(4));
        ScrHintArrow(g, W / 2 - 50 * s, 100 * s);
        ScrHintArrow(g, W / 2 + 50 * s, 100 * s);
    } else {
        ScrNotify(g, W / 2, 0.85 * H, "View other hands#by dragging any#hand sideways.", 500 * s,
                  200 * s, 0, -0.5, Game::Frames(7));
        ScrHintArrow(g, W / 2 - 50 * s, H - 100 * s);
        ScrHintArrow(g, W / 2 + 50 * s, H - 100 * s);
    }
}

void CloseFullView(Game& g, ObjHand& h) {
    if (h.depth != 0) return;
    h.depth = HandDepthNormal;
    ScrHandLayout(g, h);
}

// After a press every hand but the kept one goes Idle with its cards; a full view of it closes.
void OtherHandsIdle(Game& g, rt::InstId kept) {
    for (ObjHand* h : g.All<ObjHand>()) {
        if (h->id == kept) continue;
        if (h->State != CardState::Idle) ScrSelectHandCards(g, h->id, CardState::Idle);
        h->blend = rt::Black;
        CloseFullView(g, *h);
    }
    for (ObjHandCard* c : g.All<ObjHandCard>()) {
        if (c->MyHand == kept) continue;
        c->State = CardState::Idle;
        c->blend = rt::White;
    }
    ScrGuiDrawEnable(g, 1);
}

// Carried things follow the finger: the offset of the screen-layer image and each carried
// thing's own position.
void FollowPointer(Game& g, double rx, double ry) {
    ScrCarryFollow(g, rx, ry);
    bool any = false;
    for (const ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (c->State == CardState::Carried) any = true;
    if (any)
        for (ObjIconParent* i : g.All<ObjIconParent>()) g.Destroy(*i);
}

void HoldCarry(Game& g, ObjGuiLayerEnd& end, double rx, double ry) {
    ScrDestroyCardTweens(g);
    FollowPointer(g, rx, ry);
    rt::Instance* focus = g.Find<rt::Instance>(end.FocusObj);
    if (!focus) return;
    if (const ObjCard* card = g.Find<ObjCard>(end.FocusObj))
        ScrSelectDeckHover(g, *focus, card->MyDeck, rx, ry);
    else
        ScrSelectCardHover(g, rt::None, rx, ry);
    ScrSelectDeleteHover(g, rx, ry);
}

// Lifts every selected card and deck off the table and carries them, led by `lead`.
void LiftSelection(Game& g, ObjCardDeckParent& lead, double rx, double ry) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (IsSelection(c->State)) ScrSelectCardMove(g, *c, 0);
    ScrSelectGuiSurface(g, lead);
    if (ObjGuiLayerEnd* end = g.Find<ObjGuiLayerEnd>(g.MouseSelect)) HoldCarry(g, *end, rx, ry);
}

void HoldTable(Game& g, ObjTable& table, std::array<double, 2> MousePos, double rx, double ry) {
    ScrDestroyCardTweens(g);
    // The view stays; the cached table image is shifted so that the press point's table
    // spot stays under the finger, except that the table point under the screen centre
    // may not leave the table.
    const auto A = ScrGetViewPos(g, g.InitX, g.InitY);
    const auto& B = MousePos;
    rt::View moved = g.TableView;
    moved.x -= B[0] - A[0];
    moved.y -= B[1] - A[1];
    const double cx = moved.CentreX(), cy = moved.CentreY();
    const double dx = std::clamp(cx, 0.0, g.TableW) - cx, dy = std::clamp(cy, 0.0, g.TableH) - cy;
    const double s = g.WinW / moved.w, a = moved.angle * DegToRad;
    const double kx = s * (dx * std::cos(a) + dy * std::sin(a));
    const double ky = s * (dy * std::cos(a) - dx * std::sin(a));
    const double zx = (rx - g.InitX) - kx, zy = (ry - g.InitY) - ky;
    const bool still = std::abs(zx - g.ZoomX) < StillStep && std::abs(zy - g.ZoomY) < StillStep;
    g.ZoomX = zx;
    g.ZoomY = zy;
    if (still) {
        ++g.SelectTimer;
        if (g.SelectTimer == Game::Frames(StillTableSeconds)) {
            // Held still: commit the pan so far and start again under the finger (a table
            // that never moved clears the selection on that release).
            ScrMouseEvent(g, PointerLift);
            ScrMouseEvent(g, PointerPress);
        }
        return;
    }
    table.State = TableMoving;
    g.SelectTimer = 0;
    for (ObjIconParent* i : g.All<ObjIconParent>()) g.Destroy(*i);
}

void HoldCard(Game& g, ObjCard& card, std::array<double, 2> MousePos, double rx, double ry) {
    if (ScrSelectCardLong(g, MousePos, rx, ry) == 1) return;
    if ((card.State == CardState::Pressed || card.State == CardState::Selected) &&
        BeyondDrag(g, rx, ry))
        LiftSelection(g, card, rx, ry);
}

void HoldDeck(Game& g, ObjDeck& deck, std::array<double, 2> MousePos, double rx, double ry) {
    const bool mayMove = ScrDeckMayMove(g);
    if (mayMove && ScrSelectCardLong(g, MousePos, rx, ry) == 1) return;
    if (!BeyondDrag(g, rx, ry)) return;
    if (deck.State == CardState::PressedWhole || deck.State == CardState::SelectedWhole) {
        if (mayMove)
            LiftSelection(g, deck, rx, ry);
        else
            // From the next frame the drag pulls cards off it instead, from its top card.
            ScrSelectCard(g, deck, CardState::Selected);
    } else if (deck.State == CardState::Pressed || deck.State == CardState::Selected) {
        if (deck.Size() == 0 && !mayMove) return;
        ScrGetCardsFromDeck(g, deck);
        if (ObjGuiLayerEnd* end = g.Find<ObjGuiLayerEnd>(g.MouseSelect)) HoldCarry(g, *end, rx, ry);
    }
}

void HoldHandCard(Game& g, ObjHandCard& card, std::array<double, 2> MousePos, double rx,
                  double ry) {
    if (ScrSelectCardLong(g, MousePos, rx, ry) == 1) return;
    if (card.State != CardState::Pressed && card.State != CardState::Selected) return;
    if (!BeyondDrag(g, rx, ry)) return;
    ObjHand* hand = g.Find<ObjHand>(card.MyHand);
    if (hand && ScrHandSwipe(g, *hand, rx, ry)) return;
    if (hand) hand->State = CardState::Idle;
    if (g.MouseSelect != card.id || !hand ||
        (g.NetType == NetRole::Client && hand->HandNumber != g.MyHand)) {
        // Another player's hand: a client cannot take its cards.
        if (hand) CloseFullView(g, *hand);
        return;
    }
    const rt::InstId pressed = card.id;
    ObjCard* lead = nullptr;
    const std::vector<rt::InstId> list = hand->CardList.Items();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        ObjHandCard* c = g.Find<ObjHandCard>(list[static_cast<size_t>(i)]);
        if (!c || (c->State != CardState::Pressed && c->State != CardState::Selected)) continue;
        const bool isPressed = c->id == pressed;
        ObjCard* made = ScrHandCard2Table(g, *c, CardState::Carried);
        if (made && isPressed) lead = made;
    }
    CloseFullView(g, *hand);
    if (!lead) return;
    ScrSelectGuiSurface(g, *lead);
    if (ObjGuiLayerEnd* end = g.Find<ObjGuiLayerEnd>(g.MouseSelect)) HoldCarry(g, *end, rx, ry);
}

// The growth that tells the long press is in force: a card or deck grows at its screen pose
// from the table's screen scale to 1.2 times it; a hand card from its scale to 1.4 times.
void LongPressGrowth(Game& g, rt::InstId target) {
    const int bg = ScrCardSprites(g).SprCardBackBg;
    if (ObjHandCard* hc = g.Find<ObjHandCard>(target)) {
        const double s = hc->xscale;
        ScrSetTween(g, *hc, bg, rt::EaseKind::QuartIn, Game::Frames(0.2),
                    {{TweenProp::Scale, s, 1.4 * s}});
        return;
    }
    ObjCardDeckParent* c = g.Find<ObjCardDeckParent>(target);
    if (!c) return;
    // For the animation only the thing takes its screen look.
    ScreenPose pose(g, *c);
    const double s = c->xscale;
    ScrSetTween(g, *c, bg, rt::EaseKind::QuartIn, Game::Frames(0.1),
                {{TweenProp::Scale, s, 1.2 * s}});
}

}  // namespace

double ScrAngleDiff(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

bool ScrDeckMayMove(const Game& g) {
    if (g.NetType != NetRole::Client || g.Setting("TableLock") != 1) return true;
    const int row = ScrPermissionRow(g);
    return row < 0 || g.PGrid.Get(PCol::Deal, row).Number() != 0;
}

bool ScrHandSwipe(Game& g, const ObjHand& hand, double RawX, double RawY) {
    const double dir = std::atan2(-(RawY - g.InitY), RawX - g.InitX) * RadToDeg;
    const double diff = ScrAngleDiff(dir, hand.angle + 90);
    if (!AnyHandOffScreen(g) || std::abs(diff) < 60 || std::abs(diff) > 130) return false;
    g.HandsPos += diff > 0 ? 1 : -1;
    g.MouseSelect = rt::None;
    ScrHandsArrange(g);
    return true;
}

void ScrSelectCard(Game& g, ObjCardHandParent& self, int NewState) {
    bool changed = self.State != NewState || self.blend != g.SelectCol;
    self.State = NewState;
    self.blend = g.SelectCol;
    changed = self.ChooseTopOnly() || changed;
    // Asked again every frame of a long press: only a change costs a redraw.
    if (!changed) return;
    if (self.OnScreenLayer())
        ScrGuiDrawEnable(g, 1);
    else
        g.TableRedraw = true;
}

int ScrSelectCardLong(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    ++g.SelectTimer;
    const int Time = Game::Frames(LongPressSeconds);
    if (g.SelectTimer < Time) return 0;

    bool fullView = false;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->depth == 0) fullView = true;
    std::vector<ObjCardHandParent*> chosen;
    if (!fullView) {
        std::vector<rt::Instance*> cards;
        for (ObjCard* c : g.All<ObjCard>())
            if (c->State != CardState::Carried) cards.push_back(c);
        if (rt::Instance* c = ScrInsPosAmong(g, cards, MousePos[0], MousePos[1], 1, rt::None, 1))
            chosen.push_back(static_cast<ObjCard*>(c));
        for (ObjDeck* d : g.All<ObjDeck>())
            if (d->State != CardState::Carried &&
                ScrInstanceContains(g, *d, MousePos[0], MousePos[1], 1, 1))
                ScrSelectCard(g, *d, CardState::PressedWhole);
    }
    if (ObjHandCard* hc = ScrInsPos<ObjHandCard>(g, MouseRawX, MouseRawY, 1, rt::None, 1))
        chosen.push_back(hc);
    for (ObjCardHandParent* c : chosen)
        ScrSelectCard(g, *c, c->id == g.MouseSelect ? CardState::Pressed : CardState::Selected);

    if (g.SelectTimer == Time) {
        g.P.PlaySound("SndButton");
        LongPressGrowth(g, g.MouseSelect);
    }
    return 1;
}

// ---- each kind's press and hold ----

bool ObjTable::OnPress(Game& g, const rt::PointerAt& p, rt::InstId&) {
    NamesFadeIn(g);
    if (State == TableAtRest) {
        g.InitX = p.x;
        g.InitY = p.y;
        g.ZoomX = g.ZoomY = 0;
        State = TablePressed;
        // The outer image fills in around the table image while it moves.
        ScrOuterViewSetUp(g);
    }
    return true;
}

void ObjTable::OnHold(Game& g, const rt::PointerAt& p) {
    HoldTable(g, *this, p.table, p.x, p.y);
}

void ObjGuiLayerEnd::OnHold(Game& g, const rt::PointerAt& p) {
    if (State == LayerCarrying) HoldCarry(g, *this, p.x, p.y);
}

bool ObjCardDeckParent::OnPress(Game& g, const rt::PointerAt& p, rt::InstId&) {
    NamesFadeIn(g);
    g.InitX = p.x;
    g.InitY = p.y;
    if (State == CardState::Idle) State = CardState::Pressed;
    return true;
}

namespace {

// A carried card or deck follows the finger (true); one at rest is the card's or deck's own.
bool FollowIfCarried(Game& g, const ObjCardDeckParent& c, const rt::PointerAt& p) {
    if (c.State != CardState::Carried) return false;
    FollowPointer(g, p.x, p.y);
    g.SelectTimer = 0;
    return true;
}

}  // namespace

void ObjCard::OnHold(Game& g, const rt::PointerAt& p) {
    if (!FollowIfCarried(g, *this, p)) HoldCard(g, *this, p.table, p.x, p.y);
}

void ObjDeck::OnHold(Game& g, const rt::PointerAt& p) {
    if (!FollowIfCarried(g, *this, p)) HoldDeck(g, *this, p.table, p.x, p.y);
}

bool ObjHand::OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept) {
    TableIdle(g);
    g.InitX = p.x;
    g.InitY = p.y;
    if (State == CardState::PressedWhole) {
        // A second tap on an active hand turns it off.
        ScrSelectHandCards(g, id, CardState::Idle);
    } else if (State == CardState::Idle) {
        for (ObjHand* h : g.All<ObjHand>()) ScrSelectHandCards(g, h->id, CardState::Idle);
        ScrSelectHandCards(g, id, CardState::PressedWhole);
    }
    Kept = id;
    SwipeHint(g, false);
    return true;
}

void ObjHand::OnHold(Game& g, const rt::PointerAt& p) {
    if (BeyondDrag(g, p.x, p.y)) ScrHandSwipe(g, *this, p.x, p.y);
}

bool ObjHandCard::OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept) {
    TableIdle(g);
    g.InitX = p.x;
    g.InitY = p.y;
    if (State == CardState::Idle) {
        for (ObjHand* h : g.All<ObjHand>()) ScrSelectHandCards(g, h->id, CardState::Idle);
        ScrSelectHandCards(g, MyHand, CardState::PressedWhole);
        State = CardState::Pressed;
    } else if (State == CardState::PressedWhole) {
        State = CardState::Pressed;
    }
    Kept = MyHand;
    SwipeHint(g, true);
    return true;
}

void ObjHandCard::OnHold(Game& g, const rt::PointerAt& p) {
    HoldHandCard(g, *this, p.table, p.x, p.y);
}

void ScrMousePress(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    ScrSelectObject(g, MousePos, MouseRawX, MouseRawY);
    rt::InstId kept = rt::None;
    rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect);
    const rt::PointerAt at{MousePos, MouseRawX, MouseRawY};
    if (!sel || !ScrPressOn(g, *sel, at, kept)) {
        // Buttons and menus act on their own release.
        g.InitX = MouseRawX;
        g.InitY = MouseRawY;
    }
    OtherHandsIdle(g, kept);
}

void ScrMouseHold(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    if (rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect))
        ScrHoldOn(g, *sel, rt::PointerAt{MousePos, MouseRawX, MouseRawY});
}
