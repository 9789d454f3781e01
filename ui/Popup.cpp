/*
 * Shows what the game tells or asks the player: pop-ups, a badge counting the messages that wait,
 * short notices and pointing arrows. A pop-up is made above the screen and its alarm lets it in
 * once no other stands before it. A touch or the back key then goes through ScrPopupAnswer, which
 * removes it, looks its script up by name in g.PopupScripts and runs it for each target. Messages
 * that must wait are rows of g.MsgGrid; the badge reads their number every step, and a tap on it
 * passes one row on to ScrPopUp. Animations find their instance again by id, because it may be
 * gone before they end.
 */
#include "ui/Popup.h"

#include <algorithm>
#include <cmath>

#include "game/Dump.h"
#include "game/Text.h"
#include "game/View.h"

namespace {

// Drawing order within the final pass (lower is drawn later, on top).
constexpr int DepthBadge = -8000;
constexpr int DepthNotice = -8500;
constexpr int DepthArrow = -8600;
constexpr int DepthPopup = -9000;

constexpr double BadgePulseSeconds = 1.5;
constexpr double Pi = 3.14159265358979323846;

int Sprite(const Game& g, const char* name) {
    return g.SpriteIndex(name);
}

// The instances an answer runs for: one instance, or each instance of a named kind.
std::vector<rt::Instance*> AnswerTargets(Game& g, const rt::Value& MyObj) {
    // A text names a kind, and its function in g.PopupKinds lists the instances at the moment of
    // the answer, not when the question was raised. An unknown name, a missing id or rt::None
    // gives an empty list, so no script runs.
    if (MyObj.IsText()) {
        auto it = g.PopupKinds.find(MyObj.text);
        if (it == g.PopupKinds.end()) return {};
        return it->second(g);
    }
    if (!MyObj.IsNumber() || MyObj.num == rt::None) return {};
    if (rt::Instance* inst = g.Find(static_cast<rt::InstId>(MyObj.num))) return {inst};
    return {};
}

void RunAnswer(Game& g, const rt::Value& script, const rt::Value& MyObj, const rt::Value& arg) {
    if (!script.IsText()) return;  // -1: no script
    auto it = g.PopupScripts.find(script.text);
    if (it == g.PopupScripts.end()) return;
    const PopupScriptFn fn = it->second;  // a script may redefine scripts while it runs
    // The targets are listed before the first run, so one run may destroy an instance still to
    // come; Alive skips it.
    for (rt::Instance* inst : AnswerTargets(g, MyObj))
        if (inst->Alive()) fn(g, *inst, arg);
}

}  // namespace

// ---------------------------------------------------------------- pop-ups

void ObjPopupParent::FitToWidth(Game& g, int w) {
    // The sprite and MyTextLines must be set before this, since both scale and line height come
    // from them. With a window 1000 wide and a sprite 600 x 400, the scale is 1.5, the box 900
    // wide and the text at most 720; three lines get 170 pixels each.
    const double iw = g.SpriteW(sprite), ih = g.SpriteH(sprite);
    xscale = yscale = 0.9 * w / iw;
    MyTextW = 0.8 * iw * xscale;
    MyLineH = ih * yscale / MyTextLines * 0.85;
}

void ObjPopupParent::Bounds(const Game& g, double& left, double& top, double& right,
                            double& bottom) const {
    const rt::Sprite& s = g.rt::Runtime::Spr(sprite);
    // The sprite's origin is scaled with it, so the box is right wherever the origin lies in the
    // image.
    left = x - s.ox * xscale;
    top = y - s.oy * yscale;
    right = left + s.w * xscale;
    bottom = top + s.h * yscale;
}

bool ObjPopupParent::Contains(const Game& g, double px, double py) const {
    double l = 0, t = 0, r = 0, b = 0;
    Bounds(g, l, t, r, b);
    // The corners are sorted first, so a negative scale would still give a box that can be hit.
    return px >= std::min(l, r) && px <= std::max(l, r) && py >= std::min(t, b) &&
           py <= std::max(t, b);
}

