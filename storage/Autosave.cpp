#include "storage/Autosave.h"

std::vector<double> ScrShuffledPack(Game& g) {
    const int n = g.Setting("Jokers") == 1 ? 54 : 52;
    rt::DsNumList pack;
    for (int i = 0; i < n; ++i) pack.Add(i);
    pack.Shuffle(g.Rng);
    return pack.Items();
}

void ScrLoadTable(Game& g) {
    (void)g;
}
