#pragma once
// Typing a name, a message or a PIN. A caller asks with ScrGetInput (game/Talk.h) and names
// one of its timers; the input screen collects the text with the on-screen keyboard
// (KeyboardExt 1) or the text-entry dialog (KeyboardExt 0); when the entry ends the cleaned
// text is put into ReturnText and the caller's timer fires one frame later. An empty answer
// means the user cancelled.
//
// Also drawn here: the hand-name label ObjName (game/NameLabel.h).

#include <string>

#include "game/Game.h"
#include "game/Talk.h"
#include "runtime/Instance.h"
#include "table/NameLabel.h"

// Whether text input uses the on-screen keyboard: on iOS, and on Android from API level
// 11 unless the app runs inside the test runner.
int ScrKeyboardExtRule(const std::string& system, int apiLevel, bool testRunner);

// What was typed, as it is kept and sent: every letter of every alphabet and every sign
// stays; control characters and "#" (a line break in every shown text) become spaces; bytes
// that are not UTF-8 are dropped; spaces at the start are dropped, inner and trailing spaces
// stay.
std::string ScrCleanInput(const std::string& text);

// What ScrGetInput (game/Talk.h) does: the input screen opens for the caller.
void ScrCreateInput(Game& g, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                    int MaxLen, int Numeric, const std::string& Instructions,
                    const std::string& Prefill);

// Cancels an open text input (the Back key): its caller receives "". False when none is open.
bool ScrInputBack(Game& g);

struct ObjInput : rt::Instance {
    rt::InstId MyObj = rt::None;
    int MyObjAlarm = -1;
    std::string DefText;
    int MaxLen = 50;  // in bytes of UTF-8, as the network's fields count; cut at a character
    std::string Instructions;
    std::string Instructions2;
    std::string MyText = " ";
    int MyPopup = -1;
    int CheckKeyB = 0;
    double TextOffset = 0;
    double TextW = 0;
    double TextX = 0;
    // A PIN: what is typed shows as dots, the digit typed last for a moment.
    bool Secret = false;
    int RevealFrames = 0;
    size_t SeenLen = 0;

    void Create(Game& g) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Destroy(Game& g) override;
    void Describe(std::string& out) const override;

    // The typed text as the screen shows it: a PIN as dots.
    std::string Shown(const std::string& typed) const;

  private:
    void End(Game& g);
    bool ended_ = false;
};
