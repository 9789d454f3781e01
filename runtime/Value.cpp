/*
 * Turns cell values into text and decides when they are equal or which comes first. NumberText
 * does all the number formatting: Value::Text uses it for a lone number and for each list element,
 * ValueShown for numbers alone. Equality and ordering treat NaN differently: == compares doubles
 * directly, so a NaN differs from itself, while CompareValues goes through CompareNumbers, where
 * two NaNs tie.
 */
#include "runtime/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace rt {

std::string NumberText(double n) {
    if (n == 0) return "0";                        // also -0
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // Within this bound the cast to int64_t is exact; casting a NaN, an infinity or a double
    // beyond the integer's range would be undefined.
    if (std::isfinite(n) && std::trunc(n) == n && std::fabs(n) <= kExact) {
        return std::to_string(static_cast<int64_t>(n));
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    // to_chars writes no closing zero, so the end comes from res.ptr.
    return std::string(buf, res.ptr);
}

std::string ValueShown(const Value& v) {
    if (v.IsList()) return "a list";
    if (v.IsText()) return "a text";
    return NumberText(v.num);
}

std::string Value::Text() const {
    switch (kind) {
        case Kind::Number:
            return NumberText(num);
        case Kind::Text:
            return text;
        case Kind::List: {
            std::string out;
            for (size_t i = 0; i < list.size(); ++i) {
                // An empty list gives an empty text; {1, 0.5} gives "1,0.5".
                if (i) out += ',';
                out += NumberText(list[i]);
            }
            return out;
        }
    }
    return {};
}

bool Value::operator==(const Value& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::Number:
            return num == o.num;
        case Kind::Text:
            return text == o.text;
        case Kind::List:
            return list == o.list;
    }
    return false;
}

int CompareNumbers(double a, double b) {
    bool na = std::isnan(a), nb = std::isnan(b);
    // Plain < and > are false for NaN, which would then tie with every number.
    if (na || nb) return static_cast<int>(na) - static_cast<int>(nb);
    return (a > b) - (a < b);
}

namespace {

int KindRank(Value::Kind k) {
    switch (k) {
        case Value::Kind::Number:
            return 0;
        case Value::Kind::Text:
            return 1;
        case Value::Kind::List:
            return 2;
    }
    return 3;
}

}  // namespace

int CompareValues(const Value& a, const Value& b) {
    if (a.kind != b.kind) return KindRank(a.kind) - KindRank(b.kind);
    switch (a.kind) {
        case Value::Kind::Number:
            return CompareNumbers(a.num, b.num);
        case Value::Kind::Text: {
            int c = a.text.compare(b.text);
            return (c > 0) - (c < 0);
        }
        case Value::Kind::List: {
            size_t n = std::min(a.list.size(), b.list.size());
            for (size_t i = 0; i < n; ++i) {
                // The first difference decides; a list that is a prefix of the other comes first,
                // so {1, 2} precedes {1, 2, 0}.
                if (int c = CompareNumbers(a.list[i], b.list[i])) return c;
            }
            return (a.list.size() > b.list.size()) - (a.list.size() < b.list.size());
        }
    }
    return 0;
}

}  // namespace rt
