#include "storage/Autosave.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/Fields.h"
#include "game/PlayerTable.h"
#include "game/View.h"
#include "storage/TableMap.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

void FreshTable(Game& g) {
    ScrCreateDeck(g, g.TableView.CentreX(), g.TableView.CentreY(), ScrShuffledPack(g));
}

void BuildTable(Game& g, const SavedTable& t) {
    ScrLayCards(g, t.Cards, t.Decks);
    for (const SavedItem& s : t.Hands) {
        ObjHand& h = g.Create<ObjHand>(g.WinW / 2.0, g.WinH / 2.0);
        ScrSetFields(h, ObjHandFields, s);
        for (double num : ScrFieldValue(ObjHandFields, s, "HandList").list) {
            ObjHandCard& c = g.Create<ObjHandCard>(h.x, h.y);
            c.ImgNum = static_cast<int>(num);
            c.angle = h.angle;
            c.MyHand = h.id;
            c.Facing = h.Facing;
            c.State = CardState::Selected;
            c.blend = g.SelectCol;
            c.Created = 1;
            h.CardList.Add(c.id);
        }
    }

    // Players still waiting for this device's answer were never seated: they drop out and
    // the rows after them close up. Nobody is connected after a restart.
    auto waiting = [](const SavedItem& p) {
        return ScrFieldValue(PlayerRowFields, p, "PGridHand").num == -1;
    };
    const int seated = static_cast<int>(t.Players.size() -
                                        std::count_if(t.Players.begin(), t.Players.end(), waiting));
    g.PGrid.Resize(PCol::Count, std::max(seated, 1));
    int row = 0;
    for (const SavedItem& p : t.Players) {
        if (waiting(p)) continue;
        PlayerRow r{&g.PGrid, row++};
        ScrSetFields(r, PlayerRowFields, p);
        r.Set(PCol::ClientMsgNum, 0);
    }
    bool mine = false;
    for (int y = 0; y < row; ++y)
        if (g.PGrid.Get(PCol::Id, y).Number() == g.Setting("TempId")) mine = true;
    if (!mine) ScrPlayerRowReset(g);
    g.MyHand = static_cast<int>(g.PGrid.Get(PCol::Hand, 0).Number());

    ScrSetTableSize(g, t.TableW, t.TableH, t.ViewW, t.ViewH);
}

// Sets a file the restore refused aside, so that the next save starts a new one beside it.
std::string SetAside(Game& g) {
    const auto path = g.Files.Path(AutosaveFile);
    if (!path) return "";
    std::string error;
    return rt::MoveAside(*path, &error);
}

}  // namespace

std::vector<double> ScrShuffledPack(Game& g) {
    const int n = g.Setting("Jokers") == 1 ? 54 : 52;
    rt::DsNumList pack;
    for (int i = 0; i < n; ++i) pack.Add(i);
    pack.Shuffle(g.Rng);
    return pack.Items();
}

rt::DsMap ScrTableToMap(Game& g) {
    rt::DsMap m;
    TableBudget b;
    ScrSaveCardsAndDecks(m, g, b);
    // Seats are numbered from 1 without gaps; beyond the most a file holds, the seats past it
    // are not written, and neither are the seats of the players who sat in them.
    std::vector<const ObjHand*> hands;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->HandNumber >= 1 && h->HandNumber <= ObjHandFields.most) hands.push_back(h);
    std::stable_sort(hands.begin(), hands.end(), [](const ObjHand* a, const ObjHand* c) {
        return a->HandNumber < c->HandNumber;
    });
    std::vector<const ObjHand*> kept;
    for (const ObjHand* h : hands) {
        if (h->HandNumber == b.hands) continue;  // a second hand in one seat
        if (h->HandNumber != b.hands + 1) break;
        kept.push_back(h);
        ++b.hands;
    }
    for (int i = 0; i < b.hands; ++i)
        ScrSaveFieldsFitted(m, ObjHandFields, g, *kept[static_cast<size_t>(i)], i, b);
    m.Set(ObjHandFields.countKey, b.hands);
    // Players still waiting for this device's answer are not seated: they are not kept.
    int rows = 0;
    for (int y = 0; y < g.PGrid.Height() && rows < PlayerRowFields.most; ++y) {
        if (y > 0 && g.PGrid.Get(PCol::Hand, y).Number() == -1) continue;
        ScrSaveFieldsFitted(m, PlayerRowFields, g, PlayerRow{&g.PGrid, y}, rows++, b);
    }
    m.Set(PlayerRowFields.countKey, rows);
    ScrSaveTableSize(m, g);
    return m;
}

