/*
 * Turns network messages between bytes and lists of values by walking one static table of layouts,
 * so neither the reader nor the writer holds code for a particular message. A layout is picked by
 * message code and direction; where several share both, they are tried in table order and the
 * first that fits is used. Reading checks each number and text length against the layout's bounds
 * and refuses the message on a mismatch, while writing rounds, clamps, cuts or pads values into
 * the same bounds. Values are matched to fields by position, and the accessors find that position
 * again from a field's name.
 */
#include "net/Messages.h"

#include <algorithm>
#include <cmath>

#include "net/Transport.h"
#include "runtime/Utf8.h"

namespace {

using W = WireType;

// Bounds are doubles because values are carried as doubles, which hold every 32-bit integer
// exactly, so comparing and clamping against these limits loses nothing.
constexpr double U8Max = 255, U16Max = 65535, U32Max = 4294967295.0;
constexpr double S16Lo = -32768, S16Hi = 32767, S32Lo = -2147483648.0, S32Hi = 2147483647.0;
constexpr double HighestCard = 53;
constexpr double LastMoveCode = 3;  // laid, gone, into a deck, into a hand

// The longest names each message carries: 20 characters are typed, and every receiver also
// takes the few bytes more that the sizes peers accept leave room for.
constexpr double NameBytes = 24, RefusedNameBytes = 23, NotifyBytes = 189, MsgBytes = 50;

// In the number builders lo and hi are inclusive: ReadNumber refuses a message outside them,
// WriteNumber clamps into them. Setting lo equal to hi makes the field a fixed value, which
// FitsFixed uses to choose between layouts.
constexpr WireField U8(const char* n, double lo = 0, double hi = U8Max) {
    return {n, W::U8, lo, hi};
}
constexpr WireField U16(const char* n, double lo = 0, double hi = U16Max) {
    return {n, W::U16, lo, hi};
}
constexpr WireField U32(const char* n) {
    return {n, W::U32, 0, U32Max};
}
constexpr WireField S16(const char* n, double lo = S16Lo, double hi = S16Hi) {
    return {n, W::S16, lo, hi};
}
constexpr WireField S32(const char* n) {
    return {n, W::S32, S32Lo, S32Hi};
}
constexpr WireField Bool(const char* n, double lo = 0, double hi = 1) {
    return {n, W::Bool, lo, hi};
}
// Here lo and hi are lengths in bytes, not counting the zero that ends the text on the wire.
constexpr WireField Text(const char* n, double lo, double hi) {
    return {n, W::Text, lo, hi};
}
// The next `group` fields describe one record and are not fields of their own. The count travels
// as one byte, so `most` must stay within 255, and the records may hold number fields only, since
// ReadNumber refuses the other types.
constexpr WireField Repeat(const char* n, double most, int group) {
    return {n, W::Repeat, 0, most, group};
}

// ---- the fields of each message ----

constexpr WireField None[] = {{"", W::U8}};  // placeholder: spans of no field use size 0
constexpr WireField Count[] = {U32("Count")};
constexpr WireField Range[] = {U32("First"), U32("Last")};
constexpr WireField Join[] = {U32("Id"), Text("Name", 20, 20)};
// A join to watch: the same with one byte more. A host that predates watchers takes a join of
// exactly the first size only, so it drops this one rather than seat the watcher as a player.
constexpr WireField JoinWatch[] = {U32("Id"), Text("Name", 20, 20), U8("Watch", 1, 1)};
// A port of 0 is refused on reading and goes out as 1 on writing.
constexpr WireField CastHost[] = {U16("Port", 1), U32("Id"), Text("Name", 20, 20)};
constexpr WireField CastClient[] = {U16("Port", 1)};
constexpr WireField Player[] = {U8("Hand"), U32("Id"), Text("Name", 0, NameBytes), U8("Deal", 0, 1),
                                S32("Score")};
constexpr WireField StepOver[] = {U32("Orig"), U32("Own")};
// A hand's PIN travels as the host holds it; its receiver takes any number and keeps only
// -1 and four digits.
constexpr WireField HandState[] = {
    U8("HandNumber", 1), Bool("Remove"),   Text("HandName", 0, NameBytes),
    Bool("Facing"),      U32("ControlId"), S16("Pin")};
constexpr WireField HandRequest[] = {S16("Pin", -1, 9999), Text("Name", 0, NameBytes)};
// Each record takes 1 + 1 + 2 + 4 + 4 = 12 bytes. With the 5-byte header, hand number, part and
// count, a message runs from 8 bytes with no cards to 8 + 16 * 12 = 200 bytes.
constexpr WireField HandCards[] = {
    U8("HandNumber"), U8("Part"),       Repeat("Cards", 16, 5), U8("ImgNum", 0, HighestCard),
    U8("PrevHand"),   S16("PrevListI"), S32("PrevCard"),        S32("PrevDeck")};
constexpr WireField Deck[] = {S32("NetId"), Bool("Remove"), S16("X"),       S16("Y"),
                              S16("Angle"), Bool("Facing"), Bool("Locked"), S32("DroppedOn")};
constexpr WireField DeckCards[] = {S32("NetId"), U8("Part"), Repeat("Cards", 200, 1),
                                   U8("ImgNum", 0, HighestCard)};
// Shared so that both directions keep the same fields in the same order; the one toward the host
// only appends ListIndex at the end.
#define CARD_FIELDS                                                                        \
    S32("NetId"), U8("Code", 0, LastMoveCode), S16("X"), S16("Y"), S16("Angle"),           \
        U8("ImgNum", 0, HighestCard), Bool("Facing"), U8("SourceHand"), S32("SourceDeck"), \
        U8("DestHand"), S32("DestDeck")
constexpr WireField CardToClient[] = {CARD_FIELDS};
constexpr WireField CardToHost[] = {CARD_FIELDS, S16("ListIndex")};
#undef CARD_FIELDS
constexpr WireField CardReceived[] = {S32("Mine"), S32("Host")};
constexpr WireField TableSettings[] = {Bool("TableLock"), Bool("HandView"),
                                       U16("TableW", 1, Game::TableRoomW),
                                       U16("TableH", 1, Game::TableRoomH)};
constexpr WireField Shuffle[] = {Bool("IsDeck"), S32("Target")};
constexpr WireField Sort[] = {Bool("BySuit"), Bool("IsDeck"), S32("Target")};
// Flip has two layouts under one code and direction. IsDeck is fixed at 1 here and at 0 in the
// next, which decides whether Target takes four bytes or one.
constexpr WireField FlipDeck[] = {Bool("IsDeck", 1, 1), S32("Target")};
constexpr WireField FlipHand[] = {Bool("IsDeck", 0, 0), U8("Target")};
constexpr WireField HandRefused[] = {U32("Id"), Text("Name", 0, RefusedNameBytes)};
constexpr WireField Notification[] = {U8("Kind"), U32("Id"), Text("Text", 0, NotifyBytes)};
// An empty text is refused on reading. On writing, FitText pads it to the least length, so it goes
// out as one space.
constexpr WireField TextMessage[] = {U32("Author"), Text("Text", 1, MsgBytes)};
// A client's undo (Redo 0) or redo of its moves that went to the host as its numbered messages
// First to Last, and the host's answer to it: done, or refused with the notice's text.
constexpr WireField UndoAsk[] = {Bool("Redo"), U32("First"), U32("Last")};
constexpr WireField UndoAnswer[] = {Bool("Redo"), U32("First"), U32("Last"), Bool("Refused"),
                                    Text("Text", 0, NotifyBytes)};

// The span does not own its fields, so it may only be made from arrays that live as long as the
// table, as the constants above do.
template <size_t N>
constexpr std::span<const WireField> F(const WireField (&f)[N]) {
    return {f, N};
}

// Order matters where code and direction repeat. Join has no fixed field, so it accepts any values
// on writing; listed ahead of JoinWatch it would always be chosen and the Watch byte would never
// be sent. Any new layout that shares a code and direction must likewise differ by a fixed value
// or by size, with the more specific one first.
const MessageLayout Layouts[] = {
    {NetCode::Join, Toward::Host, false, F(JoinWatch)},
    {NetCode::Join, Toward::Host, false, F(Join)},
    {NetCode::Ping, Toward::Host, false, F(Count)},
    {NetCode::Ping, Toward::Client, false, F(Count)},
    {NetCode::CastHost, Toward::Client, false, F(CastHost)},
    {NetCode::CastClient, Toward::Host, false, F(CastClient)},
    {NetCode::JoinAccept, Toward::Client, true, std::span<const WireField>(None, size_t{0})},
    {NetCode::PlayerFirst, Toward::Client, true, F(Player)},
    {NetCode::PlayerNext, Toward::Client, true, F(Player)},
    {NetCode::MissingMsg, Toward::Host, false, F(Range)},
    {NetCode::MissingMsg, Toward::Client, false, F(Range)},
    {NetCode::StepOver, Toward::Client, true, F(StepOver)},
    {NetCode::Hand, Toward::Client, true, F(HandState)},
    {NetCode::Hand, Toward::Host, true, F(HandRequest)},
    {NetCode::HandCards, Toward::Client, true, F(HandCards)},
    {NetCode::Deck, Toward::Client, true, F(Deck)},
    {NetCode::Deck, Toward::Host, true, F(Deck)},
    {NetCode::DeckCards, Toward::Client, true, F(DeckCards)},
    {NetCode::Card, Toward::Client, true, F(CardToClient)},
    {NetCode::Card, Toward::Host, true, F(CardToHost)},
    {NetCode::CardReceived, Toward::Client, true, F(CardReceived)},
    {NetCode::TableSettings, Toward::Client, true, F(TableSettings)},
    {NetCode::Shuffle, Toward::Client, true, F(Shuffle)},
    {NetCode::Shuffle, Toward::Host, true, F(Shuffle)},
    {NetCode::Sort, Toward::Host, true, F(Sort)},
    {NetCode::Flip, Toward::Host, true, F(FlipDeck)},
    {NetCode::Flip, Toward::Host, true, F(FlipHand)},
    {NetCode::HandRefused, Toward::Client, true, F(HandRefused)},
    {NetCode::Notification, Toward::Client, true, F(Notification)},
    {NetCode::TextMessage, Toward::Client, true, F(TextMessage)},
    {NetCode::TextMessage, Toward::Host, true, F(TextMessage)},
    // Not numbered toward the host: a host that predates it drops it as a code it does not
    // know, and the client's numbered messages go on as before. The client asks again until
    // it is answered.
    {NetCode::Undo, Toward::Host, false, F(UndoAsk)},
    {NetCode::Undo, Toward::Client, true, F(UndoAnswer)},
};

// For a text or a repeat this counts only the part that is always there; FieldSizes adds the
// characters or records.
size_t FixedBytes(WireType t) {
    switch (t) {
        case W::U8:
        case W::Bool:
        case W::Repeat:  // its count
            return 1;
        case W::U16:
        case W::S16:
            return 2;
        case W::U32:
        case W::S32:
            return 4;
        case W::Text:
            return 1;  // its zero
    }
    return 0;
}

// The bytes one field takes at the least and at the most, a repeat with all its records.
SizeBounds FieldSizes(std::span<const WireField> fields, size_t& k) {
    const WireField& f = fields[k];
    if (f.type == W::Text) return {1 + static_cast<size_t>(f.lo), 1 + static_cast<size_t>(f.hi)};
    if (f.type != W::Repeat) return {FixedBytes(f.type), FixedBytes(f.type)};
    size_t record = 0;
    for (int i = 0; i < f.group; ++i) {
        ++k;
        record += FixedBytes(fields[k].type);
    }
    // The least is the count byte alone, as a repeat may be empty.
    return {1, 1 + record * static_cast<size_t>(f.hi)};
}

// Returns false when the bytes run out, when the type is not a number, or when the value lies
// outside the field's bounds. In the last case the bytes are already consumed, so the caller must
// give up this reader.
bool ReadNumber(rt::ByteReader& r, const WireField& f, double& v) {
    switch (f.type) {
        case W::U8: {
            uint8_t x = 0;
            if (!r.U8(x)) return false;
            v = x;
            break;
        }
        case W::Bool: {
            bool x = false;
            if (!r.Bool(x)) return false;
            v = x ? 1 : 0;
            break;
        }
        case W::U16: {
            uint16_t x = 0;
            if (!r.U16(x)) return false;
            v = x;
            break;
        }
        case W::S16: {
            int16_t x = 0;
            if (!r.S16(x)) return false;
            v = x;
            break;
        }
        case W::U32: {
            uint32_t x = 0;
            if (!r.U32(x)) return false;
            v = x;
            break;
        }
        case W::S32: {
            int32_t x = 0;
            if (!r.S32(x)) return false;
            v = x;
            break;
        }
        default:
            return false;
    }
    return v >= f.lo && v <= f.hi;
}

void WriteNumber(rt::ByteWriter& w, const WireField& f, double v) {
    // A NaN would pass through clamp unchanged, and converting it to an integer is undefined. An
    // infinity becomes 0 as well, not the nearer bound; the clamp then still applies, so for a
    // port the result is 1.
    if (!std::isfinite(v)) v = 0;
    // Rounding halves away from zero and clamping must both come before the casts below, since
    // casting a double outside the target type's range is undefined. A Pin of 12000 in a hand
    // request goes out as 9999.
    v = std::clamp(std::round(v), f.lo, f.hi);
    switch (f.type) {
        case W::U8:
            w.U8(static_cast<uint8_t>(v));
            break;
        case W::Bool:
            w.Bool(v != 0);
            break;
        case W::U16:
            w.U16(static_cast<uint16_t>(v));
            break;
        case W::S16:
            w.S16(static_cast<int16_t>(v));
            break;
        case W::U32:
            w.U32(static_cast<uint32_t>(v));
            break;
        case W::S32:
            w.S32(static_cast<int32_t>(v));
            break;
        default:
            break;
    }
}

// A text cut to at most `most` bytes without splitting a character, padded with spaces in
// front to `least` (only the fixed-width name fields have a least, and they are padded so).
std::string FitText(const std::string& s, size_t least, size_t most) {
    // The text is cut at its first zero byte because a zero ends it on the wire; anything after
    // would be read as the next field. Padding comes after the cut: if a two-byte character
    // straddles byte 20 of a name, the cut leaves 19 bytes and one space in front restores the
    // exact 20 the receiver demands.
    std::string t = rt::Utf8Cut(s.substr(0, s.find('\0')), most);
    if (t.size() < least) t.insert(0, least - t.size(), ' ');
    return t;
}

// Appends one value for each separate field, in layout order, which is the numbering ValueOf
// relies on. On failure m keeps the values read so far, so the caller must discard it.
bool ReadFields(rt::ByteReader& r, std::span<const WireField> fields, NetMsg& m) {
    for (size_t k = 0; k < fields.size(); ++k) {
        const WireField& f = fields[k];
        if (f.type == W::Text) {
            std::string s;
            if (!r.Text(s) || s.size() < f.lo || s.size() > f.hi) return false;
            m.values.emplace_back(std::move(s));
        } else if (f.type == W::Repeat) {
            uint8_t n = 0;
            if (!r.U8(n) || n > f.hi) return false;
            // Records are flattened into one list, record after record: field j of record i is at
            // i * group + j. Three cards of a hand give 15 numbers, and the second card's ImgNum
            // is at index 5.
            const std::span<const WireField> record = fields.subspan(k + 1, f.group);
            std::vector<double> list;
            list.reserve(static_cast<size_t>(n) * record.size());
            for (int i = 0; i < n; ++i)
                for (const WireField& rf : record) {
                    double v = 0;
                    if (!ReadNumber(r, rf, v)) return false;
                    list.push_back(v);
                }
            m.values.emplace_back(std::move(list));
            k += static_cast<size_t>(f.group);
        } else {
            double v = 0;
            if (!ReadNumber(r, f, v)) return false;
            m.values.emplace_back(v);
        }
    }
    // Leftover bytes refuse the message. This is what tells the joins apart: a watching join is 27
    // bytes and a plain one 26, so neither can be read with the other's layout.
    return r.Remaining() == 0;
}

// Whether values fit the fields that take one value only (a flip's "is a deck", a join's
// "to watch"): each such field is given, and given that value.
bool FitsFixed(std::span<const WireField> fields, std::span<const rt::Value> values) {
    // v counts values and k counts fields. They drift apart after a repeat, which spans several
    // fields but takes a single value.
    size_t v = 0;
    for (size_t k = 0; k < fields.size(); ++k, ++v) {
        const WireField& f = fields[k];
        if (f.type == W::Repeat) {
            k += static_cast<size_t>(f.group);
            continue;
        }
        // A text with equal bounds has a fixed length, not a fixed value, so it is no reason to
        // reject the layout.
        if (f.type == W::Text || f.lo != f.hi) continue;
        if (v >= values.size() || values[v].Number() != f.lo) return false;
    }
    return true;
}

// The reference points into m or to a shared empty value, so it must not outlive m. An unknown
// name, a message without a layout and a value that was not filled in all give the empty one.
const rt::Value& ValueOf(const NetMsg& m, const char* field) {
    static const rt::Value empty;
    if (m.layout) {
        size_t v = 0;
        for (size_t k = 0; k < m.layout->fields.size(); ++k, ++v) {
            const WireField& f = m.layout->fields[k];
            if (std::string_view(f.name) == field) return v < m.values.size() ? m.values[v] : empty;
            // Names inside a record are skipped and so cannot be looked up; their numbers are
            // reached through the repeat's own name, as with List("Cards").
            if (f.type == W::Repeat) k += static_cast<size_t>(f.group);
        }
    }
    return empty;
}

}  // namespace

