#pragma once
// Start-up: the rooms from launch to the table, the settings file, the globals, and the
// game controller that samples the pointer every frame.

#include "game/Game.h"
#include "runtime/Instance.h"
#include "storage/Autosave.h"

// ---- pure rules, kept apart so that they can be checked on their own ----

// The scale of everything drawn on the screen layer, from the window's short side in
// pixels and the display's dots per inch.
double ScrGuiScaleFor(double winW, double winH, double dpi);
// The table's side in table units for a window.
double ScrTableSideFor(double winW, double winH);
// A pointer's value this frame from whether it is down now and its value last frame:
// 2 in the frame it goes down, 1 while held, -1 in the frame it lifts, 0 while up.
int ScrPointerValue(bool downNow, int previous);
// The table room's view size for a window.
void ScrTableViewSize(double winW, double winH, double roomSide, double& viewW, double& viewH);

// What the player is told when the saved table was not rebuilt.
constexpr const char* TableKeptAsideText =
    "The saved table could not be#read. It was kept aside and#a new table was laid out.";
constexpr const char* TableLeftInPlaceText =
    "The saved table could not be#read. It was left as it is and#a new table was laid out.";

// ---- scripts ----
void ScrBegin(Game& g);
// Tells the player, with a message, when the saved table could not be rebuilt.
void ScrTellTableLoad(Game& g, TableLoad load);
// The display and randomness set-up of every launch. Taps are never turned into double
// clicks, and the system's power saving is left alone.
void ScrEveryGameSetup(Game& g, int Randomise, int AntiAliasCap, int VSync, int TexInterpolation,
                       int OffScreen);
// Lays out the rooms and starts the first one.
void ScrDefineRooms(Game& g);

// ---- kinds ----
struct ObjPreGame : rt::Instance {
    void RoomStart(Game& g) override;
    void Alarm(Game& g, int n) override;
};

struct ObjGame : rt::Instance {
    void Create(Game& g) override;
    void Step(Game& g) override;
    void Alarm(Game& g, int n) override;
    void RoomStart(Game& g) override;
    void GameEnd(Game& g) override;

  private:
    int seenW_ = 0, seenH_ = 0;
    // Frames left at the start of the table room in which a press is not the player's
    // first touch of the table but the end of the title (a tap made as the title ended by
    // itself); such a press is let go, with all it does, until the finger lifts.
    int calmFrames_ = 0;
    bool swallow_ = false;
};

struct ObjTitle : rt::Instance {
    // A tap ended it (else its time ran out).
    bool Tapped = false;
    void Create(Game& g) override;
    void Step(Game& g) override;
    void Alarm(Game& g, int n) override;
    void DrawTable(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
};

// Loads the images, names the sprites, lays out the rooms and enters the first one.
// Returns false with a reason when the images cannot be loaded.
bool ScrBoot(Game& g, std::string* error);
