// The id mark on disk: which copy is believed, and that damaged copies are kept aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "server/StateFile.h"

namespace {

namespace fs = std::filesystem;
using rendezvous::StateFile;

// Gives a test its own temporary directory and deletes it with everything inside when the object
// goes out of scope, so files from one case do not reach the next.
struct Folder {
    Folder() {
        char tmpl[] = "/tmp/tavlio-state-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Folder() { fs::remove_all(path); }
    void Write(const fs::path& p, const std::string& text) const {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    // Counts the files whose name contains ".damaged-"; each comparison yields true or false and
    // adds 1 or 0.
    size_t Aside() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(path))
            n += e.path().filename().string().find(".damaged-") != std::string::npos;
        return n;
    }
    fs::path path;
};

TEST(StateFile, TheHigherIntactRecordWinsAndDamagedCopiesAreKeptAside) {
    const std::string damaged = "tavlio-rendezvous-state 1\nissued-below 9999\ncheck 00000000\n";
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        std::optional<std::string> main, backup;
        std::optional<uint32_t> want;
        size_t aside;
    };
    // An intact main file is taken as it stands when the backup is lost, but a backup left alone
    // is raised by kBlock, since the lost main file may have held a higher mark. With no file at
    // all the mark is 1; with both damaged the result is nullopt, so numbering cannot quietly
    // start over at 1.
    const Case cases[] = {
        {"both intact, the backup higher", StateFile::Format(2048), StateFile::Format(5120), 5120,
         0},
        {"both intact, the main file higher", StateFile::Format(6144), StateFile::Format(5120),
         6144, 0},
        {"both intact and equal", StateFile::Format(3072), StateFile::Format(3072), 3072, 0},
        {"main damaged", damaged, StateFile::Format(5120), 5120 + StateFile::kBlock, 1},
        {"main missing", none, StateFile::Format(5120), 5120 + StateFile::kBlock, 0},
        {"backup damaged", StateFile::Format(2048), damaged, 2048, 1},
        {"backup missing", StateFile::Format(2048), none, 2048, 0},
        {"nothing yet", none, none, 1, 0},
        {"both damaged", damaged, "garbage", std::nullopt, 2},
    };
    for (const auto& c : cases) {
        Folder dir;
        StateFile state((dir.path / "state").string());
        if (c.main) dir.Write(state.Path(), *c.main);
        if (c.backup) dir.Write(state.BackupPath(), *c.backup);
        std::vector<std::string> log;
        EXPECT_EQ(state.Load(log), c.want) << c.what;
        EXPECT_EQ(dir.Aside(), c.aside) << c.what;
    }
}

TEST(StateFile, SavedMarksReadBackAndOnlyTheExactTextParses) {
    Folder dir;
    StateFile state((dir.path / "state").string());
    std::string error;
    // This mark lies above the signed 32-bit range, so a signed conversion while saving or loading
    // would show up here.
    ASSERT_TRUE(state.Save(0xF0000000u, error)) << error;
    std::vector<std::string> log;
    EXPECT_EQ(state.Load(log), 0xF0000000u);
    const std::string good = StateFile::Format(4096);
    EXPECT_EQ(StateFile::Parse(good), 4096u);
    // Offset 40 is the second digit of the mark: the first line takes 26 characters and
    // "issued-below " 13, so 4096 becomes 4596.
    const std::string bad[] = {
        good.substr(0, good.size() - 1),              // cut short
        good + "\n",                                  // trailing bytes
        StateFile::Format(4096).replace(40, 1, "5"),  // digit changed, checksum kept
        StateFile::Format(0),                         // below the first id
        "",
    };
    for (const auto& text : bad) EXPECT_FALSE(StateFile::Parse(text)) << text;
}

}  // namespace
