// The desktop's controls in a real window (SDL's dummy video driver stands in for a display):
// Ctrl with the mouse mirrors a second finger, so dragging away from the mirror centre zooms
// and circling it turns; Shift makes the second finger follow the mouse, so a drag pans; the
// wheel zooms about the mouse; F11 goes full screen and back. Mouse and key events are pushed
// as SDL would deliver them.

#include <gtest/gtest.h>

#ifdef TAVLIO_HAVE_SDL_PLATFORM

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/View.h"
#include "input/Icons.h"
#include "input/Press.h"
#include "input/TwoFinger.h"
#include "platform/SdlPlatform.h"
#include "shell/Start.h"
#include "table/Cards.h"
#include "tests/support/DummyWindow.h"
#include "tests/support/TestDevice.h"

namespace {

class DesktopWindow {
  public:
    DesktopWindow() {
        platform_ = std::make_unique<plat::SdlPlatform>(DummyWindowOptions(W, H));
        folder_ = MakeTempFolder("desktop2");
        game_ = std::make_unique<Game>(*platform_, LoopbackConfig(folder_, 7));
        std::string error;
        if (!ScrBoot(*game_, &error)) ADD_FAILURE() << error;
    }
    ~DesktopWindow() {
        game_.reset();
        platform_.reset();
        RemoveTree(folder_);
    }
    Game& G() { return *game_; }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) game_->RunFrame();
    }
    // A returning player taps the title and finds a bare table.
    void ToBareTable() {
        for (int i = 0; i < 600 && game_->Room() != RoomTitle; ++i) Frames();
        game_->MapSettings.Set("Tutorial", 1);
        Button(true, W / 2, H / 2);
        Button(false, W / 2, H / 2);
        for (int i = 0; i < 600 && game_->Room() != RoomTable; ++i) Frames();
        ASSERT_EQ(game_->Room(), RoomTable);
        for (ObjCardHandParent* c : game_->All<ObjCardHandParent>()) game_->Destroy(*c);
        Frames(2);
    }
    // A bare table seen 400 units across, so that zooming either way has room before the
    // limits.
    void ToBareTable400() {
        ToBareTable();
        rt::View& v = game_->TableView;
        v.x += v.w / 2 - 200;
        v.y += v.h / 2 - 200 * v.h / v.w;
        v.h = 400 * v.h / v.w;
        v.w = 400;
        game_->TableRedraw = true;
        Frames(1);
    }
    // Each pushes one event as the window system would and runs a frame.
    void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
        Frames();
    }
    void Button(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        Frames();
    }
    void Wheel(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.preciseY = static_cast<float>(notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
        Frames();
    }
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        Frames();
    }

    static constexpr int W = 360, H = 640;

  private:
    std::unique_ptr<plat::SdlPlatform> platform_;
    std::string folder_;
    std::unique_ptr<Game> game_;
};

