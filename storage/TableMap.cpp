#include "storage/TableMap.h"

#include <algorithm>
#include <cmath>

#include "game/PlayerTable.h"
#include "game/View.h"
#include "table/Cards.h"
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

// Reads and checks the items of a saved table, kind by kind; the first fault found is kept.
class Reader {
  public:
    Reader(const rt::DsMap& m, bool countsOptional) : map_(m), countsOptional_(countsOptional) {}

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    void Fail(std::string why) {
        if (why_.empty()) why_ = std::move(why);
    }

    // How many items of a kind the file holds, checked against the kind's bound; 1 for a
    // kind saved once. A layout without a kind's count holds none of it.
    template <class T>
    int Count(const FieldList<T>& list) {
        if (!list.countKey) return 1;
        if (countsOptional_ && !map_.Has(list.countKey)) return 0;
        const rt::Value* n = Get(list.countKey);
        const FieldSpec spec{list.countKey, nullptr, FieldType::Whole, 0,
                             static_cast<double>(list.most)};
        return n && Check(spec, list.countKey, *n) ? static_cast<int>(n->num) : 0;
    }
    // Every saved item of a kind, checked.
    template <class T>
    std::vector<SavedItem> Items(const FieldList<T>& list) {
        return Items(list, Count(list));
    }
    template <class T>
    std::vector<SavedItem> Items(const FieldList<T>& list, int count) {
        std::vector<SavedItem> items;
        for (int i = 0; i < count && Ok(); ++i) {
            SavedItem item(list.fields.size());
            for (size_t k = 0; k < list.fields.size() && Ok(); ++k) {
                const FieldSpec& f = list.fields[k];
                if (!f.key) continue;
                const std::string key = ScrFieldKey(f.key, list.countKey ? i : -1);
                if (f.optional && !map_.Has(key)) {
                    item[k] = 0;
                    continue;
                }
                if (const rt::Value* v = Get(key); v && Check(f, key, *v)) item[k] = *v;
            }
            items.push_back(std::move(item));
        }
        // An item past the count means the count is not the one the items were written
        // with: the file is not what this app writes.
        if (Ok() && list.countKey) {
            for (const Field<T>& f : list.fields) {
                if (!f.key) continue;
                const std::string past = ScrFieldKey(f.key, count);
                if (map_.Has(past))
                    Fail("\"" + past + "\" lies past \"" + list.countKey + "\" of " +
                         std::to_string(count));
                break;
            }
        }
        return Ok() ? items : std::vector<SavedItem>{};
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
    bool countsOptional_;
    std::string why_;
    size_t cards_ = 0;
};

}  // namespace

const FieldList<Game> TableFields{nullptr, 1, TableFieldArray};

std::string ScrReadTableMap(const rt::DsMap& map, TableKind kind, SavedTable& t) {
    t = SavedTable{};
    Reader r(map, kind == TableKind::Layout);
    t.Cards = r.Items(ObjCardFields);
    // Loose cards count against the table's cards as the lists of decks and hands do.
    r.TakeCards(t.Cards.size());
    t.Decks = r.Items(ObjDeckFields);
    if (kind == TableKind::Whole) {
        r.context.hands = r.Count(ObjHandFields);
        t.Hands = r.Items(ObjHandFields, r.context.hands);
        // Seats are numbered 1 to the number of hands, each once.
        std::vector<bool> seatTaken(t.Hands.size() + 1, false);
        for (const SavedItem& h : t.Hands) {
            const int seat = static_cast<int>(ScrFieldValue(ObjHandFields, h, "HandNum").num);
            if (seatTaken[seat]) r.Fail("two hands sit in seat " + std::to_string(seat));
            seatTaken[seat] = true;
        }
        t.Players = r.Items(PlayerRowFields);
    }
    const std::vector<SavedItem> sizes = r.Items(TableFields);
    if (!r.Ok()) {
        const std::string why = r.Why();
        t = SavedTable{};
        return why;
    }
    const SavedItem& size = sizes.front();
    t.TableW = ScrFieldValue(TableFields, size, "TableW").num;
    t.TableH = ScrFieldValue(TableFields, size, "TableH").num;
    t.ViewW = ScrFieldValue(TableFields, size, "ViewW").num;
    t.ViewH = ScrFieldValue(TableFields, size, "ViewH").num;
    return "";
}

