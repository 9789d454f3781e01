#include "table/Deal.h"

#include "input/Delete.h"
#include "table/Cards.h"
#include "table/Hands.h"

std::vector<ObjHand*> ScrDealOrder(Game&) {
    return {};
}

void ScrDeal(Game&, ObjDeck&, int) {}

void ScrDelete(Game&, ObjDelete&) {}

void ScrCardsKeep(Game&) {}

void ScrCardsKept(Game&, std::optional<std::array<double, 2>>,
                  std::optional<std::array<double, 2>>) {}