TEST(DesktopTwoFinger, CtrlDragZoomsAndTurnsShiftDragPans) {
    struct Case {
        const char* what;
        SDL_Scancode modifier;
        // Where the mouse goes, as its angle (degrees, counter-clockwise) and distance (in
        // steps of the second finger's reach) about the mirror centre, from (a0, r0) to
        // (a1, r1); Shift drags it 60 px right and 80 px down instead.
        double a0, r0, a1, r1;
        double zoom, turn;  // what the view does
        bool pans;
    };
    const Case cases[] = {
        {"Ctrl, away from the centre: zooms in twice", SDL_SCANCODE_LCTRL, 180, 1, 180, 2, 2, 0,
         false},
        {"Ctrl, towards the centre: zooms out", SDL_SCANCODE_LCTRL, 180, 1, 180, 0.75, 0.75, 0,
         false},
        {"Ctrl, circling the centre: turns", SDL_SCANCODE_RCTRL, 180, 1, 210, 1, 1, 30, false},
        {"Shift: both fingers follow: pans", SDL_SCANCODE_LSHIFT, 180, 1, 180, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopWindow w;
        w.ToBareTable400();  // a zoom in by two stays within the limit
        Game& g = w.G();
        const rt::View before = g.TableView;
        // 0.35 of the shorter side: the mirror centre lies that far from the mouse.
        const double reach = 0.35 * std::min(DesktopWindow::W, DesktopWindow::H);
        // The mouse goes down left of the middle; the second finger comes down towards the
        // middle, the mirror centre halfway between them.
        const int x0 = 150, y0 = 320;
        const double cx = x0 + reach, cy = y0;
        const auto spot = ScrGetViewPos(g, x0, y0);
        w.Key(c.modifier, true);
        w.Button(true, x0, y0);
        ASSERT_TRUE(g.P.Pointer(1).down) << "the second finger is down";
        int x = x0, y = y0;
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            if (c.pans) {
                x = x0 + static_cast<int>(std::lround(60 * t));
                y = y0 + static_cast<int>(std::lround(80 * t));
            } else {
                const double a = (c.a0 + (c.a1 - c.a0) * t) * M_PI / 180;
                const double r = reach * (c.r0 + (c.r1 - c.r0) * t);
                x = static_cast<int>(std::lround(cx + r * std::cos(a)));
                y = static_cast<int>(std::lround(cy - r * std::sin(a)));
            }
            w.Motion(x, y);
        }
        EXPECT_EQ(g.TableView.w, before.w) << "the view waits for the release";
        w.Button(false, x, y);
        w.Key(c.modifier, false);
        w.Frames(2);
        // Whole pixels of the mouse: a zoom and a turn within a pixel's worth.
        EXPECT_NEAR(before.w / g.TableView.w, c.zoom, 0.03);
        EXPECT_NEAR(ScrAngleDiff(before.angle, g.TableView.angle), c.turn, 1.5);
        if (c.pans) {
            // The table spot under the mouse's press followed the mouse.
            const auto now = ScrGetWinPos(g, spot[0], spot[1]);
            EXPECT_NEAR(now[0], x, 1);
            EXPECT_NEAR(now[1], y, 1);
        } else {
            // The zoom and the turn are about the window's centre: the table spot shown
            // there stays.
            const double mx = g.WinW / 2.0, my = g.WinH / 2.0;
            const auto now = ScrGetViewPos(g, mx, my);
            EXPECT_NEAR(now[0], before.CentreX(), 1);
            EXPECT_NEAR(now[1], before.CentreY(), 1);
        }
    }
}

