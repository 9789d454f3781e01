#include "storage/Autosave.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/View.h"
#include "net/PlayerTable.h"
#include "net/SendHands.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

// Bounds of a table the restore accepts. They hold every table this app can make, from
// any window and at any zoom; anything beyond them is not a table this app could have
// written, so the whole file is refused rather than half-rebuilt.
//
// Cards: the table holds at most MaxCards card numbers in all, loose, in decks and in
// hands together (twenty full packs with their jokers). A table of that size still takes a
// release in a few milliseconds; a file of far more (100,000 cards) would make every frame
// take seconds, so it is refused as no table a player could use.
constexpr int MaxCards = 20 * 54;
// Seats and player rows: far more players than fit around one table or one network game.
constexpr int MaxHands = 100, MaxPlayers = 200;
constexpr double MaxCoord = 1e7;  // positions and depths, table units
constexpr double MaxAngle = 1e7;  // degrees; angles may run past 360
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
constexpr double MaxPlayerId = 4294967295.0;
constexpr size_t MaxTextLen = 1000;

std::string Key(const char* name, int i) {
    return name + std::to_string(i);
}

// Reads and checks the keys of a saved table; the first fault found is kept in Why.
class Reader {
  public:
    explicit Reader(const rt::DsMap& m) : map_(m) {}

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

    // A finite number in [lo, hi]; whole when whole is set.
    double Number(const std::string& key, double lo, double hi, bool whole) {
        const rt::Value* v = Get(key);
        if (!v) return lo;
        if (!v->IsNumber() || !std::isfinite(v->num) || v->num < lo || v->num > hi ||
            (whole && v->num != std::floor(v->num))) {
            Fail("\"" + key + "\" holds " + rt::ValueShown(*v) + ", not a number from " +
                 rt::NumberText(lo) + " to " + rt::NumberText(hi) + (whole ? " (whole)" : ""));
            return lo;
        }
        return v->num;
    }
    int Whole(const std::string& key, double lo, double hi) {
        return static_cast<int>(Number(key, lo, hi, true));
    }
    int Count(const char* key, int most) { return Whole(key, 0, most); }
    std::string Text(const std::string& key) {
        const rt::Value* v = Get(key);
        if (!v) return "";
        if (!v->IsText() || v->text.size() > MaxTextLen) {
            Fail("\"" + key + "\" holds " + rt::ValueShown(*v) + ", not a text");
            return "";
        }
        return v->text;
    }
    // A list of card numbers; every card counts against the table's MaxCards.
    std::vector<double> Cards(const std::string& key) {
        const rt::Value* v = Get(key);
        if (!v) return {};
        if (!v->IsList()) {
            Fail("\"" + key + "\" holds " + rt::ValueShown(*v) + ", not a list of card numbers");
            return {};
        }
        if (!TakeCards(v->list.size())) return {};
        for (double c : v->list)
            if (!(c >= 0 && c <= JokerHigh && c == std::floor(c))) {
                Fail("\"" + key + "\" holds the card number " + rt::NumberText(c));
                return {};
            }
        return v->list;
    }
    void Fail(std::string why) {
        if (why_.empty()) why_ = std::move(why);
    }
    // Counts n more cards on the table; false (and the file refused) past MaxCards.
    bool TakeCards(size_t n) {
        cards_ += n;
        if (cards_ <= static_cast<size_t>(MaxCards)) return true;
        Fail("the table holds more than " + std::to_string(MaxCards) + " cards");
        return false;
    }

  private:
    const rt::Value* Get(const std::string& key) {
        if (!Ok()) return nullptr;
        const rt::Value* v = map_.Get(key);
        if (!v) Fail("\"" + key + "\" is missing");
        return v;
    }

    const rt::DsMap& map_;
    std::string why_;
    size_t cards_ = 0;
};

// The table as the file describes it, read whole before anything on the table changes.
struct SavedCard {
    int ImgNum = 0, Facing = 0;
    double x = 0, y = 0, angle = 0, depth = 0;
};
struct SavedDeck {
    int Facing = 0, Locked = 0;
    double x = 0, y = 0, angle = 0;
    std::vector<double> Cards;
};
struct SavedHand {
    int Pin = -1, HandNumber = 0, Facing = 0;
    int64_t ControlId = 0;
    std::string HandName;
    std::vector<double> Cards;
};
struct SavedPlayer {
    int Hand = 0, Port = -1, Deal = 0;
    double Id = 0, Ping = 0, Score = 0;
    std::string Name, Addr;
};
struct SavedTable {
    std::vector<SavedCard> Cards;
    std::vector<SavedDeck> Decks;
    std::vector<SavedHand> Hands;
    std::vector<SavedPlayer> Players;
    double TableW = 0, TableH = 0, ViewW = 0, ViewH = 0;
};

