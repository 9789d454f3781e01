// Replay scripts as a user writes them: a tap of one frame, comments after events, the
// README's own example, and what a broken line is told. Both platforms play a script the
// same way, so the cases run on the headless platform and on the real window platform
// (SDL's dummy video driver stands in for a display).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "net/Hosting.h"
#include "platform/HeadlessPlatform.h"
#include "platform/InputScript.h"
#include "shell/Start.h"
#include "tests/support/DummyWindow.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#ifdef TAVLIO_HAVE_SDL_PLATFORM
#include "platform/SdlPlatform.h"
#endif

namespace {

plat::InputScript Script(const std::string& text) {
    plat::InputScript s;
    std::string error;
    EXPECT_TRUE(s.Parse(text, &error)) << error;
    return s;
}

// A platform with a script, a Game on it, and what pointer 0 showed in each frame.
struct ScriptedRun {
    std::unique_ptr<rt::Platform> platform;
    std::string folder;
    std::unique_ptr<Game> game;
    std::vector<bool> down;  // pointer 0, frame by frame

    ScriptedRun(std::unique_ptr<rt::Platform> p) : platform(std::move(p)) {
        folder = MakeTempFolder("script");
        game = std::make_unique<Game>(*platform, LoopbackConfig(folder, 7));
        std::string error;
        if (!ScrBoot(*game, &error)) ADD_FAILURE() << error;
    }
    ~ScriptedRun() {
        game.reset();
        platform.reset();
        RemoveTree(folder);
    }
    void Frames(int n) {
        for (int i = 0; i < n && !game->Ended(); ++i) {
            game->RunFrame();
            down.push_back(platform->Pointer(0).down);
        }
    }
};

using MakePlatform = std::function<std::unique_ptr<rt::Platform>(const plat::InputScript&)>;

struct PlatformCase {
    const char* name;
    MakePlatform make;
};

std::vector<PlatformCase> Platforms() {
    std::vector<PlatformCase> out;
    out.push_back({"headless", [](const plat::InputScript& s) {
                       auto p =
                           std::make_unique<plat::HeadlessPlatform>(720, 1280, TAVLIO_ASSET_DIR);
                       p->UseScript(s);
                       return std::unique_ptr<rt::Platform>(std::move(p));
                   }});
#ifdef TAVLIO_HAVE_SDL_PLATFORM
    out.push_back({"window", [](const plat::InputScript& s) {
                       plat::SdlOptions o = DummyWindowOptions(360, 640);
                       o.script = s;
                       return std::unique_ptr<rt::Platform>(std::make_unique<plat::SdlPlatform>(o));
                   }});
#endif
    return out;
}

TEST(ReplayScript, OneFrameTapIsADownFrameThenAnUpFrameAndMovesTheTitleOn) {
    const plat::InputScript tap = Script("30 down 0 200 300   # pointer 0 down and up\n30 up 0\n");
    for (const PlatformCase& c : Platforms()) {
        SCOPED_TRACE(c.name);
        ScriptedRun run(c.make(tap));
        run.Frames(30);
        EXPECT_EQ(run.game->Room(), RoomTitle);
        run.Frames(3);
        ASSERT_EQ(run.down.size(), 33u);
        EXPECT_FALSE(run.down[29]);
        EXPECT_TRUE(run.down[30]) << "the tap's press is shown in its own frame";
        EXPECT_FALSE(run.down[31]) << "and its release in the next";
        EXPECT_EQ(run.game->Room(), RoomTable);
    }
}

TEST(ReplayScript, TwoFingersPressedAndLiftedInOneFrameAreEachSeen) {
    const plat::InputScript s = Script("30 down 0 200 300\n30 down 1 100 100\n30 up 1\n30 up 0\n");
    for (const PlatformCase& c : Platforms()) {
        SCOPED_TRACE(c.name);
        auto p = c.make(s);
        rt::Platform& pf = *p;
        ScriptedRun run(std::move(p));
        run.Frames(31);  // frames 0 to 30
        EXPECT_TRUE(pf.Pointer(1).down);
        run.Frames(1);
        EXPECT_FALSE(pf.Pointer(1).down);
        EXPECT_NEAR(pf.Pointer(1).x, 100, 1e-3) << "lifted where it was pressed";
    }
}

TEST(ReplayScript, EveryVerbActsOnEitherPlatform) {
    const plat::InputScript s = Script(
        "0 key menu\r\n"  // a script written on Windows reads the same
        "1 key undo\n"
        "2 key redo\n"
        "3 resize 500 300\n"
        "5 orient 2\n"
        "8 quit\n");
    for (const PlatformCase& c : Platforms()) {
        SCOPED_TRACE(c.name);
        auto p = c.make(s);
        rt::Platform& pf = *p;
        ScriptedRun run(std::move(p));
        run.Frames(1);
        EXPECT_TRUE(pf.KeyPressed(rt::KeyMenu)) << "an event in frame 0 is played";
        run.Frames(1);
        EXPECT_FALSE(pf.KeyPressed(rt::KeyMenu));
        EXPECT_TRUE(pf.KeyPressed(rt::KeyUndo));
        run.Frames(1);
        EXPECT_TRUE(pf.KeyPressed(rt::KeyRedo));
        EXPECT_FALSE(pf.KeyPressed(rt::KeyUndo));
        run.Frames(2);
        EXPECT_EQ(pf.WindowW(), 500);
        EXPECT_EQ(pf.WindowH(), 300);
        run.Frames(2);
        EXPECT_EQ(pf.DeviceOrientation(), 2);
        EXPECT_FALSE(run.game->Ended());
        run.Frames(3);
        EXPECT_TRUE(run.game->Ended()) << "quit in frame 8";
    }
}

// Typing into an open text input: characters, a backspace and Return, on either platform. The
// answer goes where the input's asker reads it (here the name the join asks for first).
TEST(ReplayScript, TypedTextAndReturnAnswerTheOpenInput) {
    const plat::InputScript s = Script(
        "30 down 0 200 300\n30 up 0\n"
        "40 text \"Kim#2\"      # a # inside the quotes is typed\n"
        "50 text \"x\\\"\"\n"
        "51 key backspace\n"
        "52 key backspace\n"
        "53 text \"y\"\n"
        "54 key return\n");
    ASSERT_EQ(s.EventsAt(50).size(), 1u);
    EXPECT_EQ(s.EventsAt(50)[0].text, "x\"");
    for (const PlatformCase& c : Platforms()) {
        SCOPED_TRACE(c.name);
        ScriptedRun run(c.make(s));
        run.game->MapSettings.Set("Tutorial", 1);
        run.Frames(34);
        ASSERT_EQ(run.game->Room(), RoomTable);
        ScrNetJoinButton(*run.game);  // no name yet: the join asks for it
        run.Frames(4);
        ASSERT_NE(run.game->First<ObjInput>(), nullptr);
        run.Frames(30);
        EXPECT_EQ(run.game->First<ObjInput>(), nullptr) << "Return ended the entry";
        EXPECT_EQ(run.game->SettingText("MyName"), "Kim 2y");
    }
}

#ifdef TAVLIO_HAVE_SDL_PLATFORM
// A mouse moved over the window during a replay neither lifts a scripted press nor takes
// the pointers from the script until the script lets go.
TEST(ReplayScript, LiveMouseMotionLeavesAScriptedPressDown) {
    const plat::InputScript s = Script("2 down 1 100 120\n6 up 1\n");
    ScriptedRun run(Platforms().back().make(s));
    rt::Platform& pf = *run.platform;
    auto moveMouse = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    };
    run.Frames(3);
    moveMouse(40, 50);
    run.Frames(1);
    ASSERT_TRUE(pf.Pointer(1).down);
    EXPECT_NEAR(pf.Pointer(1).x, 100, 1e-3);
    run.Frames(4);
    EXPECT_FALSE(pf.Pointer(1).down);
    EXPECT_NEAR(pf.Pointer(1).x, 100, 1e-3) << "lifted where the script lifted it";
    moveMouse(60, 70);
    run.Frames(1);
    EXPECT_NEAR(pf.Pointer(0).x, 60, 1e-3) << "the mouse has the pointers again";
}
#endif

