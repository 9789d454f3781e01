#pragma once
// Every message between a host and its clients, described once: for each code and each
// direction, the fields it carries after its code (and its number), their wire types and the
// values a receiver takes. The writer of a message, its reader and the sizes a receiver
// accepts all come from that one description, so they cannot drift apart: what a writer
// makes, its reader takes, and a reader takes exactly one whole message, nothing left over.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "game/Game.h"
#include "runtime/Value.h"
#include "runtime/Wire.h"

enum class WireType : uint8_t {
    U8,
    U16,
    U32,
    S16,
    S32,
    Bool,
    Text,    // UTF-8 bytes and a zero byte; lo and hi bound the bytes before the zero
    Repeat,  // a u8 count n, then n records of the `group` fields that follow it (the last ones)
};

struct WireField {
    const char* name;
    WireType type;
    // Numbers: the values a receiver takes (a writer holds its values to them). Text: its
    // fewest and most bytes. Repeat: hi is the most records.
    double lo = 0, hi = 0;
    int group = 0;  // Repeat: the fields of one record
};

// Who reads a message: a host reads what clients send it, a client what its host sends.
enum class Toward : uint8_t { Host, Client };

struct MessageLayout {
    uint8_t code;
    Toward to;
    // A u32 message number follows the code. In a step-over (19) that place holds the id of
    // the client the private message went to, and the numbers follow as fields.
    bool numbered;
    std::span<const WireField> fields;
};

// A message as read: its code, the u32 after the code (numbered messages) and one value per
// field of its layout, in order; a repeat's value is the records' numbers, one record after
// another, as a list.
struct NetMsg {
    uint8_t code = 0;
    uint32_t num = 0;
    const MessageLayout* layout = nullptr;
    std::vector<rt::Value> values;

    double Num(const char* field) const;
    int Int(const char* field) const { return static_cast<int>(Num(field)); }
    const std::string& Text(const char* field) const;
    const std::vector<double>& List(const char* field) const;
};

// Every layout of every code, in code order.
std::span<const MessageLayout> ScrNetLayouts();
// Whether a code is described toward that reader.
bool ScrNetDescribed(uint8_t code, Toward to);
// The shortest and the longest message of a layout, in bytes.
struct SizeBounds {
    size_t lo = 0, hi = 0;
};
SizeBounds ScrNetSizes(const MessageLayout& layout);

// Reads a whole datagram as one of the layouts of its code toward `to`. False when none takes
// exactly these bytes with every value within its bounds (a short or long message, a text
// without its zero, a bool that is neither 0 nor 1, a count that is not the records that
// follow, a card number beyond 53...).
bool ScrNetRead(const uint8_t* buf, size_t size, Toward to, NetMsg& out);
// The same, toward this device's own role (a host reads toward the host, anyone else toward
// a client).
bool ScrNetReadHere(const Game& g, const uint8_t* buf, size_t size, NetMsg& out);

// Writes the fields of a message after what w holds (its code, and its number when numbered),
// by the layout of that code toward `to` whose fixed fields the values fit (a flip of a deck
// or of a hand). Each value is held to its field's bounds, a text is cut at a character to
// its most bytes and a repeat to its most records, so that its reader always takes it.
// Returns false, writing nothing, when the code has no such layout.
bool ScrNetWrite(rt::ByteWriter& w, uint8_t code, Toward to, std::span<const rt::Value> values);
// Writes the fields of the message this device is building in BufferNet, toward the other
// side of its role (a host writes to its clients, a client to its host).
bool ScrNetPut(Game& g, uint8_t code, std::initializer_list<rt::Value> values);