void ObjPopupParent::Alarm(Game& g, int n) {
    if (n != 0) return;
    // One pop-up at a time: the others wait above the screen, oldest first. The entry's
    // curve first swings the shown one a little further up, so it is recognised by its
    // entry having begun as well as by lying lower.
    for (ObjPopupParent* other : g.All<ObjPopupParent>())
        if (other != this && (other->Entered || other->y > y)) {
            // Asks again on the next alarm; a waiting pop-up polls like this until the one before
            // it is gone.
            alarm[0] = 1;
            return;
        }
    g.P.PlaySound("SndMsg");
    Entered = true;
    // Position and size are set afresh because the window may have turned while this one waited.
    x = g.WinW / 2.0;
    y += 1;  // a pop-up raised in the same frame at the same place now waits behind this one
    FitToWidth(g, g.WinW);
    // The resting scale is taken before the animations below start to change xscale and yscale.
    // MyLineH and MyTextW stay at their resting values, so the text does not swell with the box.
    const double s = xscale;
    const rt::InstId self = id;
    auto set = [&g, self](double ObjPopupParent::*field) {
        return [&g, self, field](double v) {
            ObjPopupParent* p = g.Find<ObjPopupParent>(self);
            if (!p) return false;
            p->*field = v;
            return true;
        };
    };
    const int frames = Game::Frames(0.5);
    // An entry already under way is stopped first, or two animations would write the same fields
    // after a turn of the device.
    g.Tween.StopOwner(self);
    g.Tween.Play(self, set(&ObjPopupParent::y), y, g.WinH / 2.0, frames, rt::EaseKind::BackIn);
    g.Tween.Play(self, set(&ObjPopupParent::xscale), 1.5 * s, s, frames, rt::EaseKind::BackIn);
    g.Tween.Play(self, set(&ObjPopupParent::yscale), 4 * s, s, frames, rt::EaseKind::BackIn);
}

double ObjPopupParent::TextHeight(const Game& g) const {
    // The lines read as one text: all at the size at which the widest still fits.
    double h = MyLineH;
    for (const std::string& line : MyText) {
        // Widths are measured at the height TextSheetH and scaled down in proportion: were that
        // 100, a line measuring 1200 in a box with MyTextW 600 would bring every line to height
        // 50. An empty line is measured as a space.
        const double w = ScrTextWidth(g, line.empty() ? std::string(" ") : line);
        if (w > 0) h = std::min(h, MyTextW * TextSheetH / w);
    }
    return h;
}

void ObjPopupParent::DrawTop(Game& g) {
    g.DrawSelf(*this);
    const double h = TextHeight(g);
    for (size_t i = 0; i < MyText.size(); ++i) {
        // Rows are centred on y as a block: three rows of 100 lie at y - 100, y and y + 100. In a
        // question MyTextLines also counts the answer lines, so the text leaves the bottom free.
        const double cy = y + (static_cast<double>(i) + 0.5 - MyTextLines / 2.0) * MyLineH;
        ScrTextDraw(g, MyText[i], h, MyTextW, 0, x, cy, alpha);
    }
}

void ObjQuestion::DrawTop(Game& g) {
    ObjPopupParent::DrawTop(g);
    // The centre of the last row: with four rows of 100 it is y + 150.
    const double cy = y + (MyTextLines - 1 + 0.5 - MyTextLines / 2.0) * MyLineH;
    // No stands left and Yes right, the same sides on which ScrPopupRelease takes them.
    ScrTextDraw(g, "#No             Yes", MyLineH, MyTextW, 0, x, cy, alpha);
}

void ObjPopupParent::Reorient(Game& g, int w, int) {
    FitToWidth(g, w);
    g.Tween.StopOwner(id);
    alarm[0] = 1;  // enters again, so the shown one slides to the new centre
}

