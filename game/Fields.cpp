/*
 * Checks and prints one saved value at a time, going by its field description and not by the kind
 * that owns it. Texts and card lists are settled inside the switch; the number types only choose
 * their bounds there and share one test after it. An empty answer means the value fits, anything
 * else is the complaint to show.
 */
#include "game/Fields.h"

#include <cmath>

#include "game/Dump.h"

namespace {

// Card numbers run from 0 to 53, the two jokers last.
constexpr double HighestCard = 53;

// Both ends are allowed: with 0 to 53, the values 0 and 53 pass, 12.5 and 54 fail.
bool WholeIn(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi && v == std::floor(v);
}

}  // namespace

std::string ScrCheckField(const FieldSpec& f, const std::string& key, const rt::Value& v,
                          const FieldContext& context) {
    const std::string named = "\"" + key + "\" holds " + rt::ValueShown(v);
    double lo = f.lo, hi = f.hi;
    bool whole = true;
    switch (f.type) {
        case FieldType::Text:
            if (!v.IsText() || v.text.size() > f.hi) return named + ", not a text";
            return "";
        case FieldType::Cards:
            if (!v.IsList()) return named + ", not a list of card numbers";
            // An empty list passes; otherwise the first bad card decides the message.
            for (double c : v.list)
                if (!WholeIn(c, 0, HighestCard))
                    return "\"" + key + "\" holds the card number " + rt::NumberText(c);
            return "";
        case FieldType::Number:
            whole = false;
            break;
        case FieldType::Whole:
            break;
        // Seat bounds come from the table, not from the field's lo and hi. With 4 hands a Seat is
        // 1 to 4; with none, no number passes.
        case FieldType::Seat:
            lo = 1;
            hi = context.hands;
            break;
        case FieldType::SeatOrNone:
            lo = -1;
            hi = context.hands;
            break;
    }
    const bool ok = v.IsNumber() && (whole ? WholeIn(v.num, lo, hi)
                                           : std::isfinite(v.num) && v.num >= lo && v.num <= hi);
    if (ok) return "";
    return named + ", not a number from " + rt::NumberText(lo) + " to " + rt::NumberText(hi) +
           (whole ? " (whole)" : "");
}

void ScrDumpFieldValue(std::string& out, const FieldSpec& f, const rt::Value& v) {
    if (v.IsText()) {
        ScrDumpField(out, f.dump, v.text);
    } else if (v.IsList()) {
        // The whole list, first item first: a shuffle or a sort shows in the dump.
        std::string list;
        for (double c : v.list) {
            if (!list.empty()) list += ',';
            // The cast keeps decimals out: cards 3 and 12 give "3,12".
            list += std::to_string(static_cast<int>(c));
        }
        ScrDumpField(out, f.dump, list);
    } else {
        ScrDumpField(out, f.dump, v.num);
    }
}
