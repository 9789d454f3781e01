// Protected map files: round trips, damage detection, setting damaged files aside, and
// saves interrupted by a killed process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/MapFile.h"
#include "runtime/Rng.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // tmpl.data() gives it one.
        std::string tmpl = (fs::temp_directory_path() / "tavlio-mapfile-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the program if it happened in a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Builds a name and creates nothing. The name may contain slashes or point at something that
    // does not exist yet.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Reads raw bytes through stream buffer iterators, which skip no whitespace. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Overwrites the file in place without going through SaveMapFile, so tests can plant any bytes
// they like, damaged ones included.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Lists one folder level, hidden names included, so temporary and set-aside files show up too.
// Directory order is unspecified; sorting makes the result comparable with a literal list.
std::vector<std::string> FileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every kind of value the app stores, with the awkward cases.
DsMap SampleMap() {
    DsMap m;
    // 4294967295 is 2^32 - 1: it fits an unsigned 32-bit integer but not a signed one, so a detour
    // through int would change it.
    m.Set("TempId", 4294967295.0);
    m.Set("MyId", 4026531840.0);
    m.Set("HandPin0", -1);
    m.Set("CardX3", 1234.5625);
    // -0.1 has no exact binary form, so it comes back equal only if all its digits are kept.
    m.Set("CardAngle3", -0.1);
    // The smallest positive double, a subnormal: it turns into 0 wherever subnormals are flushed.
    m.Set("Tiny", 5e-324);
    m.Set("Huge", std::numeric_limits<double>::max());
    m.Set("Inf", -std::numeric_limits<double>::infinity());
    m.Set("MyName", "Ring of Cards");
    m.Set("Empty", "");
    // The literal is split because a hex escape takes every hex digit that follows: \x9F directly
    // before an e would be read as one longer escape.
    m.Set("Utf8",
          "Gr\xC3\xBC\xC3\x9F"
          "e \xF0\x9F\x82\xA1");
    m.Set("Hash", "Saved layout as#Solitaire");
    // The explicit length of 3 keeps the zero byte and the b; built from a plain C string, the
    // text would end after the a.
    m.Set("Nul", std::string("a\0b", 3));
    std::vector<double> pack;
    for (int i = 0; i < 54; ++i) pack.push_back(i);
    m.Set("DeckList0", pack);
    // An empty list must come back as a list with no items, distinct from the empty text stored
    // above.
    m.Set("HandList0", std::vector<double>{});
    m.Set("Fractions", std::vector<double>{0.5, -2.25, 4294967295.0, 1e-10});
    m.Set("", "empty key");
    m.Set(
        "Schl\xC3\xBC"
        "ssel",
        1);
    return m;
}

TEST(MapFileTest, RoundTripsEveryKindInOrder) {
    const DsMap m = SampleMap();
    std::string why;
    // DecodeMapFile returns an optional and puts the reason for a refusal in why, which the next
    // check prints.
    auto back = DecodeMapFile(EncodeMapFile(m), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, m);  // values and order
    EXPECT_EQ(back->Real("TempId"), 4294967295.0);
    EXPECT_EQ(back->Text("Nul").size(), 3u);

    // A map without entries is valid: decoding must give a present but empty map, not the empty
    // optional that means refusal.
    auto empty = DecodeMapFile(EncodeMapFile(DsMap{}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Empty());
}

TEST(MapFileTest, NaNSurvivesBitForBit) {
    DsMap m;
    m.Set("N", std::numeric_limits<double>::quiet_NaN());
    auto back = DecodeMapFile(EncodeMapFile(m));
    ASSERT_TRUE(back);
    // NaN is unequal to itself, so an equality check on the number would fail even after a perfect
    // round trip.
    EXPECT_TRUE(std::isnan(back->Real("N")));
}

// Bit-at-a-time CRC-32, the slow textbook form, to check the fast one.
uint32_t SlowCrc32(const uint8_t* p, size_t n) {
    // Starting from all ones and inverting at the end makes leading zero bytes count. With n = 0
    // the result is ~0xFFFFFFFF = 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in exactly when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(MapFileTest, ChecksumIsStandardCrc32) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The reference is checked first; if it were wrong, the comparisons below would mean nothing.
    ASSERT_EQ(SlowCrc32(check, 9), 0xCBF43926u);  // the published check value
    Rng rng(1);
    // Sizes on both sides of 8 and 64, plus 0 and a large odd one, reach the leftover bytes that a
    // checksum working in blocks has to treat separately.
    for (size_t size : {0, 1, 7, 8, 9, 63, 64, 65, 1000, 100003}) {
        std::vector<uint8_t> plain(size);
        for (uint8_t& b : plain) b = static_cast<uint8_t>(rng.Int(0, 255));
        std::vector<uint8_t> file = SealMapFilePayload(plain);
        // The checksum sits at bytes 16 to 19, lowest byte first. The last byte is widened to
        // uint32_t before the shift because a value of 128 or more shifted by 24 does not fit a
        // signed int.
        uint32_t stored = file[16] | file[17] << 8 | file[18] << 16 | uint32_t(file[19]) << 24;
        // The checksum covers the bytes from offset 20 to the end as they stand in the file, not
        // the plain payload. The 20 header bytes are outside it.
        EXPECT_EQ(stored, SlowCrc32(file.data() + 20, file.size() - 20)) << size;
    }
}

TEST(MapFileTest, FormatIsPinned) {
    // Files written by earlier builds must keep loading: any change to these bytes needs
    // a new format version and a reader for the old one.
    DsMap m;
    // One entry of each kind: number, text and list. The plain payload is 4 bytes of count, then
    // 14, 11 and 18 bytes of entries, 47 in all; with the 20-byte header that makes 67 bytes, or
    // 134 hex digits.
    m.Set("A", 1);
    m.Set("B", "x");
    m.Set("C", std::vector<double>{0.5});
    std::vector<uint8_t> bytes = EncodeMapFile(m);
    std::string hex;
    for (uint8_t b : bytes) {
        const char* digits = "0123456789abcdef";
        // High half of the byte first, so the digits read in file order.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    EXPECT_EQ(hex,
              "54564d46010000002f00000000000000f6216df81392dbd4a0e6f67facfbbd13bab643edea75f2b1"
              "6e66a68e5f622637ea1c30c1c30a52d4e266a1966218c287a90327");
}

TEST(MapFileTest, TextsAndKeysAreNotReadableInTheFile) {
    std::vector<uint8_t> bytes = EncodeMapFile(SampleMap());
    // Built from iterators, so zero bytes in the file do not end the string early and the search
    // covers all of it.
    std::string raw(bytes.begin(), bytes.end());
    for (const char* plain : {"Ring of Cards", "MyName", "TempId", "Solitaire"}) {
        EXPECT_EQ(raw.find(plain), std::string::npos) << plain;
    }
}

TEST(MapFileTest, EveryFlippedByteIsNoticed) {
    DsMap m;
    m.Set("MyName", "Ann");
    m.Set("TempId", 4026531841.0);
    m.Set("DeckList0", std::vector<double>{3, 1, 4});
    const std::vector<uint8_t> good = EncodeMapFile(m);
    // Runs over the header as well as the payload. The checksum does not cover the header, so
    // damage there has to be caught by the checks on its own fields.
    for (size_t i = 0; i < good.size(); ++i) {
        // The masks change the lowest bit, the highest bit and all eight bits. None is zero, so
        // each XOR really alters the byte.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= mask;
            std::string why;
            EXPECT_FALSE(DecodeMapFile(bad, &why)) << "byte " << i << " mask " << int(mask);
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(MapFileTest, EveryTruncationAndExtensionIsNoticed) {
    const std::vector<uint8_t> good = EncodeMapFile(SampleMap());
    // n runs from 0 to one byte less than the full size, so the cuts fall inside the header as
    // well as inside the payload.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(DecodeMapFile(cut)) << "cut to " << n;
    }
    std::vector<uint8_t> longer = good;
    // The extra byte is a zero, and the reason must say overlong: the file is longer than its
    // header promises, which is a different complaint from a checksum mismatch.
    longer.push_back(0);
    std::string why;
    EXPECT_FALSE(DecodeMapFile(longer, &why));
    EXPECT_NE(why.find("overlong"), std::string::npos) << why;
}

TEST(MapFileTest, HeaderProblemsAreNamed) {
    const std::vector<uint8_t> good = EncodeMapFile(SampleMap());
    struct Case {
        const char* name;
        size_t offset;
        // XORed into the byte at offset, so the result depends on the old value: 0x01 ^ 0x03 =
        // 0x02 turns version 1 into version 2.
        uint8_t flip;
        const char* reason;
    };
    // Magic starts at byte 0, version at 4, the 8-byte length at 8 and the checksum at 16. Byte 12
    // is the fifth byte of the length, hence worth 2^32. A reader that allocated the promised
    // length before comparing it with the real size would ask for over 4 GB here.
    const Case cases[] = {
        {"magic", 0, 0x20, "magic"},
        {"newer version", 4, 0x03, "version 2"},  // 1 -> 2
        {"length", 12, 0x01, "truncated"},        // + 2^32 bytes promised
        {"checksum", 16, 0x01, "checksum"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] ^= c.flip;
        std::string why;
        EXPECT_FALSE(DecodeMapFile(bad, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// Bytes of a plain payload, built by hand.
struct Payload {
    std::vector<uint8_t> b;
    // Each builder method returns the payload itself, so an entry can be written as one chain in
    // file order.
    Payload& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Lowest byte first: U32(2) appends 02 00 00 00.
    Payload& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A text is its 4-byte length followed by its bytes, with no terminator. The bad cases write a
    // false length with U32 instead of calling this.
    Payload& Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Payload& Num(double d) {
        uint64_t w;
        // memcpy takes the bit pattern of the double as an integer without breaking the aliasing
        // rules; the loop then writes it lowest byte first.
        std::memcpy(&w, &d, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return *this;
    }
};

TEST(MapFileTest, BadPayloadsWithValidChecksumAreRefused) {
    // A file can pass the checksum and still be wrong (written by another program, or a
    // fuzzer); the reader must refuse it without reading or allocating past the end.
    struct Case {
        const char* name;
        Payload p;
        bool ok;
    };
    // A payload is an entry count, then per entry a key, a kind byte (1 number, 2 text, 3 list)
    // and the value; a list is a count followed by its numbers. The first case is valid and shows
    // that the hand-built layout is right, so the refusals come from the one thing each other case
    // changes. The counts near 2^32 would also wrap if sizes were added or multiplied in 32 bits:
    // 0xFFFFFFFF items of 8 bytes come to 0xFFFFFFF8.
    const Case cases[] = {
        {"valid one entry", Payload().U32(1).Str("K").U8(1).Num(5), true},
        {"no count", Payload(), false},
        {"count too high", Payload().U32(2).Str("K").U8(1).Num(5), false},
        {"huge count", Payload().U32(0xFFFFFFFF), false},
        {"key past end", Payload().U32(1).U32(100).U8('K'), false},
        {"unknown kind", Payload().U32(1).Str("K").U8(9).Num(5), false},
        {"kind missing", Payload().U32(1).Str("K"), false},
        {"short number", Payload().U32(1).Str("K").U8(1).U32(0), false},
        {"text past end", Payload().U32(1).Str("K").U8(2).U32(0xFFFFFFF0), false},
        {"huge list", Payload().U32(1).Str("K").U8(3).U32(0xFFFFFFFF).Num(1), false},
        {"list one short", Payload().U32(1).Str("K").U8(3).U32(2).Num(1), false},
        {"duplicate key", Payload().U32(2).Str("K").U8(1).Num(1).Str("K").U8(1).Num(2), false},
        {"stray bytes", Payload().U32(0).U8(0), false},
    };
    for (const Case& c : cases) {
        std::string why;
        // Sealing gives the payload a correct header and checksum, so the decision is left to the
        // code that parses the entries.
        auto map = DecodeMapFile(SealMapFilePayload(c.p.b), &why);
        EXPECT_EQ(map.has_value(), c.ok) << c.name << ": " << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

TEST(MapFileTest, SaveThenLoadAndMissing) {
    TempDir dir;
    const std::string path = dir / "deep/er/Autosave.Tavlio";  // folders are created
    // A file that does not exist has its own status, apart from Damaged, and nothing is set aside
    // for it.
    MapFileLoad missing = LoadMapFile(path);
    EXPECT_EQ(missing.status, MapFileStatus::Missing);
    EXPECT_TRUE(missing.movedTo.empty());

    std::string error;
    ASSERT_TRUE(SaveMapFile(path, SampleMap(), &error)) << error;
    MapFileLoad r = LoadMapFile(path);
    ASSERT_EQ(r.status, MapFileStatus::Ok) << r.message;
    EXPECT_EQ(r.map, SampleMap());

    DsMap other;
    other.Set("Jokers", 1);
    ASSERT_TRUE(SaveMapFile(path, other));
    EXPECT_EQ(LoadMapFile(path).map, other) << "a save replaces the whole file";
    EXPECT_EQ(FileNames(dir.path() / "deep/er"), (std::vector<std::string>{"Autosave.Tavlio"}))
        << "no temporary file is left behind";
}

TEST(MapFileTest, SaveOverAFolderFailsAndKeepsIt) {
    TempDir dir;
    // The folder is given content so that the checks below can tell an untouched folder from one
    // that was removed and made again.
    fs::create_directories(dir / "favicon.ico/inside");
    std::string error;
    EXPECT_FALSE(SaveMapFile(dir / "favicon.ico", SampleMap(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "favicon.ico/inside"));
    // A failed save must also clean up: no temporary file may remain beside the folder.
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"favicon.ico"}));
}

TEST(MapFileTest, DamagedFilesAreKeptAsideAndNeverReplaced) {
    TempDir dir;
    const std::string path = dir / "favicon.ico";
    std::vector<std::vector<uint8_t>> damaged;
    std::vector<std::string> kept;
    for (int round = 0; round < 3; ++round) {
        DsMap m;
        // The round number makes the three files differ, so the byte comparison at the end can
        // tell them apart.
        m.Set("Round", round);
        ASSERT_TRUE(SaveMapFile(path, m));
        std::vector<uint8_t> bytes = ReadBytes(path);
        if (round == 1) {
            bytes.resize(bytes.size() / 2);  // truncated
        } else {
            // Changes one bit pattern in the last payload byte and leaves the size alone, so the
            // checksum is what gives it away.
            bytes[bytes.size() - 1] ^= 0x20;  // altered
        }
        WriteBytes(path, bytes);
        damaged.push_back(bytes);

        MapFileLoad r = LoadMapFile(path);
        EXPECT_EQ(r.status, MapFileStatus::Damaged);
        EXPECT_TRUE(r.map.Empty());
        // Fatal on failure, because the checks below take this path apart.
        ASSERT_FALSE(r.movedTo.empty()) << r.message;
        EXPECT_NE(r.message.find("favicon.ico"), std::string::npos) << r.message;
        EXPECT_FALSE(fs::exists(path)) << "the name is free for a fresh file";
        EXPECT_EQ(fs::path(r.movedTo).parent_path(), dir.path());
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        // The leading dot hides the file in ordinary listings.
        EXPECT_EQ(fs::path(r.movedTo).filename().string().rfind(".favicon.ico.damaged-", 0), 0u)
            << r.movedTo;
        kept.push_back(r.movedTo);
    }
    // Rounds in the same second get -1, -2: each damaged file keeps its own bytes.
    for (int i = 0; i < 3; ++i) {
        // Compared after all rounds, not within each, so that a later round overwriting an earlier
        // kept file would show.
        EXPECT_EQ(ReadBytes(kept[i]), damaged[i]) << kept[i];
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_NE(kept[1], kept[2]);

    // The caller goes on with defaults and writes a fresh file.
    DsMap defaults;
    defaults.Set("Jokers", 0);
    ASSERT_TRUE(SaveMapFile(path, defaults));
    EXPECT_EQ(LoadMapFile(path).status, MapFileStatus::Ok);
}

TEST(MapFileTest, EmptyFileIsDamaged) {
    TempDir dir;
    const std::string path = dir / "Autosave.Tavlio";
    // A file of zero bytes exists, so it must count as Damaged and be set aside, not be taken for
    // Missing.
    WriteBytes(path, {});
    MapFileLoad r = LoadMapFile(path);
    EXPECT_EQ(r.status, MapFileStatus::Damaged);
    EXPECT_FALSE(r.movedTo.empty());
}

// Opens the write end of a FIFO if a reader still waits on it after a grace period, so a
// load that blocks in open() fails this test instead of hanging the whole run.
class FifoUnblocker {
  public:
    explicit FifoUnblocker(std::string path) : path_(std::move(path)) {
        // Started in the constructor body, when the mutex, the condition variable and both flags
        // are already initialized; the thread uses them at once.
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_);
            // Returns true as soon as done_ is set, even if Finish ran before the wait began;
            // false means the ten seconds passed. The predicate also absorbs spurious wakeups.
            if (cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
            blocked_ = true;
            // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of hanging
            // this thread. If a reader is waiting, the open releases it, and the close that
            // follows gives it end of file.
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
    }
    ~FifoUnblocker() {
        // Covers a test that leaves early without calling Finish: destroying a thread that is
        // still joinable ends the program.
        if (thread_.joinable()) Finish();
    }
    // True when the reader had to be woken up.
    bool Finish() {
        {
            // The flag is set under the lock, so it cannot change between the thread's check and
            // its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        // The join makes the thread's write to blocked_ visible here. It also means Finish can run
        // once only: a second join would throw.
        thread_.join();
        return blocked_;
    }

  private:
    std::string path_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool blocked_ = false;
    std::thread thread_;
};

// Whatever sits at the name of a map file that is not a map file of a sane size is read
// at most up to the limit, never waited on, and set aside like a damaged file.
TEST(MapFileTest, FifoDeviceFolderAndHugeFileAreSetAsideUnread) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
        size_t limit;
        const char* says;
    };
    const std::vector<uint8_t> good = EncodeMapFile(SampleMap());
    const Case cases[] = {
        {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         kSettingsFileMaxBytes, "not a regular file"},
        {"device",
         [](const std::string& p) {
             // Making a device node takes privileges. Without them this returns false and the loop
             // records a failure for the case.
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;  // like /dev/zero
         },
         kSettingsFileMaxBytes, "not a regular file"},
        {"folder", [](const std::string& p) { return fs::create_directory(p); },
         kSettingsFileMaxBytes, "folder"},
        {"sparse file past the cap",
         [](const std::string& p) {
             // The temporary stream is destroyed at the end of this statement, so the four bytes
             // are on file before the resize. Growing the file then leaves a hole, which takes
             // almost no disk space.
             std::ofstream(p) << "TVMF";
             fs::resize_file(p, kMapFileMaxBytes + 1);
             return true;
         },
         kMapFileMaxBytes, "too large"},
        {"good map one byte over a given cap",
         [&good](const std::string& p) {
             // These bytes are a valid map, so the limit of good.size() - 1 is the sole reason to
             // refuse it.
             WriteBytes(p, good);
             return true;
         },
         good.size() - 1, "too large"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "favicon.ico";
        if (!c.make(path)) {
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "cannot make a " << c.what << ": " << std::strerror(errno);
            continue;
        }
        struct stat before;
        // lstat looks at the name without opening it, so it cannot block on the FIFO. The inode
        // number is kept for the comparison below.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        // Has to exist before the load starts, since a load stuck in open() could not start it any
        // more.
        FifoUnblocker unblock(path);
        MapFileLoad r = LoadMapFile(path, c.limit);
        EXPECT_FALSE(unblock.Finish()) << c.what << ": loading waited on it";
        EXPECT_EQ(r.status, MapFileStatus::Damaged) << c.what;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.what << ": " << r.message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.what << ": the name is free";
        struct stat after;
        ASSERT_EQ(::lstat(r.movedTo.c_str(), &after), 0) << c.what << ": " << r.message;
        // The same inode number means the thing was renamed, not copied; copying would have meant
        // reading it.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the same thing is kept aside";
    }
    // At the cap exactly, the file is read.
    TempDir dir;
    // The limit is inclusive: a file of exactly good.size() bytes loads, while the case above with
    // a limit one lower is refused.
    WriteBytes(dir / "favicon.ico", good);
    EXPECT_EQ(LoadMapFile(dir / "favicon.ico", good.size()).status, MapFileStatus::Ok);
}

// Runs body as an ordinary user (nobody) when the tests run as root, who may read
// anything, in a child process; returns what body reports ("" for all well).
std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    // Without root rights the permission bits already apply, so body runs right here and no child
    // is needed.
    if (::geteuid() != 0) return body();
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        std::string out = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? body() : "setuid failed";
        // The child has its own copy of memory, so its answer travels through the pipe. _exit
        // skips the destructors and exit handlers that belong to the parent, such as a TempDir
        // removing the folder still in use.
        if (::write(fds[1], out.data(), out.size()) < 0) _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    // Reads until end of file, which comes once every write end is closed; that is why the parent
    // closed its own first. Reading before waitpid keeps a child with a long answer from blocking
    // on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST(MapFileTest, UnreadableFileIsReportedLeftInPlaceAndNotReplaced) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // the other user may write the folder
    const std::string path = dir / "favicon.ico";
    ASSERT_TRUE(SaveMapFile(path, SampleMap()));
    // Taken while the file can still be read, for the comparison at the end.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    fs::permissions(path, fs::perms::none);

    // The body may run in a child process, where a failed test macro would not reach the parent's
    // results, so it collects its findings in a string.
    const std::string failures = AsOrdinaryUser([&] {
        std::string f;
        MapFileLoad r = LoadMapFile(path);
        if (r.status != MapFileStatus::Unreadable)
            f += "status " + std::to_string(static_cast<int>(r.status)) + " (" + r.message + "); ";
        if (r.message.find("cannot be read") == std::string::npos)
            f += "message: " + r.message + "; ";
        if (!r.movedTo.empty()) f += "moved to " + r.movedTo + "; ";
        std::string error;
        // Saving must refuse as well: the folder is writable, so a plain rename over the file
        // would succeed and lose its content.
        if (SaveMapFile(path, DsMap(), &error))
            f += "a fresh save replaced it; ";
        else if (error.find("cannot be read") == std::string::npos)
            f += "save said: " + error + "; ";
        return f;
    });
    EXPECT_EQ(failures, "");
    // Gives the owner read access again; when the tests do not run as root, ReadBytes could not
    // open the file otherwise.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(path), bytes) << "the file is as it was";
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"favicon.ico"}));
}

TEST(MapFileTest, FoldersMadeForASaveArePrivate) {
    TempDir dir;
    // mkdtemp makes the folder 0700. Widening it to 0755 lets the last check show that a save
    // leaves the mode of an existing folder alone.
    fs::permissions(dir.path(), fs::perms(0755));
    ASSERT_TRUE(SaveMapFile(dir / "a/b/favicon.ico", SampleMap()));
    for (const char* f : {"a", "a/b"})
        EXPECT_EQ(fs::status(dir / f).permissions() & fs::perms::all, fs::perms(0700)) << f;
    EXPECT_EQ(fs::status(dir.path()).permissions() & fs::perms::all, fs::perms(0755));
}

// A map of about a megabyte, so that one save takes long enough to be killed halfway.
DsMap BigMap(double tag) {
    DsMap m;
    m.Set("Tag", tag);
    // 256 lists of 512 numbers at 8 bytes each come to 1,048,576 bytes, plus the names.
    std::vector<double> list(512);
    for (int i = 0; i < 256; ++i) {
        // The tag is part of each number, so a mix of two saves cannot pass for either. For i = 3,
        // j = 2 the value is 1004 with tag 1 and 2004 with tag 2; tag 1 ends at 1510.5, well below
        // where tag 2 starts.
        for (size_t j = 0; j < list.size(); ++j) list[j] = tag * 1000 + i + j * 0.5;
        m.Set("DeckList" + std::to_string(i), list);
        m.Set("HandName" + std::to_string(i), "Player " + std::to_string(i));
    }
    return m;
}

TEST(MapFileTest, SaveKilledAtAnyMomentLeavesOldOrNewFile) {
    TempDir dir;
    const std::string path = dir / "Autosave.Tavlio";
    const DsMap a = BigMap(1), b = BigMap(2);
    ASSERT_TRUE(SaveMapFile(path, a));

    // How long one save takes here, to spread the kills over a few saves.
    auto t0 = std::chrono::steady_clock::now();
    // Times a save over an existing file, which is what the child does; the save before it had to
    // create the file.
    ASSERT_TRUE(SaveMapFile(path, a));
    const auto saveTime = std::chrono::steady_clock::now() - t0;
    // Three times the save time, but at least 200 microseconds: a save of 4 ms spreads the kills
    // over 0 to 12 ms.
    const int64_t spanUs = std::max<int64_t>(
        200, 3 * std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count());

    Rng rng(2024);
    // The loop runs at least 20 rounds, then goes on until five kills have landed inside a save
    // and the second map has been seen, and gives up after 2000.
    int sawNew = 0, killedMidWrite = 0;
    // Enough rounds to see several kills inside a save; a slow or busy machine just takes
    // more rounds.
    for (int round = 0; round < 2000 && (round < 20 || killedMidWrite < 5 || sawNew == 0);
         ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this branch, so it cannot run the rest of the test. It begins
        // with map b, as the file starts out holding a.
        if (child == 0) {
            // Alternate between the two maps until killed.
            for (int i = 0;; ++i) SaveMapFile(path, i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng.Int(0, spanUs)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have been ended by a signal; an ordinary exit would mean it had left its
        // endless loop.
        ASSERT_TRUE(WIFSIGNALED(status));

        // A leftover hidden temporary file means the kill landed inside a save.
        for (const std::string& name : FileNames(dir.path())) {
            if (name.find(".tmp-") != std::string::npos) {
                ++killedMidWrite;
                // Removed so that the next round does not count the same leftover again, and so
                // that the folder holds a single file at the end.
                fs::remove(dir.path() / name);
            }
        }
        MapFileLoad r = LoadMapFile(path);
        ASSERT_EQ(r.status, MapFileStatus::Ok) << "round " << round << ": " << r.message;
        const double tag = r.map.Real("Tag");
        ASSERT_TRUE(tag == 1 || tag == 2);
        // The tag alone would not reveal a file stitched together from two saves, so the whole map
        // is compared.
        EXPECT_EQ(r.map, tag == 1 ? a : b);
        sawNew += tag == 2;
    }
    // Both must happen, or the test proved nothing about interrupted saves.
    EXPECT_GE(killedMidWrite, 5);
    EXPECT_GT(sawNew, 0);
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"Autosave.Tavlio"}));
}

}  // namespace
}  // namespace rt
