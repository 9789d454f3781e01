#pragma once
// Typing a name, a message or a PIN. A caller asks with ScrGetInput and names one of its
// timers; the input screen collects the text with the on-screen keyboard (KeyboardExt 1)
// or the text-entry dialog (KeyboardExt 0); when the entry ends the cleaned text is put
// into ReturnText and the caller's timer fires one frame later. An empty answer means the
// user cancelled.
//
// Also here: the hand-name label ObjName.

#include <string>

#include "game/Game.h"
#include "runtime/Instance.h"

// Whether text input uses the on-screen keyboard: on iOS, and on Android from API level
// 11 unless the app runs inside the test runner.
int ScrKeyboardExtRule(const std::string& system, int apiLevel, bool testRunner);

// Every character that is not a digit or an ASCII letter becomes a space; spaces at the
// start are dropped; inner and trailing spaces stay.
std::string ScrCleanInput(const std::string& text);

// The PIN rule: an empty answer counts as "0000"; otherwise it must be exactly 4 digits.
// Returns false (ask again) when the answer breaks the rule; else Pin is 0..9999.
bool ScrPinFromAnswer(const std::string& answer, int& Pin);

// Asks for a text in the context of `caller`. Nothing happens while the caller's timer
// MyObjAlarm is still running.
void ScrGetInput(Game& g, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                 int MaxLen, int Numeric, const std::string& Instructions,
                 const std::string& Prefill = "");

// Cancels an open text input (the Back key): its caller receives "". False when none is open.
bool ScrInputBack(Game& g);

struct ObjInput : rt::Instance {
    rt::InstId MyObj = rt::None;
    int MyObjAlarm = -1;
    std::string DefText;
    int MaxLen = 50;
    std::string Instructions;
    std::string Instructions2;
    std::string MyText = " ";
    int MyPopup = -1;
    int CheckKeyB = 0;
    double TextOffset = 0;
    double TextW = 0;
    double TextX = 0;

    void Create(Game& g) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Destroy(Game& g) override;
    void Describe(std::string& out) const override;

  private:
    void End(Game& g);
    bool ended_ = false;
};

// The label that shows a hand's name; it fades in and out when the table is touched.
struct ObjName : rt::Instance {
    rt::InstId HandObj = rt::None;
    double Alpha = 0;
    double AlphaAdd = 0.1;
    double TextH = 0;
    double TextW = 0;

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};
// Creates the name label of the hand `hand`.
ObjName& ScrCreateName(Game& g, rt::InstId hand, double x, double y);