// The example script of the README, exactly as the README shows it.
std::string ReadmeExample() {
    std::ifstream in(std::string(TAVLIO_SOURCE_DIR) + "/README.md");
    std::string line, block;
    bool section = false, inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("### Replay scripts", 0) == 0) section = true;
        if (!section) continue;
        if (line.rfind("```", 0) == 0) {
            if (inside) return block;
            inside = true;
            continue;
        }
        if (inside) block += line + "\n";
    }
    return {};
}

TEST(ReplayScript, TheReadmeExampleRunsAsWritten) {
    const std::string text = ReadmeExample();
    ASSERT_NE(text.find("400 down 0 360 640"), std::string::npos) << "README example not found";
    plat::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, &error)) << error;
    EXPECT_EQ(script.LastFrame(), 700);
    EXPECT_EQ(script.EventsAt(520).size(), 2u);  // the turn and the resize

    // A returning player: no first-run panels, which the back key would close one by one.
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice d(o);
    d.P().UseScript(script);
    // A returning player: no first-run panels, which a back key would close one by one.
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.G().MapSettings.Set("Tutorial", 1);
    d.Frames(412 -
             static_cast<int>(d.G().FrameCount()));  // the tap (400 to 410) moves the title on
    EXPECT_EQ(d.G().Room(), RoomTable);
    d.Frames(503 - 412);  // the back key at 500 returns to the title
    EXPECT_EQ(d.G().Room(), RoomTitle);
    d.Frames(525 - 503);
    EXPECT_EQ(d.P().WindowW(), 1280);
    EXPECT_EQ(d.G().Orient, 0);
    d.Frames(700 - 525);
    EXPECT_FALSE(d.G().Ended());
    d.Frames(5);
    EXPECT_TRUE(d.G().Ended()) << "quit at frame 700";
}