std::string ReadTable(const rt::DsMap& map, SavedTable& t) {
    Reader r(map);
    const int cards = r.Count("CardCount", MaxCards);
    r.TakeCards(static_cast<size_t>(cards));
    for (int i = 0; i < cards && r.Ok(); ++i) {
        SavedCard c;
        c.ImgNum = r.Whole(Key("CardNum", i), 0, JokerHigh);
        c.Facing = r.Whole(Key("CardFacing", i), 0, 1);
        c.x = r.Number(Key("CardX", i), -MaxCoord, MaxCoord, false);
        c.y = r.Number(Key("CardY", i), -MaxCoord, MaxCoord, false);
        c.angle = r.Number(Key("CardAngle", i), -MaxAngle, MaxAngle, false);
        c.depth = r.Number(Key("CardDepth", i), -MaxCoord, MaxCoord, false);
        t.Cards.push_back(c);
    }
    const int decks = r.Count("DeckCount", MaxCards);
    for (int i = 0; i < decks && r.Ok(); ++i) {
        SavedDeck d;
        d.Facing = r.Whole(Key("DeckFacing", i), 0, 1);
        d.x = r.Number(Key("DeckX", i), -MaxCoord, MaxCoord, false);
        d.y = r.Number(Key("DeckY", i), -MaxCoord, MaxCoord, false);
        d.angle = r.Number(Key("DeckAngle", i), -MaxAngle, MaxAngle, false);
        d.Locked = r.Whole(Key("DeckLocked", i), 0, 1);
        d.Cards = r.Cards(Key("DeckList", i));
        t.Decks.push_back(std::move(d));
    }
    const int hands = r.Count("HandCount", MaxHands);
    std::vector<bool> seatTaken(static_cast<size_t>(hands) + 1, false);
    for (int i = 0; i < hands && r.Ok(); ++i) {
        SavedHand h;
        h.Pin = r.Whole(Key("HandPin", i), -1, 9999);
        h.ControlId = static_cast<int64_t>(r.Number(Key("HandControl", i), 0, MaxPlayerId, true));
        h.HandName = r.Text(Key("HandName", i));
        // Seats are numbered 1 to the number of hands, each once.
        h.HandNumber = r.Whole(Key("HandNum", i), 1, hands);
        if (r.Ok() && seatTaken[h.HandNumber])
            r.Fail("two hands sit in seat " + std::to_string(h.HandNumber));
        if (r.Ok()) seatTaken[h.HandNumber] = true;
        h.Facing = r.Whole(Key("HandFacing", i), 0, 1);
        h.Cards = r.Cards(Key("HandList", i));
        t.Hands.push_back(std::move(h));
    }
    const int rows = r.Count("GridCount", MaxPlayers);
    for (int i = 0; i < rows && r.Ok(); ++i) {
        SavedPlayer p;
        // -1: still waiting for an answer; 0: no seat; else one of the hands above.
        p.Hand = r.Whole(Key("PGridHand", i), -1, hands);
        p.Id = r.Number(Key("PGridId", i), 0, MaxPlayerId, true);
        p.Name = r.Text(Key("PGridName", i));
        p.Addr = r.Text(Key("PGridAddr", i));
        p.Port = r.Whole(Key("PGridPort", i), -1, 65535);
        p.Deal = r.Whole(Key("PGridDeal", i), 0, 1);
        p.Ping = r.Number(Key("PGridPing", i), -1e12, 1e12, false);
        p.Score = r.Number(Key("PGridScore", i), -2147483648.0, 2147483647.0, true);
        t.Players.push_back(std::move(p));
    }
    t.TableW = r.Number("TableW", MinTableSide, MaxTableSide, false);
    t.TableH = r.Number("TableH", MinTableSide, MaxTableSide, false);
    t.ViewW = r.Number("ViewW", MinViewSide, MaxViewSide, false);
    t.ViewH = r.Number("ViewH", MinViewSide, MaxViewSide, false);
    return r.Why();
}

void FreshTable(Game& g) {
    ScrCreateDeck(g, g.TableView.CentreX(), g.TableView.CentreY(), ScrShuffledPack(g));
}

