// Where the app finds its images and sounds when no option names their folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AssetDir.h"

namespace fs = std::filesystem;

namespace {

// Three places that may hold assets: an installed tree, the build's folder and the folder the
// build installs to. Each case says which of them hold a manifest.
class AssetLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name keeps the folders of different tests apart. One left behind by an
        // interrupted run is removed before the new one is made.
        root =
            fs::temp_directory_path() /
            ("tavlio-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "tree/usr/bin");
        // This is where "../share/tavlio/assets" leads from tree/usr/bin, so the expected path is
        // written without the "..".
        beside = (root / "tree/usr/share/tavlio/assets").string();
        build = (root / "build/assets").string();
        installed = (root / "prefix/share/tavlio/assets").string();
    }
    void TearDown() override { fs::remove_all(root); }
    // The image is written either way; sprites.txt is what makes the folder complete. Each
    // temporary stream closes at the end of its statement, so the files are on disk before a
    // lookup.
    static void Make(const std::string& dir, bool manifest) {
        fs::create_directories(dir);
        std::ofstream(fs::path(dir) / "SprText.png") << "x";
        if (manifest) std::ofstream(fs::path(dir) / "sprites.txt") << "SprText 1 1 8 8 0 0 1\n";
    }
    // An empty program folder tells the lookup that the program's place is unknown, which drops
    // the first candidate.
    std::string Find(bool knowExe) const {
        return FindAssetDir(AssetDirCandidates(knowExe ? (root / "tree/usr/bin").string() : "",
                                               "../share/tavlio/assets", build, installed));
    }
    fs::path root;
    std::string beside, build, installed;
};

TEST_F(AssetLookup, TakesTheFirstCompleteFolderInOrder) {
    struct Case {
        const char* what;
        int beside, build, installed;  // 0 absent, 1 without its manifest, 2 complete
        bool knowExe;
        const char* want;  // "beside", "build", "installed" or ""
    };
    // In the third row the folder beside the program holds SprText.png but no sprites.txt, so the
    // search moves on to the build folder. In the last row both existing folders lack it, and the
    // answer is an empty string.
    const Case cases[] = {
        {"an installed tree wins over the build folder", 2, 2, 2, true, "beside"},
        {"a run from the build folder", 0, 2, 2, true, "build"},
        {"a half-written folder beside the program is passed over", 1, 2, 0, true, "build"},
        {"only the install prefix", 0, 0, 2, true, "installed"},
        {"the program's place unknown", 2, 0, 2, false, "installed"},
        {"nowhere", 1, 1, 0, true, ""},
    };
    for (const Case& c : cases) {
        // Make only adds files, so a manifest from the previous case would make an absent or
        // incomplete folder look complete. The bin folder stays.
        fs::remove_all(root / "tree/usr/share");
        fs::remove_all(root / "build");
        fs::remove_all(root / "prefix");
        const std::pair<const std::string*, int> places[] = {
            {&beside, c.beside}, {&build, c.build}, {&installed, c.installed}};
        for (const auto& [dir, state] : places) {
            if (state > 0) Make(*dir, state == 2);
        }
        // The fixture's paths are known only at run time, so the table names a place and the name
        // is turned into its path here.
        const std::string want = std::string(c.want) == "beside"      ? beside
                                 : std::string(c.want) == "build"     ? build
                                 : std::string(c.want) == "installed" ? installed
                                                                      : "";
        EXPECT_EQ(Find(c.knowExe), want) << c.what;
    }
}

TEST(AssetLookupCandidates, BesideTheProgramIsResolvedAndEmptyPlacesAreLeftOut) {
    // "/opt/t/usr/bin" with "../share" becomes "/opt/t/usr/share". The empty install folder adds
    // no entry, and the build folder keeps its place after the program's.
    EXPECT_EQ(AssetDirCandidates("/opt/t/usr/bin", "../share/tavlio/assets", "/b/assets", ""),
              (std::vector<std::string>{"/opt/t/usr/share/tavlio/assets", "/b/assets"}));
    EXPECT_EQ(AssetDirCandidates("", "../share/tavlio/assets", "", "/usr/share/tavlio/assets"),
              (std::vector<std::string>{"/usr/share/tavlio/assets"}));
}

}  // namespace
