#include "runtime/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

// The decimal digits and exponent of n rounded to `digits` significant digits: d.ddde±X as
// printf writes it, split into its digits ("1234") and X.
void Scientific(double n, int digits, std::string& mantissa, int& exponent) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, n);
    mantissa.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    exponent = std::atoi(p + 1);
}

bool RoundTrips(double n, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, n);
    return std::strtod(buf, nullptr) == n;
}

// The shortest text that reads back as exactly n: the fewest significant digits that do
// (the nearest such decimal), written plain or with an exponent, whichever is shorter (plain
// on a tie). It is the form std::to_chars gives without a format, built from printf so that
// every standard library writes the same.
std::string ShortestText(double n) {
    if (std::isnan(n)) return std::signbit(n) ? "-nan" : "nan";
    if (std::isinf(n)) return n < 0 ? "-inf" : "inf";
    const bool negative = std::signbit(n);
    const double a = std::fabs(n);
    // Whether a number of digits reads back grows with the digits: search for the fewest.
    int lo = 1, hi = 17;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (RoundTrips(a, mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    std::string digits;
    int exp = 0;
    Scientific(a, lo, digits, exp);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());

    std::string sci(1, digits[0]);
    if (count > 1) sci += '.' + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    sci += e;

    std::string plain;
    if (exp < 0) {
        plain = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    } else if (exp + 1 >= count) {
        // A whole number is written with all its digits, exactly, not padded with zeros.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", a);
        plain = whole;
    } else {
        plain = digits.substr(0, static_cast<size_t>(exp + 1)) + '.' +
                digits.substr(static_cast<size_t>(exp + 1));
    }
    const std::string& best = plain.size() <= sci.size() ? plain : sci;
    return negative ? "-" + best : best;
}

}  // namespace

std::string NumberText(double n) {
    if (n == 0) return "0";                        // also -0
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::isfinite(n) && std::trunc(n) == n && std::fabs(n) <= kExact) {
        return std::to_string(static_cast<int64_t>(n));
    }
    return ShortestText(n);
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
