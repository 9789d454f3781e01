#pragma once
// Undo from the screen: the "Undo" chip that stands for a few seconds after each move of this
// device's player (a tap undoes it), the Undo button of the main menu, and the undo and redo
// keys. Alone and on a host the undo is decided here by table/Undo.h's rule; a client asks
// its host (net/UndoAsk.h).

#include <array>
#include <string>

#include "game/Game.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

// How long the chip stands after a move.
constexpr double UndoChipSeconds = 5;

// The chip. One at a time; it goes by itself, when tapped, and while a menu is open.
struct ObjUndoChip : ObjGuiParent {
    // The entries begun when it last showed: a newer one keeps it standing longer.
    uint64_t Seen = 0;
    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Destroy(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
    // Its drawn box in window pixels: left, top, right, bottom.
    std::array<double, 4> Box(const Game& g) const;
};

// The main menu's Undo button, offered while this device has a move to undo.
struct ObjButtonUndo : ObjMenuParent {
    const char* Image() const override { return "SprButtonUndo"; }
    void Action(Game& g) override;
};
// Adds the Undo button to the main menu being built, when there is a move to undo.
void ScrMenuAddUndo(Game& g);

// Undoes (Redo false) or redoes this device's last move, or asks the host to; a notice says
// why when nothing changes.
void ScrPressUndo(Game& g, bool Redo);

// Every frame of the table room: the undo and redo keys, the chip after a new move, and a
// client's request that waits for its answer.
void ScrUndoStep(Game& g);

// Where the chip stands on a w x h window: the first of its places along the right and left
// edges whose box meets no hand (nor the menu button and the message badge); else the first
// that keeps clear of this device's own hand.
std::array<double, 2> ScrUndoChipPlace(Game& g, double w, double h);
