#include "table/HandCards.h"

#include <algorithm>
#include <cmath>

#include "game/Tween.h"
#include "game/View.h"
#include "table/Move.h"
#include "table/NameLabel.h"

namespace {

// A move of a hand card from its previous pose into the place it has just been given. The
// proxy flies with the card's back, or with a blank face when its hand shows faces.
void AnimateIntoPlace(Game& g, ObjHandCard& c, double px, double py, double pa) {
    const Game::HandSprites& s = ScrHandSprites(g);
    c.sprite = s.SprCardBack;
    c.frame = 0;
    ScrSetTween(
        g, c, s.SprCardBackBg, rt::EaseKind::QuartIn, Game::Frames(0.4),
        {{TweenProp::X, px, c.x}, {TweenProp::Y, py, c.y}, {TweenProp::Angle, pa, c.angle}});
}

// The hand card's drawn size in pixels.
void CardSize(Game& g, double& w, double& h) {
    const int blank = ScrHandSprites(g).SprCardBlank;
    const double s = g.GuiScale * 2;
    w = blank >= 0 ? g.SpriteW(blank) * s : 0;
    h = blank >= 0 ? g.SpriteH(blank) * s : 0;
}

// The hand's label, half its height inside the hand's edge, turned with the hand.
void PlaceLabel(Game& g, ObjHand& self) {
    ObjName* label = g.Find<ObjName>(self.MyNameObj);
    if (!label) return;
    const double h =
        label->sprite >= 0 ? g.SpriteH(label->sprite) * std::abs(label->yscale) : label->TextH;
    const int a = static_cast<int>(std::lround(self.angle)) % 360;
    label->angle = self.angle;
    label->x = self.x;
    label->y = self.y;
    if (a == 90)
        label->x = self.x - h / 2;
    else if (a == 180)
        label->y = self.y + h / 2;
    else if (a == 270)
        label->x = self.x + h / 2;
    else
        label->y = self.y - h / 2;
    label->alarm[0] = 1;
}

}  // namespace

const Game::HandSprites& ScrHandSprites(Game& g) {
    Game::HandSprites& s = g.HandSpr;
    if (!s.Ready) {
        s.SprHand = g.SpriteIndex("SprHand");
        s.SprCardFaces = g.SpriteIndex("SprCardFaces");
        s.SprCardBack = g.SpriteIndex("SprCardBack");
        s.SprCardBackBg = g.SpriteIndex("SprCardBackBg");
        s.SprCardBlank = g.SpriteIndex("SprCardBlank");
        s.Ready = true;
    }
    return s;
}

HandCardPose ScrFanPose(int i, int n, double hx, double hy, double ha,
                        const std::array<double, 4>& L, double RowRise) {
    // Every row uses the centring of the first: a full row or a short hand is centred, the
    // last partial row of a larger hand starts at the right end like a full row.
    const double M = std::min(n, 6) / 2.0 - 0.5;
    const int k = i / 6;
    const double c = (i % 6) - M;
    const double drop = std::abs(c - 1);
    // The rise goes across the hand, inwards from its edge: along the step of d (L[2], L[3]).
    const double d = std::hypot(L[2], L[3]);
    const double inX = d > 0 ? L[2] / d : 0, inY = d > 0 ? L[3] / d : 0;
    return {hx - c * L[0] + 1.5 * k * L[2] - drop * L[2] + k * RowRise * inX,
            hy - c * L[1] + 1.5 * k * L[3] - drop * L[3] + k * RowRise * inY, ha + 10 * c};
}

double ScrFanRowRise(double h) {
    // The index (rank over suit) ends 0.27 of the card's height below its top; the newer
    // row's tilted edges stand up to a few pixels higher than its own top at the card's
    // corner, so 0.3 h shows the older rows' indices as fully as the front row's own.
    return 0.3 * h;
}

FullViewGrid ScrFullViewGrid(int n, double W, double H, double w, double h, double BackBottom) {
    const double A = 0.05 * W, B = 0.05 * H;
    FullViewGrid grid;
    grid.F = std::max(1, static_cast<int>(std::floor(w > 0 ? 18 * A / w : 1)));
    grid.X = 18 * A / grid.F;
    const int rows = std::max(1, (n + grid.F - 1) / grid.F);
    grid.Y = 15 * B / rows;
    grid.x0 = grid.X / 2 + A;
    grid.y0 = grid.Y / 2 + 3.5 * B;
    if (BackBottom > 0) grid.y0 = std::max(grid.y0, BackBottom + 20 + h / 2);
    return grid;
}

