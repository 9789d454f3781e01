// The app's files, under one root folder. Every file is named by a storage name such as
// "favicon.ico", "SaveFiles/Ring of Cards" or "TempBuff/12": "/"-separated components
// below the root. Layout names typed by users become storage names, so the mapping
// refuses anything that could leave the root (see Path). Below the root no folder is
// entered through a symbolic link, so nothing is read, written or deleted outside it;
// a file that is a link is deleted or replaced as the link itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/DsMap.h"
#include "runtime/MapFile.h"

namespace rt {

class Storage {
  public:
    explicit Storage(std::string root);

    const std::string& Root() const { return root_; }

    // The path under the root for name, or nullopt when name is empty, absolute, holds a
    // NUL or a backslash, has an empty component ("a//b", a trailing "/"), or a component
    // that starts with "." ("." and ".." included; hidden names are reserved for the
    // writer's temporary files and for damaged files kept aside).
    std::optional<std::string> Path(std::string_view name) const;
    // Like Path, for a folder: "" and "/" alone name the root, a trailing "/" is allowed.
    std::optional<std::string> FolderPath(std::string_view folder) const;

    // Whole-file atomic write (temporary file, flush, rename); creates missing folders
    // (0700). Failures give the reason in error.
    bool Save(std::string_view name, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // As Save, without flushing to disk: for files that only live a few seconds (the
    // message stores), where a flush per file would cost more than the file is worth.
    bool SaveScratch(std::string_view name, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);
    // The bytes of a regular file of at most maxBytes, else nullopt.
    std::optional<std::vector<uint8_t>> Load(std::string_view name,
                                             size_t maxBytes = kMapFileMaxBytes) const;
    // A regular file is there.
    bool Exists(std::string_view name) const;
    // True when no file of that name is there afterwards (also when there was none).
    bool Delete(std::string_view name, std::string* error = nullptr);
    // Deletes these files of one folder, opening it once; returns the names that are
    // still there afterwards (those that could not be deleted).
    std::vector<std::string> DeleteIn(std::string_view folder,
                                      const std::vector<std::string>& names);

    // Names (not paths) of the regular files in folder that match pattern, where "*"
    // matches any run of characters and "?" one character (neither matches a leading
    // "."), sorted byte-wise. Empty when the folder is missing.
    std::vector<std::string> List(std::string_view folder, std::string_view pattern = "*") const;
    // Deletes every regular file and link in folder (hidden leftovers too, not
    // subfolders); true when none is left. A folder that is a link is refused.
    bool DeleteAll(std::string_view folder, std::string* error = nullptr);

    // Deletes the temporary files that a write cut off by a crash or a kill left in folder
    // (the hidden ".<name>.tmp-XXXXXX" of Save); nothing else. Returns how many went. Only
    // for the start of the app, before it writes anything: a write under way would lose
    // its file.
    int RemoveTemporaries(std::string_view folder);
    // Deletes what in folder is neither a regular file, a link nor a folder (a pipe, a
    // socket, a device node), which no write of this app makes and whose reading could
    // block. Returns each one's name with "" when it went, else why it could not.
    std::vector<std::pair<std::string, std::string>> RemoveOddFiles(std::string_view folder);

    bool SaveMap(std::string_view name, const DsMap& map, std::string* error = nullptr);
    // An invalid name gives Missing, a folder that is a link Unreadable, with the reason
    // in message.
    MapFileLoad LoadMap(std::string_view name, size_t maxBytes = kMapFileMaxBytes) const;

    // How many writes and deletions have changed the files so far (from any thread): a
    // platform that keeps the folder elsewhere (a browser's database) copies it out when
    // this moves.
    uint64_t Changes() const { return changes_.load(std::memory_order_relaxed); }

  private:
    bool Write(std::string_view name, std::span<const uint8_t> bytes, std::string* error,
               bool durable);
    // The folder below the root, opened without following links; create makes missing
    // folders. Invalid on failure, with errno and the reason in error.
    UniqueFd OpenFolder(std::string_view folder, bool create, std::string* error) const;

    std::string root_;
    std::atomic<uint64_t> changes_{0};
};

// A name Save gives its temporary files: "." + a name + ".tmp-" + six hex digits.
bool IsTemporaryName(std::string_view name);

// Glob match of a single file name: "*" any run, "?" any one character.
bool MatchPattern(std::string_view pattern, std::string_view name);

}  // namespace rt
