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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_[name] = std::move(map);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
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
        const DsMap map = std::move(next->second);
        waiting_.erase(next);
        busy_ = true;
        lock.unlock();
        std::string why;
        const bool ok = files_.SaveMap(name, map, &why);
        lock.lock();
        busy_ = false;
        ++written_;
        if (!ok) failures_.push_back({name, why});
        idle_.notify_all();
    }
}

}  // namespace rt
