// App storage: safe names, whole-file writes, listing and folder clean-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/Storage.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Keeps the exact length of the string, so an empty string gives an empty vector.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A storage rooted in a fresh folder "root" inside a scratch folder, so that a name that
// escaped the root would land in the scratch folder where the test can see it.
class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so it needs a modifiable
        // buffer and not a constant string.
        std::string tmpl = (fs::temp_directory_path() / "tavlio-storage-XXXXXX").string();
        scratch_ = ::mkdtemp(tmpl.data());
        root_ = scratch_ / "root";
        fs::create_directories(root_);
        // The root already exists when the storage is built; the test of folder modes covers a
        // root that does not.
        store_ = std::make_unique<Storage>(root_.string());
    }
    void TearDown() override {
        // With an error code, remove_all reports failure without throwing. It removes symbolic
        // links themselves and does not follow them.
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    // Plain file written behind the storage's back.
    void Put(const std::string& rel, const std::string& content = "x") {
        // Parent folders are made first, and the name is not checked, so a test can use it to
        // place files under names the storage would refuse, even outside the root.
        fs::create_directories((root_ / rel).parent_path());
        // The temporary stream is closed at the end of the statement, so the content is written
        // before the function returns.
        std::ofstream(root_ / rel) << content;
    }

    fs::path scratch_, root_;
    std::unique_ptr<Storage> store_;
};

TEST_F(StorageTest, PathAcceptsStorageNamesAndRejectsEscapes) {
    struct Case {
        // A std::string and not a C string, because two cases hold a zero byte. They are built
        // with an explicit length; otherwise the text would end at the zero and leave the
        // acceptable name "a".
        std::string name;
        bool ok;
    };
    // The literal with the UTF-8 bytes is split before its last "e" because that letter is a hex
    // digit and would be read as part of the escape. Spaces at the ends and bytes above ASCII are
    // allowed, while a backslash is refused although it is an ordinary character in a POSIX file
    // name.
    const Case cases[] = {
        {"favicon.ico", true},
        {"Autosave.Tavlio", true},
        {"SaveFiles/Ring of Cards", true},
        {"SaveFiles/Deck and Discard", true},
        {"TempBuff/12", true},
        {" padded ", true},
        {"a..b", true},  // dots inside a name are fine
        {"x/y/z", true},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         true},
        {"", false},
        {"/", false},
        {"/etc/passwd", false},
        {"..", false},
        {".", false},
        {"../escape", false},
        {"SaveFiles/../../escape", false},
        {"SaveFiles/..", false},
        {"a/./b", false},
        {"./a", false},
        {"a//b", false},
        {"SaveFiles/", false},  // a folder, not a file
        {"..\\escape", false},
        {"SaveFiles\\x", false},
        {std::string("a\0/../../b", 10), false},
        {std::string("a\0b", 3), false},
        {".hidden", false},  // hidden names belong to temporary and damaged files
        {"SaveFiles/.x.tmp-123456", false},
    };
    for (const Case& c : cases) {
        auto path = store_->Path(c.name);
        EXPECT_EQ(path.has_value(), c.ok) << '"' << c.name << '"';
        // A refused name has no path to look at, so the checks below run only for accepted ones.
        if (!path) continue;
        // An accepted name is joined to the root unchanged: nothing is trimmed, escaped or
        // normalised.
        EXPECT_EQ(*path, root_.string() + "/" + c.name);
        // Lexically below the root, whatever the name held.
        fs::path rel = fs::path(*path).lexically_normal().lexically_relative(root_);
        // lexically_relative gives an empty path when no relation exists and one starting with
        // ".." when the path lies outside, so both must be ruled out.
        EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << c.name;
    }
}

TEST_F(StorageTest, FolderPathNamesTheRootOrAFolder) {
    // Unlike Path, this takes an empty name or a single slash as the root, and drops one trailing
    // slash from a folder name. An absolute path such as "/etc/" is still refused.
    EXPECT_EQ(store_->FolderPath(""), root_.string());
    EXPECT_EQ(store_->FolderPath("/"), root_.string());
    EXPECT_EQ(store_->FolderPath("TempBuff/"), root_.string() + "/TempBuff");
    EXPECT_EQ(store_->FolderPath("SaveFiles"), root_.string() + "/SaveFiles");
    EXPECT_FALSE(store_->FolderPath("../"));
    EXPECT_FALSE(store_->FolderPath("/etc/"));
}

