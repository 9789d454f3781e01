// The two cached images of a frame: what is drawn on the table layer and on the screen
// layer is kept, and moved by the gesture offsets, until something asks for a redraw (a
// turn, a resize, a return from the background).
//
// The pan and the carry are made by a finger, the zoom and the turn by two.

#include <gtest/gtest.h>

#include <cmath>

#include "game/View.h"
#include "input/Delete.h"
#include "net/Status.h"
#include "table/Cards.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr rt::Colour Red{220, 30, 30};

// A red square that counts how often it is drawn; on the screen layer it draws only while
// the screen-layer image is being redrawn, as every screen-layer object does.
struct ObjProbe : rt::Instance {
    bool onTable = false;
    int draws = 0;
    rt::Colour colour = Red;
    float fill = 1;  // the alpha of the square on the screen layer
    void DrawTable(Game& g) override {
        if (!onTable) return;
        ++draws;
        g.DrawSprite(g.SpriteIndex("SprCardFaceBg"), 4, x, y, 1, 1, 0, Red, 1);
    }
    void DrawScreen(Game& g) override {
        if (onTable || g.GuiDraw == 0) return;
        ++draws;
        g.P.Render().FillRect(static_cast<float>(x), static_cast<float>(y), 40, 40, colour, fill);
    }
};

bool IsRed(uint32_t argb) {
    const int r = (argb >> 16) & 255, gg = (argb >> 8) & 255, b = argb & 255;
    return r > 180 && gg < 80 && b < 80;
}

// Red as the small outer image shows it, blurred with its dark outline when stretched.
bool IsReddish(uint32_t argb) {
    const int r = (argb >> 16) & 255, gg = (argb >> 8) & 255, b = argb & 255;
    return r > 140 && gg < 70 && b < 70;
}

int Channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 255);
}

// Where a point at (dx, dy) from the window's centre shows when the cached images are
// turned by `degrees` (counter-clockwise on the screen) and scaled by `zoom` about it.
// With pan offsets (ox, oy) the whole is moved by them too.
std::array<int, 2> Turned(const Game& g, double sx, double sy, double degrees, double zoom,
                          double ox = 0, double oy = 0) {
    const double cx = g.WinW / 2.0, cy = g.WinH / 2.0;
    const double dx = (sx - cx) * zoom, dy = (sy - cy) * zoom;
    const double a = degrees * M_PI / 180;
    return {static_cast<int>(std::lround(cx + ox + dx * std::cos(a) + dy * std::sin(a))),
            static_cast<int>(std::lround(cy + oy - dx * std::sin(a) + dy * std::cos(a)))};
}

// A device at the table of a user who has seen the first-run panels, so that nothing but
// the probes lies over the table.
class Layers : public ::testing::Test {
  protected:
    static TestDeviceOptions Seen() {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 1}};
        return o;
    }
    Layers() : d(Seen()) { d.GoToTable(); }
    // The app goes to the background and comes back: both images are drawn again.
    void ComeBack() {
        d.P().PauseAndResume();
        d.Frames(2);
    }
    TestDevice d;
};

TEST_F(Layers, ScreenLayerImageIsKeptUntilSomethingAsksForARedraw) {
    ObjProbe& p = d.G().Create<ObjProbe>(100, 900);
    d.Frames(1);
    EXPECT_EQ(p.draws, 0);  // the kept image does not show it yet
    EXPECT_FALSE(IsRed(d.Pixel(120, 920)));
    ComeBack();
    EXPECT_EQ(p.draws, 1);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
    d.Frames(5);
    EXPECT_EQ(p.draws, 1);                  // not drawn again...
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));  // ...yet still shown
    EXPECT_EQ(d.G().GuiDraw, 0);

    p.x = 300;  // moved without asking: the screen still shows the old image
    d.Frames(1);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
    d.P().SetWindow(720, 1100);  // a desktop window made shorter redraws it
    d.Frames(1);
    EXPECT_EQ(p.draws, 2);
    EXPECT_FALSE(IsRed(d.Pixel(120, 920)));
    EXPECT_TRUE(IsRed(d.Pixel(320, 920)));
    d.Frames(5);
    EXPECT_EQ(p.draws, 2);  // and keeps it again at the new size
}

