/*
 * Works the menus as a player would, through taps, keys and typed text, and reads back what the
 * game's objects show. Each action then runs some frames, because the game reacts only as frames
 * pass.
 */
#include "tests/support/MenuDriver.h"

#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"

namespace {

// Hand and player buttons are known by their text, others by their image name. A watching Bob
// gives "Bob#watching", so a label must include that suffix to match.
std::string LabelOf(ObjMenuParent& b) {
    if (auto* p = dynamic_cast<ObjButtonPHand*>(&b)) return p->HandName;
    // A watcher's button shows "watching" under his name.
    if (auto* p = dynamic_cast<ObjButtonPlayer*>(&b))
        return p->Name + (p->Watching ? "#watching" : "");
    if (auto* p = dynamic_cast<ObjButtonSeatTo*>(&b))
        return p->Name + (p->Watching ? "#watching" : "");
    return b.Image();
}

}  // namespace

void MenuDriver::OpenMenu() {
    d_.Key(rt::KeyMenu);
    d_.Frames(Game::Frames(2));
}

void MenuDriver::TapButton(const ObjMenuParent& b) {
    d_.Tap(static_cast<float>(b.x), static_cast<float>(b.y));
    d_.Frames(2);
}

bool MenuDriver::TapLabelled(const std::string& label) {
    // The first match wins, so of two buttons with the same label only the earlier one can be
    // reached.
    for (ObjMenuParent* b : ScrMenuButtons(d_.G()))
        if (LabelOf(*b) == label) {
            TapButton(*b);
            return true;
        }
    ADD_FAILURE() << "no button labelled " << label;
    return false;
}

std::vector<std::string> MenuDriver::Labels() {
    std::vector<std::string> out;
    for (ObjMenuParent* b : ScrMenuButtons(d_.G())) out.push_back(LabelOf(*b));
    return out;
}

std::string MenuDriver::Asked() {
    ObjInput* in = d_.G().First<ObjInput>();
    return in ? in->Instructions : "";
}

void MenuDriver::Type(const std::string& text) {
    d_.P().TypeText(text);
    d_.P().PressReturn();
    d_.Frames(3);
}

std::string MenuDriver::Shown() {
    ObjPopupParent* p = ScrPopupShown(d_.G());
    if (!p) return "";
    std::string out;
    // The separator goes before each line but the first: "a" and "b" give "a#b".
    for (size_t i = 0; i < p->MyText.size(); ++i) out += (i ? "#" : "") + p->MyText[i];
    return out;
}
