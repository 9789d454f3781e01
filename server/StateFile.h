// The server's persistent state: one number, the id below which every id this server
// ever issued lies. It is written whole (temporary file, fsync, rename, fsync of the
// folder) to the state file and then to a backup beside it, each with a checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rendezvous {

class StateFile {
  public:
    // Ids are reserved in blocks of this size, so the file is written once per block.
    static constexpr uint32_t kBlock = 1024;

    explicit StateFile(std::string path);

    // Reads the state. Returns the first id that is safe to issue: the recorded mark (the
    // higher one when both copies are intact); the backup's mark plus one block when the main file
    // is damaged or gone (the backup is written after the main file, so it lags by at most one
    // block); 1 when neither file exists. A damaged file is reported in `log` and renamed aside,
    // never reused. Returns nullopt when a file was damaged and no intact copy tells how far ids
    // went.
    std::optional<uint32_t> Load(std::vector<std::string>& log);

    // Records that every issued id lies below `mark`. False (with `error`) when either
    // copy could not be written.
    bool Save(uint32_t mark, std::string& error);

    const std::string& Path() const { return path_; }
    std::string BackupPath() const { return path_ + ".bak"; }

    // The text stored for a mark, and its strict parser (exposed for the tests).
    static std::string Format(uint32_t mark);
    static std::optional<uint32_t> Parse(const std::string& text);

  private:
    enum class Read { kMissing, kDamaged, kGood };
    Read ReadFile(const std::string& path, uint32_t& mark, std::vector<std::string>& log);
    void MoveAside(const std::string& path, std::vector<std::string>& log);

    std::string path_;
};

}  // namespace rendezvous