double NetMsg::Num(const char* field) const {
    return ValueOf(*this, field).Number();
}

// Returns the stored text as it is, with no conversion from a number, and by reference into the
// message.
const std::string& NetMsg::Text(const char* field) const {
    return ValueOf(*this, field).text;
}

const std::vector<double>& NetMsg::List(const char* field) const {
    return ValueOf(*this, field).list;
}

std::span<const MessageLayout> ScrNetLayouts() {
    return Layouts;
}

// Looks at code and direction only; a true result says nothing about whether a given message's
// size or contents are acceptable.
bool ScrNetDescribed(uint8_t code, Toward to) {
    for (const MessageLayout& l : Layouts)
        if (l.code == code && l.to == to) return true;
    return false;
}

// Starts from the header: one byte of code, plus four for the number when the layout is numbered.
// A player message comes to 5 + 1 + 4 + 1 + 1 + 4 = 16 bytes with an empty name and 40 with the
// longest.
SizeBounds ScrNetSizes(const MessageLayout& layout) {
    SizeBounds s{layout.numbered ? 5u : 1u, layout.numbered ? 5u : 1u};
    for (size_t k = 0; k < layout.fields.size(); ++k) {
        const SizeBounds f = FieldSizes(layout.fields, k);
        s.lo += f.lo;
        s.hi += f.hi;
    }
    return s;
}

