// The app as a separate process, started as a user or a script starts it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/MapFile.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TestDevice.h"

namespace {

// Launches the app headless on a fresh data folder and reads the id it drew for itself.
double TempIdOfALaunch(const std::vector<std::string>& extra) {
    const std::string folder = MakeTempFolder("launch");
    std::vector<std::string> args{"--headless",      "--data",   folder + "/data",
                                  "--frames",        "5",        "--broadcast",
                                  "127.255.255.255", "--server", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunApp(args), 0);
    rt::MapFileLoad settings = rt::LoadMapFile(folder + "/data/favicon.ico");
    RemoveTree(folder);
    EXPECT_EQ(settings.status, rt::MapFileStatus::Ok) << settings.message;
    return settings.map.Real("TempId");
}

TEST(AppLaunch, EveryLaunchWithoutASeedIsAnotherPlayerAndOneSeedRepeats) {
    const double a = TempIdOfALaunch({}), b = TempIdOfALaunch({});
    EXPECT_GE(a, 4026531840.0);
    EXPECT_NE(a, b) << "two headless launches drew the same device id";
    const double c = TempIdOfALaunch({"--seed", "42"}), d = TempIdOfALaunch({"--seed", "42"});
    EXPECT_GE(c, 4026531840.0);
    EXPECT_EQ(c, d) << "one seed, one id";
    EXPECT_NE(c, TempIdOfALaunch({"--seed", "43"}));
}

// A script asks for the state dump at the frames it names; the dump at the end is written as
// ever.
TEST(AppLaunch, AScriptWritesTheStateDumpAtTheFramesItNames) {
    const std::string folder = MakeTempFolder("launch");
    {
        std::ofstream script(folder + "/s.txt");
        script << "3 dump\n40 down 0 360 640\n40 up 0\n90 dump\n";
    }
    EXPECT_EQ(RunApp({"--headless", "--data", folder + "/data", "--frames", "120", "--script",
                      folder + "/s.txt", "--dump", folder + "/state", "--broadcast",
                      "127.255.255.255", "--server", "127.0.0.1"}),
              0);
    auto read = [&](const std::string& name) {
        std::ifstream f(folder + "/" + name);
        std::stringstream text;
        text << f.rdbuf();
        return text.str();
    };
    // Before the tap the title shows; after it, the table; no other frame is written.
    EXPECT_EQ(read("state.3").rfind("room title\n", 0), 0u) << read("state.3");
    EXPECT_EQ(read("state.90").rfind("room table\n", 0), 0u) << read("state.90");
    EXPECT_EQ(read("state").rfind("room table\n", 0), 0u);
    EXPECT_TRUE(read("state.40").empty());
    RemoveTree(folder);
}

}  // namespace