void ObjPopupParent::Destroy(Game& g) {
    g.Tween.StopOwner(id);
    // The selection must not keep the id of an instance that is gone.
    if (g.MouseSelect == id) g.MouseSelect = rt::None;
}

void ScrCreatePopUp(Game& g, PopupKind kind, const rt::Value& MyObj, const rt::Value& ScrYes,
                    const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text) {
    // Starts centred half a screen above the top edge, which is where it waits for its turn.
    const double x = g.WinW / 2.0, y = -g.WinH / 2.0;
    ObjPopupParent& p = kind == PopupKind::Question
                            ? static_cast<ObjPopupParent&>(g.Create<ObjQuestion>(x, y))
                            : static_cast<ObjPopupParent&>(g.Create<ObjPopup>(x, y));
    p.sprite = Sprite(g, kind == PopupKind::Question ? "SprQuestion" : "SprPopup");
    p.depth = DepthPopup;
    p.MyObj = MyObj;
    p.ScrYes = ScrYes;
    p.ScrNo = ScrNo;
    p.MyArg = MyArg;
    p.MyText = ScrTextSplitLines(Text);
    // The line count has to be known before FitToWidth, which divides by it.
    p.MyTextLines = static_cast<int>(p.MyText.size()) + p.AnswerLines();
    p.FitToWidth(g, g.WinW);
    p.alarm[0] = 1;
}

void ScrPopupAnswer(Game& g, ObjPopupParent& p, bool yes) {
    if (!p.Alive()) return;
    const bool question = p.AnswerLines() > 0;
    // A plain message has one outcome, so it runs ScrYes whatever the touch said.
    const rt::Value script = !question || yes ? p.ScrYes : p.ScrNo;
    // Copied out because the pop-up is destroyed before they are used.
    const rt::Value target = p.MyObj, arg = p.MyArg;
    // Gone from every search before its script runs, so that a script raising a new pop-up
    // or answering again does not meet this one.
    g.Destroy(p);
    RunAnswer(g, script, target, arg);
    // Brings the badge back if messages still wait; with none waiting, or a badge already there,
    // the new one removes itself.
    ScrCreateMsgBadge(g);
    ScrGuiDrawEnable(g, 1);
}

bool ScrPopupRelease(Game& g, ObjPopupParent& p, double x, double y) {
    if (!p.Alive()) return false;
    const bool question = p.AnswerLines() > 0;
    if (question && y < p.y) return false;  // the upper half holds the question itself
    g.P.PlaySound("SndButton");
    // Right of the middle is Yes; the exact middle counts as No.
    ScrPopupAnswer(g, p, x > g.WinW / 2.0);
    return true;
}

bool ScrPopupBack(Game& g) {
    // Plain messages go before questions, and each call answers just one pop-up.
    if (ObjPopup* m = g.First<ObjPopup>()) {
        ScrPopupAnswer(g, *m, true);
        return true;
    }
    ObjPopupParent* q = ScrPopupShown(g);
    if (!q) return false;
    // Back means No, except for the question about ending the game, where a second press confirms.
    // It is recognised by its first line, the part of LeaveQuestion in ui/Menus.cpp before the
    // "#", so the two texts must change together.
    const bool endGame = !q->MyText.empty() && q->MyText[0] == "Are you sure you want";
    ScrPopupAnswer(g, *q, endGame);
    return true;
}

ObjPopupParent* ScrPopupShown(Game& g) {
    for (ObjPopupParent* p : g.All<ObjPopupParent>())
        if (p->Entered) return p;
    // With none entered yet, the first one waiting stands in, so it can be answered before it
    // slides in.
    return g.First<ObjPopupParent>();
}

// ---------------------------------------------------------------- the queue and the badge

