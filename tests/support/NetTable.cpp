/*
 * Turns one device's table into plain values, so that two devices can be compared with a simple
 * equality check. TableSeen writes one text line per card, deck and hand through Whole and List,
 * while CardNumbers reduces the same table to its bare card numbers. Both put their results in an
 * order of their own, because instances may be held in a different order on each device.
 */
#include "tests/support/NetTable.h"

#include <algorithm>
#include <cmath>

#include "game/Game.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

// Rounds to the nearest whole number, halves away from zero, so 99.6 and 100.2 both give "100" and
// differences that small do not show.
std::string Whole(double v) {
    return std::to_string(static_cast<long long>(std::lround(v)));
}

std::string List(const std::vector<double>& l) {
    std::string out;
    for (size_t i = 0; i < l.size(); ++i) out += (i ? "," : "") + Whole(l[i]);
    return out;
}

}  // namespace

std::vector<std::string> TableSeen(Game& g) {
    std::vector<std::string> out;
    std::vector<ObjCard*> cards = g.All<ObjCard>();
    // Greater depth lies lower, so it comes first. The stable sort leaves cards of equal depth in
    // the order All gave them.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const ObjCard* a, const ObjCard* b) { return a->depth > b->depth; });
    for (const ObjCard* c : cards)
        out.push_back("card " + Whole(c->ImgNum) + " facing=" + Whole(c->Facing) + " at " +
                      Whole(c->x) + "," + Whole(c->y) + " angle=" + Whole(c->angle) +
                      " netid=" + std::to_string(c->NetId) + " valid=" + Whole(c->Valid));
    std::vector<std::string> decks;
    for (const ObjDeck* d : g.All<ObjDeck>())
        decks.push_back("deck netid=" + std::to_string(d->NetId) + " at " + Whole(d->x) + "," +
                        Whole(d->y) + " angle=" + Whole(d->angle) + " facing=" + Whole(d->Facing) +
                        " locked=" + Whole(d->Locked) + " valid=" + Whole(d->Valid) +
                        " list=" + List(d->CardList.Items()));
    // Sorted as text, so netid=10 comes before netid=9; equal order on both devices is all that
    // matters.
    std::sort(decks.begin(), decks.end());
    out.insert(out.end(), decks.begin(), decks.end());
    std::vector<std::string> hands;
    for (const ObjHand* h : g.All<ObjHand>())
        hands.push_back("hand " + Whole(h->HandNumber) + " name=" + h->HandName +
                        " facing=" + Whole(h->Facing) + " control=" + std::to_string(h->ControlId) +
                        " haspin=" + Whole(h->Pin >= 0) +
                        " cards=" + List(ScrHandCardNumbers(g, *h)));
    std::sort(hands.begin(), hands.end());
    out.insert(out.end(), hands.begin(), hands.end());
    return out;
}

std::vector<int> CardNumbers(Game& g) {
    std::vector<int> out;
    for (const ObjCard* c : g.All<ObjCard>()) out.push_back(c->ImgNum);
    for (const ObjDeck* d : g.All<ObjDeck>())
        for (double n : d->CardList) out.push_back(static_cast<int>(n));
    for (const ObjHandCard* c : g.All<ObjHandCard>()) out.push_back(c->ImgNum);
    // Duplicates stay, so a card lost or doubled changes the result.
    std::sort(out.begin(), out.end());
    return out;
}

int64_t PlayerId(Game& g) {
    return static_cast<int64_t>(g.Setting("TempId"));
}
