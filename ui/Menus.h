#pragma once
// Menus: full-screen lists of large buttons that slide up over a dimmed table, opened by the
// menu button or the menu key; and the back key's walk back through whatever is open.
//
// Every menu is built the same way:
//
//     ObjMenuBg& bg = ScrMenuOpen(g);                // closes the menu that was open
//     ScrMenuAdd<ObjButtonDeck>(g);                  // takes the next free slot
//     auto& b = ScrMenuAdd<ObjButtonPlayer>(g);      // fields are set after creation
//     b.PlayerId = 7;
//     ScrMenuAddAt<ObjButtonName>(g, x, y);          // a fixed place, for fixed layouts
//
// and closed with ScrMenuClose (the buttons go with the backdrop, the menu button comes
// back). A button kind derives from ObjMenuParent, names its image and does its work in
// Action, which the release runs only when the gesture was not a scroll.

#include <string>
#include <vector>

#include "game/Game.h"
#include "game/Tween.h"
#include "runtime/Instance.h"

// The states of the backdrop and of every button: pressable, or scrolling (a drag is under
// way and the release presses nothing).
constexpr int MenuIdle = 1;
constexpr int MenuScrolling = 2;

// A drag of more than this many pixels up or down scrolls instead of pressing.
constexpr double MenuScrollDistance = 20;
// The slide of the buttons up from below the screen, and of the backdrop out when it closes.
constexpr double MenuSlideInSeconds = 0.6;
constexpr double MenuSlideOutSeconds = 0.5;
// A turn of the device takes the buttons at once and the backdrop this much later.
constexpr double MenuTurnCloseSeconds = 0.1;
// How far the first and the last button may be scrolled towards the screen's middle from
// the top and the bottom edge, in button heights.
constexpr double MenuEdgeHeights = 0.625;

// The dimming backdrop under the buttons; one at a time, and its removal is the closing of
// the menu.
struct ObjMenuBg : Tweenable {
    int State = MenuIdle;
    rt::InstId First = rt::None;  // the first button made for this menu
    rt::InstId Last = rt::None;   // the last one
    double MenuY = 0;             // how far every button is scrolled from its home, pixels
    double InitY = 0;             // MenuY when the finger went down
    double PressY = 0;            // the finger's y when it went down
    bool Scrolls = true;          // the join and feedback menus stand still
    int Slots = 0;                // list slots taken so far

    bool InTableImage() const override { return false; }
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void DrawScreen(Game& g) override;
    void Destroy(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
    bool Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) override;
    void Hold(Game& g, const rt::PointerAt& p) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    // It covers the whole screen: a press anywhere a button is not lands on it.
    int BoundsContain(const Game&, double, double) const override { return 1; }
};

// Every menu button.
struct ObjMenuParent : Tweenable {
    int State = MenuIdle;
    double HomeY = 0;  // where it was made; its y is HomeY + the backdrop's MenuY

    // The image it shows ("SprButtonDeck").
    virtual const char* Image() const = 0;
    // What a release does. Runs after the button sound, and only when the gesture was a tap
    // (a button that acts after a scroll too says so in ActsAfterScroll).
    virtual void Action(Game& g) = 0;
    virtual bool ActsAfterScroll() const { return false; }
    // Whether the release plays the button sound before Action (a few stay silent).
    virtual bool PlaysSound() const { return true; }

    bool InTableImage() const override { return false; }
    bool MovesSilently() const override { return true; }
    void Create(Game& g) override;
    void DrawTop(Game& g) override;
    void Destroy(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
    bool Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) override;
    void Hold(Game& g, const rt::PointerAt& p) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;

    // The drawn size, in pixels.
    double DrawnW(const Game& g) const;
    double DrawnH(const Game& g) const;
    // Shown now (its own look, not an animation of it): its drawn texts show only then.
    bool Shown() const { return alpha > 0; }
    // The pop that shows it acting: a copy grows and fades out.
    void Pop(Game& g) const;
};

// ---- slot geometry ----

// Where the buttons of a list menu go on a window of w x h: the button width, the slot
// height (SprButton's height at 0.45 x w in landscape, 0.9 x w in portrait), one or two
// columns and the first slot's centre.
struct MenuSlots {
    double ButtonW = 0;
    double SlotH = 0;
    int Columns = 1;
    double ColX[2] = {0, 0};
    double FirstY = 0;
    // The centre of slot i: in landscape left then right column, then the next row.
    double X(int i) const { return ColX[i % Columns]; }
    double Y(int i) const { return FirstY + (i / Columns) * SlotH; }
};
// sprW x sprH: SprButton's size. Landscape is w >= h (orientations 0 and 2).
MenuSlots ScrMenuSlots(int w, int h, double sprW, double sprH);
MenuSlots ScrMenuSlots(const Game& g);

// ---- building, closing and finding menus ----

// Opens a menu: a new backdrop (which closes the menu that was open and takes the menu
// button away) and the menu sound. Scrolls false: a fixed layout that a drag leaves alone.
ObjMenuBg& ScrMenuOpen(Game& g, bool Scrolls = true);
// The open menu's backdrop, or nullptr.
ObjMenuBg* ScrMenuBg(const Game& g);
bool ScrMenuIsOpen(const Game& g);
// Closes the open menu, if any.
void ScrMenuClose(Game& g);
// The open menu's buttons, in the order they were made.
std::vector<ObjMenuParent*> ScrMenuButtons(const Game& g);
// The centre of the next free list slot of the open menu, taking it.
struct MenuPlace {
    double x, y;
};
MenuPlace ScrMenuNextSlot(Game& g);

// A button of kind T at the next free slot of the open menu.
template <class T>
T& ScrMenuAdd(Game& g) {
    const MenuPlace p = ScrMenuNextSlot(g);
    return g.Create<T>(p.x, p.y);
}
// A button of kind T centred at (x, y), for menus of a fixed layout.
template <class T>
T& ScrMenuAddAt(Game& g, double x, double y) {
    return g.Create<T>(x, y);
}

// ---- what the pointer does on an open menu ----

// The finger went down on a button or the backdrop at screen y.
void ScrMenuPress(Game& g, double y);
// Every frame it stays down: past the scroll distance the menu scrolls; the buttons follow
// the finger within the menu's limits.
void ScrMenuHold(Game& g, double y);
// Scrolls the open menu by dy pixels (the wheel, Page Up and Page Down), within its limits.
void ScrMenuScrollBy(Game& g, double dy);
// At the end of every release: the backdrop and the buttons can be pressed again.
void ScrMenuReady(Game& g);
// The mouse wheel over an open menu (notches, positive away from the user): it scrolls the
// menu towards its start. False when no menu is open (the wheel zooms the table then).
bool ScrMenuWheel(Game& g, double notches);
// Page Up and Page Down: the menu scrolls by a screen less one slot.
void ScrMenuPageKeys(Game& g);

// ---- Menu and Back ----

// The menu key and the menu button: opens the main menu, or closes the open menu.
void ScrPressMenu(Game& g);
// Opens the main menu.
void ScrMenuCreate(Game& g);
// The back key and the back button: removes, answers or closes the first thing that is
// open, in a fixed order; with nothing open it leaves the table for the title screen, and
// the title screen for the system.
void ScrPressBack(Game& g);
// Opens the feedback menu once the table room has started (ui/Feedback.cpp).
void ScrMenuFeedback(Game& g);
