/*
 * Animates and draws two turning cards: a large one that veils the table during a wait, and a
 * small one that flies from the centre to the bottom edge and can ask the server to close online
 * joining. Alarms pace them: 0 and 1 turn either card, while 2, 3 and 4 give the small one its
 * hint, its request and its farewell. Step handles spin, flight and fading, and both cards draw
 * through DrawCard. The free functions look up the live instances themselves, so callers hold no
 * pointers.
 */
#include "net/Status.h"

#include <algorithm>
#include <cmath>

#include "game/Dump.h"
#include "game/Talk.h"
#include "game/Text.h"
#include "game/View.h"
#include "net/Transport.h"
#include "runtime/Tween.h"
#include "runtime/Wire.h"

namespace {

struct OnlineSprites {
    int face = -1, back = -1, faceBg = -1, backBg = -1;
};

OnlineSprites Look(const Game& g) {
    return {g.SpriteIndex("SprOnline"), g.SpriteIndex("SprCardBack"),
            g.SpriteIndex("SprCardFaceBg"), g.SpriteIndex("SprCardBackBg")};
}

}  // namespace

// ---- the shared card look and its turn ----

void ObjOnlineParent::Create(Game&) {
    alarm[1] = Game::Frames(4);
    frame = 2;
    depth = -9500;
}

// XRot runs from 0 to 4 in steps of 0.2, so a turn takes 20 steps. Below 1 alarm 0 does not rearm
// itself; alarm 1, which keeps itself at 1 during the turn, does that. Past 3 alarm 1 is put off
// by 4 s, so once XRot wraps to 0 nothing rearms alarm 0 and the card rests face up.
void ObjOnlineParent::Alarm(Game&, int n) {
    if (n == 1) {
        alarm[0] = 1;
        alarm[1] = 1;
        frame = 2;
    } else if (n == 0) {
        XRot = std::fmod(XRot + 0.2, 4.0);
        if (XRot < 1 || XRot > 3) {
            Face = true;
            if (XRot > 1.5) {
                alarm[0] = 1;
                alarm[1] = Game::Frames(4);
            }
        } else {
            Face = false;
            alarm[0] = 1;
        }
        // The width is a share of yscale: full at XRot 0 and 2, nothing at 1 and 3, where the
        // sides swap unseen. At 0.6 it is |1 - 1.4| = 0.4.
        xscale = std::fabs(1 - std::fabs(2 - XRot)) * yscale;
    }
}

void ObjOnlineParent::Step(Game& g) {
    frame += 0.08;
    if (FadeFrames > 0) {
        ++FadeAt;
        alpha = 1 - rt::Ease(rt::EaseKind::QuadIn, static_cast<double>(FadeAt) / FadeFrames);
        if (FadeAt >= FadeFrames) g.Destroy(*this);
    }
    ScrGuiDrawEnable(g, 1);
}

void ObjOnlineParent::FadeOut(Game&) {
    // A fade already under way keeps its progress, so repeated calls cannot prolong it.
    if (FadeFrames == 0) FadeFrames = Game::Frames(0.5);
}

void ObjOnlineParent::Describe(std::string& out) const {
    ScrDumpField(out, "alpha", alpha);
    ScrDumpField(out, "xscale", xscale);
}

void ObjOnlineParent::DrawCard(Game& g) {
    const OnlineSprites s = Look(g);
    const double fs = xscale;
    if (Face) {
        if (s.faceBg >= 0) g.DrawSprite(s.faceBg, 4, x, y, fs, yscale, angle, rt::White, alpha);
        if (s.face >= 0)
            g.DrawSprite(s.face, static_cast<int>(frame) % std::max(1, g.SpriteFrames(s.face)), x,
                         y, fs, yscale, angle, rt::White, alpha);
    } else {
        if (s.backBg >= 0) g.DrawSprite(s.backBg, 4, x, y, fs, yscale, angle, rt::White, alpha);
        if (s.back >= 0) g.DrawSprite(s.back, 4, x, y, fs, yscale, angle, rt::White, alpha);
    }
}

// ---- the waiting card ----

void ObjOnline::Create(Game& g) {
    ObjOnlineParent::Create(g);
    MyScale = g.GuiScale * 2;
    xscale = yscale = MyScale;
}

void ObjOnline::Step(Game& g) {
    angle += 1;
    ObjOnlineParent::Step(g);
}

void ObjOnline::DrawTop(Game& g) {
    // A white veil over everything: while it waits, the table cannot be touched.
    g.P.Render().FillRect(0, 0, static_cast<float>(g.WinW), static_cast<float>(g.WinH), rt::White,
                          static_cast<float>(0.6 * alpha));
    DrawCard(g);
    if (Words.empty()) return;
    const std::vector<std::string> lines = ScrTextSplitLines(Words);
    const double h = 0.05 * std::min(g.WinW, g.WinH) + 10 * g.GuiScale;
    const int back = g.SpriteIndex("SprCardBack");
    const double top = y + 0.5 * (back >= 0 ? g.SpriteH(back) : 0) * MyScale + 2 * h;
    for (size_t i = 0; i < lines.size(); ++i)
        ScrTextDraw(g, lines[i], h, 0.9 * g.WinW, 0, g.WinW / 2.0,
                    top + static_cast<double>(i) * 1.2 * h, alpha);
}

void ObjOnline::Reorient(Game&, int w, int h) {
    x = w / 2.0;
    y = h / 2.0;
}