// Leaves out untouched unless a layout fits the whole message.
bool ScrNetRead(const uint8_t* buf, size_t size, Toward to, NetMsg& out) {
    if (size == 0) return false;
    for (const MessageLayout& l : Layouts) {
        if (l.code != buf[0] || l.to != to) continue;
        // Each attempt gets a new reader and a new message, so bytes and values used up by a
        // layout that failed do not carry over to the next one.
        rt::ByteReader r(buf, size);
        NetMsg m;
        m.layout = &l;
        if (!r.U8(m.code)) continue;
        if (l.numbered && !r.U32(m.num)) continue;
        if (!ReadFields(r, l.fields, m)) continue;
        out = std::move(m);
        return true;
    }
    return false;
}

// The direction is the receiver's own: a host reads what is sent toward the host, and any other
// role reads what is sent toward a client. ScrNetPut uses the opposite direction.
bool ScrNetReadHere(const Game& g, const uint8_t* buf, size_t size, NetMsg& out) {
    return ScrNetRead(buf, size, g.NetType == NetRole::Host ? Toward::Host : Toward::Client, out);
}

// Writes the fields only, not the code or number that ScrNetRead expects in front of them. The
// layout is settled before the first byte, so a false result leaves w unchanged.
bool ScrNetWrite(rt::ByteWriter& w, uint8_t code, Toward to, std::span<const rt::Value> values) {
    for (const MessageLayout& l : Layouts) {
        if (l.code != code || l.to != to || !FitsFixed(l.fields, values)) continue;
        size_t v = 0;
        auto next = [&]() -> const rt::Value& {
            static const rt::Value empty;
            // Missing values at the end are taken as empty and then fitted to their field, so the
            // message keeps its full layout. Surplus values are ignored.
            return v < values.size() ? values[v++] : (++v, empty);
        };
        for (size_t k = 0; k < l.fields.size(); ++k) {
            const WireField& f = l.fields[k];
            const rt::Value& value = next();
            if (f.type == W::Text) {
                w.Text(FitText(value.Text(), static_cast<size_t>(f.lo), static_cast<size_t>(f.hi)));
            } else if (f.type == W::Repeat) {
                const std::span<const WireField> record = l.fields.subspan(k + 1, f.group);
                // Division drops an incomplete last record: 12 numbers in groups of 5 give 2
                // records. Records beyond the field's most are left out too, so a longer list has
                // to be split by the caller over several messages.
                const size_t n =
                    std::min(value.list.size() / record.size(), static_cast<size_t>(f.hi));
                w.U8(static_cast<uint8_t>(n));
                for (size_t i = 0; i < n; ++i)
                    for (size_t j = 0; j < record.size(); ++j)
                        WriteNumber(w, record[j], value.list[i * record.size() + j]);
                k += static_cast<size_t>(f.group);
            } else {
                WriteNumber(w, f, value.Number());
            }
        }
        return true;
    }
    return false;
}

// Appends to the game's shared BufferNet, choosing the direction from this side's role. The values
// are consumed during the call, so passing a braced list is enough.
bool ScrNetPut(Game& g, uint8_t code, std::initializer_list<rt::Value> values) {
    const Toward to = g.NetType == NetRole::Host ? Toward::Client : Toward::Host;
    return ScrNetWrite(g.BufferNet, code, to,
                       std::span<const rt::Value>(values.begin(), values.size()));
}
