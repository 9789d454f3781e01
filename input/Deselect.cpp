#include "input/Deselect.h"

#include <cmath>

#include "table/Cards.h"

void ScrDeselectAllCards(Game&) {}

void ScrDeselectCardsAvoid(Game&, rt::InstId) {}

void ScrDeselectTween(Game&, ObjCardDeckParent&, std::array<double, 2>) {}

int ScrMoveWithinTable(Game&, ObjCardDeckParent&) {
    return 0;
}

double ScrAngleGrid(double a) {
    return a;
}
