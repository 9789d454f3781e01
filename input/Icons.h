#pragma once
// Context icons around the selection, the table's resize handle, and what a press, a hold
// and a release on them do. The actions themselves are in input/IconActions.*.

#include <string>

#include "game/Game.h"
#include "game/Tween.h"
#include "runtime/Instance.h"

// When an icon does its work.
enum class IconActs {
    Press,       // at once, when the finger goes down on it
    Release,     // when the finger lifts over it
    SortChoice,  // when the finger, down since the sort icon, lifts over it
};

// Every context icon derives from this group kind. Icons sit around the selection in
// window pixels, drawn into the cached screen-layer image; after a turn the selection's
// icons are built again, so these go.
struct ObjIconParent : Tweenable {
    rt::InstId MyObj = rt::None;  // its target: a deck, a card, a hand, or none
    bool InTableImage() const override { return false; }

    void Create(Game& g) override;
    void Destroy(Game& g) override;
    void DrawScreen(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;

    // The icon's image and when it acts.
    virtual const char* ImageName() const = 0;
    virtual IconActs Acts() const { return IconActs::Press; }
    // Its action on its target (played after the button sound by ScrIconSelect).
    virtual void Action(Game& g) = 0;
    // A press acts at once for a Press icon; a release acts for a Release icon still under
    // the finger.
    bool Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
};

// One kind per action.
struct ObjIconFlip : ObjIconParent {
    const char* ImageName() const override { return "SprFlip"; }
    void Action(Game& g) override;
};
struct ObjIconSort : ObjIconParent {
    const char* ImageName() const override { return "SprSort"; }
    void Action(Game& g) override;
};
struct ObjIconShuffle : ObjIconParent {
    const char* ImageName() const override { return "SprShuffle"; }
    IconActs Acts() const override { return IconActs::SortChoice; }
    void Action(Game& g) override;
};
struct ObjIconSuit : ObjIconParent {
    const char* ImageName() const override { return "SprSuit"; }
    IconActs Acts() const override { return IconActs::SortChoice; }
    void Action(Game& g) override;
};
struct ObjIconNumber : ObjIconParent {
    const char* ImageName() const override { return "SprNumber"; }
    IconActs Acts() const override { return IconActs::SortChoice; }
    void Action(Game& g) override;
};
struct ObjIconLocked : ObjIconParent {
    const char* ImageName() const override { return "SprLocked"; }
    void Action(Game& g) override;
};
struct ObjIconUnlocked : ObjIconParent {
    const char* ImageName() const override { return "SprUnlocked"; }
    void Action(Game& g) override;
};
struct ObjIconPin : ObjIconParent {
    const char* ImageName() const override { return "SprPin"; }
    void Action(Game& g) override;
};
struct ObjIconFillDeck : ObjIconParent {
    const char* ImageName() const override { return "SprFillDeck"; }
    void Action(Game& g) override;
};
struct ObjIconJokersOn : ObjIconParent {
    const char* ImageName() const override { return "SprJokersOn"; }
    void Action(Game& g) override;
};
struct ObjIconJokersOff : ObjIconParent {
    const char* ImageName() const override { return "SprJokersOff"; }
    void Action(Game& g) override;
};
struct ObjIconViewAll : ObjIconParent {
    const char* ImageName() const override { return "SprViewAll"; }
    IconActs Acts() const override { return IconActs::Release; }
    void Action(Game& g) override;
};
struct ObjIconDeal : ObjIconParent {
    const char* ImageName() const override { return "SprDeal"; }
    void Action(Game& g) override;
};

// The control that resizes the table while it is held. The border follows it on the
// screen while it is the pointer's object.
struct ObjIconResizer : Tweenable {
    bool InTableImage() const override { return false; }
    double InitX = 0, InitY = 0;  // its position when the press began
    double WasW = 0, WasH = 0;    // the table's size then

    void Create(Game& g) override;
    void Destroy(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    // Dragged, it resizes the table; released, the view fits the new table.
    bool Press(Game& g, const rt::PointerAt& p, rt::InstId& Kept) override;
    void Hold(Game& g, const rt::PointerAt& p) override;
    bool Release(Game& g, const rt::PointerAt& p, int& HandleHand) override;
};

// The smallest and largest side of the table the resize handle allows, in table units.
constexpr double TableSideMin = 200, TableSideMax = 4000;
// How far an icon keeps from its target, in pixels.
constexpr double IconClearance = 5;

// Removes every icon and creates those of the current selection.
void ScrIconsCardCreate(Game& g);

// Run by a new icon at its creation point: its target becomes MyObj, and it moves in steps
// of (VecX, VecY) pixels until it lies IconClearance pixels clear of ClearOf (the target
// when null). With Animate 1 it pops in: a proxy flies it from the creation point to its
// place while it grows from nothing.
void ScrIconPlace(Game& g, ObjIconParent& icon, rt::InstId MyObj, double VecX, double VecY,
                  int Animate, const rt::Instance* ClearOf = nullptr);

// Run by an icon: the button sound and the icon's action.
void ScrIconSelect(Game& g, ObjIconParent& icon);

// The pop that shows an icon, button or handle acting: a copy of it grows to twice its size
// while it fades out. The object itself stays as it is (or goes, if the caller removes it).
void ScrPopAnimation(Game& g, const rt::Instance& obj);

// Fits the view to the table: 1.5 times the table on the screen, centred, not turned.
void ScrFitViewToTable(Game& g);
// Creates the resize handle at the screen position of the table's far corner.
ObjIconResizer& ScrCreateResizer(Game& g);

// The release of pointer 0 when the gesture has no object: the press on the sort icon
// cleared it, and the finger lifts over one of the sort choices, which acts. True if so.
bool ScrSortChoiceRelease(Game& g, double RawX, double RawY);
// A release where the sort icon was pressed, the finger not slid away: a tap, which leaves
// its choices open for a tap on one of them. False when no choices are shown.
bool ScrSortChoicesTapped(const Game& g, double RawX, double RawY);