void ScrQueueMsg(Game& g, const rt::Value& MyObj, const rt::Value& ScrYes, const rt::Value& ScrNo,
                 const rt::Value& MyArg, const std::string& Text) {
    // Row 0 has to exist before a message is added, as every count here leaves it out.
    if (g.MsgGrid.Height() < 1) g.MsgGrid.Resize(5, 1);
    // ScrMsgDequeue reads these five columns by position, so the order must match there.
    g.MsgGrid.SetRow(g.MsgGrid.AddRow(), {MyObj, ScrYes, ScrNo, MyArg, rt::Value(Text)});
    ScrCreateMsgBadge(g);
    // A player looking at the table, or at a pop-up, hears and sees that something waits.
    g.P.PlaySound("SndMsg");
    if (ObjMsg* badge = g.First<ObjMsg>()) badge->StartPulse();
}

void ScrMsgDequeue(Game& g) {
    // The newest message comes out first: with a height of 4, three wait and row 3 is taken.
    const int last = g.MsgGrid.Height() - 1;
    if (last < 1) return;  // row 0 is the base row, never shown
    const std::vector<rt::Value> row = g.MsgGrid.Row(last);
    g.MsgGrid.DeleteRow(last);
    // A number -1 in the No column marks a message without a choice; anything else makes it a
    // question.
    const bool message = row[2].IsNumber() && row[2].num == -1;
    ScrPopUp(g, message ? PopupKind::Popup : PopupKind::Question, row[0], row[1], row[2], row[3],
             row[4].Text());
}

void ScrMsgQueueClear(Game& g) {
    // Only the base row stays, which counts as nothing waiting, and the badge goes at its next
    // step.
    g.MsgGrid.Resize(5, 1);
}

int ScrMsgWaiting(const Game& g) {
    // A grid that has no base row yet would give -1, hence the floor at 0.
    return std::max(0, g.MsgGrid.Height() - 1);
}

void ObjMsg::Create(Game& g) {
    // The count includes this badge, so one is taken off.
    const int others = g.Count<ObjMsg>() - 1;
    if (ScrMsgWaiting(g) < 1 || others > 0) {
        g.Destroy(*this);
        return;
    }
    sprite = Sprite(g, "SprMsg");
    depth = DepthBadge;
    xscale = yscale = 2 * g.GuiScale;
    MsgCount = ScrMsgWaiting(g);
    const double full = yscale;
    const rt::InstId self = id;
    // Only the height grows in from 0. The width is full from the start, which lets Step tell a
    // grown badge by yscale having reached xscale.
    yscale = 0;
    g.Tween.Play(
        self,
        [&g, self](double v) {
            ObjMsg* m = g.Find<ObjMsg>(self);
            if (!m) return false;
            m->yscale = v;
            return true;
        },
        0, full, Game::Frames(0.8), rt::EaseKind::ExpoIn);
}

void ObjMsg::Step(Game& g) {
    // Once it has grown in: three beats in a second and a half, up to 1.6 times its size.
    if (PulseAt >= 0 && yscale >= xscale) {
        const int frames = Game::Frames(BadgePulseSeconds);
        const double t = static_cast<double>(PulseAt) / frames;
        // The sine runs through three half waves, so the peaks of 1.6 come at 1/6, 1/2 and 5/6 of
        // the time. If the pulse lasts 90 frames, frame 15 is the first peak. The step after the
        // last frame sets the size back to 1 and PulseAt to -1, which ends it.
        Pulse = PulseAt < frames ? 1 + 0.6 * std::abs(std::sin(3 * Pi * t)) : 1;
        PulseAt = PulseAt < frames ? PulseAt + 1 : -1;
        ScrGuiDrawEnable(g, 1);
    }
    const int waiting = ScrMsgWaiting(g);
    if (waiting == MsgCount) return;
    MsgCount = waiting;
    ScrGuiDrawEnable(g, 1);
    if (MsgCount < 1) g.Destroy(*this);
}

