#pragma once
// The cards that show where a connection stands: the waiting card (the device waits for
// the server or a host) and the small hosting card (a host registered online; a tap on it
// closes online joining). Both turn over every 4 s.

#include <string>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjOnlineParent : rt::Instance {
    double MyScale = 1;
    double XRot = 0;
    int TweenCount = 0;
    // A fade-out in progress: frames gone and frames in all (0 = none).
    int FadeAt = 0, FadeFrames = 0;
    bool Face = true;

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Step(Game& g) override;
    void Describe(std::string& out) const override;
    // Fades out in 0.5 s (quadratic-in) and goes.
    void FadeOut(Game& g);

  protected:
    void DrawCard(Game& g);
};

struct ObjOnline : ObjOnlineParent {
    // What is awaited, in words under the card ("" = none).
    std::string Words;
    void Create(Game& g) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
};

struct ObjOnlineMini : ObjOnlineParent {
    // The move in from the screen centre: frames gone of the second it takes.
    int MoveAt = 0;
    double FromX = 0, FromY = 0, FromScale = 1, ToX = 0, ToY = 0;

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
    // Where it rests on a window of this height.
    double RestY(const Game& g, int h) const;
};

// Shows the waiting card at the screen centre unless it is shown.
void ScrShowOnline(Game& g);
// Removes the waiting card and the small card at once.
void ScrRemoveOnline(Game& g);
void ScrRemoveOnlineMini(Game& g);
void ScrOnlineFadeOut(Game& g);
void ScrOnlineMiniFadeOut(Game& g);
// The waiting card gives way to the small hosting card, at the same angle.
void ScrOnlineToMini(Game& g);
// A tap on the small card: ask the server to stop offering this host.
void ScrOnlineMiniTap(Game& g);
// The server no longer offers this host (its 32, or the end of the online window).
void ScrOnlineClosed(Game& g);
