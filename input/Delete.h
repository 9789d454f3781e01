#pragma once
// The trash target shown in the bottom-right corner while things are carried. Carried
// cards and decks released on it (it is tinted while the finger is on it) wait in its
// list for the delete question; "Yes" deletes them, "No" takes the target away and lets
// the release put them down where they were dropped.

#include "game/Game.h"
#include "game/Tween.h"
#include "runtime/DsList.h"
#include "runtime/Instance.h"

// How long the target takes to slide in from below the screen and out again, in seconds.
constexpr double DeleteSlideSeconds = 0.4;
// Its gap to the right and bottom edges of the screen, in pixels.
constexpr double DeleteMargin = 10;
// Its size relative to the screen layer's scale.
constexpr double DeleteScale = 1.5;

// The two questions: for one thing dropped on the target, and for several.
constexpr const char* DeleteOneText = "Are you sure you#want to permanently#delete this?";
constexpr const char* DeleteManyText = "Are you sure you#want to permanently#delete these?";

// Only one exists at a time: a second one removes itself at once, unseen.
struct ObjDelete : Tweenable {
    bool InTableImage() const override { return false; }
    bool MovesSilently() const override { return true; }
    // The cards and decks dropped on it, waiting for the delete question's answer.
    rt::DsListOf<rt::InstId> CardList;
    // It slid in, so it slides out again when it goes.
    bool Shown = false;

    void Create(Game& g) override;
    // While it slides in, the moving copy shows the hover tint too.
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    // Its slide-in ends; a copy of it slides out below the screen.
    void Destroy(Game& g) override;
    // Its slides end and it takes its corner of the turned screen.
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
};

// Creates the trash target unless one is there already.
void ScrCreateDelete(Game& g);
// Its place in the bottom-right corner of a w x h screen.
void ScrDeletePlace(Game& g, ObjDelete& d, double w, double h);
// The names of the delete question's answer scripts.
constexpr const char* DeleteYesScript = "ScrDelete";
constexpr const char* DeleteNoScript = "ScrTweenFinish";
// Deletes everything dropped on the trash target, then the trash target.
void ScrDelete(Game& g, ObjDelete& self);
// Names the delete question's answer scripts: "Yes" ("ScrDelete") deletes what waits on
// the trash target, "No" ("ScrTweenFinish") removes the target; both then finish the
// release that asked, so that what is left carried is put down.
void ScrDefineDeleteScripts(Game& g);
