#pragma once
// The cards shown in a hand: fanned in rows of six along the hand's edge, or spread over
// the screen while the hand is open in full view; a table card becomes a hand card and back.

#include <array>

#include "game/Game.h"
#include "runtime/DsList.h"
#include "table/Cards.h"
#include "table/Hands.h"

// The hand's images, looked up by name at first use.
const Game::HandSprites& ScrHandSprites(Game& g);

// Where card i of n goes in a fan along a hand at (hx, hy) turned by ha, with the hand's
// layout steps L (LenDir). Each older row of six stands RowRise pixels further in from the
// edge than the 1.5 d of the steps alone, so that its corner indices clear the row before it.
struct HandCardPose {
    double x = 0, y = 0, angle = 0;
};
HandCardPose ScrFanPose(int i, int n, double hx, double hy, double ha,
                        const std::array<double, 4>& L, double RowRise);
// How far each older row of a fan stands further in, for hand cards h pixels high: enough
// for the rank and suit in the top-left corner to show above the newer row's edge.
double ScrFanRowRise(double h);

// The full view's grid for n cards on a W x H screen with cards w x h pixels drawn: F cards
// a row spaced X apart, rows spaced Y apart, starting at (x0, y0). BackBottom is the lowest
// y the back button takes up (0 when there is none).
struct FullViewGrid {
    int F = 1;
    double X = 0, Y = 0, x0 = 0, y0 = 0;
};
FullViewGrid ScrFullViewGrid(int n, double W, double H, double w, double h, double BackBottom);

// Places the hand's cards (hand context): hidden beside a hand scrolled off the screen, over
// the screen when it is open, else fanned.
void ScrHandLayout(Game& g, ObjHand& self);
// Places the cards of an opened hand over the screen, the oldest first, top-left.
void ScrFullCardView(Game& g, ObjHand& self);
// Sorts a hand's list of hand cards by card number, lowest at index 0; entries that are no
// longer hand cards drop out.
void ScrSortHandCardsBySuit(Game& g, rt::DsListOf<rt::InstId>& List);
// Moves the table card into hand Hand (a client only asks the host); the caller lays out the
// hand and sends its cards.
void ScrCard2Hand(Game& g, ObjCard& self, ObjHand& Hand);
// Turns a card of the given hand into a table card in State, at the table point under it;
// returns the new card, or nullptr when the card is not in the hand's list. A card to be
// carried is lifted by the carry (ScrHandCard2Table, input/Carry.h).
ObjCard* ScrHandCardToTable(Game& g, ObjHandCard& self, ObjHand& hand, int State);
// Forgets where the card came from (done once the origin has been sent).
void ScrResetCardOrigin(ObjHandCard& c);
