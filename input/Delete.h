#pragma once
// The trash target shown while things are carried.

#include "game/Game.h"
#include "runtime/DsList.h"
#include "runtime/Instance.h"

// Only one exists at a time. What a drop on it does comes with the context icons.
struct ObjDelete : rt::Instance {
    // The cards and decks dropped on it, waiting for the delete question's answer.
    rt::DsListOf<rt::InstId> CardList;
    void Create(Game& g) override;
    void DrawTop(Game& g) override;
    void Reorient(Game& g, int w, int h) override;
};

// Creates the trash target unless one is there already.
void ScrCreateDelete(Game& g);
// Its place in the bottom-right corner of a w x h screen.
void ScrDeletePlace(Game& g, ObjDelete& d, double w, double h);
