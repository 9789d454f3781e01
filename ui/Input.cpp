#include "ui/Input.h"

#include <algorithm>

#include "game/Dump.h"
#include "game/Text.h"
#include "game/View.h"
#include "runtime/TextEntry.h"
#include "runtime/Utf8.h"
#include "table/Hands.h"
#include "ui/Buttons.h"
#include "ui/Popup.h"

namespace {

constexpr int DepthInput = -9800;

// Characters that cannot stand in a name or a message: control characters, and "#", which
// every shown text takes for a line break.
bool BreaksText(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == '#';
}

}  // namespace

int ScrKeyboardExtRule(const std::string& system, int apiLevel, bool testRunner) {
    if (system == "iOS") return 1;
    if (system == "Android") return apiLevel >= 11 && !testRunner ? 1 : 0;
    return 0;
}

std::string ScrCleanInput(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const uint32_t cp = rt::Utf8Next(text, i);
        if (cp == rt::ReplacementChar && i == at + 1) continue;  // a byte that is not UTF-8
        if (cp == ' ' || BreaksText(cp)) {
            if (!out.empty()) out.push_back(' ');  // spaces at the start are dropped
            continue;
        }
        out.append(text, at, i - at);
    }
    return out;
}

void ScrCreateInput(Game& g, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                    int MaxLen, int Numeric, const std::string& Instructions,
                    const std::string& Prefill) {
    const bool timerKnown = MyObjAlarm >= 0 && MyObjAlarm < static_cast<int>(caller.alarm.size());
    if (timerKnown && caller.alarm[static_cast<size_t>(MyObjAlarm)] > 0) return;

    ObjInput& in = g.Create<ObjInput>(0, 0);
    in.MyObj = caller.id;
    in.DefText = DefText;
    in.MyObjAlarm = MyObjAlarm;
    in.MaxLen = std::max(0, MaxLen);
    in.Instructions = Instructions;
    // Every number asked for is a PIN, typed on a screen others may see.
    in.Secret = Numeric == 1;

    if (g.KeyboardExt == 1) {
        const bool portrait = g.Orient == 1 || g.Orient == 3;
        const size_t hash = Instructions.find('#');
        if (portrait && hash != std::string::npos) {
            in.Instructions = Instructions.substr(0, hash);
            in.Instructions2 = Instructions.substr(hash + 1);
        }
        g.Keyboard.Open(Numeric == 1 ? rt::KeyboardKind::NumberPad : rt::KeyboardKind::Text,
                        rt::ReturnKeyStyle::Done);
        if (!Prefill.empty()) {
            g.Keyboard.SetText(Prefill);
            in.MyText = Prefill;
        }
    } else {
        // The hint is shown in the empty field; it is never taken as the answer.
        const std::string hint = Prefill.empty() ? DefText : "";
        g.P.LockOrientation(true);
        in.MyPopup = Numeric == 1 ? g.Dialog.AskNumber(Instructions, Prefill, hint)
                                  : g.Dialog.AskText(Instructions, Prefill, hint);
    }
}

bool ScrInputBack(Game& g) {
    ObjInput* in = g.First<ObjInput>();
    if (!in) return false;
    // End reads MyText during the destruction, so it is emptied first; the caller's alarm is still
    // set, with an empty answer.
    in->MyText = "";
    g.Destroy(*in);
    return true;
}

// ---------------------------------------------------------------- ObjInput

void ObjInput::Create(Game& g) {
    // One input at a time: one still open ends now, and its caller gets what it had.
    for (ObjInput* other : g.All<ObjInput>())
        if (other != this) g.Destroy(*other);
    // A lone space stands for the empty field: DrawTop shows DefText in its place, and Step strips
    // it once a character follows.
    g.Keyboard.SetText(" ");
    // The screen buttons step aside while typing (a menu stays: its button awaits the answer),
    // all but the back button, which cancels the input by touch.
    for (ObjGuiParent* b : g.All<ObjGuiParent>())
        if (!b->AlwaysTouchable()) g.Destroy(*b);
    depth = DepthInput;
    sprite = g.SpriteIndex("SprPixel");
    alpha = 0.95;
    Reorient(g, g.WinW, g.WinH);
    ScrGuiDrawEnable(g, 1);
}

void ObjInput::Reorient(Game&, int w, int h) {
    xscale = w;
    yscale = h;
    TextOffset = 0.1 * h;
    TextW = 0.95 * w;
    TextX = 0.5 * w;
}

std::string ObjInput::Shown(const std::string& typed) const {
    if (!Secret) return typed;
    std::string out;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (i > 0) out += ' ';
        const bool last = i + 1 == typed.size();
        out += last && RevealFrames > 0 ? typed[i] : '.';
    }
    return out;
}