// ---- the small hosting card ----

double ObjOnlineMini::RestY(const Game& g, int h) const {
    const int blank = g.SpriteIndex("SprCardBlank");
    const double half = blank >= 0 ? g.SpriteH(blank) / 2 : 35;
    return h - 10 - half * g.GuiScale;
}

void ObjOnlineMini::Create(Game& g) {
    ObjOnlineParent::Create(g);
    MyScale = g.GuiScale * 0.5;
    FromX = g.WinW / 2.0;
    FromY = g.WinH / 2.0;
    // Four times its own scale is GuiScale * 2, the waiting card's size, so the change from one
    // card to the other shows no jump.
    FromScale = MyScale * 4;
    ToX = 140 * g.GuiScale;
    ToY = RestY(g, g.WinH);
    x = FromX;
    y = FromY;
    xscale = yscale = FromScale;
    alarm[2] = Game::Frames(1);
}

void ObjOnlineMini::Alarm(Game& g, int n) {
    if (n == 2) {
        if (ScrPopupOpen(g)) {
            // The hint waits behind an open popup, trying again at the next alarm.
            alarm[2] = 1;
            return;
        }
        ScrNotify(g, x + 200 * g.GuiScale, y - 130 * g.GuiScale,
                  "Tap this signal card#when everyone has joined.", 500 * g.GuiScale,
                  100 * g.GuiScale, 0.2, 0, Game::Frames(5));
    } else if (n == 3) {
        if (g.NetType != NetRole::Host) {
            g.Destroy(*this);
            return;
        }
        g.BufferNet.Clear();
        g.BufferNet.U8(NetCode::CloseOnline);
        g.BufferNet.Text(rt::Base64Encode(rt::IdField(static_cast<uint32_t>(g.Setting("MyId"))) +
                                          rt::NameField(g.SettingText("MyName"))));
        ScrNetSendToServer(g);
        // The request repeats every half second until ScrOnlineClosed stops this alarm or the
        // device is no longer a host.
        alarm[3] = Game::Frames(0.5);
        alpha = 0.2;
    } else if (n == 4) {
        ScrNotify(g, x + 200 * g.GuiScale, y - 100 * g.GuiScale,
                  "The server is no#longer accepting#players for this game.", 500 * g.GuiScale,
                  150 * g.GuiScale, 0, -1, Game::Frames(3));
        g.Destroy(*this);
    } else {
        ObjOnlineParent::Alarm(g, n);
    }
}

void ObjOnlineMini::Step(Game& g) {
    const int moveFrames = Game::Frames(1);
    if (MoveAt < moveFrames) {
        ++MoveAt;
        const double t = rt::Ease(rt::EaseKind::QuartIn, static_cast<double>(MoveAt) / moveFrames);
        x = FromX + (ToX - FromX) * t;
        y = FromY + (ToY - FromY) * t;
        yscale = FromScale + (MyScale - FromScale) * t;
        // During a turn alarm 0 derives xscale from yscale; setting it here as well would flatten
        // the turn to full width.
        if (alarm[0] < 0) xscale = yscale;
    }
    // Dimmed while it asks the server to close, it stands still.
    if (alpha >= 1 && FadeFrames == 0) angle += 1;
    ObjOnlineParent::Step(g);
}

void ObjOnlineMini::DrawTop(Game& g) {
    DrawCard(g);
}

void ObjOnlineMini::Reorient(Game& g, int, int h) {
    ToY = RestY(g, h);
    // A card still in flight picks up the new ToY in Step. Once landed, Step no longer writes y,
    // so it must be set here.
    if (MoveAt >= Game::Frames(1)) y = ToY;
}

// ---- what the flows call ----

void ScrShowOnline(Game& g) {
    if (g.First<ObjOnline>()) return;
    g.Create<ObjOnline>(g.WinW / 2.0, g.WinH / 2.0);
}

void ScrRemoveOnline(Game& g) {
    for (ObjOnline* o : g.All<ObjOnline>()) g.Destroy(*o);
}

void ScrRemoveOnlineMini(Game& g) {
    for (ObjOnlineMini* o : g.All<ObjOnlineMini>()) g.Destroy(*o);
}

void ScrOnlineFadeOut(Game& g) {
    for (ObjOnline* o : g.All<ObjOnline>()) o->FadeOut(g);
}

void ScrOnlineMiniFadeOut(Game& g) {
    for (ObjOnlineMini* o : g.All<ObjOnlineMini>()) o->FadeOut(g);
}

void ScrOnlineToMini(Game& g) {
    double a = 0;
    // The angle is read before the removal, while the waiting card still exists; without one the
    // small card starts at 0.
    if (ObjOnline* o = g.First<ObjOnline>()) a = o->angle;
    ScrRemoveOnline(g);
    ScrRemoveOnlineMini(g);
    ObjOnlineMini& m = g.Create<ObjOnlineMini>(g.WinW / 2.0, g.WinH / 2.0);
    m.angle = a;
}

void ScrOnlineMiniTap(Game& g) {
    if (ObjOnlineMini* m = g.First<ObjOnlineMini>()) m->alarm[3] = 1;
}

void ScrOnlineClosed(Game& g) {
    for (ObjOnlineMini* m : g.All<ObjOnlineMini>()) {
        // Stops the repeated request before alarm 4 shows the notice and removes the card.
        m->alarm[3] = -1;
        m->alarm[4] = 1;
    }
}