void ScrHandLayout(Game& g, ObjHand& self) {
    g.TableRedraw = true;
    const int n = self.CardList.Size();
    if (!self.visible) {
        // Scrolled off the screen: the cards wait beside the hand, hidden.
        for (int i = 0; i < n; ++i) {
            ObjHandCard* c = g.Find<ObjHandCard>(self.CardList.Get(i, rt::None));
            if (!c) continue;
            c->Facing = self.Facing;
            c->x = self.x - 10 * i;
            c->y = self.y;
            c->angle = 0;
            c->visible = false;
        }
        if (ObjName* label = g.Find<ObjName>(self.MyNameObj)) {
            label->x = self.x;
            label->y = self.y;
            label->angle = 0;
        }
        ScrGuiDrawEnable(g, 1);
        return;
    }
    if (self.depth == 0) {
        ScrFullCardView(g, self);
    } else {
        double w = 0, h = 0;
        CardSize(g, w, h);
        const double rise = ScrFanRowRise(h);
        for (int i = n - 1; i >= 0; --i) {
            ObjHandCard* c = g.Find<ObjHandCard>(self.CardList.Get(i, rt::None));
            if (!c) continue;
            const double px = c->x, py = c->y, pa = c->angle;
            const HandCardPose p = ScrFanPose(i, n, self.x, self.y, self.angle, self.LenDir, rise);
            c->Facing = self.Facing;
            c->visible = true;
            c->depth = i;
            c->x = p.x;
            c->y = p.y;
            c->angle = p.angle;
            if (c->Created == 1) {
                AnimateIntoPlace(g, *c, px, py, pa);
                c->Created = 0;
            }
        }
    }
    PlaceLabel(g, self);
    for (ObjHandCard* c : g.All<ObjHandCard>()) {
        c->State = CardState::Idle;
        c->blend = rt::White;
    }
    ScrGuiDrawEnable(g, 1);
}

void ScrFullCardView(Game& g, ObjHand& self) {
    const int n = self.CardList.Size();
    if (n == 0) return;
    double w = 0, h = 0;
    CardSize(g, w, h);
    // The back button is not built yet: the grid starts below the top margin alone.
    const FullViewGrid grid = ScrFullViewGrid(n, g.WinW, g.WinH, w, h, 0);
    double x = grid.x0, y = grid.y0;
    int placed = 0;
    for (int i = n - 1; i >= 0; --i) {
        ObjHandCard* c = g.Find<ObjHandCard>(self.CardList.Get(i, rt::None));
        if (!c) continue;
        const double px = c->x, py = c->y, pa = c->angle;
        c->x = x;
        c->y = y;
        c->angle = 0;
        c->depth = i;
        c->visible = true;
        c->Facing = self.Facing;
        // Created stays 1, so that closing the view animates the cards back into the fan.
        c->Created = 1;
        AnimateIntoPlace(g, *c, px, py, pa);
        if (++placed % grid.F == 0) {
            x = grid.x0;
            y += grid.Y;
        } else {
            x += grid.X;
        }
    }
}

void ScrSortHandCardsBySuit(Game& g, rt::DsListOf<rt::InstId>& List) {
    rt::DsListOf<rt::InstId> sorted;
    for (int num = 0; num <= 53; ++num)
        for (rt::InstId id : List.Items())
            if (const ObjHandCard* c = g.Find<ObjHandCard>(id); c && c->ImgNum == num)
                sorted.Add(id);
    List = std::move(sorted);
}

void ScrCard2Hand(Game& g, ObjCard& self, ObjHand& Hand) {
    // On a client the move asks the host, whose answer brings the card into the hand.
    MoveCard m = ScrCardMove(self, CardIntoHand);
    m.DestHand = Hand.HandNumber;
    m.IntoHand = Hand.id;
    ScrApplyMove(g, m);
}

ObjCard* ScrHandCardToTable(Game& g, ObjHandCard& self, ObjHand& hand, int State) {
    const int index = hand.CardList.FindIndex(self.id);
    if (index < 0) return nullptr;
    // It lands on top of every other card, where the hand showed it.
    const auto t = ScrGetViewPos(g, self.x, self.y);
    MoveCard m;
    m.Code = CardTaken;
    m.FromHand = hand.id;
    m.FromIndex = index;
    m.HandCard.Id = self.id;
    m.WasImgNum = self.ImgNum;
    m.X = t[0];
    m.Y = t[1];
    m.Angle = self.angle - g.TableView.angle;
    m.Depth = 1;
    m.Raise = 1;
    m.Facing = self.Facing;
    const Move taken = ScrApplyMove(g, m);
    ObjCard* card = g.Find<ObjCard>(std::get<MoveCard>(taken).Self.Id);
    if (card) card->State = State;
    return card;
}

void ScrResetCardOrigin(ObjHandCard& c) {
    c.PrevHand = 0;
    c.PrevListI = -1;
    c.PrevCard = rt::None;
    c.PrevDeck = rt::None;
}

// ---- ObjHandCard ----

void ObjHandCard::Create(Game& g) {
    xscale = yscale = g.GuiScale * 2;
    blend = rt::White;
    ScrGuiDrawEnable(g, 1);
    alarm[0] = 1;
}

void ObjHandCard::Alarm(Game&, int n) {
    if (n != 0) return;
    PrevListI = -1;
    PrevCard = rt::None;
}

void ObjHandCard::Destroy(Game& g) {
    // Leaves its hand, which lays out again one frame later.
    if (ObjHand* hand = g.Find<ObjHand>(MyHand)) {
        hand->CardList.Delete(hand->CardList.FindIndex(id));
        hand->alarm[HandTimerLayout] = 1;
    }
    ScrGuiDrawEnable(g, 1);
}

void ObjHandCard::Reorient(Game& g, int, int) {
    if (ObjHand* hand = g.Find<ObjHand>(MyHand)) hand->alarm[HandTimerLayout] = 1;
}
