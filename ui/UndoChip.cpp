#include "ui/UndoChip.h"

#include <algorithm>

#include "game/Hit.h"
#include "game/View.h"
#include "input/Icons.h"
#include "net/Transport.h"
#include "net/UndoAsk.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Undo.h"
#include "ui/Buttons.h"
#include "ui/Input.h"

namespace {

// Drawn and moved as the menu button is: the same scale, depth and slide from above.
constexpr double ChipScale = 1.5;
constexpr int ChipDepth = -9000;
constexpr double ChipSlideSeconds = 0.8;
constexpr int ChipTimerGo = 0;
// The room the chip keeps from the window's edges, from the menu button and between places.
constexpr double ChipMargin = 10;

int ChipSprite(const Game& g) {
    return g.SpriteIndex("SprUndoChip");
}

double ChipW(const Game& g) {
    const int s = ChipSprite(g);
    return (s >= 0 ? g.SpriteW(s) : 92) * ChipScale * g.GuiScale;
}

double ChipH(const Game& g) {
    const int s = ChipSprite(g);
    return (s >= 0 ? g.SpriteH(s) : 40) * ChipScale * g.GuiScale;
}

using Box = std::array<double, 4>;

bool Meet(const Box& a, const Box& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

Box Around(double x, double y, double w, double h) {
    return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

// The box a hand takes on the screen: its own image and every card shown in it.
Box HandBox(Game& g, const ObjHand& hand) {
    Box b = ScrOutlineBox(g, hand, 0);
    for (rt::InstId id : hand.CardList.Items())
        if (const ObjHandCard* c = g.Find<ObjHandCard>(id); c && c->visible) {
            const Box cb = ScrOutlineBox(g, *c, 1);
            b = {std::min(b[0], cb[0]), std::min(b[1], cb[1]), std::max(b[2], cb[2]),
                 std::max(b[3], cb[3])};
        }
    return b;
}

bool Carrying(const Game& g) {
    for (const ObjCardHandParent* c : g.All<ObjCardHandParent>())
        if (c->State == CardState::Carried) return true;
    return false;
}

void ChipsGo(Game& g) {
    for (ObjUndoChip* c : g.All<ObjUndoChip>()) g.Destroy(*c);
}

}  // namespace

// ---- where the chip stands ----

std::array<double, 2> ScrUndoChipPlace(Game& g, double w, double h) {
    const double cw = ChipW(g), ch = ChipH(g);
    // Below the menu button first, then down the right edge, then down the left edge.
    const int menu = g.SpriteIndex("SprOptions"), msg = g.SpriteIndex("SprMsg");
    const double menuH = (menu >= 0 ? g.SpriteH(menu) : 40) * ChipScale * g.GuiScale;
    const double top = ChipMargin + menuH + ChipMargin + ch / 2;
    std::vector<std::array<double, 2>> places;
    for (double y = top; y + ch / 2 <= h - ChipMargin; y += ch + ChipMargin)
        places.push_back({w - ChipMargin - cw / 2, y});
    for (double y = ChipMargin + ch / 2; y + ch / 2 <= h - ChipMargin; y += ch + ChipMargin)
        places.push_back({ChipMargin + cw / 2, y});
    if (places.empty()) return {w / 2, h / 2};
    std::vector<Box> hands, mine;
    for (const ObjHand* hand : g.All<ObjHand>()) {
        if (!hand->visible) continue;
        hands.push_back(HandBox(g, *hand));
        if (hand->HandNumber == g.MyHand) mine.push_back(hands.back());
    }
    // The message badge in the bottom-left corner, at twice the screen scale.
    const double badgeW = (msg >= 0 ? g.SpriteW(msg) : 48) * 2 * g.GuiScale;
    const double badgeH = (msg >= 0 ? g.SpriteH(msg) : 40) * 2 * g.GuiScale;
    const Box badge{0, h - ChipMargin - badgeH, ChipMargin + badgeW, h};
    auto clearOf = [&](const std::array<double, 2>& p, const std::vector<Box>& boxes) {
        const Box b = Around(p[0], p[1], cw + ChipMargin, ch + ChipMargin);
        if (Meet(b, badge)) return false;
        return std::none_of(boxes.begin(), boxes.end(), [&](const Box& o) { return Meet(b, o); });
    };
    for (const auto& p : places)
        if (clearOf(p, hands)) return p;
    for (const auto& p : places)
        if (clearOf(p, mine)) return p;
    return places.front();
}

// ---- the chip ----

void ObjUndoChip::Create(Game& g) {
    sprite = ChipSprite(g);
    xscale = yscale = ChipScale * g.GuiScale;
    depth = ChipDepth;
    const auto at = ScrUndoChipPlace(g, g.WinW, g.WinH);
    x = at[0];
    y = at[1];
    alarm[ChipTimerGo] = Game::Frames(UndoChipSeconds);
    // It slides down from above the screen as the menu button does (a tween of its own place,
    // not a proxy: what a move's proxies show stays theirs alone).
    const rt::InstId self = id;
    g.Tween.Play(
        self,
        [&g, self](double v) {
            ObjUndoChip* c = g.Find<ObjUndoChip>(self);
            if (!c) return false;
            c->y = v;
            return true;
        },
        ButtonSlideFrom, y, Game::Frames(ChipSlideSeconds), rt::EaseKind::QuartIn);
    ScrGuiDrawEnable(g, 1);
}

void ObjUndoChip::Alarm(Game& g, int n) {
    if (n == ChipTimerGo) g.Destroy(*this);
}

void ObjUndoChip::Destroy(Game& g) {
    g.Tween.StopOwner(id);
    if (g.MouseSelect == id) g.MouseSelect = rt::None;
    ScrGuiDrawEnable(g, 1);
}

void ObjUndoChip::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

void ObjUndoChip::Reorient(Game& g, int w, int h) {
    g.Tween.StopOwner(id);
    const auto at = ScrUndoChipPlace(g, w, h);
    x = at[0];
    y = at[1];
}

std::array<double, 4> ObjUndoChip::Box(const Game& g) const {
    return Around(x, y, ChipW(g), ChipH(g));
}

bool ObjUndoChip::Release(Game& g, const rt::PointerAt& p, int&) {
    g.MouseSelect = rt::None;
    if (ScrInstanceContains(g, *this, p.x, p.y, 1, 0)) {
        g.P.PlaySound("SndButton");
        ScrPressUndo(g, false);
    }
    return true;
}

// ---- the menu button ----

void ObjButtonUndo::Action(Game& g) {
    Pop(g);
    ScrMenuClose(g);
    ScrPressUndo(g, false);
}

void ScrMenuAddUndo(Game& g) {
    if (ScrCanUndo(g)) ScrMenuAdd<ObjButtonUndo>(g);
}

// ---- undo and redo ----

void ScrPressUndo(Game& g, bool Redo) {
    // What is carried is put down by its release first; a text being typed keeps its keys.
    if (g.Room() != RoomTable || Carrying(g) || g.First<ObjInput>()) return;
    ChipsGo(g);
    std::string notice;
    if (g.NetType == NetRole::Client) {
        if (!ScrAskUndo(g, Redo, notice)) ScrUndoNotice(g, notice);
        return;
    }
    if (ScrUndoOwn(g, Redo, notice) != UndoOutcome::Done) {
        ScrUndoNotice(g, notice);
        return;
    }
    // The selection's icons stand by what it is now.
    ScrIconsCardCreate(g);
}

void ScrUndoStep(Game& g) {
    if (g.Room() != RoomTable) return;
    if (g.P.KeyPressed(rt::KeyUndo)) ScrPressUndo(g, false);
    if (g.P.KeyPressed(rt::KeyRedo)) ScrPressUndo(g, true);
    ScrUndoNotice(g, ScrUndoAskStep(g));
    if (ScrMenuIsOpen(g)) {
        ChipsGo(g);
        return;
    }
    const uint64_t made = ScrUndoHistory(g).Made;
    ObjUndoChip* chip = g.First<ObjUndoChip>();
    if (chip && chip->Seen != made) {
        chip->Seen = made;
        chip->alarm[ChipTimerGo] = Game::Frames(UndoChipSeconds);
    } else if (!chip && made != ScrUndoHistory(g).ChipSeen) {
        g.Create<ObjUndoChip>(0, 0).Seen = made;
    }
    ScrUndoHistory(g).ChipSeen = made;
}
