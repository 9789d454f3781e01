/*
 * Passes notices, pop-ups and text requests on to g.Up, which does the showing. Answer scripts are
 * stored by name in g.PopupScripts, and the PIN rule is worked out right here. ScrPinFromAnswer
 * comes first; once it accepts, ScrTellNoPin takes the same raw answer, because the number no
 * longer shows whether anything was typed.
 */
#include "game/Talk.h"

void ScrNotify(Game& g, double X, double Y, const std::string& Text, double Width, double Height,
               double SpeedX, double SpeedY, int LifeTime) {
    g.Up.Notify(g, X, Y, Text, Width, Height, SpeedX, SpeedY, LifeTime);
}

bool ScrNoticeShown(Game& g, const std::string& FirstLine) {
    return g.Up.NoticeShown(g, FirstLine);
}

bool ScrNoticeOpen(const Game& g) {
    return g.Up.NoticeOpen(g);
}

void ScrHintArrow(Game& g, double x, double y) {
    g.Up.HintArrow(g, x, y);
}

void ScrPopupScript(Game& g, const std::string& name, PopupScriptFn fn) {
    // Whatever fn captures by reference must outlive this entry.
    g.PopupScripts[name] = std::move(fn);
}

void ScrPopUp(Game& g, PopupKind kind, const rt::Value& MyObj, const rt::Value& ScrYes,
              const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text) {
    g.Up.PopUp(g, kind, MyObj, ScrYes, ScrNo, MyArg, Text);
}

void ScrMsgQueue(Game& g, const rt::Value& MyObj, const rt::Value& ScrYes, const rt::Value& ScrNo,
                 const rt::Value& MyArg, const std::string& Text) {
    g.Up.MsgQueue(g, MyObj, ScrYes, ScrNo, MyArg, Text);
}

bool ScrPopupOpen(const Game& g) {
    return g.Up.PopupOpen(g);
}

void ScrGetInput(Game& g, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                 int MaxLen, int Numeric, const std::string& Instructions,
                 const std::string& Prefill) {
    g.Up.GetInput(g, caller, DefText, MyObjAlarm, MaxLen, Numeric, Instructions, Prefill);
}

bool ScrTextInputOpen(const Game& g) {
    return g.Up.TextInputOpen(g);
}

bool ScrPinFromAnswer(const std::string& answer, int& Pin) {
    const std::string text = answer.empty() ? "0000" : answer;
    if (text.size() != 4) return false;
    int pin = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // "0420" builds 0, 4, 42, 420: leading zeros vanish from the number, so the length is
        // checked on the text.
        pin = pin * 10 + (c - '0');
    }
    // Written only on success; a rejected answer leaves the caller's Pin untouched.
    Pin = pin;
    return true;
}

void ScrTellNoPin(Game& g, const std::string& answer, const std::string& name) {
    if (!answer.empty()) return;
    const double s = g.GuiScale;
    // With GuiScale 1.5 the box is 840 x 225 pixels, and it drifts down one pixel a frame.
    ScrNotify(g, g.WinW / 2.0, 0.4 * g.WinH, name + " has no PIN:#anyone may take this seat.",
              560 * s, 150 * s, 0, 1, Game::Frames(4));
}