TEST(ReplayScript, MalformedLinesSayWhereAndWhat) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"10 down 0 1 2\n11 jump\n", "line 2", "unknown verb \"jump\""},
        {"# comment\n\n5 down 2 1 1\n", "line 3", "pointer (0 or 1)"},
        {"x down 0 1 1\n", "line 1", "frame number"},
        {"5\n", "line 1", "verb"},
        {"5 up 0 extra\n", "line 1", "unexpected \"extra\""},
        {"5 down 0 10 # no y\n", "line 1", "x y"},
        {"5 resize 0 100\n", "line 1", "width and a height"},
        {"-1 key back\n", "line 1", "frame number"},
        {"5 key home\n", "line 1", "menu, back, undo, redo, return or backspace"},
        {"5 text Ann\n", "line 1", "double quotes"},
        {"5 text \"Ann\n", "line 1", "double quotes"},     // never closed
        {"5 text \"A\\n\"\n", "line 1", "double quotes"},  // an escape of nothing known
        {"5 text \"Ann\" Lee\n", "line 1", "unexpected \"Lee\""},
        {"5 orient 4\n", "line 1", "\"orient\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        plat::InputScript s;
        ASSERT_TRUE(s.Parse("3 key menu\n", nullptr));
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, &error));
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_EQ(s.EventsAt(3).size(), 1u) << "a failed parse leaves the script as it was";
    }
}

