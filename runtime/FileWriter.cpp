#include "runtime/FileWriter.h"

#include <utility>

namespace rt {

namespace {

// A build without threads (the web's, which would need cross-origin isolation for them) does
// each job at once, in the frame that hands it over.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

}  // namespace

FileWriter::FileWriter(Storage& files) : files_(files) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // The thread writes what still waits before it ends: a clean exit keeps the last table.
    if (thread_.joinable()) thread_.join();
}

void FileWriter::Write(const std::string& name, DsMap map) {
    Hand(name, std::move(map));
}

uint64_t FileWriter::WriteTold(const std::string& name, DsMap map) {
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticket = ++lastTicket_;
    }
    Hand(name, std::move(map), ticket);
    return ticket;
}

void FileWriter::WriteScratch(const std::string& name, std::vector<uint8_t> bytes) {
    Hand(name, Scratch{std::move(bytes)});
}

bool FileWriter::WriteScratchWithin(const std::string& name, std::vector<uint8_t> bytes,
                                    size_t most) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.size() >= most) return false;
    }
    Hand(name, Scratch{std::move(bytes)});
    return true;
}

void FileWriter::Delete(const std::string& name) {
    Hand(name, Deletion{});
}

void FileWriter::Hand(const std::string& name, Job job, uint64_t ticket) {
    if constexpr (!kWriterThread) {
        std::string why;
        const bool ok = Do(name, job, why);
        std::lock_guard<std::mutex> lock(mutex_);
        ++written_;
        if (ticket != 0) {
            outcomes_.push_back({ticket, name, ok, ok ? "" : why});
        } else if (!ok && std::holds_alternative<DsMap>(job)) {
            failures_.push_back({name, why});
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The latest job for a name is the one that counts: a newer table replaces an older
        // one, a deletion makes a waiting write pointless.
        Pending next{std::move(job), {}};
        if (auto old = waiting_.find(name); old != waiting_.end()) {
            if (std::holds_alternative<DsMap>(next.job))
                next.tickets = std::move(old->second.tickets);
            else
                for (uint64_t t : old->second.tickets)
                    outcomes_.push_back({t, name, false, "replaced before it was written"});
        }
        if (ticket != 0) next.tickets.push_back(ticket);
        waiting_.insert_or_assign(name, std::move(next));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

bool FileWriter::Do(const std::string& name, const Job& job, std::string& why) {
    if (const DsMap* map = std::get_if<DsMap>(&job)) return files_.SaveMap(name, *map, &why);
    if (const Scratch* s = std::get_if<Scratch>(&job))
        return files_.SaveScratch(name, s->bytes, &why);
    return files_.Delete(name, &why);
}

void FileWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void FileWriter::Flush(const std::string& prefix) const {
    auto under = [&prefix](const std::string& name) { return name.starts_with(prefix); };
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] {
        if (busy_ && under(busyName_)) return false;
        // The waiting names are sorted: the first at or after prefix is the only candidate.
        const auto next = waiting_.lower_bound(prefix);
        return next == waiting_.end() || !under(next->first);
    });
}

std::vector<FileWriter::Outcome> FileWriter::TakeOutcomes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(outcomes_, {});
}

std::vector<FileWriter::Failure> FileWriter::TakeFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failures_, {});
}

uint64_t FileWriter::Written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

void FileWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopped with nothing left to write
        auto next = waiting_.begin();
        const std::string name = next->first;
        const Pending job = std::move(next->second);
        waiting_.erase(next);
        busy_ = true;
        busyName_ = name;
        lock.unlock();
        std::string why;
        const bool ok = Do(name, job.job, why);
        lock.lock();
        busy_ = false;
        ++written_;
        for (uint64_t t : job.tickets) outcomes_.push_back({t, name, ok, ok ? "" : why});
        // A scratch file only mirrors what the caller keeps in memory: its failure is no
        // loss, and a folder that refuses every write must not pile up reports. A failure
        // that is answered to its tickets is told there.
        if (!ok && job.tickets.empty() && std::holds_alternative<DsMap>(job.job))
            failures_.push_back({name, why});
        idle_.notify_all();
    }
}

}  // namespace rt
