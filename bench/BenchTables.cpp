#include "bench/BenchTables.h"

#include <vector>

#include "table/Cards.h"

std::unique_ptr<TestDevice> BenchTableOf(int cards) {
    auto d = std::make_unique<TestDevice>();
    d->GoToEmptyTable();
    Game& g = d->G();
    const int inDecks = cards / 2;
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    int n = 0, deckNo = 0;
    while (n < inDecks) {
        std::vector<double> list;
        for (int i = 0; i < 54 && n < inDecks; ++i, ++n) list.push_back(i);
        ObjDeck& deck = ScrCreateDeck(g, cx - 150 + 60 * (deckNo % 6), cy - 250, list);
        deck.Facing = deckNo++ % 2;
    }
    for (int i = 0; n < cards; ++i, ++n) {
        ObjCard& c = g.Create<ObjCard>(cx - 180 + 12 * (i % 30), cy - 150 + 25 * (i / 30));
        c.ImgNum = i % 54;
        c.Facing = i % 3 == 0;
        c.angle = (i * 7) % 40 - 20;
        c.depth = -i;
    }
    g.TableRedraw = true;
    d->Frames(3);
    return d;
}
