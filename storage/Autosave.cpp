#include "storage/Autosave.h"

#include "table/Cards.h"
#include "table/Hands.h"

std::vector<double> ScrShuffledPack(Game& g) {
    const int n = g.Setting("Jokers") == 1 ? 54 : 52;
    rt::DsNumList pack;
    for (int i = 0; i < n; ++i) pack.Add(i);
    pack.Shuffle(g.Rng);
    return pack.Items();
}

void ScrSaveTable(Game& g) {
    (void)g;
}

void ScrLoadTable(Game& g) {
    for (ObjCardHandParent* c : g.All<ObjCardHandParent>()) g.Destroy(*c);
    for (ObjHand* h : g.All<ObjHand>()) g.Destroy(*h);
    if (!g.Files.Exists(AutosaveFile)) {
        // A first run, or the file was deleted: one shuffled full pack in the middle of the view.
        ScrCreateDeck(g, g.TableView.CentreX(), g.TableView.CentreY(), ScrShuffledPack(g));
        return;
    }
}