TEST(DesktopTwoFinger, AHundredPixelsOfMouseZoomOrTurnByAnAimableAmount) {
    struct Case {
        const char* what;
        int dx, dy;  // the mouse's move from where it went down
        double minZoom, maxZoom, maxTurn;
    };
    // The mouse goes down left of the middle of a 360 x 640 window, so the mirror centre lies
    // to its right: left is away from the centre, up circles it.
    const Case cases[] = {
        {"100 px away from the centre zooms in less than twice", -100, 0, 1.2, 2.0, 1},
        {"100 px around the centre turns less than 50 degrees", 0, -100, 0.9, 1.3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopWindow w;
        w.ToBareTable400();
        Game& g = w.G();
        const rt::View before = g.TableView;
        const int x0 = 150, y0 = 320;
        w.Key(SDL_SCANCODE_LCTRL, true);
        w.Button(true, x0, y0);
        for (int i = 1; i <= 5; ++i) w.Motion(x0 + c.dx * i / 5, y0 + c.dy * i / 5);
        w.Button(false, x0 + c.dx, y0 + c.dy);
        w.Key(SDL_SCANCODE_LCTRL, false);
        w.Frames(2);
        const double zoom = before.w / g.TableView.w;
        EXPECT_GT(zoom, c.minZoom);
        EXPECT_LT(zoom, c.maxZoom);
        const double turn = std::abs(ScrAngleDiff(before.angle, g.TableView.angle));
        EXPECT_LT(turn, c.maxTurn);
        if (c.dy != 0) {
            EXPECT_GT(turn, 10) << "the circling turns the view";
        }
    }
}

TEST(DesktopTwoFinger, TheWheelZoomsAboutTheMouseWithinThePinchLimits) {
    struct Case {
        const char* what;
        int notches, times;
        double zoom;  // the view's change of scale; 0: held at a limit (below)
    };
    const Case cases[] = {
        {"one notch away zooms in by a tenth", 1, 1, 1.1},
        {"three notches back zoom out", -3, 1, 1 / (1.1 * 1.1 * 1.1)},
        {"many notches in stop at the closest zoom", 1, 40, 0},
        {"many notches out stop at the widest view", -1, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopWindow w;
        w.ToBareTable400();
        Game& g = w.G();
        const rt::View before = g.TableView;
        const int mx = 90, my = 200;
        w.Motion(mx, my);
        const auto spot = ScrGetViewPos(g, mx, my);
        for (int i = 0; i < c.times; ++i) w.Wheel(c.notches);
        w.Frames(1);
        const double side = std::min(g.TableView.w, g.TableView.h);
        if (c.zoom > 0) {
            EXPECT_NEAR(before.w / g.TableView.w, c.zoom, 1e-6);
            // The table point under the mouse stays under it.
            const auto now = ScrGetWinPos(g, spot[0], spot[1]);
            EXPECT_NEAR(now[0], mx, 0.5);
            EXPECT_NEAR(now[1], my, 0.5);
        } else if (c.notches > 0) {
            EXPECT_NEAR(side, MinViewSide, 1e-6);
        } else {
            EXPECT_NEAR(side, g.MaxTable + 2 * g.ViewExtra, 1e-6);
        }
        EXPECT_EQ(g.TableView.angle, before.angle);
    }
}

TEST(DesktopTwoFinger, TheIconsOfASelectedCardFollowItThroughAWheelZoom) {
    DesktopWindow w;
    w.ToBareTable400();
    Game& g = w.G();
    const rt::View v = g.TableView;
    ObjCard& card = g.Create<ObjCard>(v.CentreX(), v.CentreY());
    card.ImgNum = 3;
    const rt::InstId id = card.id;
    g.TableRedraw = true;
    w.Frames(1);
    const auto at = ScrGetWinPos(g, card.x, card.y);
    w.Button(true, static_cast<int>(at[0]), static_cast<int>(at[1]));
    w.Button(false, static_cast<int>(at[0]), static_cast<int>(at[1]));
    w.Frames(30);
    auto iconOffsets = [&] {
        const ObjCard* c = g.Find<ObjCard>(id);
        EXPECT_NE(c, nullptr);
        const auto p = ScrGetWinPos(g, c->x, c->y);
        std::vector<std::array<double, 2>> out;
        for (const ObjIconParent* i : g.All<ObjIconParent>())
            out.push_back({i->x - p[0], i->y - p[1]});
        return out;
    };
    const auto before = iconOffsets();
    ASSERT_FALSE(before.empty()) << "the selected card shows its icons";
    // The mouse far from the card: the zoom moves the card on the screen.
    w.Motion(30, 40);
    w.Wheel(3);
    w.Frames(30);
    const auto after = iconOffsets();
    ASSERT_EQ(after.size(), before.size());
    // The icons stand around the card, a little further out as it shows larger (a third
    // larger after three notches): never left where the card was.
    for (size_t i = 0; i < after.size(); ++i) {
        const double reach = 0.35 * std::hypot(before[i][0], before[i][1]) + 2;
        EXPECT_NEAR(after[i][0], before[i][0], reach) << "icon " << i << " stays beside its card";
        EXPECT_NEAR(after[i][1], before[i][1], reach) << "icon " << i;
    }
}

TEST(DesktopTwoFinger, TheWheelLeavesADragAlone) {
    DesktopWindow w;
    w.ToBareTable400();
    Game& g = w.G();
    const double before = g.TableView.w;
    w.Button(true, 100, 300);
    w.Wheel(3);
    w.Button(false, 100, 300);
    w.Frames(2);
    EXPECT_EQ(g.TableView.w, before);
}

TEST(DesktopWindowSize, FullScreenOnAndOffKeepsTheAppsSizeWithTheWindow) {
    DesktopWindow w;
    w.ToBareTable();
    Game& g = w.G();
    int dw = 0, dh = 0;
    {
        SDL_DisplayMode m{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &m), 0);
        dw = m.w;
        dh = m.h;
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.Key(SDL_SCANCODE_F11, true);
        w.Key(SDL_SCANCODE_F11, false);
        w.Frames(5);
        EXPECT_EQ(g.P.WindowW(), dw);
        EXPECT_EQ(g.P.WindowH(), dh);
        EXPECT_EQ(g.WinW, dw);
        EXPECT_EQ(g.WinH, dh);
        w.Key(SDL_SCANCODE_F11, true);
        w.Key(SDL_SCANCODE_F11, false);
        w.Frames(5);
        EXPECT_EQ(g.P.WindowW(), DesktopWindow::W) << "the window went back to its own size";
        EXPECT_EQ(g.P.WindowH(), DesktopWindow::H);
        EXPECT_EQ(g.WinW, DesktopWindow::W);
        EXPECT_EQ(g.WinH, DesktopWindow::H);
        // What is drawn fills the window: the frame read back has the window's size.
        std::vector<uint8_t> argb;
        int rw = 0, rh = 0;
        ASSERT_TRUE(g.P.Render().ReadScreen(argb, rw, rh));
        EXPECT_EQ(rw, DesktopWindow::W);
        EXPECT_EQ(rh, DesktopWindow::H);
    }
}

}  // namespace

#endif
