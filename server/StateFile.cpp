/*
 * Keeps the mark below which every issued id lies, as a small checksummed text held in a main file
 * and a backup. Saving formats the mark once and writes both copies; loading reads and verifies
 * both, then picks a start that should not repeat an id. The caller must save a new mark before
 * handing out ids below it. When neither copy can be trusted, loading yields no mark instead of
 * starting over.
 */
#include "server/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "runtime/MapFile.h"
#include "server/Rendezvous.h"

namespace rendezvous {

namespace {

constexpr char kHeader[] = "tavlio-rendezvous-state 1\n";
constexpr size_t kMaxFile = 4096;

// Detects accidental damage only; the unsigned multiplication wraps modulo 2^32 by design.
uint32_t Fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

std::string Hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof(buf), "%08x", v);
    return buf;
}

// Written whole (temporary file, fsync, rename, fsync of the folder): after a crash the
// file holds either the old text or the new one.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return rt::WriteFileAtomic(path, std::span<const uint8_t>(bytes, text.size()), &error);
}

}  // namespace

StateFile::StateFile(std::string path) : path_(std::move(path)) {}

// The checksum covers the header too, and Parse rebuilds this text to compare, so any change here
// makes existing files unreadable.
std::string StateFile::Format(uint32_t mark) {
    std::string body = std::string(kHeader) + "issued-below " + std::to_string(mark) + "\n";
    return body + "check " + Hex8(Fnv1a(body)) + "\n";
}

std::optional<uint32_t> StateFile::Parse(const std::string& text) {
    size_t check_at = text.rfind("check ");
    // The header holds no "check ", so once it matches, the body is at least as long as the header
    // and the substr below stays in range.
    if (check_at == std::string::npos || text.compare(0, sizeof(kHeader) - 1, kHeader) != 0)
        return std::nullopt;
    std::string body = text.substr(0, check_at);
    std::istringstream in(body.substr(sizeof(kHeader) - 1));
    std::string word;
    // Read in 64 bits so that 4294967297 fails the range test instead of wrapping to 1.
    uint64_t mark = 0;
    if (!(in >> word >> mark) || word != "issued-below") return std::nullopt;
    if (mark < kFirstId || mark > kIdLimit) return std::nullopt;
    // Only the exact text this server writes is accepted, checksum included.
    if (Format(static_cast<uint32_t>(mark)) != text) return std::nullopt;
    return static_cast<uint32_t>(mark);
}

StateFile::Read StateFile::ReadFile(const std::string& path, uint32_t& mark,
                                    std::vector<std::string>& log) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that does not exist counts as missing. Any other failure reports damage, so
        // Load cannot take it for a first start and begin again at kFirstId.
        if (errno == ENOENT) return Read::kMissing;
        log.push_back("state: cannot read " + path + ": " + std::strerror(errno));
        return Read::kDamaged;
    }
    std::string text;
    char buf[512];
    ssize_t n;
    // Stops once past the limit: a 5000-byte file is read up to 4608 bytes, then refused below for
    // exceeding 4096.
    while (text.size() <= kMaxFile &&
           ((n = ::read(fd, buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0) text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    auto parsed = text.size() <= kMaxFile ? Parse(text) : std::nullopt;
    if (!parsed) {
        log.push_back("state: " + path + " is damaged");
        MoveAside(path, log);
        return Read::kDamaged;
    }
    mark = *parsed;
    return Read::kGood;
}

void StateFile::MoveAside(const std::string& path, std::vector<std::string>& log) {
    std::string error;
    const std::string aside = rt::MoveAside(path, &error);
    if (!aside.empty())
        log.push_back("state: kept the damaged file as " + aside);
    else
        log.push_back("state: cannot move " + path + " aside: " + error);
}

std::optional<uint32_t> StateFile::Load(std::vector<std::string>& log) {
    uint32_t main_mark = 0, backup_mark = 0;
    Read main = ReadFile(path_, main_mark, log);
    Read backup = ReadFile(BackupPath(), backup_mark, log);
    if (main == Read::kGood && backup == Read::kGood && backup_mark > main_mark) {
        // The main file went back (an older copy was restored over it): of two intact
        // records the higher one holds every id issued.
        log.push_back("state: the backup records " + std::to_string(backup_mark) +
                      ", above the main file's " + std::to_string(main_mark) + "; using it");
        return backup_mark;
    }
    if (main == Read::kGood) return main_mark;
    // Both absent means a first start; one absent and the other damaged does not.
    if (main == Read::kMissing && backup == Read::kMissing) return kFirstId;
    if (backup == Read::kGood) {
        // Save writes the main file first, so the lost main record may have been ahead of this
        // one; skipping a block covers that. The 64-bit sum cannot wrap before it is capped at
        // kIdLimit.
        uint64_t safe = static_cast<uint64_t>(backup_mark) + kBlock;
        log.push_back("state: resuming from the backup, ids continue at " +
                      std::to_string(std::min<uint64_t>(safe, kIdLimit)));
        return static_cast<uint32_t>(std::min<uint64_t>(safe, kIdLimit));
    }
    log.push_back(
        "state: no intact copy is left; no ids will be issued until the state is "
        "restored or --id-floor gives a safe start");
    return std::nullopt;
}

bool StateFile::Save(uint32_t mark, std::string& error) {
    std::string text = Format(mark);
    // A failed main write leaves the backup untouched, and true means both copies hold the mark.
    return WriteWhole(path_, text, error) && WriteWhole(BackupPath(), text, error);
}

}  // namespace rendezvous
