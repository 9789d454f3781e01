#include "runtime/FileWriter.h"

#include <utility>

namespace rt {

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

void FileWriter::Hand(const std::string& name, Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The latest job for a name is the one that counts: a newer table replaces an older
        // one, a deletion makes a waiting write pointless.
        waiting_.insert_or_assign(name, std::move(job));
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
        const Job job = std::move(next->second);
        waiting_.erase(next);
        busy_ = true;
        lock.unlock();
        std::string why;
        const bool ok = Do(name, job, why);
        lock.lock();
        busy_ = false;
        ++written_;
        // A scratch file only mirrors what the caller keeps in memory: its failure is no
        // loss, and a folder that refuses every write must not pile up reports.
        if (!ok && std::holds_alternative<DsMap>(job)) failures_.push_back({name, why});
        idle_.notify_all();
    }
}

}  // namespace rt