TEST_F(Layers, CarriedImageFollowsTheGestureOffsetsWithoutARedraw) {
    Game& g = d.G();
    ObjProbe& p = g.Create<ObjProbe>(100, 900);
    // A card in the upper half, well away from the probe, to be carried.
    ObjCard& card = g.Create<ObjCard>(g.TableView.CentreX(), g.TableView.y + g.TableView.h / 4);
    ComeBack();
    ObjGuiLayerEnd* end = g.First<ObjGuiLayerEnd>();
    ASSERT_NE(end, nullptr);
    const auto at = ScrGetWinPos(g, card.x, card.y);
    d.Press(static_cast<float>(at[0]), static_cast<float>(at[1]));
    d.Move(static_cast<float>(at[0]) + 30, static_cast<float>(at[1]));  // lifted: drawn once
    ASSERT_EQ(end->State, LayerCarrying);
    const int lifted = p.draws;
    // The finger carries it on: the screen-layer image follows the finger's offsets.
    d.MoveTo(static_cast<float>(at[0]) + 200, static_cast<float>(at[1]) - 100, 5);
    EXPECT_EQ(p.draws, lifted) << "not drawn again while carried";
    EXPECT_NEAR(g.ZoomX, 200, 1e-6);
    EXPECT_TRUE(IsRed(d.Pixel(320, 820)));
    EXPECT_FALSE(IsRed(d.Pixel(120, 920)));
    d.Release();  // idle: offsets no longer apply
    d.Frames(1);
    EXPECT_EQ(end->State, LayerAtRest);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
}

// The trash target slides in while the card is carried; neither the slide nor its end is
// on the table, so the table image rendered at the pick-up serves the whole carry. (A
// render of a full table costs a tenth of a second on a software renderer: a stall in the
// middle of a drag.)
TEST_F(Layers, ACarryPastTheTrashTargetsSlideInRendersTheTableOnlyAtThePickUp) {
    Game& g = d.G();
    ObjProbe& p = g.Create<ObjProbe>(g.TableView.CentreX(), g.TableView.y + 50);
    p.onTable = true;
    // Below the fresh pack, so that the finger passes over nothing that would light up.
    ObjCard& card = g.Create<ObjCard>(g.TableView.CentreX(), g.TableView.y + g.TableView.h * 3 / 4);
    ComeBack();
    const auto at = ScrGetWinPos(g, card.x, card.y);
    d.Press(static_cast<float>(at[0]), static_cast<float>(at[1]));
    d.Move(static_cast<float>(at[0]) + 30, static_cast<float>(at[1]));
    ASSERT_EQ(g.First<ObjGuiLayerEnd>()->State, LayerCarrying);
    ASSERT_EQ(g.Count<ObjDelete>(), 1);
    const int lifted = p.draws;
    // One second of carrying, a pixel a frame: the slide-in (0.4 s) begins and ends.
    for (int i = 0; i < Game::Frames(1); ++i)
        d.Move(static_cast<float>(at[0]) + 60 + (i % 2), static_cast<float>(at[1]));
    EXPECT_EQ(p.draws, lifted);
    d.Release();
}

