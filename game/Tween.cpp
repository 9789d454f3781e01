#include "game/Tween.h"

#include <algorithm>
#include <cmath>

#include "game/View.h"

namespace {

// The setter of one proxy property; false once the proxy is gone.
rt::Tweens::Apply PropSetter(Game& g, rt::InstId proxy, TweenProp prop) {
    // The proxy is looked up again on each call, so a value that arrives after its end touches no
    // dead object.
    return [&g, proxy, prop](double v) {
        ObjTween* p = g.Find<ObjTween>(proxy);
        if (!p) return false;
        switch (prop) {
            case TweenProp::X:
                p->x = v;
                break;
            case TweenProp::Y:
                p->y = v;
                break;
            case TweenProp::Alpha:
                p->alpha = v;
                break;
            case TweenProp::Angle:
                p->angle = v;
                break;
            case TweenProp::Scale:
                p->xscale = p->yscale = v;
                break;
            case TweenProp::XScale:
                p->xscale = v;
                break;
            case TweenProp::YScale:
                p->yscale = v;
                break;
        }
        return true;
    };
}

// Proxies alive now; drops the ids of proxies that ended without their Destroy event (a
// change of room).
std::vector<ObjTween*> LiveProxies(Game& g) {
    std::vector<ObjTween*> out;
    auto& ids = g.TweenProxies;
    // The erase comes first, so the lookups below find every id and the size of the result is the
    // number that ScrSetTween holds against its limits.
    std::erase_if(ids, [&g](rt::InstId id) { return g.Find<ObjTween>(id) == nullptr; });
    out.reserve(ids.size());
    for (rt::InstId id : ids) out.push_back(g.Find<ObjTween>(id));
    return out;
}

}  // namespace

// ---- the proxy ----

void ObjTween::Create(Game& g) {
    g.TweenProxies.push_back(id);
}

// Timer 0 is the start signal. While the proxy is still hidden the timer is set again for one
// frame, so it polls until Step makes the proxy visible.
void ObjTween::Alarm(Game& g, int n) {
    if (n != 0) return;
    // A hidden proxy waits for its turn in its object's queue.
    if (visible)
        ScrEngageTween(g, *this);
    else
        alarm[0] = 1;
}

void ObjTween::Step(Game& g) {
    if (TweenNum <= 1) {
        // Places 0 and 1 wait for no other move, so a proxy that was only staggered turns visible
        // here while its timer still runs.
        if (!visible) {
            visible = true;
            ScrGuiDrawEnable(g, 1);
        }
        return;
    }
    const std::vector<ObjTween*> mine = ScrTweensOf(g, MyObj);
    // The first proxy that finds no number 1 shifts the whole queue: 2 and 3 become 1 and 2. The
    // Step of the other proxy then meets a number 1 and stops, so the queue moves up one place,
    // not two.
    if (std::any_of(mine.begin(), mine.end(), [](ObjTween* p) { return p->TweenNum == 1; })) return;
    // The move that played first has ended: every later one moves up a place.
    for (ObjTween* p : mine) {
        --p->TweenNum;
        if (p->TweenNum < 2 && !p->visible) {
            p->visible = true;
            ScrGuiDrawEnable(g, 1);
        }
    }
}

void ObjTween::DrawLook(Game& g) const {
    if (SprBg != NoSprBg)
        g.DrawSprite(SprBg, SprBgFrame, x, y, xscale, yscale, angle, blend, alpha);
    if (sprite >= 0)
        g.DrawSprite(sprite, static_cast<int>(frame), x, y, xscale, yscale, angle, blend, alpha);
}

void ObjTween::DrawScreen(Game& g) {
    // With GuiDraw at 0 the cached image is kept, so there is nothing to draw into it.
    if (Waiting() && g.GuiDraw != 0) DrawLook(g);
}

void ObjTween::DrawTop(Game& g) {
    if (!Waiting()) DrawLook(g);
}

void ObjTween::Destroy(Game& g) {
    g.Tween.StopOwner(id);
    TweenList.clear();
    std::erase(g.TweenProxies, id);
    // The object may be gone, or MyObj may name none, as for the trash target's slide out; then
    // there is no count to lower.
    if (Tweenable* o = g.Find<Tweenable>(MyObj)) {
        --o->TweenCount;
        // Only the last proxy hands its alpha over. While others are left, the object stays hidden
        // behind them.
        if (o->TweenCount <= 0) {
            o->TweenCount = 0;
            o->alpha = alpha;  // shows again, as the animation ended
        }
    }
    if (TableImage) g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}

void ObjTween::Reorient(Game& g, int, int) {
    g.Destroy(*this);
}

// ---- scripts ----

void ScrCopyLook(rt::Instance& to, const rt::Instance& from) {
    to.sprite = from.sprite;
    to.frame = from.frame;
    to.xscale = from.xscale;
    to.yscale = from.yscale;
    to.angle = from.angle;
    to.blend = from.blend;
    to.depth = from.depth;
}

std::vector<ObjTween*> ScrTweensOf(const Game& g, rt::InstId O) {
    std::vector<ObjTween*> out;
    // Ids without a live proxy are passed over but stay in the list, which LiveProxies prunes. The
    // result is in order of creation.
    for (rt::InstId id : g.TweenProxies)
        if (ObjTween* p = g.Find<ObjTween>(id); p && p->MyObj == O) out.push_back(p);
    return out;
}