TEST(ReplayScript, LoadNamesTheFileOfABadLine) {
    const std::string folder = MakeTempFolder("script");
    const std::string path = folder + "/bad.txt";
    std::ofstream(path) << "1 key back\n2 wave\n";
    plat::InputScript s;
    std::string error;
    EXPECT_FALSE(s.Load(path, &error));
    EXPECT_NE(error.find(path + ": script line 2"), std::string::npos) << error;
    RemoveTree(folder);
}

TEST(ReplayScript, OnlyABoundedRegularFileIsRead) {
    const std::string folder = MakeTempFolder("script");
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = folder + "/big.txt";
    { std::ofstream(big) << "1 key back\n"; }
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(plat::InputScript::kMaxBytes) + 1), 0);
    const std::string fits = folder + "/fits.txt";
    { std::ofstream(fits) << "1 key back\n"; }
    ASSERT_EQ(truncate(fits.c_str(), static_cast<off_t>(plat::InputScript::kMaxBytes)), 0);
    struct Case {
        std::string path;
        const char* why;  // empty: read
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {folder, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {big, "larger than 16 MiB"},
        {folder + "/missing.txt", "No such file"},
        {fits, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        plat::InputScript s;
        std::string error;
        const bool read = s.Load(c.path, &error);
        if (!*c.why) {
            // The padding past the event is NUL bytes, a malformed line: refused by the
            // parser, after the whole file was read.
            EXPECT_NE(error.find("script line 2"), std::string::npos) << error;
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(error.find("cannot read script " + c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    RemoveTree(folder);
}

TEST(ReplayScript, ABadLineIsQuotedAsAShortExcerpt) {
    const std::string runaway(10 << 20, 'x');
    const std::string texts[] = {"5 " + runaway + "\n", "5 up 0 " + runaway + "\n",
                                 "5 up 0 # " + runaway + "\n7 wave\n", runaway + "\n"};
    for (const std::string& text : texts) {
        plat::InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(text, &error));
        EXPECT_NE(error.find("script line"), std::string::npos) << error.substr(0, 200);
        EXPECT_LT(error.size(), 400u) << error.substr(0, 200);
    }
}

}  // namespace

// A script that waits for more: its follow looks for a file every frame, plays the touches of
// the file once it is there from the next frame on, and a later follow replaces one that
// still waits; a followed file that dumps, or cannot be read, stops the app.
TEST(ReplayScript, AFollowedFilePlaysFromTheFrameAfterItAppears) {
    const std::string folder = MakeTempFolder("follow");
    const std::string never = folder + "/never.txt", next = folder + "/next.txt",
                      bad = folder + "/bad.txt";
    const plat::InputScript s = Script("2 follow " + never + "\n4 follow " + next + "\n");
    for (const PlatformCase& c : Platforms()) {
        SCOPED_TRACE(c.name);
        std::remove(next.c_str());
        auto p = c.make(s);
        rt::Platform& pf = *p;
        ScriptedRun run(std::move(p));
        run.Frames(8);
        EXPECT_FALSE(pf.Pointer(0).down);
        std::ofstream(never) << "0 down 0 5 5\n";
        std::ofstream(next) << "0 down 0 200 300\n2 up 0\n";
        run.Frames(1);  // frame 8 finds it
        EXPECT_FALSE(pf.Pointer(0).down);
        run.Frames(1);
        EXPECT_TRUE(pf.Pointer(0).down) << "its frame 0 is the frame after it was found";
        EXPECT_NEAR(pf.Pointer(0).x, 200, 1e-3) << "the replaced follow is never played";
        run.Frames(2);
        EXPECT_FALSE(pf.Pointer(0).down);
        EXPECT_FALSE(run.game->Ended());
        std::remove(never.c_str());
    }
    for (const char* text : {"0 dump\n", "0 follow x\n", "0 wave\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(bad) << text;
        ScriptedRun run(Platforms()[0].make(Script("1 follow " + bad + "\n")));
        run.Frames(3);
        EXPECT_TRUE(run.game->Ended());
    }
    RemoveTree(folder);
}
