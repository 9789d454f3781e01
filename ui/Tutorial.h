#pragma once
// The tutorial overlays, each shown once and recorded in the setting "Tutorial":
// - the table panels at the first start of the table room: two pictures side by side
//   (landscape) or one above the other (portrait), each over a white veil on its half of the
//   screen. A tap replaces the first pair by a second one; a further tap ends them.
// - the network panel, in front of the first join of a game over the network;
// - the hand panel, in front of the hand button of a player who has a hand already (other
//   players' hands and their PINs); once it goes, the hand button acts after all.
// While an overlay exists it takes every tap, wherever it lands.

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

// What the setting "Tutorial" becomes when the network panel, or the hand panel, is
// dismissed by a tap: 2 = the network panel seen, 3 = the hand panel seen, 4 = both.
int ScrTutorialAfterNet(int Tutorial);
int ScrTutorialAfterPin(int Tutorial);

// A panel over the whole screen: its picture at the screen centre over a white veil. A tap
// ends it one frame later, writing what it taught into the setting "Tutorial".
struct ObjTutorialScreen : rt::Instance {
    int VeilSprite = -1;
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void DrawTop(Game& g) override;
    // It follows the screen centre.
    void Reorient(Game& g, int w, int h) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    // The setting once this panel has been seen, from what it was.
    virtual int Seen(int Tutorial) const = 0;
    virtual const char* Picture() const = 0;
};

// The network panel, in front of the first join. While it is shown the join waits.
struct ObjTutorialNet : ObjTutorialScreen {
    int Seen(int Tutorial) const override { return ScrTutorialAfterNet(Tutorial); }
    const char* Picture() const override { return "SprTutorialNet"; }
};

// The hand panel, in front of the hand button. However it goes (a tap, the back key), the
// hand button it stood in front of is released again at the pointer, so that what the button
// was pressed for is done.
struct ObjTutorialPin : ObjTutorialScreen {
    rt::InstId HandButton = rt::None;
    int Seen(int Tutorial) const override { return ScrTutorialAfterPin(Tutorial); }
    const char* Picture() const override { return "SprTutorialPin"; }
    void Destroy(Game& g) override;
    void Describe(std::string& out) const override;
};

// The join button: shows the network panel unless it has been seen ("Tutorial" 2 or 4).
// True when it is shown.
bool ScrShowNetTutorial(Game& g);
// The hand button, from its release, in place of its action: shows the hand panel in front
// of the button being released (MouseSelect, or HandButton when given). The caller checks
// that the panel is due (a hand bears the player's name and "Tutorial" is below 3).
void ScrShowPinTutorial(Game& g, rt::InstId HandButton = rt::None);
// Whether the network panel is shown (the join waits for it).
bool ScrNetTutorialShown(const Game& g);

// The overlay that captures every press while one exists (none otherwise): a table panel
// first, then the network panel, then the hand panel.
rt::InstId ScrTutorialOverlay(const Game& g);
// A release on an overlay: a table panel ends every table panel one frame later, a full
// panel ends itself one frame later. False when `inst` is not an overlay.
bool ScrTutorialRelease(Game& g, rt::InstId inst);
// The back key: removes one overlay, in the order of ScrTutorialOverlay, without touching
// the setting. False if there is none.
bool ScrTutorialBack(Game& g);
