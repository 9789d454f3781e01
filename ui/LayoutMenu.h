#pragma once
// The layout buttons of the main menu (save, load, delete) and the list of saved layouts
// they open, one button per layout file.

#include <string>

#include "game/Game.h"
#include "storage/Layouts.h"
#include "ui/Menus.h"

// The question asked before a save while cards lie in hands, which a layout does not keep
// (the hands themselves keep them).
constexpr const char* SaveLayoutQuestion =
    "Cards in hands are not#saved in the layout.#Save the layout?";
// The question asked before a load while cards lie in hands: the load empties every hand.
constexpr const char* LoadLayoutQuestion = "Loading a layout empties#every hand. Load it?";

// Saves the table as a layout: asks first while any card is in a hand, then asks for the
// name; meanwhile it alone stays of the menu (with the backdrop), to receive the name.
struct ObjButtonSaveLayout : ObjMenuParent {
    const char* Image() const override { return "SprButtonSaveLayout"; }
    void Action(Game& g) override;
    // Timer 0: the typed name.
    void Alarm(Game& g, int n) override;
};

// Opens the list of layouts to load one.
struct ObjButtonLoadLayout : ObjMenuParent {
    const char* Image() const override { return "SprButtonLoadLayout"; }
    void Action(Game& g) override;
};

// Opens the list of layouts to delete one.
struct ObjButtonDeleteLayout : ObjMenuParent {
    const char* Image() const override { return "SprButtonDeleteLayout"; }
    void Action(Game& g) override;
};

// A button of the layout list: it carries one layout's name and shows it beside its icon.
struct ObjLayoutButton : ObjMenuParent {
    std::string Name;
    // The glyph height every name of the list is drawn at: the size at which the longest
    // fits beside its icon, so that the list reads in one size.
    double NameHeight(Game& g);
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};

// Loads its layout and closes the menu; while any hand holds cards it asks first (and
// alone stays of the menu meanwhile).
struct ObjButtonLayoutLoad : ObjLayoutButton {
    const char* Image() const override { return "SprButtonLayoutLoad"; }
    void Action(Game& g) override;
};

// Deletes its layout at once, without a question, and closes the menu.
struct ObjButtonLayoutDelete : ObjLayoutButton {
    const char* Image() const override { return "SprButtonLayoutDelete"; }
    void Action(Game& g) override;
};

// The name a save takes from the typed answer: without spaces around it, "NoNameEntered"
// when nothing is left (a cancelled input too).
std::string ScrLayoutNameFromAnswer(const std::string& answer);

// Opens the list of saved layouts, in the directory search's order: one button of kind
// ButtonType per layout file, carrying its name.
template <class ButtonType>
void ScrMenuLayoutList(Game& g) {
    ScrMenuOpen(g);
    for (const std::string& name : ScrLayoutNames(g)) ScrMenuAdd<ButtonType>(g).Name = name;
}

// Adds the main menu's layout buttons at its next slots: save always, load and delete only
// while "SaveFiles/" holds a layout.
void ScrMenuAddLayoutButtons(Game& g);