TEST_F(Layers, TableImageIsRenderedOnlyOnRequestAndPannedByTheOffsets) {
    Game& g = d.G();
    ObjProbe& p = g.Create<ObjProbe>(g.TableView.CentreX(), g.TableView.CentreY());
    p.onTable = true;
    ComeBack();
    EXPECT_EQ(p.draws, 1);
    const auto c = ScrGetWinPos(g, p.x, p.y);
    const int cx = static_cast<int>(c[0]), cy = static_cast<int>(c[1]);
    // The card is 50 units wide, about 89 pixels here: 50 pixels right of it is floor.
    EXPECT_TRUE(IsRed(d.Pixel(cx, cy)));
    EXPECT_FALSE(IsRed(d.Pixel(cx + 60, cy)));
    d.Frames(3);
    EXPECT_EQ(p.draws, 1);
    EXPECT_FALSE(g.TableRedraw);

    ObjTable* table = g.First<ObjTable>();
    ASSERT_NE(table, nullptr);
    // A finger pans the table from a bare spot below the card: the press renders the
    // table and the outer image around it once, and then the cached image only moves by
    // the offsets.
    d.Press(static_cast<float>(cx), static_cast<float>(cy + 300));
    const int pressed = p.draws;
    d.MoveTo(static_cast<float>(cx + 80), static_cast<float>(cy + 300), 4);
    EXPECT_EQ(table->State, TableMoving);
    EXPECT_EQ(p.draws, pressed);
    EXPECT_TRUE(IsRed(d.Pixel(cx + 60, cy)));
    EXPECT_FALSE(IsRed(d.Pixel(cx - 60, cy)));
    // The release moves the view and renders the table once more, there.
    d.Release();
    d.Frames(1);
    EXPECT_EQ(p.draws, pressed + 1);
    EXPECT_TRUE(IsRed(d.Pixel(cx + 60, cy)));
    d.Frames(3);
    EXPECT_EQ(p.draws, pressed + 1);
    // A turn renders the table again, for the turned view: the card stays where the pan
    // put it, 80 pixels from the middle.
    d.Turn(0, 1280, 720);
    d.Frames(1);
    EXPECT_EQ(p.draws, pressed + 2);
    const auto turned = ScrGetWinPos(g, p.x, p.y);
    EXPECT_NEAR(std::hypot(turned[0] - 640, turned[1] - 360), 80, 1);
    EXPECT_TRUE(IsRed(d.Pixel(static_cast<int>(turned[0]), static_cast<int>(turned[1]))));
    EXPECT_FALSE(IsRed(d.Pixel(640, 360)));
    d.Frames(3);
    EXPECT_EQ(p.draws, pressed + 2);
}

TEST_F(Layers, ComingBackFromAPauseRedrawsBothImagesAndAClientAsksForTheTable) {
    Game& g = d.G();
    ObjProbe& onTable = g.Create<ObjProbe>(g.TableView.CentreX(), g.TableView.CentreY());
    onTable.onTable = true;
    ObjProbe& onScreen = g.Create<ObjProbe>(100, 900);
    d.P().SetWindow(720, 1200);  // a resize draws both
    d.Frames(3);
    ASSERT_EQ(onTable.draws, 1);
    ASSERT_EQ(onScreen.draws, 1);
    // A client of a host (set by hand: the host itself does not matter here).
    g.NetType = NetRole::Client;
    g.MapSettings.Set("MyName", "Ann");
    g.HostAddress = "127.0.0.1";
    g.HostPort = FreePortBlock();
    d.P().PauseAndResume();
    d.Frames(1);  // the controller sees the return and waits one frame
    EXPECT_EQ(onTable.draws, 1);
    d.Frames(1);
    EXPECT_EQ(onTable.draws, 2);
    EXPECT_EQ(onScreen.draws, 2);
    // It asks its host to take it back, and waits for the answer.
    EXPECT_EQ(g.ServerWait, NetWait::HostAccept);
    EXPECT_TRUE(g.First<ObjOnline>());
}

