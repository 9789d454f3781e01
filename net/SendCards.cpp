#include "net/SendCards.h"

void ScrSendCard(Game& g, ObjCard& self, int64_t ClientId, int Code, int DestHand,
                 int64_t DestDeck) {
    (void)g, (void)self, (void)ClientId, (void)Code, (void)DestHand, (void)DestDeck;
}

void ScrSendDeck(Game& g, ObjDeck& self, int64_t ClientId, int Remove, rt::InstId DroppedOn) {
    (void)g, (void)self, (void)ClientId, (void)Remove, (void)DroppedOn;
}

void ScrSendDeckCards(Game& g, ObjDeck& self, int64_t ClientId) {
    (void)g, (void)self, (void)ClientId;
}

void ScrSendShuffle(Game& g, rt::Instance& self) {
    (void)g, (void)self;
}

void ScrSendSort(Game& g, rt::Instance& self, int BySuit) {
    (void)g, (void)self, (void)BySuit;
}

void ScrSendDeckFlip(Game& g, ObjDeck& self) {
    (void)g, (void)self;
}
