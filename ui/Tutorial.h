#pragma once
// The table panels shown at the first start of the table room: two pictures side by side
// (landscape) or one above the other (portrait), each over a white veil on its half of the
// screen. A tap replaces the first pair by a second one; a further tap ends the tutorial.

#include "game/Game.h"
#include "runtime/Instance.h"

// SprTutorial holds the four pictures for a touch screen, then the same four for a desktop
// driven by mouse and keyboard.
constexpr int TutorialDesktopFrames = 4;

struct ObjTutorial : rt::Instance {
    int Image = 0;        // the picture: 0 and 1 the first pair, 2 and 3 the second
    int VeilSprite = -1;  // a one-pixel image stretched over the panel's half
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void DrawTop(Game& g) override;
    // Images 0 and 2 go to the first place of the new window's shape, 1 and 3 to the second.
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
    // A tap on a panel ends every panel one frame later.
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
};

// Where a panel of `image` stands on a window of w x h: landscape (w >= h) the left and the
// right half's centres, portrait the top and the bottom half's centres.
struct TutorialPlace {
    double x, y;
};
TutorialPlace ScrTutorialPlace(int image, int w, int h);

// Creates one table panel at its place for the current window.
ObjTutorial& ScrCreateTutorial(Game& g, int image);
// The first pair, at the table room's start while the setting "Tutorial" is 0.
void ScrTutorialStart(Game& g);

// The overlay that captures every press while one exists (none otherwise).
rt::InstId ScrTutorialOverlay(const Game& g);
// A release on an overlay: every table panel ends one frame later. False when `inst` is
// not an overlay.
bool ScrTutorialRelease(Game& g, rt::InstId inst);
// The back key: removes one overlay without touching the setting. False if there is none.
bool ScrTutorialBack(Game& g);

// The join button: shows the network panel unless it has been seen ("Tutorial" 2 or 4).
// True when it is shown.
bool ScrShowNetTutorial(Game& g);
// The hand button, from its release, in place of its action: shows the hand panel in front
// of the button being released (MouseSelect, or HandButton when given). The caller checks
// that the panel is due (a hand bears the player's name and "Tutorial" is below 3).
void ScrShowPinTutorial(Game& g, rt::InstId HandButton = rt::None);