void BuildTable(Game& g, const SavedTable& t) {
    for (const SavedCard& s : t.Cards) {
        ObjCard& c = g.Create<ObjCard>(s.x, s.y);
        c.ImgNum = s.ImgNum;
        c.angle = s.angle;
        c.Facing = s.Facing;
        c.depth = s.depth;
    }
    for (const SavedDeck& s : t.Decks) {
        ObjDeck& d = ScrCreateDeck(g, s.x, s.y, s.Cards);
        d.angle = s.angle;
        d.Facing = s.Facing;
        d.Locked = s.Locked;
    }
    for (const SavedHand& s : t.Hands) {
        ObjHand& h = g.Create<ObjHand>(g.WinW / 2.0, g.WinH / 2.0);
        h.Pin = s.Pin;
        h.ControlId = s.ControlId;
        h.HandName = s.HandName;
        h.HandNumber = s.HandNumber;
        h.Facing = s.Facing;
        for (double num : s.Cards) {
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
    int row = 0;
    for (const SavedPlayer& p : t.Players)
        if (p.Hand != -1) ++row;
    g.PGrid.Resize(9, std::max(row, 1));
    row = 0;
    for (const SavedPlayer& p : t.Players) {
        if (p.Hand == -1) continue;
        g.PGrid.Set(PCol::Hand, row, p.Hand);
        g.PGrid.Set(PCol::Id, row, p.Id);
        g.PGrid.Set(PCol::Name, row, p.Name);
        g.PGrid.Set(PCol::Addr, row, p.Addr);
        g.PGrid.Set(PCol::Port, row, p.Port);
        g.PGrid.Set(PCol::Deal, row, p.Deal);
        g.PGrid.Set(PCol::ClientMsgNum, row, 0);
        g.PGrid.Set(PCol::Ping, row, p.Ping);
        g.PGrid.Set(PCol::Score, row, p.Score);
        ++row;
    }
    bool mine = false;
    for (int y = 0; y < row; ++y)
        if (g.PGrid.Get(PCol::Id, y).Number() == g.Setting("TempId")) mine = true;
    if (!mine) ScrPlayerRowReset(g);
    g.MyHand = static_cast<int>(g.PGrid.Get(PCol::Hand, 0).Number());

    g.TableW = t.TableW;
    g.TableH = t.TableH;
    const double widen =
        std::max(1.0, ClosestViewPart * std::max(t.TableW, t.TableH) / std::min(t.ViewW, t.ViewH));
    g.TableView.w = t.ViewW * widen;
    g.TableView.h = t.ViewH * widen;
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
    auto rest = [&](const ObjCardDeckParent& c, double& x, double& y, double& angle) {
        x = c.x;
        y = c.y;
        angle = c.angle;
        if (c.State != CardState::Carried) return;
        const auto t = ScrGetViewPos(g, c.x, c.y);
        x = t[0];
        y = t[1];
        angle = c.angle - g.TableView.angle;
    };
    int i = 0;
    for (const ObjCard* c : g.All<ObjCard>()) {
        double x = 0, y = 0, a = 0;
        rest(*c, x, y, a);
        m.Set(Key("CardNum", i), c->ImgNum);
        m.Set(Key("CardFacing", i), c->Facing);
        m.Set(Key("CardX", i), x);
        m.Set(Key("CardY", i), y);
        m.Set(Key("CardAngle", i), a);
        m.Set(Key("CardDepth", i), c->depth);
        ++i;
    }
    m.Set("CardCount", i);
    i = 0;
    for (const ObjDeck* d : g.All<ObjDeck>()) {
        double x = 0, y = 0, a = 0;
        rest(*d, x, y, a);
        m.Set(Key("DeckFacing", i), d->Facing);
        m.Set(Key("DeckX", i), x);
        m.Set(Key("DeckY", i), y);
        m.Set(Key("DeckAngle", i), a);
        m.Set(Key("DeckLocked", i), d->Locked);
        m.Set(Key("DeckList", i), d->CardList.Items());
        ++i;
    }
    m.Set("DeckCount", i);
    i = 0;
    for (const ObjHand* h : g.All<ObjHand>()) {
        std::vector<double> cards;
        for (rt::InstId id : h->CardList)
            if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) cards.push_back(c->ImgNum);
        m.Set(Key("HandPin", i), h->Pin);
        m.Set(Key("HandControl", i), h->ControlId);
        m.Set(Key("HandName", i), h->HandName);
        m.Set(Key("HandNum", i), h->HandNumber);
        m.Set(Key("HandFacing", i), h->Facing);
        m.Set(Key("HandList", i), std::move(cards));
        ++i;
    }
    m.Set("HandCount", i);
    const rt::Grid& p = g.PGrid;
    for (int y = 0; y < p.Height(); ++y) {
        m.Set(Key("PGridHand", y), p.Get(PCol::Hand, y));
        m.Set(Key("PGridId", y), p.Get(PCol::Id, y));
        m.Set(Key("PGridName", y), p.Get(PCol::Name, y).Text());
        m.Set(Key("PGridAddr", y), p.Get(PCol::Addr, y).Text());
        m.Set(Key("PGridPort", y), p.Get(PCol::Port, y));
        m.Set(Key("PGridDeal", y), p.Get(PCol::Deal, y));
        m.Set(Key("PGridPing", y), p.Get(PCol::Ping, y));
        m.Set(Key("PGridScore", y), p.Get(PCol::Score, y));
    }
    m.Set("GridCount", p.Height());
    m.Set("TableW", g.TableW);
    m.Set("TableH", g.TableH);
    m.Set("ViewW", g.TableView.w);
    m.Set("ViewH", g.TableView.h);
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