void ObjMsg::DrawTop(Game& g) {
    // A pulse grows it about its bottom-left corner, where it sits.
    const double sx = xscale, sy = yscale;
    // The pulse is applied for this drawing only and undone below, as Step and the growing
    // animation work on the resting scales.
    xscale *= Pulse;
    yscale *= Pulse;
    g.DrawSelf(*this);
    const double w = g.SpriteW(sprite) * xscale;
    const double fullH = g.SpriteH(sprite) * xscale;  // both scales are equal once grown
    const double h = g.SpriteH(sprite) * yscale;
    // The number's height follows the current height, so it is flat while the badge grows in, but
    // its place is worked out from the full height and does not drift.
    ScrTextDraw(g, std::to_string(MsgCount), 0.7 * h, 0.9 * w, 0, x + w / 2, y - 0.6 * fullH,
                alpha);
    xscale = sx;
    yscale = sy;
}

void ObjMsg::Reorient(Game&, int, int h) {
    y = h - 10;
}

bool ObjMsg::Contains(const Game& g, double px, double py) const {
    // y is the bottom edge, so the box reaches upwards. The pulse is left out, and the area that
    // takes a tap stays the same while the badge beats.
    const double w = g.SpriteW(sprite) * xscale, h = g.SpriteH(sprite) * yscale;
    return px >= x && px <= x + w && py >= y - h && py <= y;
}

void ScrCreateMsgBadge(Game& g) {
    // Can be called at any time, since ObjMsg::Create drops a badge that is not needed. The margin
    // of 10 is repeated in Reorient.
    g.Create<ObjMsg>(10, g.WinH - 10);
}

bool ScrMsgBadgeRelease(Game& g, ObjMsg& badge, double x, double y) {
    if (!badge.Alive() || !badge.Contains(g, x, y)) return false;
    ScrMsgDequeue(g);
    g.P.PlaySound("SndButton");
    // Goes even when more messages wait; answering a pop-up calls ScrCreateMsgBadge, which makes a
    // new one with the new count.
    g.Destroy(badge);
    return true;
}

// ---------------------------------------------------------------- notices

bool ObjNotify::Waiting(const Game& g) const {
    const ObjNotify* oldest = g.First<ObjNotify>();
    return oldest && oldest != this;
}

void ObjNotify::KeepInside(double w, double h) {
    auto inside = [](double at, double size, double room) {
        // x and y are the top left corner. In a room of 1000, a box 200 wide at 950 is moved to
        // 800, and one 1200 wide is centred at -100. The second case needs its own branch because
        // std::clamp requires its upper limit not to be below the lower.
        return size >= room ? (room - size) / 2 : std::clamp(at, 0.0, room - size);
    };
    x = inside(x, BoxW, w);
    y = inside(y, BoxH, h);
}

void ObjNotify::Step(Game& g) {
    if (Waiting(g)) return;  // holds still behind an older notice
    x += SpeedX;
    y += SpeedY;
    KeepInside(g.WinW, g.WinH);
}

void ObjNotify::DrawTop(Game& g) {
    if (Waiting(g)) return;
    // Life is counted in drawings and only for the notice in front, so one that waits keeps its
    // full time.
    --LifeTime;
    g.DrawSpriteStretched(sprite, 0, x, y, BoxW, BoxH, rt::White, 0.8);
    for (int i = 0; i < MyTextLines; ++i) {
        const double cy = y + TextY + (i + 0.5 - MyTextLines / 2.0) * TextH;
        ScrTextDraw(g, DrawText[static_cast<size_t>(i)], TextH, TextW, 0, x + TextX, cy, alpha);
    }
    // Checked after drawing, so a notice with a LifeTime of 1 is still seen once.
    if (LifeTime <= 0) g.Destroy(*this);
}

