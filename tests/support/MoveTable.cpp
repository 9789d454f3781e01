/*
 * Fills an emptied table through a fixed order of creations, then passes each seat's cards through
 * the ordinary card move, so ids come out in the same order wherever it runs.
 */
#include "tests/support/MoveTable.h"

#include "table/Cards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

rt::InstId LooseCard(Game& g, double x, double y, int num, int facing, int depth) {
    ObjCard& c = g.Create<ObjCard>(x, y);
    c.ImgNum = num;
    c.Facing = facing;
    c.depth = depth;
    return c.id;
}

}  // namespace

MoveTable MoveTable::Build(TestDevice& d) {
    d.GoToEmptyTable();
    Game& g = d.G();
    MoveTable t;
    t.Deck = ScrCreateDeck(g, 300, 300, {5, 17, 30, 41, 2, 9}).id;
    t.Empty = ScrCreateDeck(g, 600, 300, {}).id;
    t.Card = {LooseCard(g, 200, 500, 11, 1, 3), LooseCard(g, 400, 500, 22, 0, 2),
              LooseCard(g, 600, 500, 33, 1, 1)};
    t.Hand = {ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Ann").id,
              ScrAddHand(g, 7, "Bob").id};
    // Each seat is given cards as a drop gives them.
    const int held[2][3] = {{7, 20, 51}, {1, 14, 0}};
    for (int h = 0; h < 2; ++h)
        for (int num : held[h]) {
            // Zero only pads the shorter row: the first seat gets 7, 20 and 51, the second just 1
            // and 14.
            if (num == 0) continue;
            // A move starts from a card on the table, so each is first made loose.
            MoveCard m =
                ScrCardMove(*g.Find<ObjCard>(LooseCard(g, 100, 100, num, 0, 0)), CardIntoHand);
            m.IntoHand = t.Hand[h];
            ScrMoveOnTable(g, m);
        }
    g.TableRedraw = true;
    d.Frames(1);
    return t;
}
