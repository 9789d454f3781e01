#include "storage/Autosave.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/Fields.h"
#include "game/View.h"
#include "net/PlayerTable.h"
#include "net/SendHands.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

// A window one pixel across still gets a table of 1.2 units at start-up; the resize
// handle makes tables up to 4000 units.
constexpr double MinTableSide = 1, MaxTableSide = 4000;
// The view keeps the window's aspect: at start-up its shorter side is the window's shorter
// side squared over its longer one (22.5 units for a window of 4000 x 300 pixels, 0.03 for
// one of 3840 x 10), and fitting a 4000-unit table into a window of extreme aspect makes its
// longer side some hundreds of thousands of units. The bounds are far beyond both, and keep
// the view finite and never empty.
constexpr double MinViewSide = 1e-6, MaxViewSide = 1e9;
// A view whose shorter side is less than this part of the table's longer side is widened
// (zoomed out, about its centre) when it is restored: closer than that, every frame draws
// the table's border tens of thousands of pixels long (a frame of the software renderer
// takes a second). The pinch never zooms closer than 150 units (3.75% of the largest
// table); only a window of more than 27:1 starts closer (the start-up view's shorter side
// is the table's side times the window's short side over 1.2 times its long side).
constexpr double ClosestViewPart = 0.03;

// The table's size and the view's, saved once.
constexpr Field<Game> TableFieldArray[] = {
    {{"TableW", nullptr, FieldType::Number, MinTableSide, MaxTableSide},
     [](const Game& g) { return rt::Value(g.TableW); }},
    {{"TableH", nullptr, FieldType::Number, MinTableSide, MaxTableSide},
     [](const Game& g) { return rt::Value(g.TableH); }},
    {{"ViewW", nullptr, FieldType::Number, MinViewSide, MaxViewSide},
     [](const Game& g) { return rt::Value(g.TableView.w); }},
    {{"ViewH", nullptr, FieldType::Number, MinViewSide, MaxViewSide},
     [](const Game& g) { return rt::Value(g.TableView.h); }},
};
constexpr FieldList<Game> TableFields{nullptr, 1, TableFieldArray};

// One saved item: a value per field of its kind, in the kind's order.
using Saved = std::vector<rt::Value>;

// Reads and checks the items of a saved table, kind by kind; the first fault found is kept.
class Reader {
  public:
    explicit Reader(const rt::DsMap& m) : map_(m) {}

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    void Fail(std::string why) {
        if (why_.empty()) why_ = std::move(why);
    }

    // How many items of a kind the file holds, checked against the kind's bound; 1 for a
    // kind saved once.
    template <class T>
    int Count(const FieldList<T>& list) {
        if (!list.countKey) return 1;
        const rt::Value* n = Get(list.countKey);
        const FieldSpec spec{list.countKey, nullptr, FieldType::Whole, 0,
                             static_cast<double>(list.most)};
        return n && Check(spec, list.countKey, *n) ? static_cast<int>(n->num) : 0;
    }
    // Every saved item of a kind, checked.
    template <class T>
    std::vector<Saved> Items(const FieldList<T>& list) {
        return Items(list, Count(list));
    }
    template <class T>
    std::vector<Saved> Items(const FieldList<T>& list, int count) {
        std::vector<Saved> items;
        for (int i = 0; i < count && Ok(); ++i) {
            Saved item(list.fields.size());
            for (size_t k = 0; k < list.fields.size() && Ok(); ++k) {
                const FieldSpec& f = list.fields[k];
                if (!f.key) continue;
                const std::string key = ScrFieldKey(f.key, list.countKey ? i : -1);
                if (const rt::Value* v = Get(key); v && Check(f, key, *v)) item[k] = *v;
            }
            items.push_back(std::move(item));
        }
        return Ok() ? items : std::vector<Saved>{};
    }
    // Counts n more cards on the table; the file is refused past MostCards.
    void TakeCards(size_t n) {
        cards_ += n;
        if (cards_ > static_cast<size_t>(MostCards))
            Fail("the table holds more than " + std::to_string(MostCards) + " cards");
    }
    // Bounds that depend on what was read before: the hands' seats.
    FieldContext context;

  private:
    const rt::Value* Get(const std::string& key) {
        if (!Ok()) return nullptr;
        const rt::Value* v = map_.Get(key);
        if (!v) Fail("\"" + key + "\" is missing");
        return v;
    }
    bool Check(const FieldSpec& f, const std::string& key, const rt::Value& v) {
        Fail(ScrCheckField(f, key, v, context));
        if (Ok() && f.type == FieldType::Cards) TakeCards(v.list.size());
        return Ok();
    }

    const rt::DsMap& map_;
    std::string why_;
    size_t cards_ = 0;
};

// The table as the file describes it, read whole before anything on the table changes.
struct SavedTable {
    std::vector<Saved> Cards, Decks, Hands, Players, Sizes;
};