void ObjInput::Step(Game& g) {
    if (Secret) {
        // A digit just typed shows for a second, then becomes a dot like the others.
        const std::string typed =
            g.KeyboardExt == 1 ? (MyText == " " ? "" : MyText) : g.Dialog.Text();
        if (typed.size() > SeenLen) RevealFrames = Game::Frames(1);
        if (typed.size() < SeenLen) RevealFrames = 0;
        SeenLen = typed.size();
        if (RevealFrames > 0 && --RevealFrames == 0) ScrGuiDrawEnable(g, 1);
    }
    if (g.KeyboardExt != 1) {
        const std::optional<rt::TextDialog::Answer> a = g.Dialog.Poll();
        if (!a || a->request != MyPopup) return;
        MyText = a->ok ? rt::Utf8Cut(a->text, static_cast<size_t>(MaxLen)) : "";
        g.Destroy(*this);
        return;
    }

    rt::OnScreenKeyboard& kb = g.Keyboard;
    kb.Poll();
    if (CheckKeyB == 0) {
        if (!kb.IsOpen()) return;
        CheckKeyB = 1;
    }
    // What was typed in the same frame as the return key still counts.
    bool end = kb.ReturnPressed();
    if (!kb.IsOpen() && !end) {
        MyText = "";  // put away without the return key: cancelled
        g.Destroy(*this);
        return;
    }
    if (kb.TextChanged()) {
        MyText = kb.GetText();
        if (MyText.size() > 1 && MyText[0] == ' ') MyText.erase(0, 1);
        if (MyText.size() > static_cast<size_t>(MaxLen)) {
            MyText = rt::Utf8Cut(MyText, static_cast<size_t>(MaxLen));
            kb.SetText(MyText);
        }
        if (MyText.find('\n') != std::string::npos) {
            std::erase(MyText, '\n');
            end = true;
        } else {
            ScrGuiDrawEnable(g, 1);
        }
    }
    if (end) g.Destroy(*this);
}

void ObjInput::DrawTop(Game& g) {
    if (g.KeyboardExt == 1) {
        g.DrawSelf(*this);
        if (Instructions2.empty()) {
            ScrTextDraw(g, Instructions, TextOffset, TextW, 0, TextX, TextOffset);
        } else {
            ScrTextDraw(g, Instructions, 0.4 * TextOffset, TextW, 0, TextX, 0.5 * TextOffset);
            ScrTextDraw(g, Instructions2, 0.4 * TextOffset, TextW, 0, TextX, TextOffset);
        }
        ScrTextDraw(g, MyText == " " ? DefText : Shown(MyText), TextOffset, TextW, 0, TextX,
                    2 * TextOffset);
        return;
    }
    if (!g.Dialog.Open()) return;
    // The text-entry dialog: a box over the dimmed screen with the message in its upper
    // half and the field in its lower half.
    g.DrawSprite(sprite, 0, 0, 0, g.WinW, g.WinH, 0, rt::Black, 0.5);
    const int box = g.SpriteIndex("SprPopup");
    const double s = 0.9 * g.WinW / g.SpriteW(box);
    const double bw = g.SpriteW(box) * s, bh = g.SpriteH(box) * s;
    const double cx = g.WinW / 2.0, cy = 0.3 * g.WinH;
    g.DrawSprite(box, 0, cx, cy, s, s);
    const std::vector<std::string> lines = ScrTextSplitLines(g.Dialog.Message());
    const double lineH = 0.5 * bh / static_cast<double>(lines.size()) * 0.85;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double ly =
            cy - 0.25 * bh + (static_cast<double>(i) + 0.5 - lines.size() / 2.0) * lineH;
        ScrTextDraw(g, lines[i], lineH, 0.8 * bw, 0, cx, ly);
    }
    const bool empty = g.Dialog.Text().empty();
    const double fieldH = std::min(0.2 * bh, lineH * 1.2);
    g.DrawSprite(sprite, 0, cx - 0.4 * bw, cy + 0.25 * bh - 0.6 * fieldH, 0.8 * bw, 1.2 * fieldH, 0,
                 rt::White, 1);
    ScrTextDraw(g, empty ? g.Dialog.Hint() : Shown(g.Dialog.Text()) + "|", fieldH, 0.78 * bw, 0, cx,
                cy + 0.25 * bh, empty ? 0.45 : 1);
}

void ObjInput::Destroy(Game& g) {
    End(g);
}

void ObjInput::End(Game& g) {
    if (ended_) return;
    ended_ = true;
    g.P.LockOrientation(false);
    // The screen buttons come back: the badge (it goes again at once when nothing waits)
    // and the menu button.
    ScrCreateMsgBadge(g);
    ScrCreateOptions(g);
    // Set before the alarm that sends the caller to read it. The caller is looked up by id because
    // it may have gone while the user typed.
    g.ReturnText = ScrCleanInput(MyText);
    if (rt::Instance* caller = g.Find(MyObj))
        if (MyObjAlarm >= 0 && MyObjAlarm < static_cast<int>(caller->alarm.size()))
            caller->alarm[static_cast<size_t>(MyObjAlarm)] = 1;
    if (g.KeyboardExt == 1)
        g.Keyboard.Close();
    else if (g.Dialog.Open())
        g.Dialog.Cancel();  // removed before the dialog answered (Back, or replaced)
    ScrGuiDrawEnable(g, 1);
}

void ObjInput::Describe(std::string& out) const {
    // After a portrait split the two parts are joined here without the '#' between them.
    ScrDumpField(out, "prompt", '"' + Instructions + Instructions2 + '"');
    ScrDumpField(out, "text", '"' + MyText + '"');
}
