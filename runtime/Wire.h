// Byte-level helpers shared by every datagram of the app and of the rendezvous server:
// a growable little-endian writer, a bounds-checked reader, base64 and the fixed-width
// text fields (id and name fields) that the protocol carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Builds a message from offset 0; every number is written little-endian.
class ByteWriter {
  public:
    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void S16(int16_t v);
    void S32(int32_t v);
    void Bool(bool v);
    // UTF-8 bytes followed by one zero byte.
    void Text(std::string_view s);
    void Bytes(const uint8_t* data, size_t size);

    void Clear() { buf_.clear(); }
    size_t Size() const { return buf_.size(); }
    const uint8_t* Data() const { return buf_.data(); }
    // Hands the bytes over and leaves the writer empty.
    std::vector<uint8_t> Take();

  private:
    std::vector<uint8_t> buf_;
};

// Reads a received datagram. A read that would pass the end fails: it returns false,
// leaves the value and the position untouched, so a short or unterminated field can
// never be read from memory beyond the datagram.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool S16(int16_t& v);
    bool S32(int32_t& v);
    // Accepts 0 and 1 only; any other byte is a malformed field.
    bool Bool(bool& v);
    // Reads up to the next zero byte; false when there is none before the end.
    bool Text(std::string& s);

    size_t Remaining() const { return size_ - pos_; }
    size_t Pos() const { return pos_; }

  private:
    bool Take(size_t n, const uint8_t*& at);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Standard alphabet with '=' padding.
std::string Base64Encode(std::string_view bytes);
// Rejects a length that is not a multiple of 4, characters outside the alphabet,
// misplaced padding and non-zero bits left over in the last character.
std::optional<std::string> Base64Decode(std::string_view text);

// Exactly `len` bytes: `s` cut to fit at a whole UTF-8 character, with `pad` repeated in
// front of it as often as needed.
std::string PadString(std::string_view s, size_t len, char pad);
// A player id as 10 decimal digits, zero-padded in front.
std::string IdField(uint32_t id);
// A name space-padded in front (or cut at a character) to 20 bytes.
std::string NameField(std::string_view name);
// Removes leading and trailing space characters only; inner spaces stay.
std::string TrimSpaces(std::string_view s);

}  // namespace rt