ObjNotify& ScrCreateNotify(Game& g, double X, double Y, const std::string& Text, double Width,
                           double Height, double SpeedX, double SpeedY, int LifeTime) {
    // X and Y are the centre of the notice, while the instance keeps its top left corner.
    ObjNotify& n = g.Create<ObjNotify>(X - Width / 2, Y - Height / 2);
    n.sprite = Sprite(g, "SprNotify");
    n.depth = DepthNotice;
    n.DrawText = ScrTextSplitLines(Text);
    n.MyTextLines = static_cast<int>(n.DrawText.size());
    n.LifeTime = LifeTime;
    n.BoxW = Width;
    n.BoxH = Height;
    n.TextX = Width / 2;
    n.TextY = Height / 2;
    n.TextW = 0.9 * Width;
    // The lines share the height evenly with a tenth left as spacing: 100 pixels and two lines
    // give 45 each.
    n.TextH = Height / n.MyTextLines * 0.9;
    n.SpeedX = SpeedX;
    n.SpeedY = SpeedY;
    // Needs BoxW and BoxH set above; a notice asked for near an edge is moved inside at once.
    n.KeepInside(g.WinW, g.WinH);
    return n;
}

// ---------------------------------------------------------------- arrows

namespace {

// One way of the arrow's endless back and forth, then the next.
void ArrowLeg(Game& g, rt::InstId self, bool outward) {
    // An arrow that is gone ends the chain here, as no further leg is started.
    ObjArrow* a = g.Find<ObjArrow>(self);
    if (!a) return;
    // Outward is to the right for an angle of 0 and to the left for 180. With a GuiScale of 2 the
    // arrow travels 200 pixels from StartX.
    const double dir = std::cos(a->angle * 3.14159265358979323846 / 180.0) >= 0 ? 1 : -1;
    const double far = a->StartX + dir * 100 * g.GuiScale;
    a->Move = g.Tween.Play(
        self,
        [&g, self](double v) {
            ObjArrow* arrow = g.Find<ObjArrow>(self);
            if (!arrow) return false;
            arrow->x = v;
            return true;
        },
        outward ? a->StartX : far, outward ? far : a->StartX, Game::Frames(1), rt::EaseKind::BackIn,
        rt::TweenMode::Once, [&g, self, outward] { ArrowLeg(g, self, !outward); });
}

}  // namespace

void ObjArrow::Create(Game& g) {
    // At most two arrows exist together, the second turned to face the other way; a third removes
    // itself.
    const int n = g.Count<ObjArrow>();  // this one included
    if (n > 2) {
        g.Destroy(*this);
        return;
    }
    if (n == 2) angle += 180;
    sprite = Sprite(g, "SprArrow");
    depth = DepthArrow;
    xscale = yscale = g.GuiScale;
    // The start and the angle must be final before ArrowLeg, which works out both ends of the way
    // from them.
    StartX = x;
    // The arrow removes itself after seven seconds through Alarm.
    alarm[0] = Game::Frames(7);
    ArrowLeg(g, id, true);
}

void ObjArrow::Alarm(Game& g, int n) {
    if (n == 0) g.Destroy(*this);
}

void ObjArrow::Destroy(Game& g) {
    g.Tween.StopOwner(id);
}

void ObjArrow::DrawTop(Game& g) {
    g.DrawSelf(*this);
}

// ---------------------------------------------------------------- state dumps

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    // Lines are joined with "#", so "a" and "b" become "a#b" in quotes; no lines give an empty
    // pair of quotes.
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "#" : "") + lines[i];
    return '"' + out + '"';
}

}  // namespace

void ObjPopupParent::Describe(std::string& out) const {
    ScrDumpField(out, "text", Joined(MyText));
    ScrDumpField(out, "shown", Entered ? 1 : 0);
}

void ObjMsg::Describe(std::string& out) const {
    ScrDumpField(out, "count", MsgCount);
    if (PulseAt >= 0) ScrDumpField(out, "pulse", Pulse);
}

void ObjNotify::Describe(std::string& out) const {
    ScrDumpField(out, "text", Joined(DrawText));
    ScrDumpField(out, "life", LifeTime);
}

bool ScrNoticeOnScreen(const Game& g, const std::string& FirstLine) {
    // Notices still waiting behind another count too. Only the first line is compared, and
    // exactly, so the caller passes it without the lines that follow.
    for (const ObjNotify* shown : g.All<ObjNotify>())
        if (!shown->DrawText.empty() && shown->DrawText[0] == FirstLine) return true;
    return false;
}