void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 std::initializer_list<TweenTriple> Triples) {
    ScrSetTween(g, O, Background, Ease, Duration, std::vector<TweenTriple>(Triples));
}

void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 const std::vector<TweenTriple>& Triples) {
    // Read before the new proxy exists. With a move under way O.alpha is already 0, so the new
    // proxy takes its alpha from the oldest one here.
    const std::vector<ObjTween*> earlier = ScrTweensOf(g, O.id);

    ObjTween& p = g.Create<ObjTween>(O.x, O.y);
    ScrCopyLook(p, O);
    p.alpha = O.alpha;
    p.SprBg = Background;
    p.SprBgFrame = 0;
    p.MyObj = O.id;
    p.ObjType = typeid(O);

    // The object is invisible while it has proxies: the alpha it shows lives in them.
    if (!earlier.empty()) p.alpha = earlier.front()->alpha;
    O.alpha = 0;
    ++O.TweenCount;
    // The count doubles as the place in the queue: with one proxy alive, the new one gets 2 and
    // has to wait.
    p.TweenNum = O.TweenCount;
    // The object has jumped to its end state and hides: the table image shows that.
    p.TableImage = O.InTableImage();
    if (p.TableImage) g.TableRedraw = true;

    O.ProxyLook(g, p);

    const bool moves = std::any_of(Triples.begin(), Triples.end(),
                                   [](const TweenTriple& t) { return t.Start != t.Destination; });
    // With no value to change, or no triples at all, no tween would ever call back, so the proxy
    // is ended here.
    if (!moves) {
        ScrTweenFinish(g, p);
        return;
    }

    const rt::InstId pid = p.id;
    for (size_t i = 0; i < Triples.size(); ++i) {
        const TweenTriple& t = Triples[i];
        rt::Tweens::Callback done;
        // All the tweens share one Duration, so a single callback on the last of them is enough to
        // end the proxy.
        if (i + 1 == Triples.size())
            done = [&g, pid] {
                if (rt::Instance* self = g.Find<rt::Instance>(pid)) ScrTweenFinish(g, *self);
            };
        const rt::TweenId tw =
            g.Tween.Play(pid, PropSetter(g, pid, t.Property), t.Start, t.Destination, Duration,
                         Ease, rt::TweenMode::Once, std::move(done));
        g.Tween.Pause(tw);
        p.TweenList.push_back(tw);
    }

    const int N = static_cast<int>(LiveProxies(g).size());
    if (N > TweenSkipAbove) {
        // Too many at once: the move is skipped, its end values applied at once.
        const std::vector<rt::TweenId> list = p.TweenList;
        // Finishing the last tween can destroy the proxy and clear its TweenList, so the loop
        // walks a copy and p is not used after it.
        p.TweenList.clear();
        for (rt::TweenId tw : list) g.Tween.Finish(tw);
        if (g.Find<ObjTween>(pid)) g.Destroy(pid);
    } else if (p.TweenNum > 1 || N > TweenStaggerAbove) {
        ScrGuiDrawEnable(g, 1);
        p.visible = false;
        // A quarter of the duration for each proxy above the limit, and at least one quarter. With
        // N = 9 and Duration 20 the wait is 3 * 20 * 0.25 = 15 frames; a second move with N = 2
        // waits 5.
        const double wait = std::max(1, N - TweenStaggerAbove) * Duration * 0.25;
        // A Duration of 1 gives 0.25, which rounds to 0 and is raised to 1.
        p.alarm[0] = std::max(1, static_cast<int>(std::lround(wait)));
    } else {
        ScrEngageTween(g, p);
    }
}

void ScrEngageTween(Game& g, ObjTween& proxy) {
    const Tweenable* o = g.Find<Tweenable>(proxy.MyObj);
    if (!o || !o->MovesSilently()) g.P.PlaySound("SndCard");
    // Copied out because finishing the last tween can destroy the proxy; the branch that finishes
    // them goes on with the id alone.
    const std::vector<rt::TweenId> list = proxy.TweenList;
    proxy.TweenList.clear();
    if (g.Find<Tweenable>(proxy.MyObj)) {
        for (rt::TweenId tw : list) g.Tween.Resume(tw);
        // A proxy that waited was drawn into the cached screen-layer image.
        ScrGuiDrawEnable(g, 1);
    } else {
        const rt::InstId pid = proxy.id;
        for (rt::TweenId tw : list) g.Tween.Finish(tw);
        if (g.Find<ObjTween>(pid)) g.Destroy(pid);
    }
}

void ScrTweenFinish(Game& g, rt::Instance& self) {
    // An instance whose TweenEnded returns true deals with its end itself; any other is destroyed
    // here.
    if (!self.TweenEnded(g)) g.Destroy(self);
}

void ScrDestroyMyTweens(Game& g, Tweenable& O) {
    // ScrTweensOf returns its own vector, so the loop stays valid while Destroy erases ids from
    // g.TweenProxies.
    for (ObjTween* p : ScrTweensOf(g, O.id)) {
        if (p->alpha > 0) O.alpha = p->alpha;
        g.Destroy(*p);
    }
}
