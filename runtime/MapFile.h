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

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/DsMap.h"

namespace rt {

enum class MapFileStatus { Ok, Missing, Damaged };

struct MapFileLoad {
    MapFileStatus status = MapFileStatus::Missing;
    DsMap map;            // the loaded map when Ok, else empty
    std::string message;  // why it is Missing or Damaged, for the log and the tests
    std::string movedTo;  // Damaged: where the damaged bytes are kept now ("" if they
                          // could not be moved, in which case they are still at path)
};

// Reads the map file at path. A damaged file is renamed to a new hidden name in the same
// folder, ".<name>.damaged-YYYYMMDD-HHMMSS" (then "-1", "-2", ... so an older one is
// never replaced), so the caller can write a fresh file at path at once.
MapFileLoad LoadMapFile(const std::string& path);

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

// Creates missing parent folders, writes bytes to a hidden temporary file in the same
// folder, flushes it to disk, renames it over path and flushes the folder, so the
// rename itself survives a power cut. On failure path is untouched and the temporary
// file is removed.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

enum class ReadStatus { Ok, Missing, Failed };
// Reads the whole file; Missing when nothing is at path, Failed (with error) otherwise.
ReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out,
                         std::string* error = nullptr);

// Renames path to ".<name>.damaged-<stamp>[-n]" next to it without replacing any file;
// returns the new path, or "" with error.
std::string MoveAside(const std::string& path, std::string* error = nullptr);

}  // namespace rt
