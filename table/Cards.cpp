#include "table/Cards.h"

void ObjCardDeckParent::Create(Game& g) {
    (void)g;
}
void ObjCardDeckParent::DrawTable(Game& g) {
    (void)g;
}
void ObjCardDeckParent::DrawScreen(Game& g) {
    (void)g;
}
void ObjCard::Create(Game& g) {
    ObjCardDeckParent::Create(g);
}
void ObjCard::Alarm(Game& g, int n) {
    (void)g, (void)n;
}
void ObjCard::DrawLook(Game& g) {
    (void)g;
}
void ObjDeck::Create(Game& g) {
    ObjCardDeckParent::Create(g);
}
void ObjDeck::Alarm(Game& g, int n) {
    (void)g, (void)n;
}
void ObjDeck::Destroy(Game& g) {
    (void)g;
}
void ObjDeck::DrawLook(Game& g) {
    (void)g;
}
void ObjShuffle::Create(Game& g) {
    (void)g;
}
void ObjShuffle::Alarm(Game& g, int n) {
    (void)g, (void)n;
}
void ObjShuffle::DrawTop(Game& g) {
    (void)g;
}

const Game::CardSprites& ScrCardSprites(Game& g) {
    return g.CardSpr;
}
void ScrDrawCard(Game& g, int ImgNum, bool FaceUp, double x, double y, double xscale, double yscale,
                 double angle, rt::Colour tint, double alpha) {
    (void)g, (void)ImgNum, (void)FaceUp, (void)x, (void)y, (void)xscale, (void)yscale, (void)angle,
        (void)tint, (void)alpha;
}
ObjDeck& ScrCreateDeck(Game& g, double x, double y, const std::vector<double>& Cards) {
    (void)Cards;
    return g.Create<ObjDeck>(x, y);
}
void ScrSelectCardMove(Game& g, ObjCardDeckParent& self, double Offset) {
    (void)g, (void)self, (void)Offset;
}
void ScrGetCardsFromDeck(Game& g, ObjDeck& self, std::array<double, 2> MousePos, double MouseRawX,
                         double MouseRawY) {
    (void)g, (void)self, (void)MousePos, (void)MouseRawX, (void)MouseRawY;
}
void ScrSortCardsByNumber(Game& g, rt::DsNumList& List) {
    (void)g, (void)List;
}
void ScrSortCardsByNumber(Game& g, rt::DsListOf<rt::InstId>& List) {
    (void)g, (void)List;
}
void ScrSortCardsBySuit(Game& g, ObjDeck& self) {
    (void)g, (void)self;
}
