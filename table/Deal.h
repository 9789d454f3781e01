#pragma once
// Table operations on many cards at once: dealing one card from a deck to every hand,
// deleting what was dropped on the trash target, and keeping carried things across an
// interruption (a second finger, a peer's change) so that the carry goes on afterwards.

#include <array>
#include <optional>
#include <vector>

#include "game/Game.h"
#include "runtime/Instance.h"

struct ObjDeck;
struct ObjDelete;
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
// Deletes everything dropped on the trash target, then the trash target.
void ScrDelete(Game& g, ObjDelete& self);
// Puts every carried card and deck down where it is shown and remembers it in KeepList.
void ScrCardsKeep(Game& g);
// Ends the pointer action and picks the kept things up again; with the two finger positions
// (table units) they turn with the fingers afterwards.
void ScrCardsKept(Game& g, std::optional<std::array<double, 2>> MousePos = std::nullopt,
                  std::optional<std::array<double, 2>> MousePos2 = std::nullopt);