rt::Value ScrFitField(const FieldSpec& f, const rt::Value& v, TableBudget& b) {
    switch (f.type) {
        case FieldType::Text: {
            std::string t = v.Text();
            const size_t most = static_cast<size_t>(f.hi);
            if (t.size() > most) {
                size_t cut = most;
                while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
                t.resize(cut);
            }
            return rt::Value(t);
        }
        case FieldType::Cards: {
            std::vector<double> cards;
            for (double c : v.list)
                if (cards.size() < b.cards && std::isfinite(c) && c >= 0 && c <= JokerHigh &&
                    c == std::floor(c))
                    cards.push_back(c);
            b.cards -= cards.size();
            return rt::Value(cards);
        }
        case FieldType::Seat:
            return rt::Value(
                std::clamp(std::round(v.Number(1)), 1.0, std::max(1.0, double(b.hands))));
        case FieldType::SeatOrNone: {
            const double seat = std::round(v.Number(0));
            return rt::Value(seat >= 1 && seat <= b.hands ? seat : 0.0);
        }
        case FieldType::Number:
        case FieldType::Whole:
            break;
    }
    double n = v.Number(0);
    if (!std::isfinite(n)) n = 0;
    if (f.type == FieldType::Whole) n = std::round(n);
    // Angles run past a turn as a table is turned; beyond the bound only whole turns go.
    if ((n < f.lo || n > f.hi) && f.lo == -MostAngle) n = std::fmod(n, 360.0);
    return rt::Value(std::clamp(n, f.lo, f.hi));
}

void ScrSaveTableSize(rt::DsMap& m, const Game& g) {
    TableBudget none;
    ScrSaveFieldsFitted(m, TableFields, g, g, -1, none);
}

void ScrSaveCardsAndDecks(rt::DsMap& m, const Game& g, TableBudget& b) {
    // Things carried at this moment are held in window pixels: they are kept where they
    // would lie on the table.
    auto rest = [&m, &g, &b](const ObjCardDeckParent& c, const char* x, const char* y,
                             const char* angle, int i) {
        if (c.State != CardState::Carried) return;
        const auto t = ScrGetViewPos(g, c.x, c.y);
        const FieldSpec coord{nullptr, nullptr, FieldType::Number, -MostCoord, MostCoord};
        const FieldSpec turn{nullptr, nullptr, FieldType::Number, -MostAngle, MostAngle};
        m.Set(ScrFieldKey(x, i), ScrFitField(coord, t[0], b));
        m.Set(ScrFieldKey(y, i), ScrFitField(coord, t[1], b));
        m.Set(ScrFieldKey(angle, i), ScrFitField(turn, c.angle - g.TableView.angle, b));
    };
    int i = 0;
    for (const ObjCard* c : g.All<ObjCard>()) {
        // A loose card is one card of the table's budget.
        if (i >= ObjCardFields.most || b.cards == 0) break;
        --b.cards;
        ScrSaveFieldsFitted(m, ObjCardFields, g, *c, i, b);
        rest(*c, "CardX", "CardY", "CardAngle", i++);
    }
    m.Set(ObjCardFields.countKey, i);
    i = 0;
    for (const ObjDeck* d : g.All<ObjDeck>()) {
        if (i >= ObjDeckFields.most) break;
        ScrSaveFieldsFitted(m, ObjDeckFields, g, *d, i, b);
        rest(*d, "DeckX", "DeckY", "DeckAngle", i++);
    }
    m.Set(ObjDeckFields.countKey, i);
}
