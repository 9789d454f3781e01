#pragma once
// Talking to the user: modal pop-ups (a message or a yes/no question) shown one at a time,
// the queue of messages waiting behind the badge, drifting notices, and the hint arrows.
//
// The calls that create them, and how an answer names its script, are in game/Talk.h.

#include <functional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/Talk.h"
#include "game/Tween.h"
#include "runtime/Instance.h"
#include "runtime/Value.h"

// Names the kind T so that a pop-up can run its answer for each instance of T. Returns the
// value to pass as MyObj.
template <class T>
rt::Value ScrPopupKind(Game& g, const std::string& name) {
    g.PopupKinds[name] = [](Game& gg) {
        std::vector<rt::Instance*> out;
        for (T* t : gg.All<T>()) out.push_back(t);
        return out;
    };
    return rt::Value(name);
}

// ---- the screen buttons that a text input clears away (menu button, badge; not Back) ----
struct ObjGuiParent : Tweenable {
    bool InTableImage() const override { return false; }
    // Whether it stays touchable whatever is open (a pop-up, a text input): the back button.
    virtual bool AlwaysTouchable() const { return false; }
};

// ---- pop-ups ----
struct ObjPopupParent : rt::Instance {
    rt::Value MyObj{rt::None};
    rt::Value ScrYes = NoScript;
    rt::Value ScrNo = NoScript;
    rt::Value MyArg;
    std::vector<std::string> MyText;
    int MyTextLines = 1;
    double MyLineH = 0;
    double MyTextW = 0;
    // Its entry has begun: it is the one on screen, and the others wait.
    bool Entered = false;

    // Lines of text drawn: the text's own, plus the answer line of a question.
    virtual int AnswerLines() const = 0;
    void Alarm(Game& g, int n) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Destroy(Game& g) override;
    void Describe(std::string& out) const override;
    // A release on it answers it (a question only in its lower half).
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;

    // Sizes the pop-up to 0.9 of the window width and derives the text measures.
    void FitToWidth(Game& g, int w);
    // The glyph height every line of the text is drawn at: the line height, or less so that
    // the widest line fits the text width.
    double TextHeight(const Game& g) const;
    // Where the pop-up is drawn and can be touched, in window pixels.
    void Bounds(const Game& g, double& left, double& top, double& right, double& bottom) const;
    bool Contains(const Game& g, double px, double py) const;
    int BoundsContain(const Game& g, double px, double py) const override {
        return Contains(g, px, py) ? 1 : 0;
    }
};

// A message, dismissed by a tap.
struct ObjPopup : ObjPopupParent {
    int AnswerLines() const override { return 0; }
};

// A yes/no question: "No" on the left half, "Yes" on the right half of its lower half.
struct ObjQuestion : ObjPopupParent {
    int AnswerLines() const override { return 1; }
    void DrawTop(Game& g) override;
};

// Answers a pop-up: yes = "Yes" (a message always takes its ScrYes). Runs the answer
// script, brings back the badge when messages wait, and removes the pop-up.
void ScrPopupAnswer(Game& g, ObjPopupParent& p, bool yes);
// A released tap at (x, y) on the pop-up: a message is dismissed; a question is answered
// by the half the tap lies in, unless it is in the question's upper half. Returns whether
// the pop-up was answered.
bool ScrPopupRelease(Game& g, ObjPopupParent& p, double x, double y);
// The Back key: answers one pop-up (a message before any question). Returns false when
// no pop-up exists.
bool ScrPopupBack(Game& g);
// The pop-up on screen (or entering), else the oldest one waiting; nullptr when none.
ObjPopupParent* ScrPopupShown(Game& g);

// What ScrPopUp and ScrMsgQueue (game/Talk.h) do: a pop-up is created above the screen, or
// an entry queued behind the badge.
void ScrCreatePopUp(Game& g, PopupKind kind, const rt::Value& MyObj, const rt::Value& ScrYes,
                    const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text);

// ---- the queue behind the badge ----
void ScrQueueMsg(Game& g, const rt::Value& MyObj, const rt::Value& ScrYes, const rt::Value& ScrNo,
                 const rt::Value& MyArg, const std::string& Text);
// Shows the newest queued entry as a pop-up and drops it from the queue.
void ScrMsgDequeue(Game& g);
// Drops every waiting entry (leaving the table).
void ScrMsgQueueClear(Game& g);
// Messages waiting in the queue.
int ScrMsgWaiting(const Game& g);

// The badge in the bottom-left corner showing how many messages wait.
struct ObjMsg : ObjGuiParent {
    int MsgCount = 0;
    // A pulse that draws the eye to a message just come: frames gone of it (-1 = none), and
    // the size it is drawn at now (1 = its own).
    int PulseAt = -1;
    double Pulse = 1;
    // Starts the pulse again from its beginning.
    void StartPulse() { PulseAt = 0; }
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    void Create(Game& g) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
    bool Contains(const Game& g, double px, double py) const;
    int BoundsContain(const Game& g, double px, double py) const override {
        return Contains(g, px, py) ? 1 : 0;
    }
};
// Creates the badge at (10, window height - 10); it goes at once when nothing waits or a
// badge exists already.
void ScrCreateMsgBadge(Game& g);
// A released tap on the badge: shows the newest message and removes the badge.
bool ScrMsgBadgeRelease(Game& g, ObjMsg& badge, double x, double y);

// ---- notices ----
struct ObjNotify : rt::Instance {
    std::vector<std::string> DrawText;
    int MyTextLines = 1;
    int LifeTime = 0;
    double TextX = 0, TextY = 0, TextW = 0, TextH = 0;
    double SpeedX = 0, SpeedY = 0;
    double BoxW = 0, BoxH = 0;

    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
    // Waiting behind an older notice: not drawn, not moving, not counting down.
    bool Waiting(const Game& g) const;
    // Moves the box just far enough to lie wholly inside a window of w x h (centred on an
    // axis it is too large for).
    void KeepInside(double w, double h);
};

// What ScrNotify and ScrNoticeShown (game/Talk.h) do: the notice is created and returned, and
// the notices on the screen are searched.
ObjNotify& ScrCreateNotify(Game& g, double X, double Y, const std::string& Text, double Width,
                           double Height, double SpeedX, double SpeedY, int LifeTime);
bool ScrNoticeOnScreen(const Game& g, const std::string& FirstLine);

// ---- hint arrows, created in pairs ----
struct ObjArrow : rt::Instance {
    double StartX = 0;
    rt::TweenId Move = rt::NoTween;
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Destroy(Game& g) override;
    void DrawTop(Game& g) override;
};
