// The writer thread of the settings and the autosave: the latest map handed over is the
// one on disk, a reader never meets half a file, a clean end writes what still waits, and
// a failed write is told with its reason.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/FileWriter.h"
#include "runtime/MapFile.h"
#include "runtime/Storage.h"
#include "tests/support/CallWatch.h"
#include "tests/support/TestDevice.h"

namespace {

rt::DsMap Numbered(int n) {
    rt::DsMap m;
    m.Set("N", n);
    // A few thousand entries, so that a write takes long enough to be overtaken.
    for (int i = 0; i < 3000; ++i) m.Set("K" + std::to_string(i), n * 10000 + i);
    return m;
}

class FileWriterTest : public ::testing::Test {
  protected:
    ~FileWriterTest() override { RemoveTree(folder); }
    double Saved(const char* name) {
        const rt::MapFileLoad l = files.LoadMap(name);
        EXPECT_EQ(l.status, rt::MapFileStatus::Ok) << l.message;
        return l.map.Real("N", -1);
    }
    std::string folder = MakeTempFolder("writer");
    rt::Storage files{folder};
};

// Maps handed over faster than the disk takes them: the last one is on disk, and maps that
// waited behind a write under way were dropped for newer ones, never written after them.
TEST_F(FileWriterTest, TheLatestMapIsTheOneWritten) {
    constexpr int Maps = 200;
    std::vector<rt::DsMap> maps;
    for (int n = 1; n <= Maps; ++n) maps.push_back(Numbered(n));
    rt::FileWriter w(files);
    // Handing a map over takes far less than writing one.
    for (rt::DsMap& m : maps) w.Write("Autosave.Tavlio", std::move(m));
    w.Flush();
    EXPECT_EQ(Saved("Autosave.Tavlio"), Maps);
    EXPECT_LT(w.Written(), static_cast<uint64_t>(Maps)) << "waiting maps coalesce";
    EXPECT_GE(w.Written(), 1u);
    EXPECT_TRUE(w.TakeFailures().empty());
}

// Two files handed over together are both written; one does not stand in for the other.
TEST_F(FileWriterTest, MapsForDifferentFilesAreEachWritten) {
    rt::FileWriter w(files);
    w.Write("favicon.ico", Numbered(7));
    w.Write("Autosave.Tavlio", Numbered(8));
    w.Flush();
    EXPECT_EQ(Saved("favicon.ico"), 7);
    EXPECT_EQ(Saved("Autosave.Tavlio"), 8);
}

// While maps are written one after another, a reader that loads the file at any moment
// finds a whole file: an older map or a newer one, in the order they were handed over.
TEST_F(FileWriterTest, AReaderAtAnyMomentFindsAWholeFile) {
    rt::FileWriter w(files);
    w.Write("Autosave.Tavlio", Numbered(0));
    w.Flush();
    std::atomic<bool> done{false};
    int damaged = 0, backwards = 0, reads = 0;
    std::thread reader([&] {
        double last = 0;
        while (!done) {
            const rt::MapFileLoad l = files.LoadMap("Autosave.Tavlio");
            ++reads;
            if (l.status != rt::MapFileStatus::Ok) {
                ++damaged;
                continue;
            }
            const double n = l.map.Real("N", -1);
            if (n < last) ++backwards;
            last = n;
        }
    });
    for (int n = 1; n <= 300; ++n) {
        w.Write("Autosave.Tavlio", Numbered(n));
        if (n % 10 == 0) w.Flush();
    }
    w.Flush();
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(Saved("Autosave.Tavlio"), 300);
}

// The writer's end waits for what was handed over last: a clean exit keeps it.
TEST_F(FileWriterTest, AWriterThatEndsWritesWhatStillWaits) {
    {
        rt::FileWriter w(files);
        for (int n = 1; n <= 20; ++n) w.Write("Autosave.Tavlio", Numbered(n));
    }
    EXPECT_EQ(Saved("Autosave.Tavlio"), 20);
}

// A write that cannot be made is told, with the file's name and the system's reason, and
// the writer goes on with the next map.
TEST_F(FileWriterTest, AFailedWriteIsToldWithItsReason) {
    rt::FileWriter w(files);
    ASSERT_TRUE(std::filesystem::create_directories(folder + "/favicon.ico/in the way"));
    w.Write("favicon.ico", Numbered(1));
    w.Flush();
    const std::vector<rt::FileWriter::Failure> failed = w.TakeFailures();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].name, "favicon.ico");
    EXPECT_NE(failed[0].why.find(std::strerror(EISDIR)), std::string::npos) << failed[0].why;
    EXPECT_TRUE(w.TakeFailures().empty()) << "each failure is told once";

    w.Write("Autosave.Tavlio", Numbered(2));
    w.Flush();
    EXPECT_EQ(Saved("Autosave.Tavlio"), 2);
}

