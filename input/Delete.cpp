/*
 * Runs the trash target in the window's lower right corner and the answers to the delete question.
 * ScrCreateDelete makes a target when there is none; Create slides it in through ScrSetTween, and
 * Destroy leaves a copy that slides out. The ids in CardList wait for the answer. The yes script
 * hands the target to ScrDelete, which turns the waiting things into moves and destroys it, while
 * the no script first brings carried things back inside the window.
 */
#include "input/Delete.h"

#include <array>
#include <string>

#include "game/Dump.h"
#include "game/Talk.h"
#include "game/View.h"
#include "input/Carry.h"
#include "input/Deselect.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/Move.h"

namespace {

double SpriteHalf(const Game& g, int spr, bool wide) {
    // Without a sprite the size counts as 0, so places and heights can still be computed.
    if (spr < 0) return 0;
    return (wide ? g.SpriteW(spr) : g.SpriteH(spr)) / 2;
}

double Height(const Game& g, const ObjDelete& d) {
    return 2 * SpriteHalf(g, d.sprite, false) * d.yscale;
}

// The copy that slides out below the screen after the target has gone. It belongs to no
// object, so nothing waits for it and it plays no sound.
void SlideOut(Game& g, const ObjDelete& d) {
    ObjTween& p = g.Create<ObjTween>(d.x, d.y);
    ScrCopyLook(p, d);
    // With no object behind it, the proxy has no count to lower when it ends. Its TweenNum stays
    // 0, so Step does not queue it.
    p.MyObj = rt::None;
    p.ObjType = typeid(ObjDelete);
    p.TableImage = false;
    const rt::InstId pid = p.id;
    // Started without a pause and kept out of TweenList, so it needs no ScrEngageTween, which
    // would play the card sound here.
    g.Tween.Play(
        pid,
        [&g, pid](double v) {
            ObjTween* q = g.Find<ObjTween>(pid);
            if (!q) return false;
            q->y = v;
            return true;
        },
        d.y, g.WinH + Height(g, d), Game::Frames(DeleteSlideSeconds), rt::EaseKind::CubicInOut,
        rt::TweenMode::Once,
        [&g, pid] {
            if (rt::Instance* q = g.Find<rt::Instance>(pid)) ScrTweenFinish(g, *q);
        });
    ScrGuiDrawEnable(g, 1);
}

// What waits for the delete question lies over the trash target in the corner, partly off
// the window. Before "No" puts it down, each thing is moved in just enough that it lies
// wholly inside the window at the angle it will land at.
void BringCarriedInside(Game& g) {
    const double W = g.WinW, H = g.WinH;
    auto shift = [](double lo, double hi, double room) {
        // Too large to fit: centred, with the same overhang on both sides. From -10 to 130 in a
        // room of 100 the shift is -10, giving -20 to 120.
        if (hi - lo >= room) return (room - hi - lo) / 2;
        if (lo < 0) return -lo;
        // From 90 to 130 in a room of 100 the shift is -30, which puts the far edge exactly at
        // 100.
        return hi > room ? room - hi : 0.0;
    };
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Carried) continue;
        const double angle = c->angle;
        // The landing angle is snapped in table terms and turned back into the window's. It is set
        // just for the measurement; the shown angle returns right after.
        c->angle = ScrCarriedAngle(g, ScrAngleGrid(ScrCarriedOnTable(g, *c).angle));
        const std::array<double, 4> box = ScrOutlineBox(g, *c, 1);
        c->angle = angle;
        const double dx = shift(box[0], box[2], W), dy = shift(box[1], box[3], H);
        c->x += dx;
        c->y += dy;
        // The pick-up place moves along, because ScrCarryFollow and ScrCarryTurnAbout start from
        // it and would otherwise undo the shift.
        c->InitX += dx;
        c->InitY += dy;
    }
}

}  // namespace

void ObjDelete::Create(Game& g) {
    for (const ObjDelete* other : g.All<ObjDelete>())
        if (other != this) {
            // A second target ends itself before it gets an image, a place or a slide.
            g.Destroy(*this);
            return;
        }
    sprite = g.SpriteIndex("SprDelete");
    xscale = yscale = DeleteScale * g.GuiScale;
    depth = -9000;
    // The place depends on the sprite and scales set above, and the slide below ends at the y set
    // here, so the order matters.
    ScrDeletePlace(g, *this, g.WinW, g.WinH);
    Shown = true;
    ScrSetTween(g, *this, NoSprBg, rt::EaseKind::QuartIn, Game::Frames(DeleteSlideSeconds),
                {{TweenProp::Y, g.WinH + Height(g, *this), y}});
}

void ObjDelete::Step(Game& g) {
    if (TweenCount == 0) return;
    // During the slide in the proxy is what is seen, so the target's tint has to be passed on to
    // it.
    for (ObjTween* p : ScrTweensOf(g, id)) p->blend = blend;
}

void ObjDelete::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

void ObjDelete::Destroy(Game& g) {
    ScrDestroyMyTweens(g, *this);
    // Its y already holds the resting place, so a target that goes while still sliding in leaves
    // from there.
    if (Shown && visible) SlideOut(g, *this);
    Shown = false;
    CardList.Clear();
}

void ObjDelete::Reorient(Game& g, int w, int h) {
    // A slide under way would go on to the y of the old window size, so it is ended before the new
    // place is set.
    ScrDestroyMyTweens(g, *this);
    ScrDeletePlace(g, *this, w, h);
}

void ObjDelete::Describe(std::string& out) const {
    ScrDumpField(out, "waiting", CardList.Size());
    ScrDumpField(out, "tinted", blend == rt::White ? 0 : 1);
}

void ScrCreateDelete(Game& g) {
    if (!g.First<ObjDelete>()) g.Create<ObjDelete>(0, 0);
}

void ScrDeletePlace(Game& g, ObjDelete& d, double w, double h) {
    const double hw = SpriteHalf(g, d.sprite, true) * d.xscale;
    const double hh = SpriteHalf(g, d.sprite, false) * d.yscale;
    // With w = 1000, a margin of 10 and a half width of 40, x becomes 950.
    d.x = w - DeleteMargin - hw;
    d.y = h - DeleteMargin - hh;
}

void ScrDelete(Game& g, ObjDelete& self) {
    // Each id is tried as a card, then as a deck; one that is neither any longer is skipped.
    for (rt::InstId id : self.CardList) {
        if (const ObjCard* c = g.Find<ObjCard>(id))
            ScrApplyMove(g, ScrCardMove(*c, CardGone));
        else if (const ObjDeck* d = g.Find<ObjDeck>(id))
            ScrApplyMove(g, MoveDeck{d->id, 1, rt::None, d->CardList.Items()});
    }
    self.CardList.Clear();
    g.TableRedraw = true;
    g.Destroy(self);
}

void ScrDefineDeleteScripts(Game& g) {
    ScrPopupScript(g, DeleteYesScript, [](Game& gg, rt::Instance& self, const rt::Value&) {
        // The target is looked up again by type; if it is gone, nothing is deleted.
        if (ObjDelete* trash = gg.Find<ObjDelete>(self.id)) ScrDelete(gg, *trash);
    });
    ScrPopupScript(g, DeleteNoScript, [](Game& gg, rt::Instance& self, const rt::Value&) {
        // Has to run while the things are still Carried, the one state BringCarriedInside acts on.
        BringCarriedInside(gg);
        ScrTweenFinish(gg, self);
    });
}
