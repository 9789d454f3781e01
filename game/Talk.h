#pragma once
// Talking to the user, as a service every layer may call: a drifting notice, a yes/no
// question, and asking for a text (a name or a PIN). The screen kinds that show them live
// in ui/ (ui/Popup.h, ui/Input.h), which the shell hands these calls to (game/Calls.h);
// the layers below ui/ ask through them alone, so they need nothing of ui/.

#include <functional>
#include <string>

#include "game/Game.h"
#include "runtime/Instance.h"
#include "runtime/Value.h"

// ---- notices ----

// A notice box of Width x Height pixels centred on (X, Y), moved in just enough to lie
// wholly inside the window, drifting (SpeedX, SpeedY) pixels a frame (and stopping at the
// window's edge), for LifeTime frames.
void ScrNotify(Game& g, double X, double Y, const std::string& Text, double Width, double Height,
               double SpeedX, double SpeedY, int LifeTime);
// Whether a notice whose first line is FirstLine is on the screen (or waiting its turn).
bool ScrNoticeShown(Game& g, const std::string& FirstLine);
// Whether any notice is on the screen (or waiting its turn).
bool ScrNoticeOpen(const Game& g);
// A hint arrow at (x, y) in window pixels; they come in pairs, pointing at what to drag.
void ScrHintArrow(Game& g, double x, double y);

// ---- pop-ups ----
//
// An answer runs a named script in the context of an instance (or of every instance of a
// kind) with one argument. Scripts and kinds are named so that a queued entry fits into the
// cells of `MsgGrid`:
//   MyObj   a number = an instance id (rt::None = nobody); a text = a kind named with
//           ScrPopupKind<T>(g, name), meaning each of its instances;
//   ScrYes, ScrNo  a text = a script defined with ScrPopupScript(g, name, fn); -1 = none.

// An answer script: runs in the context of `self` with the pop-up's argument.
using PopupScriptFn = std::function<void(Game& g, rt::Instance& self, const rt::Value& arg)>;

// No answer script.
inline const rt::Value NoScript{-1};

// Defines (or replaces) the answer script called `name`.
void ScrPopupScript(Game& g, const std::string& name, PopupScriptFn fn);

enum class PopupKind { Question, Popup };

// Creates a pop-up above the screen; it slides in once every older pop-up is answered.
void ScrPopUp(Game& g, PopupKind kind, const rt::Value& MyObj, const rt::Value& ScrYes,
              const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text);
// Queues a message or question behind the badge, for the player to open when he likes.
void ScrMsgQueue(Game& g, const rt::Value& MyObj, const rt::Value& ScrYes, const rt::Value& ScrNo,
                 const rt::Value& MyArg, const std::string& Text);
// Whether a pop-up is on the screen (or waiting its turn).
bool ScrPopupOpen(const Game& g);

// ---- asking for a text ----
//
// A caller asks with ScrGetInput and names one of its timers; when the entry ends the
// cleaned text is put into ReturnText and the caller's timer fires one frame later. An
// empty answer means the user cancelled.

// Asks for a text in the context of `caller`. Nothing happens while the caller's timer
// MyObjAlarm is still running.
void ScrGetInput(Game& g, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                 int MaxLen, int Numeric, const std::string& Instructions,
                 const std::string& Prefill = "");
// Whether the text input is open.
bool ScrTextInputOpen(const Game& g);

// The PIN rule: an empty answer counts as "0000"; otherwise it must be exactly 4 digits.
// Returns false (ask again) when the answer breaks the rule; else Pin is 0..9999.
bool ScrPinFromAnswer(const std::string& answer, int& Pin);
// After an accepted PIN answer: an empty one left the seat of `name` without a PIN (anyone
// who opens it with nothing typed takes it), and a notice says so.
void ScrTellNoPin(Game& g, const std::string& answer, const std::string& name);
