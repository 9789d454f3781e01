#include "storage/Presets.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "game/Fields.h"
#include "storage/Layouts.h"

namespace {

void Card(rt::DsMap& m, int i, int num, int facing, double x, double y, double angle,
          double depth) {
    m.Set(ScrFieldKey("CardNum", i), num);
    m.Set(ScrFieldKey("CardFacing", i), facing);
    m.Set(ScrFieldKey("CardX", i), x);
    m.Set(ScrFieldKey("CardY", i), y);
    m.Set(ScrFieldKey("CardAngle", i), angle);
    m.Set(ScrFieldKey("CardDepth", i), depth);
}

// Every preset deck lies unturned and locked.
void Deck(rt::DsMap& m, int i, int facing, double x, double y, std::vector<double> cards) {
    m.Set(ScrFieldKey("DeckFacing", i), facing);
    m.Set(ScrFieldKey("DeckX", i), x);
    m.Set(ScrFieldKey("DeckY", i), y);
    m.Set(ScrFieldKey("DeckAngle", i), 0);
    m.Set(ScrFieldKey("DeckLocked", i), 1);
    m.Set(ScrFieldKey("DeckList", i), std::move(cards));
}

void Sizes(rt::DsMap& m, double tableW, double tableH, double viewW, double viewH) {
    m.Set("TableW", tableW);
    m.Set("TableH", tableH);
    m.Set("ViewW", viewW);
    m.Set("ViewH", viewH);
}

std::vector<double> Run(int from, int to) {
    std::vector<double> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
}

double TwoDecimals(double v) {
    return std::round(v * 100) / 100;
}

// The writer thread writes it, so that the first start shows the table without waiting
// for three files to reach the disk; a failure is reported like any other save's.
void Write(Game& g, const char* name, rt::DsMap m) {
    g.SaveLater(ScrLayoutFile(name), "the layout \"" + std::string(name) + "\"", std::move(m));
}

}  // namespace

rt::DsMap ScrPresetCircleMap() {
    // 53 cards face down on a ring about one empty deck; the last lies on the first.
    constexpr int Cards = 53;
    constexpr double Centre = 400, Radius = 253.63, Step = 360.0 / 52;
    rt::DsMap m;
    for (int i = 0; i < Cards; ++i) {
        const double a = (i + 1) * Step * std::numbers::pi / 180;
        const double angle = 5 * std::round((90 + i * Step) / 5);
        // The numbers 0 to 51, and 0 once more on the last card.
        Card(m, i, i % 52, 0, TwoDecimals(Centre + Radius * std::cos(a)),
             TwoDecimals(Centre - Radius * std::sin(a)), angle, Cards - i);
    }
    m.Set("CardCount", Cards);
    Deck(m, 0, 0, Centre, Centre, {});
    m.Set("DeckCount", 1);
    Sizes(m, 800, 800, 720, 1280);
    return m;
}

rt::DsMap ScrPresetSolitaireMap() {
    // Seven columns of 1 to 7 cards, only the lowest of each face up; later cards on top.
    rt::DsMap m;
    int i = 0;
    for (int c = 0; c < 7; ++c)
        for (int k = 0; k <= c; ++k, ++i)
            Card(m, i, i, k == c ? 1 : 0, 100 + 100 * c, 250 + 30 * k, 0, 29 - i);
    m.Set("CardCount", i);
    // The stock of the other 24 cards, and five empty piles beside it.
    Deck(m, 0, 0, 100, 100, Run(28, 51));
    const double piles[] = {210, 370, 480, 590, 700};
    for (int d = 0; d < 5; ++d) Deck(m, d + 1, 1, piles[d], 100, {});
    m.Set("DeckCount", 6);
    Sizes(m, 800, 650, 1280, 720);
    return m;
}

rt::DsMap ScrPresetDeckDiscardMap() {
    // No loose cards, so no "CardCount": a layout without one holds none.
    rt::DsMap m;
    Deck(m, 0, 0, 140, 200, Run(0, 51));
    Deck(m, 1, 1, 260, 200, {});
    m.Set("DeckCount", 2);
    Sizes(m, 400, 400, 540, 960);
    return m;
}

void ScrPresetCircle(Game& g) {
    Write(g, PresetCircleName, ScrPresetCircleMap());
}

void ScrPresetSolitaire(Game& g) {
    Write(g, PresetSolitaireName, ScrPresetSolitaireMap());
}

void ScrPresetDeckDiscard(Game& g) {
    Write(g, PresetDeckDiscardName, ScrPresetDeckDiscardMap());
}

void ScrPresetLayouts(Game& g) {
    ScrPresetCircle(g);
    ScrPresetSolitaire(g);
    ScrPresetDeckDiscard(g);
}
