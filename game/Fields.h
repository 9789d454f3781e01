#pragma once
// The fields a kind keeps, described once per kind: the name each has in a saved table, the
// name it has in the state dump, its type and its bounds, and how it is read from and set
// on an instance. From that one description the autosave is written, read back and checked,
// and each instance describes itself in the state dump; a full resend of the table over the
// network can encode and check the same fields in the same way.

#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "runtime/Value.h"

enum class FieldType {
    Number,      // a finite number from lo to hi
    Whole,       // a whole number from lo to hi
    Text,        // a text of at most hi bytes
    Cards,       // a list of card numbers from 0 to 53
    Seat,        // a seat: a whole number from 1 to the number of hands, each seat once
    SeatOrNone,  // a player's seat: -1 (waiting for an answer), 0 (none) or a seat
};

// The most a saved table may hold, and the bounds of its numbers. They hold every table this
// app can make; beyond them a file is no table it could have written.
//
// Cards: at most MostCards card numbers in all, loose, in decks and in hands together
// (twenty full packs with their jokers). A table of that size still takes a release in a
// few milliseconds; one of far more (100,000 cards) would make every frame take seconds.
constexpr int MostCards = 20 * 54;
// Seats and player rows: far more players than fit around one table or one network game.
constexpr int MostHands = 100, MostPlayers = 200;
constexpr double MostCoord = 1e7;                 // positions and depths, table units
constexpr double MostAngle = 1e7;                 // degrees; angles may run past 360
constexpr double MostTextLen = 1000;              // names and addresses, bytes
constexpr double HighestPlayerId = 4294967295.0;  // player ids are 32-bit unsigned numbers

// What a field is, apart from the kind it belongs to.
struct FieldSpec {
    const char* key;   // the saved key's stem: "CardNum" is saved as "CardNum0", "CardNum1"...
                       // nullptr: the field is shown in the dump, not saved
    const char* dump;  // the field's name in the state dump; nullptr: not shown there
    FieldType type;
    double lo = 0, hi = 0;
    // A saved table may lack it (it came after the format's first tables): it then reads 0.
    bool optional = false;
};

// The bounds a check holds a value to beyond the field's own: how many hands the table has
// (seats lie within them).
struct FieldContext {
    int hands = 0;
};

// "" when v is a value of the field, else why not (in words, naming the key as given).
std::string ScrCheckField(const FieldSpec& f, const std::string& key, const rt::Value& v,
                          const FieldContext& context);

// Appends " name=value" for a field's value to a line of the state dump.
void ScrDumpFieldValue(std::string& out, const FieldSpec& f, const rt::Value& v);

// One field of kind T: its description and how to reach it on an instance.
template <class T>
struct Field : FieldSpec {
    // The field's value on an instance.
    rt::Value (*get)(const T&) = nullptr;
    // The value of a field that only the game can give (it lies in other instances), in
    // place of get; nullptr: get.
    rt::Value (*saved)(const Game&, const T&) = nullptr;
    // Sets a checked value on an instance being restored; nullptr: the one who makes the
    // instance sets it (its position, a deck's or a hand's cards).
    void (*set)(T&, const rt::Value&) = nullptr;
};

// A field that is one member of the instance, a number or a text, read and set as it is;
// unset: the one who makes the instance gives it (its position).
template <class T, auto Member>
constexpr Field<T> MemberField(FieldSpec spec, bool set = true) {
    using M = std::remove_cvref_t<decltype(std::declval<const T&>().*Member)>;
    Field<T> f{spec};
    f.get = [](const T& self) { return rt::Value(self.*Member); };
    if (set) {
        f.set = [](T& self, const rt::Value& v) {
            if constexpr (std::is_same_v<M, std::string>)
                self.*Member = v.text;
            else
                self.*Member = static_cast<M>(v.num);
        };
    }
    return f;
}

// A kind's fields, in the order the state dump shows them, with the key of the count of
// saved items and its bound.
template <class T>
struct FieldList {
    const char* countKey;  // "CardCount"; nullptr: saved once, not per item
    int most;              // the most items a saved table may hold
    std::span<const Field<T>> fields;
};

// One saved item of a kind: a value per field of the kind's list, in the list's order (the
// fields that are not saved hold nothing).
using SavedItem = std::vector<rt::Value>;

// The saved key of item i of a field ("CardX" and 3: "CardX3"); i < 0: the stem alone.
inline std::string ScrFieldKey(const char* stem, int i) {
    return i < 0 ? std::string(stem) : stem + std::to_string(i);
}

// Shows an instance's dumped fields, in order.
template <class T>
void ScrDumpFields(std::string& out, const FieldList<T>& list, const T& self) {
    for (const Field<T>& f : list.fields)
        if (f.dump) ScrDumpFieldValue(out, f, f.get(self));
}

// Writes an instance's saved fields as item i (i < 0: a kind saved once) of a map.
template <class T>
void ScrSaveFields(rt::DsMap& m, const FieldList<T>& list, const Game& g, const T& self, int i) {
    for (const Field<T>& f : list.fields)
        if (f.key) m.Set(ScrFieldKey(f.key, i), f.saved ? f.saved(g, self) : f.get(self));
}

// An instance's saved fields as one item, as a restore reads it back.
template <class T>
SavedItem ScrItemValues(const FieldList<T>& list, const Game& g, const T& self) {
    SavedItem item(list.fields.size());
    for (size_t k = 0; k < list.fields.size(); ++k) {
        const Field<T>& f = list.fields[k];
        if (f.key) item[k] = f.saved ? f.saved(g, self) : f.get(self);
    }
    return item;
}

// The place in an item of the field saved under the stem key; the list's size when none is.
template <class T>
size_t ScrFieldIndex(const FieldList<T>& list, const std::string& key) {
    for (size_t k = 0; k < list.fields.size(); ++k)
        if (list.fields[k].key && key == list.fields[k].key) return k;
    return list.fields.size();
}

// Sets the restored values of the fields that have a setter; values holds one value per
// field, in the list's order.
template <class T>
void ScrSetFields(T& self, const FieldList<T>& list, const std::vector<rt::Value>& values) {
    for (size_t k = 0; k < list.fields.size(); ++k)
        if (list.fields[k].key && list.fields[k].set) list.fields[k].set(self, values[k]);
}

// The restored value of the field saved under the stem key (0 when the list has none).
template <class T>
rt::Value ScrFieldValue(const FieldList<T>& list, const std::vector<rt::Value>& values,
                        const std::string& key) {
    const size_t k = ScrFieldIndex(list, key);
    return k < values.size() ? values[k] : rt::Value();
}
