#include "storage/Layouts.h"

#include <utility>

#include "game/Fields.h"
#include "game/Talk.h"
#include "runtime/MapFile.h"
#include "storage/TableMap.h"
#include "table/Cards.h"

namespace {

// Every notice about a layout stands where the saved one does.
void LayoutNotice(Game& g, const std::string& text) {
    ScrNotify(g, g.WinW / 2.0, g.WinH / 4.0, text, LayoutNoticeW * g.GuiScale,
              LayoutNoticeH * g.GuiScale, 0, 1, Game::Frames(LayoutNoticeSeconds));
}

}  // namespace

bool ScrLayoutNameOk(std::string_view Name) {
    if (Name.empty() || Name.size() > MostLayoutNameBytes || Name.front() == '.') return false;
    // The length 3 is given because the set ends in a NUL: measured from the pointer alone, the
    // view would stop before it and a NUL in a name would pass.
    return Name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string ScrLayoutFile(const std::string& Name) {
    // Joins without checking, so a name from outside must pass ScrLayoutNameOk first: "../x" would
    // lead out of the folder.
    return LayoutFolder + Name;
}

rt::DsMap ScrLayoutToMap(const Game& g) {
    rt::DsMap m;
    TableBudget b;
    ScrSaveCardsAndDecks(m, g, b);
    ScrSaveTableSize(m, g);
    return m;
}

bool ScrSaveSetup(Game& g, const std::string& Name) {
    auto failed = [Name](Game& game, const std::string& why) {
        game.Report("Could not save the layout \"" + Name + "\": " + why);
        LayoutNotice(game, LayoutNotSavedText);
    };
    if (!ScrLayoutNameOk(Name)) {
        failed(g, "the name cannot be a file's name");
        return false;
    }
    // The writer thread writes and flushes the file; the player hears of it once it is on
    // the disk, or that it could not be saved.
    g.SaveLaterThen(ScrLayoutFile(Name), ScrLayoutToMap(g),
                    [Name, failed](Game& game, bool written, const std::string& why) {
                        if (written)
                            LayoutNotice(game, LayoutSavedText + Name);
                        else
                            failed(game, why);
                    });
    return true;
}

std::string ScrLayoutRefusedText(const std::string& Name) {
    return std::string(LayoutRefusedFirstLine) + "#" + Name +
           "#cannot be read. It is#kept as it is.";
}

LayoutLoad ScrLoadSetup(Game& g, const std::string& Name) {
    // The file is read and checked whole, and kept where it is whatever it holds: the
    // table changes only once all of it is known to be good.
    auto refuse = [&](LayoutLoad why, const std::string& reason) {
        g.Report("The layout \"" + Name + "\" was not loaded and is left as it is: " + reason);
        LayoutNotice(g, why == LayoutLoad::Missing ? "The layout#" + Name + "#is no longer there."
                                                   : ScrLayoutRefusedText(Name));
        return why;
    };
    if (!ScrLayoutNameOk(Name))
        return refuse(LayoutLoad::Refused, "the name cannot be a file's name");
    const std::string file = ScrLayoutFile(Name);
    // A save of this layout on its way is what the player loads.
    g.Saves.Flush(LayoutFolder);
    if (!g.Files.Exists(file)) return refuse(LayoutLoad::Missing, "there is no such file");
    const auto bytes = g.Files.Load(file);
    if (!bytes) return refuse(LayoutLoad::Refused, "the file cannot be read");
    std::string why;
    const auto map = rt::DecodeMapFile(*bytes, &why);
    if (!map) return refuse(LayoutLoad::Refused, why);
    SavedTable saved;
    why = ScrReadTableMap(*map, TableKind::Layout, saved);
    if (!why.empty()) return refuse(LayoutLoad::Refused, why);

    MoveLayout m = ScrLayoutMove(g, std::move(saved.Cards), std::move(saved.Decks), saved.TableW,
                                 saved.TableH, saved.ViewW, saved.ViewH);
    ScrRandomCards(g, m);
    ScrApplyMove(g, m);
    return LayoutLoad::Loaded;
}

void ScrRandomCards(Game& g, MoveLayout& Layout) {
    const size_t num = ScrFieldIndex(ObjCardFields, "CardNum");
    const size_t list = ScrFieldIndex(ObjDeckFields, "DeckList");
    rt::DsNumList all;
    for (const SavedItem& c : Layout.Cards) all.Add(c[num].num);
    for (const SavedItem& d : Layout.Decks)
        for (double n : d[list].list) all.Add(n);
    all.Shuffle(g.Rng);
    // One index runs through both loops in the order the numbers were gathered, so each is dealt
    // exactly once. With 2 loose cards and one deck of 3, entries 0 and 1 go to the cards and 2 to
    // 4 to the deck.
    int next = 0;
    for (SavedItem& c : Layout.Cards) c[num].num = all.Get(next++, 0);
    for (SavedItem& d : Layout.Decks)
        for (double& n : d[list].list) n = all.Get(next++, 0);
}

void ScrGetSaveName(Game& g, rt::Instance& caller) {
    ScrGetInput(g, caller, "Max 20 characters", 0, 20, 0, "Save layout as");
}

std::vector<std::string> ScrLayoutNames(const Game& g) {
    // Layouts still on their way to the disk are listed too.
    g.Saves.Flush(LayoutFolder);
    std::vector<std::string> names;
    for (std::string& n : g.Files.List(LayoutFolder))
        if (ScrLayoutNameOk(n)) names.push_back(std::move(n));
    return names;
}

bool ScrLayoutsExist(const Game& g) {
    // Counts the filtered names, so a folder holding nothing but ".tmp" has no layouts.
    return !ScrLayoutNames(g).empty();
}

bool ScrDeleteLayout(Game& g, const std::string& Name) {
    if (!ScrLayoutNameOk(Name)) return false;
    // A save of it still on its way would bring the file back after the deletion.
    g.Saves.Flush(LayoutFolder);
    std::string error;
    if (g.Files.Delete(ScrLayoutFile(Name), &error)) return true;
    g.Report("Could not delete the layout \"" + Name + "\": " + error);
    LayoutNotice(g, "The layout#" + Name + "#could not be deleted.");
    return false;
}
