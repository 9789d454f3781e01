/*
 * Lays out benchmark tables whose places, faces and angles follow from the card index by formula,
 * and times two step functions within one benchmark loop. BenchTableOf runs a few frames after
 * laying the cards, before the caller starts measuring.
 */
#include "bench/BenchTables.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "table/Cards.h"

std::unique_ptr<TestDevice> BenchTableOf(int cards) {
    auto d = std::make_unique<TestDevice>();
    d->GoToEmptyTable();
    LayBenchTable(d->G(), cards);
    d->Frames(3);
    return d;
}

void LayBenchTable(Game& g, int cards) {
    const int inDecks = cards / 2;
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    int n = 0, deckNo = 0;
    while (n < inDecks) {
        std::vector<double> list;
        // n runs on across decks: 540 cards put 270 here, five full packs of 54.
        for (int i = 0; i < 54 && n < inDecks; ++i, ++n) list.push_back(i);
        ObjDeck& deck = ScrCreateDeck(g, cx - 150 + 60 * (deckNo % 6), cy - 250, list);
        deck.Facing = deckNo++ % 2;
    }
    // Goes on from the same n, so the extra card of an odd count lies loose: 53 gives 26 in decks
    // and 27 here.
    for (int i = 0; n < cards; ++i, ++n) {
        ObjCard& c = g.Create<ObjCard>(cx - 180 + 12 * (i % 30), cy - 150 + 25 * (i / 30));
        c.ImgNum = i % 54;
        c.Facing = i % 3 == 0;
        // Spreads the angles over -20 to 19: card 5 gets 15, card 6 gets -18.
        c.angle = (i * 7) % 40 - 20;
        c.depth = -i;
    }
    g.TableRedraw = true;
}

SideBySide TimeSideBySide(benchmark::State& state, const std::function<void()>& small,
                          const std::function<void()>& large) {
    using Clock = std::chrono::steady_clock;
    Clock::duration tSmall{}, tLarge{}, worstSmall{}, worstLarge{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        small();
        const auto t1 = Clock::now();
        large();
        const auto t2 = Clock::now();
        tSmall += t1 - t0;
        tLarge += t2 - t1;
        worstSmall = std::max(worstSmall, t1 - t0);
        worstLarge = std::max(worstLarge, t2 - t1);
    }
    // Only the sums are divided; the worst times are single steps already.
    const double n = static_cast<double>(state.iterations());
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    return {seconds(tSmall) / n, seconds(tLarge) / n, seconds(worstSmall), seconds(worstLarge)};
}
