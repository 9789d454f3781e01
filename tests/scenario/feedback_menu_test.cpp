// The feedback menu, opened as a user opens it: the feedback icon of the title screen, then
// the table. Its four buttons stand still in both orientations, and each, on any release (a
// drag too) and without the button sound, asks the platform to open its address, pops and
// closes the menu; the share goes through the social login where the platform has one, and a
// device that cannot open an address says so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestDevice.h"
#include "ui/Feedback.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

namespace {

// A returning player taps the feedback icon in the title's bottom-right corner; the menu
// opens once the table room has started.
void OpenFeedbackFromTheTitle(TestDevice& d) {
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(1);
    d.Tap(static_cast<float>(d.G().WinW - 20), static_cast<float>(d.G().WinH - 20));
    ASSERT_TRUE(d.RunUntilRoom(RoomTable));
    d.Frames(50);  // the buttons have slid up
}

TestDeviceOptions Returning(int w = 720, int h = 1280) {
    TestDeviceOptions o;
    o.w = w;
    o.h = h;
    o.settings = {{"Tutorial", 1}};
    return o;
}

struct Placed {
    std::string kind;
    double x, y;
};

std::vector<Placed> Buttons(Game& g) {
    std::vector<Placed> out;
    for (ObjMenuParent* b : ScrMenuButtons(g)) {
        std::string kind = b->Image();
        out.push_back({kind.substr(std::string("SprButton").size()), b->x, b->y});
    }
    return out;
}

int Count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (const std::string& x : v) n += x == s;
    return n;
}