TEST_F(StorageTest, EscapingNamesWriteAndDeleteNothing) {
    // The file really exists, so a failed Load, Exists or Delete on it comes from the name being
    // refused and not from a missing file.
    Put("../outside", "keep");  // a file next to the root
    for (const char* name : {"../outside", "../escape", "/tmp/escape", "a/../../escape"}) {
        EXPECT_FALSE(store_->Save(name, Bytes("evil"))) << name;
        // False means refused: for a valid name that does not exist, Delete returns true.
        EXPECT_FALSE(store_->Delete(name)) << name;
        EXPECT_FALSE(store_->Exists(name)) << name;
        EXPECT_FALSE(store_->Load(name)) << name;
    }
    // Checked on the disk directly, since the storage would deny such a name whether or not the
    // file were there.
    EXPECT_FALSE(fs::exists(scratch_ / "escape"));
    EXPECT_TRUE(fs::exists(scratch_ / "outside"));
}

TEST_F(StorageTest, SaveLoadExistsDelete) {
    const std::string name = "SaveFiles/Ring of Cards";  // the folder does not exist yet
    EXPECT_FALSE(store_->Exists(name));
    EXPECT_FALSE(store_->Load(name));
    ASSERT_TRUE(store_->Save(name, Bytes("first")));
    EXPECT_TRUE(store_->Exists(name));
    // An empty optional never equals a vector, so this checks both that the load succeeded and
    // what it read.
    EXPECT_EQ(store_->Load(name), Bytes("first"));
    // Saving over an existing file replaces the content; nothing of "first" may remain after an
    // empty save.
    ASSERT_TRUE(store_->Save(name, Bytes("")));
    EXPECT_EQ(store_->Load(name), Bytes("")) << "an empty file is a file";
    EXPECT_TRUE(store_->Exists(name));

    EXPECT_FALSE(store_->Exists("SaveFiles")) << "a folder is not a file";
    EXPECT_TRUE(store_->Delete(name));
    EXPECT_FALSE(store_->Exists(name));
    EXPECT_TRUE(store_->Delete(name)) << "already gone counts as deleted";
    EXPECT_TRUE(store_->Delete("NoSuchFolder/file"));
}

