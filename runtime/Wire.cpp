/*
 * Turns numbers and text into bytes and back, for messages, base64 and fixed-width fields. The
 * writer builds its wider numbers from narrower ones, and the reader takes them apart through
 * Take, which checks the bounds and moves the position; Bool and Text do both themselves. Fields
 * carry no tag or type, so they must be read in the order and widths they were written.
 */
#include "runtime/Wire.h"

#include <array>
#include <cstring>

#include "runtime/Utf8.h"

namespace rt {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character to its 6-bit value, or -1 when it is not in the alphabet.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    // 0 is the value of 'A', so unused entries need a mark of their own.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

void ByteWriter::U8(uint8_t v) {
    buf_.push_back(v);
}

void ByteWriter::U16(uint16_t v) {
    // Low byte first: 0x1234 goes out as 34 12. U32 orders its halves the same way.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void ByteWriter::S16(int16_t v) {
    U16(static_cast<uint16_t>(v));
}
void ByteWriter::S32(int32_t v) {
    U32(static_cast<uint32_t>(v));
}
void ByteWriter::Bool(bool v) {
    U8(v ? 1 : 0);
}

void ByteWriter::Text(std::string_view s) {
    // s should hold no zero byte: ByteReader::Text stops at the first one, and the next read would
    // start inside this text.
    buf_.insert(buf_.end(), s.begin(), s.end());
    buf_.push_back(0);
}

void ByteWriter::Bytes(const uint8_t* data, size_t size) {
    if (size > 0) buf_.insert(buf_.end(), data, data + size);
}

std::vector<uint8_t> ByteWriter::Take() {
    std::vector<uint8_t> out;
    out.swap(buf_);
    return out;
}

bool ByteReader::Take(size_t n, const uint8_t*& at) {
    // Compared with what is left rather than as pos_ + n, which could wrap for a huge n. pos_
    // never passes size_, so Remaining cannot wrap either.
    if (Remaining() < n) return false;
    at = data_ + pos_;
    pos_ += n;
    return true;
}

bool ByteReader::U8(uint8_t& v) {
    const uint8_t* p;
    if (!Take(1, p)) return false;
    v = p[0];
    return true;
}

bool ByteReader::U16(uint16_t& v) {
    const uint8_t* p;
    if (!Take(2, p)) return false;
    v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool ByteReader::U32(uint32_t& v) {
    const uint8_t* p;
    if (!Take(4, p)) return false;
    // Widened before the shift: a byte of 0x80 or more moved up 24 bits does not fit a signed int.
    v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return true;
}

bool ByteReader::S16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}

bool ByteReader::S32(int32_t& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool ByteReader::Bool(bool& v) {
    // The byte is checked before pos_ moves, so a refused value stays unread.
    if (Remaining() < 1 || data_[pos_] > 1) return false;
    v = data_[pos_++] == 1;
    return true;
}

bool ByteReader::Text(std::string& s) {
    if (Remaining() == 0) return false;
    const void* zero = std::memchr(data_ + pos_, 0, Remaining());
    if (zero == nullptr) return false;
    const auto* end = static_cast<const uint8_t*>(zero);
    s.assign(reinterpret_cast<const char*>(data_ + pos_), end - (data_ + pos_));
    // The zero byte is stepped over but not part of s.
    pos_ = static_cast<size_t>(end - data_) + 1;
    return true;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) |
                     (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: a lone 0x41 becomes 0x410000, written as "QQ==".
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pads = 0;
        // Padding counts only at the end of the last group; elsewhere '=' goes to the table and
        // fails.
        if (last && text[i + 3] == '=') pads = text[i + 2] == '=' ? 2 : 1;
        uint32_t n = 0;
        for (int k = 0; k < 4 - pads; ++k) {
            int v = kDecode[static_cast<uint8_t>(text[i + k])];
            if (v < 0) return std::nullopt;  // '=' in the middle lands here too
            // The first character lands at bit 18, the fourth at bit 0. "QR==" gives 0x411000,
            // whose low 16 bits are not zero, so it is refused.
            n |= static_cast<uint32_t>(v) << (18 - 6 * k);
        }
        // Leftover bits below the last full byte must be zero: one text, one encoding.
        if ((pads == 1 && (n & 0xFF)) || (pads == 2 && (n & 0xFFFF))) return std::nullopt;
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pads < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pads < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

std::string PadString(std::string_view s, size_t len, char pad) {
    // A text too long is cut at a whole character; the field keeps its length.
    const std::string kept = Utf8Cut(s, len);
    // kept is never longer than len, so the subtraction cannot wrap. A two-byte character that
    // would straddle the end is dropped whole, and one more pad fills its place.
    return std::string(len - kept.size(), pad) + kept;
}

std::string IdField(uint32_t id) {
    // The largest id, 4294967295, has exactly ten digits, so none is cut.
    return PadString(std::to_string(id), 10, '0');
}

std::string NameField(std::string_view name) {
    return PadString(name, 20, ' ');
}

std::string TrimSpaces(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    // With only spaces, b is npos and the substr below would throw.
    if (b == std::string_view::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace rt
