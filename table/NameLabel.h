#pragma once
// The label that shows a hand's name; it fades in and out when the table is touched. The
// hands own and place it; it draws itself on the screen layer.

#include <string>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjName : rt::Instance {
    rt::InstId HandObj = rt::None;
    double Alpha = 0;
    double AlphaAdd = 0.1;
    double TextH = 0;
    double TextW = 0;

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Step(Game& g) override;
    void DrawTop(Game& g) override;
    void Describe(std::string& out) const override;
};
// Creates the name label of the hand `hand`.
ObjName& ScrCreateName(Game& g, rt::InstId hand, double x, double y);
