// Writes protected map files on a thread of its own, so that the thread that runs frames
// never waits for a disk. The frame hands over a whole map (a snapshot: it shares nothing
// with the live state); the writer writes it with Storage::SaveMap (temporary file, flush,
// rename, flush of the folder), so a kill at any moment leaves the old file or the new
// one, whole. A map handed over while an older one for the same name still waits replaces
// it: only the latest is written. Short-lived files (the message stores) are handed over as
// bytes and written without the flush, and their deletions go the same way, so that a
// deletion never overtakes the write of the same name. The thread starts with the first
// job and is joined by the destructor once everything handed over has been done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/DsMap.h"
#include "runtime/Storage.h"

namespace rt {

class FileWriter {
  public:
    // A write that failed: the storage name and the reason.
    struct Failure {
        std::string name, why;
    };

    // Writes into files, which must outlive the writer and whose root never changes.
    explicit FileWriter(Storage& files);
    // Waits for every map handed over, then ends the thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Hands map over to be written as the storage name; returns at once.
    void Write(const std::string& name, DsMap map);
    // Hands bytes over to be written as a scratch file (Storage::SaveScratch); returns at
    // once.
    void WriteScratch(const std::string& name, std::vector<uint8_t> bytes);
    // The same, unless `most` jobs or more already wait: then nothing is handed over and it
    // returns false (the caller's copy in memory serves alone).
    bool WriteScratchWithin(const std::string& name, std::vector<uint8_t> bytes, size_t most);
    // Deletes the file of that name once what was handed over before is done; a write of
    // that name still waiting is dropped.
    void Delete(const std::string& name);
    // Returns once every map handed over so far has been written (or has failed).
    void Flush();
    // The failures of map writes since the last call, oldest first.
    std::vector<Failure> TakeFailures();
    // Jobs done so far (each coalesced run of jobs of one name counts once).
    uint64_t Written() const;

  private:
    struct Scratch {
        std::vector<uint8_t> bytes;
    };
    struct Deletion {};
    using Job = std::variant<DsMap, Scratch, Deletion>;

    void Run();
    void Hand(const std::string& name, Job job);
    bool Do(const std::string& name, const Job& job, std::string& why);

    Storage& files_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a map waits, or the writer is to stop
    std::condition_variable idle_;  // the writer finished a map
    std::map<std::string, Job> waiting_;
    bool busy_ = false, stop_ = false;
    uint64_t written_ = 0;
    std::vector<Failure> failures_;
    std::thread thread_;  // started by the first Write
};

}  // namespace rt