TEST_F(Layers, OuterViewFillsInAroundTheTableImageWhileZoomingOut) {
    Game& g = d.G();
    // A card on the table, left of what the view shows.
    ObjProbe& p = g.Create<ObjProbe>(g.TableView.x - 130, g.TableView.CentreY());
    p.onTable = true;
    // A finger resting on the table starts a pan, which renders the outer image too.
    d.Press(100, 300);  // a bare spot, beside the fresh pack
    ASSERT_EQ(g.MouseSelect, g.First<ObjTable>()->id);
    EXPECT_EQ(p.draws, 2);  // into the table image and into the outer image
    EXPECT_TRUE(d.P().Render().SurfaceExists(g.SurfOuter));
    int w = 0, h = 0;
    d.P().Render().TextureSize(g.SurfOuter, w, h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    EXPECT_FALSE(g.OuterEnabled);  // one render per request

    // A second finger pinches in: the table image shrinks to the middle and the outer image
    // fills in the rest.
    d.Press(300, 300, 1);
    ObjTable* table = g.First<ObjTable>();
    const int pinched = p.draws;
    d.Move(150, 300, 0);
    d.Move(250, 300, 1);
    ASSERT_EQ(table->State, TableMoving);
    ASSERT_LT(g.ZoomScale, 0.7);
    const auto at = ScrGetWinPos(g, p.x, p.y);
    const auto s = Turned(g, at[0], at[1], g.ZoomAngle, g.ZoomScale, g.ZoomX, g.ZoomY);
    EXPECT_TRUE(IsRed(d.Pixel(s[0], s[1])));
    EXPECT_FALSE(IsRed(d.Pixel(static_cast<int>(at[0]) + 130, static_cast<int>(at[1]))))
        << "not where the unzoomed view shows it";
    EXPECT_EQ(p.draws, pinched);  // nothing rendered again while zooming
    d.Release(1);
    d.Release(0);
    EXPECT_EQ(table->State, TableAtRest);
    EXPECT_TRUE(IsRed(d.Pixel(s[0], s[1]))) << "the released view shows it there too";
}

// While two fingers turn the table, the outer image turns with the table image, the same
// way, in every orientation of the device: a card beyond the view's edge shows where the
// turned table puts it, and never mirrored to the other side.
TEST_F(Layers, OuterImageTurnsWithTheTableImage) {
    Game& g = d.G();
    struct Case {
        const char* what;
        int orientation, w, h;
        double gesture;  // the two-finger turn, degrees
        double ox, oy;   // and the pan the fingers make meanwhile, pixels
    };
    const Case cases[] = {
        {"portrait, turned left", 1, 720, 1280, 30, 0, 0},
        {"portrait, turned right while panning", 1, 720, 1280, -25, 60, -40},
        {"landscape, turned left", 0, 1280, 720, 30, 0, 0},
        {"landscape, turned left while panning", 0, 1280, 720, 20, -50, 30},
        {"flipped landscape, turned right", 2, 1280, 720, -40, 0, 0},
    };
    ObjProbe& inside = g.Create<ObjProbe>(0, 0);
    ObjProbe& outside = g.Create<ObjProbe>(0, 0);
    inside.onTable = outside.onTable = true;
    ObjTable* table = g.First<ObjTable>();
    ASSERT_NE(table, nullptr);
    for (const Case& c : cases) {
        d.Turn(c.orientation, c.w, c.h);
        d.Frames(1);
        ASSERT_EQ(g.Orient, c.orientation) << c.what;
        // Close enough that a pinch to half stays within the zoom limits, and beside the
        // fresh pack, so that the fingers find the bare table.
        d.ViewTable(g.TableW / 2 + 300, g.TableH / 2, 500);
        // One card a quarter of the window in from the left edge, one beyond that edge.
        const auto in = ScrGetViewPos(g, c.w * 0.25, c.h * 0.5);
        const auto out = ScrGetViewPos(g, -0.3 * c.w, c.h * 0.5);
        inside.x = in[0];
        inside.y = in[1];
        outside.x = out[0];
        outside.y = out[1];
        d.Frames(1);
        // Two fingers turn, pinch in to half and move.
        const float mx = c.w * 0.5f, my = c.h * 0.75f;
        d.TwoFingersDown(mx, my, 200, 0);
        d.TwoFingersTo(mx + static_cast<float>(c.ox), my + static_cast<float>(c.oy), 100,
                       c.gesture);
        ASSERT_EQ(table->State, TableMoving) << c.what;
        EXPECT_NEAR(g.ZoomAngle, c.gesture, 1e-3) << c.what;
        EXPECT_NEAR(g.ZoomScale, 0.5, 1e-6) << c.what;
        for (const ObjProbe* p : {&inside, &outside}) {
            const auto at = ScrGetWinPos(g, p->x, p->y);
            const auto want = Turned(g, at[0], at[1], g.ZoomAngle, 0.5, g.ZoomX, g.ZoomY);
            const auto mirrored = Turned(g, at[0], at[1], -g.ZoomAngle, 0.5, g.ZoomX, g.ZoomY);
            const char* which = p == &inside ? "inside the view" : "beyond its edge";
            EXPECT_TRUE(IsReddish(d.Pixel(want[0], want[1]))) << c.what << ", " << which;
            EXPECT_FALSE(IsReddish(d.Pixel(mirrored[0], mirrored[1]))) << c.what << ", " << which;
        }
        d.Release(1);
        d.Release(0);
    }
}

// A desktop window made shorter or taller looks as a window started at that size does (the
// same width keeps the same zoom), and once redrawn it keeps its images again until
// something else changes.
TEST(Resize, ResizedWindowLooksLikeOneStartedAtThatSize) {
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice resized(o);
    resized.GoToTable();
    ObjProbe& probe = resized.G().Create<ObjProbe>(0, 0);
    probe.onTable = true;
    probe.visible = false;  // counts nothing; kept only to see when the table is rendered
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{720, 1000}, Case{720, 1180}, Case{720, 1280}}) {
        resized.P().SetWindow(c.w, c.h);
        resized.Frames(2);
        TestDeviceOptions fresh = o;
        fresh.w = c.w;
        fresh.h = c.h;
        TestDevice started(fresh);
        started.GoToTable();
        // The fresh pack lies where each table's view was centred when it was laid out: only
        // the view is compared here.
        for (TestDevice* t : {&resized, &started}) {
            for (ObjCardDeckParent* c : t->G().All<ObjCardDeckParent>()) t->G().Destroy(*c);
            t->G().TableRedraw = true;
            t->Frames(1);
        }
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        ASSERT_EQ(resized.G().WinW, c.w) << at;
        for (int y = 5; y < c.h; y += 97)
            for (int x = 3; x < c.w; x += 89) {
                const uint32_t a = resized.Pixel(x, y), b = started.Pixel(x, y);
                const int diff = std::abs(Channel(a, 16) - Channel(b, 16)) +
                                 std::abs(Channel(a, 8) - Channel(b, 8)) +
                                 std::abs(Channel(a, 0) - Channel(b, 0));
                EXPECT_LE(diff, 2) << at << " at " << x << "," << y;
            }
        // Idle frames after the resize render nothing again.
        probe.visible = true;
        probe.draws = 0;
        resized.Frames(5);
        EXPECT_EQ(probe.draws, 0) << at;
        probe.visible = false;
    }
}