TEST_F(StorageTest, ListMatchesPatternsSorted) {
    // The set mixes numbers, upper and lower case, a hidden file, a subfolder and a file in
    // another folder, so each can be seen to be listed or left out.
    for (const char* f :
         {"TempBuff/12", "TempBuff/2", "TempBuff/1", "TempBuff/a.txt", "TempBuff/b.TXT",
          "TempBuff/Ring of Cards", "TempBuff/.hidden", "TempBuff/sub/3", "other/1"}) {
        Put(f);
    }
    struct Case {
        const char* folder;
        const char* pattern;
        std::vector<std::string> names;
    };
    // Names sort as text, not as numbers, so "12" comes before "2", and capitals come before small
    // letters. Matching is case-sensitive, subfolders are not listed, and a hidden name appears
    // only when the pattern itself starts with a dot. A missing or refused folder gives an empty
    // list.
    const Case cases[] = {
        {"TempBuff/", "*", {"1", "12", "2", "Ring of Cards", "a.txt", "b.TXT"}},
        {"TempBuff", "*", {"1", "12", "2", "Ring of Cards", "a.txt", "b.TXT"}},
        {"TempBuff/", "?", {"1", "2"}},
        {"TempBuff/", "1*", {"1", "12"}},
        {"TempBuff/", "*.txt", {"a.txt"}},
        {"TempBuff/", "*i*", {"Ring of Cards"}},
        {"TempBuff/", "?2", {"12"}},
        {"TempBuff/", "*2*", {"12", "2"}},
        {"TempBuff/", ".*", {".hidden"}},
        {"TempBuff/", "", {}},
        {"TempBuff/sub/", "*", {"3"}},
        {"Missing/", "*", {}},
        {"../", "*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store_->List(c.folder, c.pattern), c.names) << c.folder << c.pattern;
    }
}

TEST(MatchPatternTest, Globs) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The pattern must cover the whole name: "*.ico" fails on "favicon.icon" because of the last
    // letter. A star may stand for nothing, a question mark takes exactly one character.
    // "*a*a*a*a" needs four a's and "banana" has three, so the matcher has to give up after trying
    // other splits.
    const Case cases[] = {
        {"*", "", true},
        {"*", "abc", true},
        {"", "", true},
        {"", "a", false},
        {"a*c", "abbbc", true},
        {"a*c", "abcd", false},
        {"*a*a*", "banana", true},
        {"*a*a*a*a", "banana", false},
        {"??", "ab", true},
        {"??", "a", false},
        {"a?c", "abc", true},
        {"*.ico", "favicon.ico", true},
        {"*.ico", "favicon.icon", false},
        {"**", "x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST_F(StorageTest, DeleteAllEmptiesOneFolder) {
    for (const char* f : {"TempBuff/1", "TempBuff/2", "TempBuff/.Autosave.tmp-abc123",
                          "TempBuff/sub/keep", "HostBuff/1", "favicon.ico"}) {
        Put(f);
    }
    EXPECT_TRUE(store_->DeleteAll("TempBuff/"));
    // The listing is empty although the subfolder remains, because folders are never listed.
    EXPECT_TRUE(store_->List("TempBuff/", "*").empty());
    EXPECT_TRUE(store_->List("TempBuff/", ".*").empty()) << "leftover temporaries go too";
    EXPECT_TRUE(fs::exists(root_ / "TempBuff/sub/keep")) << "subfolders are left alone";
    EXPECT_TRUE(store_->Exists("HostBuff/1"));
    EXPECT_TRUE(store_->Exists("favicon.ico"));

    // A folder that does not exist counts as already emptied, while a refused name is an error
    // with a reason.
    EXPECT_TRUE(store_->DeleteAll("NoSuchFolder/"));
    std::string why;
    EXPECT_FALSE(store_->DeleteAll("../", &why));
    EXPECT_NE(why.find("not a valid storage name"), std::string::npos) << why;
}

TEST_F(StorageTest, MapsGoThroughTheProtectedFormat) {
    DsMap settings;
    settings.Set("MyName", "Ann");
    // This is 2^32 - 1, too large for a signed 32-bit integer; it must come back exactly.
    settings.Set("TempId", 4294967295.0);
    ASSERT_TRUE(store_->SaveMap("favicon.ico", settings));
    std::string raw;
    std::ifstream(root_ / "favicon.ico") >> raw;
    // The value must not be readable in the file as plain text.
    EXPECT_EQ(raw.find("Ann"), std::string::npos);
    MapFileLoad r = store_->LoadMap("favicon.ico");
    // Asserted, because the map is worth comparing only after a successful load.
    ASSERT_EQ(r.status, MapFileStatus::Ok) << r.message;
    EXPECT_EQ(r.map, settings);

    // A refused name reads as a missing file, although a valid file of that name lies in the root.
    EXPECT_EQ(store_->LoadMap("../favicon.ico").status, MapFileStatus::Missing);
    EXPECT_FALSE(store_->SaveMap("../favicon.ico", settings));
}

TEST_F(StorageTest, DamagedLayoutIsSetAsideOutOfTheList) {
    DsMap layout;
    layout.Set("CardCount", 0);
    layout.Set("DeckCount", 1);
    layout.Set("DeckList0", std::vector<double>{0, 1, 2});
    ASSERT_TRUE(store_->SaveMap("SaveFiles/Solitaire", layout));
    ASSERT_TRUE(store_->SaveMap("SaveFiles/Ring of Cards", layout));
    // Damage one layout the way a cut-off copy would.
    fs::resize_file(root_ / "SaveFiles/Solitaire", 10);

    // The load itself does the moving: it finds the file cut short, renames it and reports the new
    // place in movedTo.
    MapFileLoad r = store_->LoadMap("SaveFiles/Solitaire");
    EXPECT_EQ(r.status, MapFileStatus::Damaged);
    EXPECT_TRUE(fs::exists(r.movedTo));
    // The size is still the ten bytes left by the cut, so the file was moved as it was and not
    // rewritten.
    EXPECT_EQ(fs::file_size(r.movedTo), 10u) << "the damaged bytes are kept";
    // The layout menu no longer offers it, and the damaged copy is not a layout.
    EXPECT_EQ(store_->List("SaveFiles/", "*"), (std::vector<std::string>{"Ring of Cards"}));

    // The old name is free again after the move, so a new layout can be saved and loaded under it.
    ASSERT_TRUE(store_->SaveMap("SaveFiles/Solitaire", layout));
    EXPECT_EQ(store_->LoadMap("SaveFiles/Solitaire").map, layout);
    EXPECT_TRUE(fs::exists(r.movedTo)) << "a fresh save leaves the kept copy alone";
}

// A folder elsewhere, reached from inside the root only through a symbolic link: nothing
// the storage does may change what is in it.
class StorageLinkTest : public StorageTest {
  protected:
    void SetUp() override {
        // The base set-up must run first, since it creates the scratch folder used here.
        StorageTest::SetUp();
        outside_ = scratch_ / "outside";
        fs::create_directories(outside_);
        for (const char* f : {"1", "photo.jpg", "x"}) std::ofstream(outside_ / f) << "mine";
        // Content that does not parse as a map, so that loading it through a link would tempt the
        // storage to set it aside.
        std::ofstream(outside_ / "damaged") << "not a map file";
    }
    // A snapshot of names and contents. It is sorted because directory iteration has no fixed
    // order, so two snapshots are equal only if no file was added, removed, renamed or altered in
    // its first line.
    std::vector<std::string> Outside() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(outside_))
            names.push_back(e.path().filename().string() + "=" + Content(e.path()));
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Content(const fs::path& p) {
        std::string s;
        // Reads the first line only, which is all that the files made in the set-up hold.
        std::getline(std::ifstream(p), s);
        return s;
    }
    fs::path outside_;
};

TEST_F(StorageLinkTest, FolderLinkedOutOfTheRootIsNeitherEmptiedNorWritten) {
    const std::vector<std::string> before = Outside();
    fs::create_directories(root_ / "real");
    struct Case {
        const char* link;  // made inside the root, pointing at the outside folder
        const char* folder;
    };
    // The link is once directly in the root and once below a genuine folder, so checking only the
    // first part of the path would not be enough.
    const Case cases[] = {{"TempBuff", "TempBuff"}, {"real/deeper", "real/deeper"}};
    for (const Case& c : cases) {
        fs::create_directory_symlink(outside_, root_ / c.link);
        const std::string f = c.folder;
        std::string why;
        EXPECT_FALSE(store_->DeleteAll(f + "/", &why)) << f;
        EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
        // Cleared so that the next check cannot pass on the message left by DeleteAll.
        why.clear();
        EXPECT_FALSE(store_->Delete(f + "/x", &why)) << f;
        EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
        EXPECT_FALSE(store_->Save(f + "/x", Bytes("theirs"))) << f;
        EXPECT_FALSE(store_->Save(f + "/new", Bytes("theirs"))) << f;
        EXPECT_FALSE(store_->SaveMap(f + "/new", DsMap())) << f;
        // A damaged file there is not moved aside (that would be a write out there).
        MapFileLoad r = store_->LoadMap(f + "/damaged");
        EXPECT_NE(r.status, MapFileStatus::Ok) << f;
        EXPECT_TRUE(r.movedTo.empty()) << r.movedTo;
        EXPECT_EQ(Outside(), before) << f;
        // Removes the link and not the folder it points to.
        fs::remove(root_ / c.link);
    }
}

// Here the link is the last part of the name. It is then treated as an entry of the storage's own
// folder, so deleting or saving is allowed but acts on the link and leaves its target alone.
TEST_F(StorageLinkTest, FileThatIsALinkIsRemovedOrReplacedAsTheLink) {
    const std::vector<std::string> before = Outside();
    // Also creates the TempBuff folder that the links below are placed in.
    Put("TempBuff/own");
    fs::create_symlink(outside_ / "1", root_ / "TempBuff/1");
    fs::create_symlink(outside_ / "photo.jpg", root_ / "TempBuff/photo");
    // A link to a folder is removed by DeleteAll, whereas a real subfolder is kept.
    fs::create_directory_symlink(outside_, root_ / "TempBuff/dir");
    fs::create_symlink(outside_ / "x", root_ / "favicon.ico");
    fs::create_symlink(outside_ / "x", root_ / "gone");

    EXPECT_TRUE(store_->DeleteAll("TempBuff/"));
    EXPECT_TRUE(fs::is_empty(root_ / "TempBuff")) << "the links themselves go";
    EXPECT_TRUE(store_->Delete("gone"));
    // symlink_status looks at the link itself. A plain exists would follow it to the target
    // outside.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "gone")));
    ASSERT_TRUE(store_->SaveMap("favicon.ico", DsMap()));
    // Again without following, since a link to a regular file would otherwise pass as one. The
    // save has put a new file in place of the link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root_ / "favicon.ico")));
    EXPECT_EQ(Outside(), before);
}

TEST_F(StorageTest, FoldersItMakesArePrivate) {
    // Set explicitly so that the expected mode does not depend on the umask of the test run.
    fs::permissions(root_, fs::perms(0755));
    ASSERT_TRUE(store_->Save("SaveFiles/Deep/Layout", Bytes("x")));
    // Every level the save had to create is checked, not just the innermost folder.
    for (const char* f : {"SaveFiles", "SaveFiles/Deep"})
        EXPECT_EQ(fs::status(root_ / f).permissions() & fs::perms::all, fs::perms(0700)) << f;
    EXPECT_EQ(fs::status(root_).permissions() & fs::perms::all, fs::perms(0755))
        << "a folder already there keeps its mode";

    // The root of this storage and its parent are both missing, so they must be created, and
    // privately, by the time the save returns.
    Storage fresh((scratch_ / "new/data").string());
    ASSERT_TRUE(fresh.Save("favicon.ico", Bytes("x")));
    for (const char* f : {"new", "new/data"})
        EXPECT_EQ(fs::status(scratch_ / f).permissions() & fs::perms::all, fs::perms(0700)) << f;
}

}  // namespace
}  // namespace rt