std::string ReadTable(const rt::DsMap& map, SavedTable& t) {
    Reader r(map);
    t.Cards = r.Items(ObjCardFields);
    // Loose cards count against the table's cards as the lists of decks and hands do.
    r.TakeCards(t.Cards.size());
    t.Decks = r.Items(ObjDeckFields);
    r.context.hands = r.Count(ObjHandFields);
    t.Hands = r.Items(ObjHandFields, r.context.hands);
    // Seats are numbered 1 to the number of hands, each once.
    std::vector<bool> seatTaken(t.Hands.size() + 1, false);
    for (const Saved& h : t.Hands) {
        const int seat = static_cast<int>(ScrFieldValue(ObjHandFields, h, "HandNum").num);
        if (seatTaken[seat]) r.Fail("two hands sit in seat " + std::to_string(seat));
        seatTaken[seat] = true;
    }
    t.Players = r.Items(PlayerRowFields);
    t.Sizes = r.Items(TableFields);
    return r.Why();
}

void FreshTable(Game& g) {
    ScrCreateDeck(g, g.TableView.CentreX(), g.TableView.CentreY(), ScrShuffledPack(g));
}

void BuildTable(Game& g, const SavedTable& t) {
    for (const Saved& s : t.Cards) {
        ObjCard& c = g.Create<ObjCard>(ScrFieldValue(ObjCardFields, s, "CardX").num,
                                       ScrFieldValue(ObjCardFields, s, "CardY").num);
        ScrSetFields(c, ObjCardFields, s);
    }
    for (const Saved& s : t.Decks) {
        ObjDeck& d = ScrCreateDeck(g, ScrFieldValue(ObjDeckFields, s, "DeckX").num,
                                   ScrFieldValue(ObjDeckFields, s, "DeckY").num,
                                   ScrFieldValue(ObjDeckFields, s, "DeckList").list);
        ScrSetFields(d, ObjDeckFields, s);
    }
    for (const Saved& s : t.Hands) {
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
    auto waiting = [](const Saved& p) {
        return ScrFieldValue(PlayerRowFields, p, "PGridHand").num == -1;
    };
    const int seated = static_cast<int>(t.Players.size() -
                                        std::count_if(t.Players.begin(), t.Players.end(), waiting));
    g.PGrid.Resize(9, std::max(seated, 1));
    int row = 0;
    for (const Saved& p : t.Players) {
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

    const Saved& size = t.Sizes.front();
    const double tableW = ScrFieldValue(TableFields, size, "TableW").num;
    const double tableH = ScrFieldValue(TableFields, size, "TableH").num;
    const double viewW = ScrFieldValue(TableFields, size, "ViewW").num;
    const double viewH = ScrFieldValue(TableFields, size, "ViewH").num;
    g.TableW = tableW;
    g.TableH = tableH;
    const double widen =
        std::max(1.0, ClosestViewPart * std::max(tableW, tableH) / std::min(viewW, viewH));
    g.TableView.w = viewW * widen;
    g.TableView.h = viewH * widen;
    g.TableView.x = (g.TableW - g.TableView.w) / 2;
    g.TableView.y = (g.TableH - g.TableView.h) / 2;
    g.TableView.angle = 0;
    g.MaxTable = std::max(g.TableW, g.TableH);
    g.ViewExtra = (std::hypot(g.TableW, g.TableH) - g.MaxTable) / 2;
    g.Orient = -1;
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
    // Things carried at this moment are held in window pixels: they are kept where they
    // would lie on the table.
    auto rest = [&](const ObjCardDeckParent& c, const char* x, const char* y, const char* angle,
                    int i) {
        if (c.State != CardState::Carried) return;
        const auto t = ScrGetViewPos(g, c.x, c.y);
        m.Set(ScrFieldKey(x, i), t[0]);
        m.Set(ScrFieldKey(y, i), t[1]);
        m.Set(ScrFieldKey(angle, i), c.angle - g.TableView.angle);
    };
    int i = 0;
    for (const ObjCard* c : g.All<ObjCard>()) {
        ScrSaveFields(m, ObjCardFields, g, *c, i);
        rest(*c, "CardX", "CardY", "CardAngle", i++);
    }
    m.Set(ObjCardFields.countKey, i);
    i = 0;
    for (const ObjDeck* d : g.All<ObjDeck>()) {
        ScrSaveFields(m, ObjDeckFields, g, *d, i);
        rest(*d, "DeckX", "DeckY", "DeckAngle", i++);
    }
    m.Set(ObjDeckFields.countKey, i);
    i = 0;
    for (const ObjHand* h : g.All<ObjHand>()) ScrSaveFields(m, ObjHandFields, g, *h, i++);
    m.Set(ObjHandFields.countKey, i);
    for (int y = 0; y < g.PGrid.Height(); ++y)
        ScrSaveFields(m, PlayerRowFields, g, PlayerRow{&g.PGrid, y}, y);
    m.Set(PlayerRowFields.countKey, g.PGrid.Height());
    ScrSaveFields(m, TableFields, g, g, -1);
    return m;
}

std::string ScrCheckTableMap(const rt::DsMap& map) {
    SavedTable t;
    return ReadTable(map, t);
}

void ScrSaveTable(Game& g) {
    // Only the table room has a table to keep: a tap on the title leaves the file alone.
    if (g.Room() != RoomTable || g.NetType == 3 || g.AutosaveHeld == 1) return;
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
            why = ReadTable(load.map, saved);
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
    if (g.NetType == 2) ScrSendEverything(g, -1);
    return TableLoad::Restored;
}
