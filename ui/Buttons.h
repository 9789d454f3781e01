#pragma once
// The screen buttons that stand beside the context icons: the menu button in the top-right
// corner, the back button in the top-left corner, and the feedback icon of the title screen.
// What their releases do belongs with the menus.

#include <string>

#include "game/Game.h"
#include "runtime/Instance.h"
#include "ui/Popup.h"

// The menu button. Only one exists; it is away while a menu or the text input is open.
struct ObjOptions : ObjGuiParent {
    // A release still on it opens the main menu.
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    void Create(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
};

// The back button's states: at rest, and pressed (its pressed look shows until the release).
constexpr int BackAtRest = 1;
constexpr int BackPressed = 6;

// The back button. Any state but BackAtRest shows its pressed look.
struct ObjBack : ObjGuiParent {
    int State = BackAtRest;
    bool AlwaysTouchable() const override { return true; }
    bool Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    void Create(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

// The feedback icon in the title screen's bottom-right corner, in the title's view units.
// A press on it asks for the feedback menu once the table room has started.
struct ObjIconFeedback : rt::Instance {
    void Create(Game& g) override;
    void Step(Game& g) override;
    void DrawTable(Game& g) override;
};

// Where the menu button hangs from: this far from the top-right corner, in pixels.
constexpr double OptionsMargin = 10;
// The height above the screen the menu and back buttons slide down from.
constexpr double ButtonSlideFrom = -100;

// Creates the menu button in the top-right corner of the table room, unless it is there.
void ScrCreateOptions(Game& g);
// Creates the back button at (x, y).
ObjBack& ScrCreateBack(Game& g, double x, double y);
// Creates the title screen's feedback icon (it goes at once on the first run).
void ScrCreateFeedbackIcon(Game& g);