// A map handed over with a ticket is answered once it is on the disk or has failed: a map
// that replaces it while it waits answers for both, a deletion that replaces it answers it as
// not written, and a failure is told to the ticket only.
TEST_F(FileWriterTest, TicketsAreAnsweredWithWhatBecameOfTheirMap) {
    rt::FileWriter w(files);
    // The writer is kept busy with a large file, so that the next maps wait behind it.
    rt::DsMap big;
    for (int i = 0; i < 200000; ++i) big.Set("K" + std::to_string(i), i);
    w.Write("Big", std::move(big));
    const uint64_t first = w.WriteTold("SaveFiles/A", Numbered(1));
    const uint64_t second = w.WriteTold("SaveFiles/A", Numbered(2));
    const uint64_t gone = w.WriteTold("SaveFiles/B", Numbered(3));
    w.Delete("SaveFiles/B");
    ASSERT_TRUE(std::filesystem::create_directories(folder + "/SaveFiles/C/in the way"));
    const uint64_t failed = w.WriteTold("SaveFiles/C", Numbered(4));
    w.Flush("SaveFiles/");
    EXPECT_EQ(Saved("SaveFiles/A"), 2);
    std::map<uint64_t, rt::FileWriter::Outcome> answers;
    for (const rt::FileWriter::Outcome& o : w.TakeOutcomes()) {
        EXPECT_EQ(answers.count(o.ticket), 0u) << "each ticket is answered once";
        answers[o.ticket] = o;
    }
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[first].written) << "the newer map it became is on the disk";
    EXPECT_TRUE(answers[second].written);
    EXPECT_EQ(answers[first].name, "SaveFiles/A");
    EXPECT_FALSE(answers[gone].written);
    EXPECT_FALSE(answers[failed].written);
    EXPECT_NE(answers[failed].why.find(rt::ErrorText(EISDIR)), std::string::npos)
        << answers[failed].why;
    w.Flush();
    EXPECT_TRUE(w.TakeFailures().empty()) << "told to its ticket, not again";
    EXPECT_TRUE(w.TakeOutcomes().empty());
}

// The writer thread words the reasons of its failures without strerror, whose buffer the
// frame's thread may be using at the same moment: each way a write or a deletion fails, made
// in the storage folder, still gives the system's words, and no strerror ran on the writer.
TEST_F(FileWriterTest, FailuresAreWordedWithoutStrerrorOnTheWriterThread) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* name;
        bool deletion;
        int error;
        void (*make)(const std::string& folder);
    };
    const Case cases[] = {
        {"a folder where the file goes", "favicon.ico", false, EISDIR,
         [](const std::string& f) { fs::create_directories(f + "/favicon.ico/in the way"); }},
        {"a file where the folder goes", "SaveFiles/Mine", false, ENOTDIR,
         [](const std::string& f) { std::ofstream(f + "/SaveFiles") << "x"; }},
        {"a deletion of a folder that holds a file", "TempBuff/7", true, EISDIR,
         [](const std::string& f) { fs::create_directories(f + "/TempBuff/7/in the way"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder);
        std::vector<rt::FileWriter::Failure> failed;
        int elsewhere = 0;
        {
            CallWatch watch;
            rt::FileWriter w(files);
            if (c.deletion)
                w.Delete(c.name);
            else
                w.Write(c.name, Numbered(1));
            w.Flush();
            failed = w.TakeFailures();
            elsewhere = watch.StrerrorsElsewhere();
        }
        EXPECT_EQ(elsewhere, 0);
        // A deletion's failure is not told (a scratch file's loss is none); a write's is, in
        // the system's words.
        if (c.deletion) {
            EXPECT_TRUE(failed.empty());
            EXPECT_TRUE(fs::exists(folder + "/" + c.name));
            continue;
        }
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_NE(failed[0].why.find(rt::ErrorText(c.error)), std::string::npos) << failed[0].why;
    }
}

TEST(ErrorText, GivesTheSystemsWordsAndANumberForAnUnknownError) {
    EXPECT_EQ(rt::ErrorText(EISDIR), std::strerror(EISDIR));
    EXPECT_EQ(rt::ErrorText(ENOENT), std::strerror(ENOENT));
    EXPECT_FALSE(rt::ErrorText(99999).empty());
    EXPECT_NE(rt::ErrorText(99999).find("99999"), std::string::npos) << rt::ErrorText(99999);
}

}  // namespace
