/*
 * Decodes UTF-8 one character at a time and cuts text with that same decoder, so both agree on
 * where a character ends. The lead byte fixes a sequence's length and the least value it may
 * carry. Each path moves the index forward, which lets the cutting loop end.
 */
#include "runtime/Utf8.h"

namespace rt {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// i must be below s.size(): the first byte is read unchecked.
uint32_t Utf8Next(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int more = 0;
    uint32_t cp = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        cp = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        cp = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        cp = c & 0x07;
        least = 0x10000;
    } else {
        ++i;
        return ReplacementChar;
    }
    // The last byte needed sits at i + more: a three-byte lead at index 4 needs a size of at least
    // 7.
    if (i + static_cast<size_t>(more) >= s.size()) {
        ++i;
        return ReplacementChar;
    }
    for (int k = 1; k <= more; ++k) {
        const unsigned char n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if (!IsContinuation(n)) {
            ++i;
            return ReplacementChar;
        }
        cp = cp << 6 | (n & 0x3F);
    }
    // C0 80 gives 0, below the least 0x80, so it is refused as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return ReplacementChar;
    }
    i += static_cast<size_t>(more) + 1;
    return cp;
}

std::string Utf8Cut(std::string_view s, size_t maxBytes) {
    // Whole characters as they decode; a byte that is not UTF-8 counts as one of its own.
    size_t end = 0;
    while (end < s.size()) {
        size_t next = end;
        Utf8Next(s, next);
        if (next > maxBytes) break;
        end = next;
    }
    return std::string(s.substr(0, end));
}

}  // namespace rt