// A point of the window maps to the table point drawn under it, in every orientation: what
// a finger touches is what it sees.
TEST_F(Layers, TablePointUnderAWindowPointIsTheOneDrawnThere) {
    Game& g = d.G();
    ObjProbe& p = g.Create<ObjProbe>(0, 0);
    p.onTable = true;
    struct Case {
        int orientation, w, h;
    };
    for (const Case c :
         {Case{1, 720, 1280}, Case{0, 1280, 720}, Case{3, 720, 1280}, Case{2, 1280, 720}}) {
        d.Turn(c.orientation, c.w, c.h);
        d.Frames(1);
        for (const auto& [fx, fy] : {std::pair{0.2, 0.3}, {0.7, 0.8}, {0.5, 0.5}}) {
            const float x = static_cast<float>(fx * c.w), y = static_cast<float>(fy * c.h);
            const auto t = ScrGetViewPos(g, x, y);
            p.x = t[0];
            p.y = t[1];
            ComeBack();
            EXPECT_TRUE(IsRed(d.Pixel(static_cast<int>(x), static_cast<int>(y))))
                << "orientation " << c.orientation << " at " << x << "," << y;
            const auto back = ScrGetWinPos(g, t[0], t[1]);
            EXPECT_NEAR(back[0], x, 1e-6);
            EXPECT_NEAR(back[1], y, 1e-6);
        }
    }
}

// Without the premultiplied blend (as on this software renderer) the screen-layer image is
// composed twice with straight alpha: opaque colours show as they are, and a
// three-quarter white shows close to a true three-quarter blend over the table.
TEST_F(Layers, ScreenLayerColoursShowAtTheirStrengthWithoutPremultipliedBlending) {
    Game& g = d.G();
    d.Frames(1);
    const uint32_t floor = d.Pixel(370, 650);
    ObjProbe& opaque = g.Create<ObjProbe>(100, 300);
    ObjProbe& white = g.Create<ObjProbe>(350, 630);
    white.colour = rt::White;
    white.fill = 0.75f;
    ComeBack();
    const uint32_t o = d.Pixel(120, 320);
    EXPECT_NEAR(Channel(o, 16), Red.r, 3);
    EXPECT_NEAR(Channel(o, 8), Red.g, 3);
    EXPECT_NEAR(Channel(o, 0), Red.b, 3);
    const uint32_t w = d.Pixel(370, 650);
    for (int shift : {16, 8, 0}) {
        const double want = 255 * 0.75 + Channel(floor, shift) * 0.25;
        // Composed twice it comes within 39 of that here; a single pass falls 48 short.
        EXPECT_NEAR(Channel(w, shift), want, 43)
            << "channel at bit " << shift << " (shader " << g.Shader << ")";
    }
    (void)opaque;
}

}  // namespace
