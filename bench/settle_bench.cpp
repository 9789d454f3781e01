// The settling that ends every release, on a table of 52 and one of 540 cards: three carried
// cards are put down among the others (landed, kept inside the table, turned onto the angle
// grid, brought to the top of the pile). Every card on the table is visited by every release,
// so its cost grows with the table; this shows by how much.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "input/Carry.h"
#include "input/Deselect.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

// A table room with `cards` loose cards in rows, and one deck of 54 beside them.
std::unique_ptr<TestDevice> LooseTable(int cards) {
    auto d = std::make_unique<TestDevice>();
    d->GoToEmptyTable();
    Game& g = d->G();
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    std::vector<double> pack;
    for (int i = 0; i < 54; ++i) pack.push_back(i);
    ScrCreateDeck(g, cx + 300, cy, pack);
    for (int i = 0; i < cards; ++i) {
        ObjCard& c = g.Create<ObjCard>(cx - 200 + 12 * (i % 30), cy - 150 + 25 * (i / 30));
        c.ImgNum = i % 54;
        c.depth = 1 + i;
    }
    d->Frames(3);
    return d;
}

void BM_SettleThreeDroppedCards(benchmark::State& state) {
    auto d = LooseTable(static_cast<int>(state.range(0)));
    Game& g = d->G();
    const std::vector<ObjCard*> cards = g.All<ObjCard>();
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) ScrSelectCardMove(g, *cards[static_cast<size_t>(i)], 0);
        ScrDeselectAllCards(g);
    }
}
BENCHMARK(BM_SettleThreeDroppedCards)->Arg(52)->Arg(540)->Unit(benchmark::kMicrosecond);

}  // namespace
