#include "input/Release.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/Talk.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Delete.h"
#include "input/Deselect.h"
#include "input/Icons.h"
#include "input/Pointer.h"
#include "input/Press.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

void Untint(ObjCardHandParent& c) {
    c.State = CardState::Idle;
    c.blend = rt::White;
}

// Every deck selected by a tap is selected as a whole: a drag then moves it.
void SelectedDecksWhole(Game& g) {
    for (ObjDeck* d : g.All<ObjDeck>())
        if (d->State == CardState::Selected) d->State = CardState::SelectedWhole;
}

void ReleaseTable(Game& g, ObjTable& table, double rx, double ry) {
    ScrCommitPan(g, rx, ry);
    g.ZoomX = g.ZoomY = 0;
    g.TableRedraw = true;
    if (table.State == TablePressed) {
        // A tap (or a still hold) on the bare table clears the whole selection.
        for (ObjCardHandParent* c : g.All<ObjCardHandParent>())
            if (c->State != CardState::Carried) Untint(*c);
    }
    table.State = TableAtRest;
}

// Asks whether the things dropped on the trash target are to be deleted; they stay
// carried until the answer.
void ReleaseOnTrash(Game& g, ObjDelete& trash) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (c->State == CardState::Carried) trash.CardList.Add(c->id);
    if (trash.CardList.Size() == 0) {
        trash.blend = rt::White;
        return;
    }
    ScrDefineDeleteScripts(g);
    ScrPopUp(g, PopupKind::Question, rt::Value(trash.id), rt::Value(DeleteYesScript),
             rt::Value(DeleteNoScript), rt::Value(-1),
             trash.CardList.Size() == 1 ? DeleteOneText : DeleteManyText);
}

void ReleaseCarry(Game& g, ObjGuiLayerEnd& end, double rx, double ry) {
    g.P.PlaySound("SndSelect");
    std::vector<ObjCardDeckParent*> carried;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Carried) continue;
        c->x = c->InitX + (rx - g.InitX);
        c->y = c->InitY + (ry - g.InitY);
        carried.push_back(c);
    }

    const SnapTarget snap = ScrSnapSearch(g);
    if (snap.Target) {
        ObjCard& lead = *snap.Lead;
        const double sx = lead.x, sy = lead.y;
        const CarriedOnTable on = ScrCarriedOnTable(g, lead);
        const double a = on.angle;
        const auto q = ScrSnapPlace(g, *snap.Target, on.x, on.y, snap.Best);
        if (snap.Best < SnapExact)
            snap.Target->alarm[CardTimerStacked] = Game::Frames(StackNoticeSeconds);
        // The whole group moves with its lead and keeps its shape; those lying as the lead
        // does turn with it onto the target.
        for (ObjCardDeckParent* c : carried) {
            c->x += q[0] - sx;
            c->y += q[1] - sy;
            if (std::abs(ScrAngleDiff(ScrCarriedOnTable(g, *c).angle, a)) < 1e-9)
                c->angle = ScrCarriedAngle(g, snap.Target->angle);
        }
    }

    // With the offsets gone, the screen layer shows the carried things at their pick-up
    // pose: that is now where they were dropped, which is where they wait for the delete
    // question's answer.
    for (ObjCardDeckParent* c : carried) {
        c->InitX = c->x;
        c->InitY = c->y;
    }
    g.ZoomX = g.ZoomY = 0;
    ScrGuiDrawEnable(g, 1);
    end.State = LayerAtRest;

    if (ObjDelete* trash = g.First<ObjDelete>(); trash && trash->blend == g.SelectCol)
        ReleaseOnTrash(g, *trash);
}

void ReleaseCard(Game& g, ObjCard& card) {
    if (card.State == CardState::Pressed) {
        ScrSelectCard(g, card, CardState::Selected);
        g.P.PlaySound("SndSelect");
        SelectedDecksWhole(g);
    } else if (card.State == CardState::Selected) {
        // A tap on a selected card lets go of it alone.
        g.P.PlaySound("SndSelect");
        Untint(card);
    }
    g.TableRedraw = true;
}

void ReleaseDeck(Game& g, ObjDeck& deck) {
    if (deck.State == CardState::Pressed || deck.State == CardState::PressedWhole) {
        ScrSelectCard(g, deck, CardState::SelectedWhole);
        g.P.PlaySound("SndSelect");
        SelectedDecksWhole(g);
    } else if (deck.State == CardState::Selected || deck.State == CardState::SelectedWhole) {
        g.P.PlaySound("SndSelect");
        Untint(deck);
    }
    g.TableRedraw = true;
}

void ReleaseHand(Game& g, ObjHand& hand) {
    // The hand stays PressedWhole from its press, so its icons show.
    g.P.PlaySound("SndSelect");
    ScrHandLayout(g, hand);
}

void ReleaseHandCard(Game& g, ObjHandCard& card) {
    switch (card.State) {
        case CardState::Idle:
            if (ObjHand* hand = g.Find<ObjHand>(card.MyHand)) ScrHandLayout(g, *hand);
            card.blend = rt::White;
            break;
        case CardState::Pressed:
            card.State = CardState::Selected;
            card.blend = g.SelectCol;
            break;
        case CardState::Selected:
            // Back to a card of the active hand that is not selected.
            card.State = CardState::PressedWhole;
            card.blend = rt::White;
            break;
        default:
            break;
    }
    ScrGuiDrawEnable(g, 1);
    g.P.PlaySound("SndSelect");
}

}  // namespace