std::string ScrCheckTableMap(const rt::DsMap& map) {
    SavedTable t;
    return ScrReadTableMap(map, TableKind::Whole, t);
}

void ScrSaveTable(Game& g) {
    // Only the table room has a table to keep: a tap on the title leaves the file alone.
    if (g.Room() != RoomTable || g.NetType == NetRole::Client || g.AutosaveHeld == 1) return;
    // The map is a snapshot: the writer thread saves it while the frames go on.
    g.SaveLater(AutosaveFile, "the table", ScrTableToMap(g));
}

void ScrSaveTableWhenDue(Game& g) {
    const bool others = g.TableView.w != g.SavedViewW || g.TableView.h != g.SavedViewH ||
                        !(g.PGrid == g.SavedPGrid);
    if (!g.TableSaveDue && !others) return;
    ScrSaveTable(g);
    g.TableSaveDue = false;
    g.SavedViewW = g.TableView.w;
    g.SavedViewH = g.TableView.h;
    g.SavedPGrid = g.PGrid;
}

TableLoad ScrLoadTable(Game& g) {
    // What this frame's datagrams did is written before the table is cleared: a host's file
    // always holds the table as the last message taken in left it.
    g.Up.NetFrameEnd(g);
    for (ObjCardHandParent* c : g.All<ObjCardHandParent>()) g.Destroy(*c);
    for (ObjHand* h : g.All<ObjHand>()) g.Destroy(*h);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);

    // A save still on its way is the table to restore.
    g.FlushSaves();
    rt::MapFileLoad load = g.Files.LoadMap(AutosaveFile);
    g.AutosaveHeld = 0;
    SavedTable saved;
    std::string why;
    switch (load.status) {
        case rt::MapFileStatus::Missing:
            // A first run, or the file was deleted: one shuffled full pack in the middle of
            // the view.
            FreshTable(g);
            return TableLoad::Fresh;
        case rt::MapFileStatus::Unreadable:
            g.Report(
                "The saved table cannot be read and is left as it is; a new table is laid out: " +
                load.message);
            FreshTable(g);
            return TableLoad::LeftInPlace;
        case rt::MapFileStatus::Damaged:
            if (load.movedTo.empty()) g.AutosaveHeld = 1;
            g.Report("The saved table was damaged and has been set aside (" +
                     (load.movedTo.empty() ? std::string("left in place") : load.movedTo) +
                     "); a new table is laid out: " + load.message);
            FreshTable(g);
            return load.movedTo.empty() ? TableLoad::LeftInPlace : TableLoad::KeptAside;
        case rt::MapFileStatus::Ok:
            why = ScrReadTableMap(load.map, TableKind::Whole, saved);
            break;
    }
    if (!why.empty()) {
        const std::string moved = SetAside(g);
        if (moved.empty()) g.AutosaveHeld = 1;
        g.Report("The saved table was damaged and has been set aside (" +
                 (moved.empty() ? std::string("left in place") : moved) +
                 "); a new table is laid out: " + why);
        FreshTable(g);
        return moved.empty() ? TableLoad::LeftInPlace : TableLoad::KeptAside;
    }
    BuildTable(g, saved);
    ScrHandsArrange(g);
    if (g.NetType == NetRole::Host) g.Up.SendEverything(g, -1);
    return TableLoad::Restored;
}
