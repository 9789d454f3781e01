/*
 * Deals one card per hand as a single move built from the deck, or first puts up a question whose
 * answer script calls back into the same deal.
 */
#include "table/Deal.h"

#include <algorithm>

#include "game/Talk.h"
#include "game/View.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

// The answer script the deal question names.
constexpr const char* DealScript = "ScrDeal";

}  // namespace

void ScrDefineDealScripts(Game& g) {
    ScrPopupScript(g, DealScript, [](Game& gg, rt::Instance& self, const rt::Value& arg) {
        // The deck is found again by id when the answer arrives; if it is gone, nothing is dealt.
        if (ObjDeck* deck = gg.Find<ObjDeck>(self.id))
            ScrDeal(gg, *deck, static_cast<int>(arg.Number()));
    });
}

std::vector<ObjHand*> ScrDealOrder(Game& g) {
    std::vector<ObjHand*> hands = g.All<ObjHand>();
    const int H = static_cast<int>(hands.size());
    // The seat after the player's own comes first, his own last.
    auto key = [&](const ObjHand* h) {
        // With four hands and MyHand 2, seats 1 and 2 get keys 5 and 6, giving the order 3, 4, 1,
        // 2. With MyHand 0 the order is plain seat order.
        return h->HandNumber <= g.MyHand ? h->HandNumber + H : h->HandNumber;
    };
    std::stable_sort(hands.begin(), hands.end(),
                     [&](const ObjHand* a, const ObjHand* b) { return key(a) < key(b); });
    return hands;
}

void ScrDeal(Game& g, ObjDeck& self, int AskFirst) {
    const std::vector<ObjHand*> order = ScrDealOrder(g);
    if (order.empty()) return;
    // Any AskFirst other than 1 skips the question, even when cards are short.
    if (AskFirst == 1 && static_cast<int>(order.size()) > self.Size()) {
        ScrDefineDealScripts(g);
        ScrPopUp(g, PopupKind::Question, rt::Value(self.id), rt::Value(DealScript), NoScript,
                 rt::Value(0), DealShortText);
        return;
    }
    ScrApplyMove(g, ScrDealMove(g, self));
    g.TableRedraw = true;
}
