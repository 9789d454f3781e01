// libFuzzer target: the state file's parser and the choice between its two copies.
//
// Input: [flags u8][main length u8][main bytes][backup bytes]. Bit 0 of flags writes the
// main file, bit 1 the backup; the main file takes the given number of bytes (cut to what
// is there), the backup the rest. The files go to a fresh folder in /dev/shm (else /tmp).
// Checks: whatever parses formats back to the same text; Load believes the higher intact
// record, goes a block above a lone backup, issues nothing when every copy present is
// damaged, and keeps each damaged copy, byte for byte, under another name.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "server/Rendezvous.h"
#include "server/StateFile.h"

namespace {

namespace fs = std::filesystem;
using rendezvous::StateFile;

void Check(bool ok) {
    if (!ok) std::abort();
}

fs::path FreshFolder() {
    std::string tmpl =
        (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/tavlio-sf-XXXXXX");
    Check(::mkdtemp(tmpl.data()) != nullptr);
    return tmpl;
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parse of one copy as Load should see it; a copy that is there but does not parse
// counts as damaged.
std::optional<uint32_t> Parsed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto mark = StateFile::Parse(*text);
    if (mark) {
        Check(StateFile::Format(*mark) == *text);
        Check(*mark >= rendezvous::kFirstId && *mark <= rendezvous::kIdLimit);
    }
    return mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const size_t main_len = std::min<size_t>(data[1], size - 2);
    const std::string main_text(reinterpret_cast<const char*>(data + 2), main_len);
    const std::string backup_text(reinterpret_cast<const char*>(data + 2 + main_len),
                                  size - 2 - main_len);
    // The parser on the whole input as well.
    Parsed(std::string(reinterpret_cast<const char*>(data), size));

    std::optional<std::string> main, backup;
    if (flags & 1) main = main_text;
    if (flags & 2) backup = backup_text;
    const auto main_mark = Parsed(main);
    const auto backup_mark = Parsed(backup);

    const fs::path dir = FreshFolder();
    StateFile state((dir / "rendezvous.state").string());
    if (main) Write(state.Path(), *main);
    if (backup) Write(state.BackupPath(), *backup);
    std::vector<std::string> log;
    const std::optional<uint32_t> got = state.Load(log);

    if (main_mark && backup_mark) {
        Check(got == std::max(*main_mark, *backup_mark));
    } else if (main_mark) {
        Check(got == *main_mark);
    } else if (backup_mark) {
        const uint64_t above = static_cast<uint64_t>(*backup_mark) + StateFile::kBlock;
        Check(got == static_cast<uint32_t>(std::min<uint64_t>(above, rendezvous::kIdLimit)));
    } else if (main || backup) {
        Check(!got);
    } else {
        Check(got == rendezvous::kFirstId);
    }

    // Damaged copies were moved aside unchanged; intact ones stay where they were.
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            aside.push_back(Read(e.path()));
    }
    size_t damaged = 0;
    for (const auto* copy : {&main, &backup}) {
        if (!*copy || StateFile::Parse(**copy)) continue;
        ++damaged;
        Check(std::find(aside.begin(), aside.end(), **copy) != aside.end());
    }
    Check(aside.size() == damaged);
    if (main_mark) Check(Read(state.Path()) == *main);
    if (backup_mark) Check(Read(state.BackupPath()) == *backup);

    // What Load returned is recorded and read back as the same mark.
    if (got) {
        std::string error;
        Check(state.Save(*got, error));
        std::vector<std::string> again_log;
        Check(state.Load(again_log) == *got);
    }
    for (const auto& line : log) {
        for (char c : line) Check(static_cast<unsigned char>(c) >= 0x20);
    }
    fs::remove_all(dir);
    return 0;
}
