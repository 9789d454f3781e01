#pragma once
// Dealing one card from a deck to every hand.

#include <vector>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjDeck;
struct ObjHand;

// The question asked when a deal has fewer cards than hands.
constexpr const char* DealShortText = "Not enough cards.#Deal in order#of players?";

// Names the answer script of the deal question ("ScrDeal") for the pop-ups. The delete
// question's answers belong to the trash target (ScrDefineDeleteScripts).
void ScrDefineDealScripts(Game& g);
// The hands in the order a deal serves them: the seat after MyHand first, MyHand last.
std::vector<ObjHand*> ScrDealOrder(Game& g);
// Deals one card from the top of the deck to every hand. With AskFirst 1 and fewer cards
// than hands it asks first; its "Yes" deals what there is.
void ScrDeal(Game& g, ObjDeck& self, int AskFirst);
