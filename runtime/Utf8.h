#pragma once
// UTF-8 as the app keeps every text: decoding for drawing, and cuts to a number of bytes
// that never end inside a character (the network's text fields are counted in bytes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// The code point shown for a byte sequence that is not UTF-8, and for a character that the
// font has no glyph for.
constexpr uint32_t ReplacementChar = 0xFFFD;

// Decodes the character that starts at byte i and moves i past it. A byte that does not
// start a well-formed sequence (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, a value beyond U+10FFFF) decodes as ReplacementChar and i moves one byte.
uint32_t Utf8Next(std::string_view s, size_t& i);

// The longest start of s that is at most maxBytes long and does not end inside a character.
std::string Utf8Cut(std::string_view s, size_t maxBytes);

}  // namespace rt
