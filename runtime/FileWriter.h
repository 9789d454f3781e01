// Writes protected map files on a thread of its own, so that the thread that runs frames
// never waits for a disk. The frame hands over a whole map (a snapshot: it shares nothing
// with the live state); the writer writes it with Storage::SaveMap (temporary file, flush,
// rename, flush of the folder), so a kill at any moment leaves the old file or the new
// one, whole. A map handed over while an older one for the same name still waits replaces
// it: only the latest is written. Short-lived files (the message stores) are handed over as
// bytes and written without the flush, and their deletions go the same way, so that a
// deletion never overtakes the write of the same name. A map handed over with a ticket is
// answered: once it is on the disk, or has failed, its ticket comes back with the outcome,
// so that the frame can tell the player only what is true. The thread starts with the
// first job and is joined by the destructor once everything handed over has been done.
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
    // What became of a map handed over with a ticket: written (on the disk, flushed), or not
    // and why.
    struct Outcome {
        uint64_t ticket = 0;
        std::string name;
        bool written = false;
        std::string why;
    };

    // Writes into files, which must outlive the writer and whose root never changes.
    explicit FileWriter(Storage& files);
    // Waits for every map handed over, then ends the thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Hands map over to be written as the storage name; returns at once.
    void Write(const std::string& name, DsMap map);
    // As Write, and returns a ticket that TakeOutcomes gives back with what became of the
    // map (its failure is told there, not among TakeFailures). A map that replaces a waiting
    // one of the same name takes over its tickets: it is what the older one was meant to
    // become. A deletion or a scratch file that replaces it answers them as not written.
    uint64_t WriteTold(const std::string& name, DsMap map);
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
    // Returns once nothing handed over for a name that starts with prefix waits or is being
    // written ("SaveFiles/": every layout); what the folder holds is then what was asked.
    void Flush(const std::string& prefix) const;
    // The answers to the tickets of maps done since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();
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
    // A job and the tickets that wait for its outcome.
    struct Pending {
        Job job;
        std::vector<uint64_t> tickets;
    };

    void Run();
    void Hand(const std::string& name, Job job, uint64_t ticket = 0);
    bool Do(const std::string& name, const Job& job, std::string& why);

    Storage& files_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;          // a map waits, or the writer is to stop
    mutable std::condition_variable idle_;  // the writer finished a map
    std::map<std::string, Pending> waiting_;
    bool busy_ = false, stop_ = false;
    std::string busyName_;  // the name being written while busy_
    uint64_t written_ = 0, lastTicket_ = 0;
    std::vector<Failure> failures_;
    std::vector<Outcome> outcomes_;
    std::thread thread_;  // started by the first Write
};

}  // namespace rt
