// One cell of a map, list or grid: a number, a text or a list of numbers.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

struct Value {
    enum class Kind { Number, Text, List };

    Value() = default;
    // Any arithmetic type is stored as a double, so ids up to 4294967295 stay exact.
    template <typename T>
    requires std::is_arithmetic_v<T> Value(T n)
        : num(static_cast<double>(n)) {}                            // NOLINT: implicit on purpose
    Value(std::string s) : kind(Kind::Text), text(std::move(s)) {}  // NOLINT
    Value(std::string_view s) : kind(Kind::Text), text(s) {}        // NOLINT
    Value(const char* s) : kind(Kind::Text), text(s ? s : "") {}    // NOLINT
    Value(std::vector<double> l) : kind(Kind::List), list(std::move(l)) {}  // NOLINT

    bool IsNumber() const { return kind == Kind::Number; }
    bool IsText() const { return kind == Kind::Text; }
    bool IsList() const { return kind == Kind::List; }

    // The number, or def when this holds a text or a list (texts are not parsed).
    double Number(double def = 0) const { return IsNumber() ? num : def; }
    // The text; a number gives its shortest decimal form (5 -> "5", 0.5 -> "0.5"),
    // a list gives its numbers joined by ",".
    std::string Text() const;
    // The list; empty for a number or a text.
    const std::vector<double>& List() const { return list; }

    bool operator==(const Value& o) const;

    Kind kind = Kind::Number;
    double num = 0;
    std::string text;
    std::vector<double> list;
};

// Shortest decimal text that reads back as the same double; whole numbers never use
// an exponent below 2^53, and -0 prints as "0".
std::string NumberText(double n);
// A value as messages show it: a number as its text, a text or a list by its kind alone (a
// stray text may be long or hold anything).
std::string ValueShown(const Value& v);

// Numbers in order, NaN after every other number (so sorts stay well defined).
int CompareNumbers(double a, double b);

// Order used by sorts: numbers (as numbers, NaN after every other number) before texts
// (byte-wise) before lists (element-wise). Returns <0, 0 or >0.
int CompareValues(const Value& a, const Value& b);

}  // namespace rt