bool ScrSnapAngleMatch(double a, double b) {
    const double d = std::abs(ScrAngleDiff(a, b));
    return d < SnapAngleNear || d > SnapAngleFar;
}

SnapTarget ScrSnapSearch(Game& g) {
    SnapTarget out;
    std::vector<ObjCard*> lying;
    for (ObjCard* t : g.All<ObjCard>())
        if (t->State != CardState::Carried) lying.push_back(t);
    for (ObjCard* lead : g.All<ObjCard>()) {
        if (lead->State != CardState::Carried) continue;
        const CarriedOnTable on = ScrCarriedOnTable(g, *lead);
        const std::array<double, 2> p{on.x, on.y};
        const double a = on.angle;
        bool bounded = false;
        int bound = 0;
        // A later candidate must be nearer than every match so far, and above the earlier
        // match of the same lead.
        for (ObjCard* t : lying) {
            const double dist = std::hypot(p[0] - t->x, p[1] - t->y);
            if (dist >= out.Best || !ScrSnapAngleMatch(t->angle, a)) continue;
            if (bounded && t->depth >= bound) continue;
            out.Target = t;
            out.Lead = lead;
            out.Best = dist;
            bounded = true;
            bound = t->depth;
        }
    }
    return out;
}

std::array<double, 2> ScrSnapPlace(Game& g, const ObjCard& Target, double px, double py,
                                   double Best) {
    if (Best < SnapExact) return ScrGetWinPos(g, Target.x, Target.y);
    // The side of the target the card was dropped on, along the target's vertical axis; on
    // its horizontal axis exactly, along the target's own direction.
    const double toDrop = std::atan2(-(py - Target.y), px - Target.x) / DegToRad;
    const double diff = ScrAngleDiff(toDrop, Target.angle);
    const double s = (diff > 0) - (diff < 0);
    const double dir = (Target.angle - s * 90) * DegToRad;
    return ScrGetWinPos(g, Target.x + SnapCascade * std::cos(dir),
                        Target.y - SnapCascade * std::sin(dir));
}

void ScrCommitPan(Game& g, double RawX, double RawY) {
    const auto A = ScrGetViewPos(g, g.InitX, g.InitY);
    const auto B = ScrGetViewPos(g, RawX, RawY);
    g.TableView.x -= B[0] - A[0];
    g.TableView.y -= B[1] - A[1];
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    g.TableView.x += std::clamp(cx, 0.0, g.TableW) - cx;
    g.TableView.y += std::clamp(cy, 0.0, g.TableH) - cy;
}

// ---- each kind's release ----

bool ObjTable::OnRelease(Game& g, const rt::PointerAt& p, int&) {
    ReleaseTable(g, *this, p.x, p.y);
    return true;
}

bool ObjGuiLayerEnd::OnRelease(Game& g, const rt::PointerAt& p, int&) {
    if (State == LayerCarrying) ReleaseCarry(g, *this, p.x, p.y);
    return true;
}

bool ObjCard::OnRelease(Game& g, const rt::PointerAt&, int&) {
    ReleaseCard(g, *this);
    return true;
}

bool ObjDeck::OnRelease(Game& g, const rt::PointerAt&, int&) {
    ReleaseDeck(g, *this);
    return true;
}

bool ObjHand::OnRelease(Game& g, const rt::PointerAt&, int&) {
    ReleaseHand(g, *this);
    return true;
}

bool ObjHandCard::OnRelease(Game& g, const rt::PointerAt&, int& HandleHand) {
    // A full view of the hand stays open while its cards are tapped.
    HandleHand = 0;
    ReleaseHandCard(g, *this);
    return true;
}

void ScrMouseRelease(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    int HandleHand = 1;
    bool keepChoices = false;
    if (rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect))
        ScrReleaseOn(g, *sel, rt::PointerAt{MousePos, MouseRawX, MouseRawY}, HandleHand);
    else if (!ScrSortChoiceRelease(g, MouseRawX, MouseRawY))
        keepChoices = ScrSortChoicesTapped(g, MouseRawX, MouseRawY);
    ScrMouseReleaseEnd(g, HandleHand, keepChoices);
}

void ScrMouseReleaseEnd(Game& g, int HandleHand, bool KeepIcons) {
    // The trash target goes, unless a delete question waits on it: then what was dropped on
    // it stays carried until the answer.
    ObjDelete* trash = g.First<ObjDelete>();
    const bool asking = trash && trash->blend != rt::White && trash->CardList.Size() > 0;
    if (trash && !asking) ScrTweenFinish(g, *trash);
    if (!asking) ScrDeselectAllCards(g);
    if (!KeepIcons) ScrIconsCardCreate(g);
    // A scroll made the menu inactive; it can be pressed again.
    g.Up.MenuReady(g);
    if (HandleHand == 1)
        for (ObjHand* h : g.All<ObjHand>())
            if (h->depth == 0) {
                h->depth = HandDepthNormal;
                ScrHandLayout(g, *h);
            }
    ScrSaveTableWhenDue(g);

    g.MouseSelect = rt::None;
    g.SelectTimer = 0;
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}
