// Protected map files: a DsMap saved in this app's own versioned, checksummed and
// obscured format (settings, the autosave, saved layouts).
//
// The obscuring is an XOR with a fixed keyed stream. It stops casual edits with a text
// editor, nothing more: anyone with this source can read and write these files. The
// checksum is what makes a damaged file certain to be noticed.
//
// Layout (all numbers little-endian):
//   0  4 bytes  magic "TVMF"
//   4  u32      format version (1)
//   8  u64      payload length in bytes
//   16 u32      CRC-32 (IEEE) of the stored payload
//   20 payload, XORed with the key stream; once restored it is
//      u32 entry count, then per entry in map order:
//      u32 key length, key bytes, u8 kind (1 number, 2 text, 3 list), then
//      number: 8 bytes IEEE-754 double; text: u32 length + bytes;
//      list: u32 count + count doubles.
// Any difference from this (short, long, altered, unknown magic or version) makes the
// whole file damaged; nothing is half-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/DsMap.h"

namespace rt {

// Unreadable: the file is there but this user may not read it (permission denied). It is
// left in place, and WriteFileAtomic refuses to replace it, so nothing is overwritten
// that could not be read first.
enum class MapFileStatus { Ok, Missing, Damaged, Unreadable };

// Largest file LoadMapFile reads; anything bigger is set aside unread like a damaged file,
// so a runaway or foreign file can neither fill memory nor stall start-up. Table saves
// hold a few thousand cards of some dozen bytes each, far below this.
inline constexpr size_t kMapFileMaxBytes = 64u << 20;
// The settings file holds a few dozen short entries; a few MiB is already absurd.
inline constexpr size_t kSettingsFileMaxBytes = 4u << 20;

struct MapFileLoad {
    MapFileStatus status = MapFileStatus::Missing;
    DsMap map;            // the loaded map when Ok, else empty
    std::string message;  // why it is not Ok, for the log and the tests
    std::string movedTo;  // Damaged: where the damaged bytes are kept now ("" if they
                          // could not be moved, in which case they are still at path)
};

// Reads the map file at path. A damaged file is renamed to a new hidden name in the same
// folder, ".<name>.damaged-YYYYMMDD-HHMMSS" (then "-1", "-2", ... so an older one is
// never replaced), so the caller can write a fresh file at path at once. Anything that is
// not a regular file (a FIFO, a device, a folder) or is larger than maxBytes counts as
// damaged and is set aside unread; opening never waits on a FIFO.
MapFileLoad LoadMapFile(const std::string& path, size_t maxBytes = kMapFileMaxBytes);

// Writes map as a whole new file at path (see WriteFileAtomic): after a crash at any
// moment path holds either the previous file or the new one.
bool SaveMapFile(const std::string& path, const DsMap& map, std::string* error = nullptr);

std::vector<uint8_t> EncodeMapFile(const DsMap& map);
// The map in bytes, or nullopt with the reason in why.
std::optional<DsMap> DecodeMapFile(std::span<const uint8_t> bytes, std::string* why = nullptr);

// Wraps an already laid-out plain payload in the header, obscured and checksummed, so
// tests and fuzzers can build files with a valid checksum around any payload.
std::vector<uint8_t> SealMapFilePayload(std::span<const uint8_t> payload);

// --- Whole-file helpers, shared with Storage ---
// The *At forms work on a name inside an open folder (dir, or AT_FDCWD for a plain path)
// and never look up the folder again, so a folder swapped for a link meanwhile is not
// followed; shown is the path used in messages.

// An owned file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd();
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

  private:
    int fd_ = -1;
};

// Writes bytes to a hidden temporary file in the same folder, flushes it to disk, renames
// it over path and flushes the folder, so the rename itself survives a power cut. A name
// that is a link is replaced as a link, never written through. An existing regular file
// that this user cannot read is not replaced. On failure path is untouched and the
// temporary file is removed. WriteFileAtomic also creates missing parent folders (0700).
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);
// With durable false the two flushes are skipped: the file is still whole or absent after
// a crash of the app, but a power cut may lose it (for short-lived caches).
bool WriteFileAt(int dir, const std::string& name, std::span<const uint8_t> bytes,
                 const std::string& shown, std::string* error = nullptr, bool durable = true);

// Unreadable: permission denied. Failed: not a regular file, larger than maxBytes, or a
// read error.
enum class ReadStatus { Ok, Missing, Unreadable, Failed };
// Reads the whole file; Missing when nothing is at path, otherwise the reason in error.
ReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out,
                         std::string* error = nullptr, size_t maxBytes = kMapFileMaxBytes);
ReadStatus ReadFileAt(int dir, const std::string& name, std::vector<uint8_t>* out,
                      std::string* error, size_t maxBytes);

// Renames path to ".<name>.damaged-<stamp>[-n]" next to it without replacing any file (a
// link is moved as the link); returns the new path, or "" with error.
std::string MoveAside(const std::string& path, std::string* error = nullptr);
// The same for name inside dir; returns the new name (not a path), or "".
std::string MoveAsideAt(int dir, const std::string& name, std::string* error = nullptr);

MapFileLoad LoadMapFileAt(int dir, const std::string& name, const std::string& shown,
                          size_t maxBytes);

// The system's words for the error number e ("Is a directory"). Safe on any thread: files
// are written on the writer thread while the frame's thread may report errors of its own,
// and strerror may hand both the same buffer.
std::string ErrorText(int e);

// Creates the folder at path and any missing parents, each private to the user (0700);
// folders already there are left as they are. False with error when path is not a folder
// afterwards.
bool MakePrivateFolders(const std::string& path, std::string* error = nullptr);

}  // namespace rt