TEST(FeedbackMenu, TheTitlesIconOpensItWithItsFourButtonsInTheirFixedPlaces) {
    struct Case {
        int w, h;
        std::vector<Placed> want;
    };
    const Case cases[] = {
        {720,
         1280,
         {{"Bugs", 360, 256}, {"Facebook", 360, 768}, {"Rate", 360, 512}, {"Tweet", 360, 1024}}},
        {1280,
         720,
         {{"Bugs", 352, 240}, {"Facebook", 928, 240}, {"Rate", 352, 480}, {"Tweet", 928, 480}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        TestDevice d(Returning(c.w, c.h));
        OpenFeedbackFromTheTitle(d);
        ASSERT_TRUE(ScrMenuIsOpen(d.G()));
        EXPECT_EQ(d.G().ViewFeedback, 0);
        const std::vector<Placed> got = Buttons(d.G());
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.want[i].kind);
            EXPECT_NEAR(got[i].x, c.want[i].x, 0.5) << got[i].kind;
            EXPECT_NEAR(got[i].y, c.want[i].y, 0.5) << got[i].kind;
        }
        // A drag on the bare backdrop moves nothing: the layout is fixed.
        d.Drag(c.w / 2.0f, c.h - 40.0f, c.w / 2.0f, c.h - 340.0f);
        d.Frames(2);
        ASSERT_TRUE(ScrMenuIsOpen(d.G()));
        const std::vector<Placed> after = Buttons(d.G());
        ASSERT_EQ(after.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(after[i].y, got[i].y) << got[i].kind;
        EXPECT_TRUE(d.P().AddressesOpened().empty());
    }
}

// Each button, tapped, opens its address once, without the button sound, and closes the menu.
TEST(FeedbackMenu, EachButtonOpensItsAddressAndClosesTheMenu) {
    GameConfig defaults;
    struct Case {
        const char* kind;
        std::string address;
    };
    const Case cases[] = {
        {"Bugs", "mailto:" + defaults.supportMail +
                     "?subject=Bugs%20and%20Suggestions&body=How%20can%20I%20improve%20Tavlio%"
                     "20for%20you%3F"},
        {"Rate", defaults.storeLink},
        {"Tweet",
         "https://twitter.com/intent/tweet?text=One+playing+card+app+to+rule+them+all!+%"
         "23Tavlio%0A&url=" +
             ScrUrlEncode(defaults.storeLink)},
        // No social login on this platform: the web's share page at once.
        {"Facebook",
         "https://www.facebook.com/sharer/sharer.php?u=" + ScrUrlEncode(defaults.storeLink)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TestDevice d(Returning());
        OpenFeedbackFromTheTitle(d);
        double x = -1, y = -1;
        for (const Placed& p : Buttons(d.G()))
            if (p.kind == c.kind) x = p.x, y = p.y;
        ASSERT_GE(x, 0);
        const int buttonSounds = Count(d.P().SoundsPlayed(), "SndButton");
        d.Tap(static_cast<float>(x), static_cast<float>(y));
        d.Frames(40);
        EXPECT_EQ(d.P().AddressesOpened(), std::vector<std::string>{c.address});
        EXPECT_EQ(Count(d.P().SoundsPlayed(), "SndButton"), buttonSounds);
        EXPECT_FALSE(ScrMenuIsOpen(d.G()));
        EXPECT_TRUE(ScrMenuButtons(d.G()).empty());
        EXPECT_EQ(d.G().Count<ObjNotify>(), 0) << "the address opened: nothing to tell";
    }
}

// A drag that starts on a button and scrolls away still acts: these buttons take any release.
TEST(FeedbackMenu, AButtonActsAfterADragToo) {
    TestDevice d(Returning());
    OpenFeedbackFromTheTitle(d);
    d.Drag(360, 512, 360, 612);  // from the rate button, 100 px down
    d.Frames(2);
    EXPECT_EQ(d.P().AddressesOpened(), std::vector<std::string>{GameConfig{}.storeLink});
}

TEST(FeedbackMenu, ADeviceThatCannotOpenTheAddressSaysSo) {
    TestDevice d(Returning());
    d.P().SetCanOpenAddresses(false);
    OpenFeedbackFromTheTitle(d);
    d.Tap(360, 256);  // the support mail
    d.Frames(2);
    EXPECT_EQ(d.P().AddressesOpened().size(), 1u);
    EXPECT_TRUE(ScrNoticeShown(d.G(), "This device cannot"));
    EXPECT_FALSE(ScrMenuIsOpen(d.G()));
}

// Where the platform has a social login, the share starts it with no permissions and the game
// controller opens the share dialog once, when the login is authorised.
TEST(FeedbackMenu, TheShareGoesThroughTheSocialLoginWhereThereIsOne) {
    struct Case {
        const char* status;
        size_t dialogs;
    };
    for (const Case c : {Case{"AUTHORISED", 1}, Case{"FAILED", 0}, Case{"IDLE", 0}}) {
        SCOPED_TRACE(c.status);
        TestDevice d(Returning());
        d.P().SetSocialLogin(true);
        d.P().SetLoginStatus("OPENING");
        OpenFeedbackFromTheTitle(d);
        d.Tap(360, 768);
        d.Frames(10);
        ASSERT_EQ(d.P().LoginsStarted().size(), 1u);
        EXPECT_TRUE(d.P().LoginsStarted()[0].empty());
        EXPECT_TRUE(d.P().AddressesOpened().empty());
        EXPECT_TRUE(d.P().FeedDialogs().empty()) << "not before the login ends";
        EXPECT_EQ(d.G().Facebook, 1);
        d.P().SetLoginStatus(c.status);
        d.Frames(5);
        EXPECT_EQ(d.G().Facebook, 0);
        ASSERT_EQ(d.P().FeedDialogs().size(), c.dialogs);
        if (c.dialogs == 0) continue;
        const GameConfig defaults;
        EXPECT_EQ(d.P().FeedDialogs()[0],
                  (plat::HeadlessPlatform::FeedFields{
                      {"picture", defaults.shareImage},
                      {"link", defaults.storeLink},
                      {"name", "Tavlio"},
                      {"caption", "One card app to rule them all!"},
                      {"description", "Every playing card game on mobile online!"}}));
    }
}

}  // namespace

#ifdef TAVLIO_HAVE_SDL_PLATFORM
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/DummyWindow.h"

namespace {

// The window platform hands an address to the desktop's opener as one argument, refuses what
// is not a plain address, and says so when the desktop has no opener at all.
TEST(DesktopOpener, AnAddressReachesXdgOpenWholeOrTheAppIsToldItCannot) {
    plat::SdlPlatform p(DummyWindowOptions(360, 640));
    const std::string dir = MakeTempFolder("opener");
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);
    EXPECT_FALSE(p.OpenAddress("https://tavlio.app/")) << "no xdg-open on PATH";

    // A stand-in opener that writes down each argument it is given, one a line.
    const std::string opener = dir + "/xdg-open", got = dir + "/opened";
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << got
                          << ".part && /bin/mv " << got << ".part " << got << "\n";
    chmod(opener.c_str(), 0755);
    const std::string url = "https://store.example/app?id=7&x=a;b$(touch%20" + dir + "/pwned)";
    EXPECT_TRUE(p.OpenAddress(url));
    std::string lines;
    for (int i = 0; i < 200 && lines.empty(); ++i) {
        std::ifstream in(got);
        std::stringstream ss;
        ss << in.rdbuf();
        lines = ss.str();
        if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lines, url + "\n") << "one argument, as it was";
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
    unlink(got.c_str());
    EXPECT_FALSE(p.OpenAddress("file:///etc/passwd"));
    EXPECT_FALSE(p.OpenAddress("--version"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(access(got.c_str(), F_OK), 0) << "a refused address is not handed on";
    setenv("PATH", saved.c_str(), 1);
    RemoveTree(dir);
}

}  // namespace
#endif
