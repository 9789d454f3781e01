// Two fingers on the table pinch, turn and move the view; two fingers on carried cards turn
// them as a group. Everything here is done with fingers through the harness.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/View.h"
#include "input/Delete.h"
#include "input/TwoFinger.h"
#include "table/Cards.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"
#include "ui/Popup.h"

namespace {

class TwoFinger : public ::testing::Test {
  protected:
    TwoFinger() { d.GoToEmptyTable(); }
    Game& g() { return d.G(); }
    double Diagonal() { return g().MaxTable + 2 * g().ViewExtra; }
    double ShorterSide() { return std::min(g().TableView.w, g().TableView.h); }
    ObjCard& Card(double x, double y, int num, double angle = 0) {
        ObjCard& c = g().Create<ObjCard>(x, y);
        c.ImgNum = num;
        c.angle = angle;
        g().TableRedraw = true;
        return c;
    }
    // The window's centre, where the fingers gather unless a test says otherwise.
    float Mx() { return g().WinW / 2.0f; }
    float My() { return g().WinH / 2.0f; }
    TestDevice d;
};

TEST_F(TwoFinger, PinchZoomsByTheSpreadWithinTheLimits) {
    struct Case {
        const char* what;
        double viewW;  // the view's width before, table units (the window is portrait)
        float r0, r1;  // the fingers' distance from their midpoint, before and after
        double wantW;  // 0: the table's diagonal
    };
    const Case cases[] = {
        {"spread four times: four times closer", 800, 60, 240, 200},
        {"spread four times near the limit: stops at 150 units", 400, 60, 240, 150},
        {"spread from the limit: stays", 150, 60, 120, 150},
        {"pinched to a quarter: stops at the table's diagonal", 800, 240, 60, 0},
        {"pinched to a half: twice as far", 400, 200, 100, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.ViewTable(g().TableW / 2, g().TableH / 2, c.viewW);
        d.Frames(1);
        const double want = c.wantW > 0 ? c.wantW : Diagonal();
        d.TwoFingersDown(Mx(), My(), c.r0, 0);
        d.TwoFingersTo(Mx(), My(), c.r1, 0);
        // While the fingers are down the view stays; the cached image is scaled.
        EXPECT_NEAR(g().TableView.w, c.viewW, 1e-9);
        EXPECT_NEAR(g().ZoomScale, c.viewW / want, 1e-6);
        EXPECT_EQ(g().First<ObjTable>()->State, TableMoving);
        d.Release(1);
        d.Release(0);
        EXPECT_NEAR(g().TableView.w, want, 1e-6);
        EXPECT_NEAR(g().TableView.h / g().TableView.w, 1280.0 / 720.0, 1e-9)
            << "the window's aspect is kept";
        EXPECT_GE(ShorterSide(), MinViewSide - 1e-9);
        EXPECT_LE(ShorterSide(), Diagonal() + 1e-9);
        EXPECT_EQ(g().ZoomScale, 1);
        EXPECT_EQ(g().First<ObjTable>()->State, TableAtRest);
    }
}

// The table point under the fingers' midpoint stays under it while they turn: a turn about
// the window's centre turns the view about the table point shown there.
TEST_F(TwoFinger, TurnTurnsTheViewByTheFingersAngleUnsnapped) {
    for (const double turn : {30.0, 37.0, -22.0}) {
        SCOPED_TRACE(turn);
        d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
        g().TableView.angle = 0;
        d.Frames(1);
        const auto centre = ScrGetViewPos(g(), Mx(), My());
        d.TwoFingersDown(Mx(), My(), 150, 10);
        d.TwoFingersTo(Mx(), My(), 150, 10 + turn);
        EXPECT_NEAR(g().ZoomAngle, turn, 1e-3);
        EXPECT_NEAR(g().TableView.angle, 0, 1e-9) << "the view waits for the release";
        d.Release(1);
        d.Release(0);
        EXPECT_NEAR(g().TableView.angle, turn, 1e-3);
        EXPECT_NEAR(g().TableView.w, 600, 1e-3) << "a turn alone does not zoom";
        const auto after = ScrGetViewPos(g(), Mx(), My());
        EXPECT_NEAR(after[0], centre[0], 1e-3);
        EXPECT_NEAR(after[1], centre[1], 1e-3);
    }
}

// Two fingers that move together pan: the table spot under them follows them, except that
// the table point under the screen centre stays on the table.
TEST_F(TwoFinger, FingersMovingTogetherPanWithinTheTable) {
    d.ViewTable(g().TableW / 2, g().TableH / 2, 400);
    d.Frames(1);
    const auto spot = ScrGetViewPos(g(), Mx(), My());
    d.TwoFingersDown(Mx(), My(), 100, 0);
    d.TwoFingersTo(Mx() - 100, My() + 50, 100, 0);
    d.Release(1);
    d.Release(0);
    const auto now = d.OnScreen(spot[0], spot[1]);
    EXPECT_NEAR(now[0], Mx() - 100, 1e-2);
    EXPECT_NEAR(now[1], My() + 50, 1e-2);

    // Dragged far beyond the table's corner: the centre stops on the corner, and while the
    // fingers are down the cached image already stops where the released view will be.
    const auto corner = d.OnScreen(0, 0);
    d.TwoFingersDown(Mx(), My(), 100, 0);
    d.TwoFingersTo(Mx() + 3000, My() + 3000, 100, 0, 20);
    const double shownX = corner[0] + g().ZoomX, shownY = corner[1] + g().ZoomY;
    d.Release(1);
    d.Release(0);
    EXPECT_NEAR(g().TableView.CentreX(), 0, 1e-6);
    EXPECT_NEAR(g().TableView.CentreY(), 0, 1e-6);
    const auto released = d.OnScreen(0, 0);
    EXPECT_NEAR(shownX, released[0], 1e-2);
    EXPECT_NEAR(shownY, released[1], 1e-2);
}

// Whichever finger lifts first, the pinch is applied at once, and the finger left down
// moving about afterwards pans nothing.
TEST_F(TwoFinger, LiftingEitherFingerAppliesThePinchAndTheOtherDoesNotPan) {
    for (const int first : {1, 0}) {
        SCOPED_TRACE(first == 1 ? "second finger lifted first" : "first finger lifted first");
        d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
        d.Frames(1);
        d.TwoFingersDown(Mx(), My(), 100, 0);
        d.TwoFingersTo(Mx(), My(), 200, 0);
        d.Release(first);
        const rt::View applied = g().TableView;
        EXPECT_NEAR(applied.w, 300, 1e-6) << "applied as soon as one finger lifts";
        EXPECT_EQ(g().MouseSelect, rt::None);
        d.MoveTo(Mx() + 150, My() - 200, 10, 1 - first);
        d.Frames(3);
        EXPECT_EQ(g().ZoomX, 0);
        EXPECT_EQ(g().ZoomY, 0);
        d.Release(1 - first);
        EXPECT_NEAR(g().TableView.x, applied.x, 1e-9);
        EXPECT_NEAR(g().TableView.y, applied.y, 1e-9);
        EXPECT_NEAR(g().TableView.w, applied.w, 1e-9);
    }
}

// Held still on the table for half a second, two fingers apply the zoom so far and from
// then on turn the selected cards; released, the cards lie where they were turned to, on
// the five-degree grid.
TEST_F(TwoFinger, StillHoldLiftsTheSelectionAndTurnsIt) {
    // Fingers seldom land in the same frame: the second one may follow the first.
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "both fingers at once" : "the second finger a frame later");
        TestDevice d;
        d.GoToEmptyTable();
        Game& g = d.G();
        d.ViewTable(g.TableW / 2, g.TableH / 2, 600);
        const double cx = g.TableW / 2, cy = g.TableH / 2;
        const float mx = g.WinW / 2.0f, my = g.WinH / 2.0f;
        auto card = [&](double x, double y, int num) -> ObjCard& {
            ObjCard& c = g.Create<ObjCard>(x, y);
            c.ImgNum = num;
            return c;
        };
        ObjCard& a = card(cx - 150, cy - 200, 1);
        ObjCard& b = card(cx, cy - 200, 2);
        ObjCard& c = card(cx + 150, cy - 200, 3);
        ObjCard& other = card(cx, cy + 380, 4);
        g.TableRedraw = true;
        d.Frames(1);
        for (ObjCard* k : {&a, &b, &c}) d.TapTable(k->x, k->y);
        for (ObjCard* k : {&a, &b, &c}) ASSERT_EQ(k->State, CardState::Selected);

        // A spread in one move (zoom 1.2), then still.
        if (!together) d.Press(mx + 100, my + 200);
        d.TwoFingersDown(mx, my + 200, 100, 0);
        for (ObjCard* k : {&a, &b, &c}) ASSERT_EQ(k->State, CardState::Selected);
        d.TwoFingersTo(mx, my + 200, 120, 0, 1);
        d.Frames(Game::Frames(StillTwoFingerSeconds) - 1);
        EXPECT_EQ(a.State, CardState::Selected) << "not yet half a second";
        d.Frames(1);
        EXPECT_NEAR(g.TableView.w, 500, 1e-3) << "the zoom so far is applied";
        for (ObjCard* k : {&a, &b, &c}) EXPECT_EQ(k->State, CardState::Carried);
        EXPECT_EQ(other.State, CardState::Idle) << "what is not selected stays";
        EXPECT_EQ(g.First<ObjGuiLayerEnd>()->State, 2);

        // Where the middle card shows now (carried things live in window pixels); the turn
        // takes the group about the window's centre, the fingers' midpoint staying put.
        const std::array<double, 2> mid{b.x, b.y};
        const double turn = 37;
        d.TwoFingersTo(mx, my + 200, 120, turn);
        d.Release(1);
        d.Release(0);
        for (ObjCard* k : {&a, &b, &c}) {
            EXPECT_EQ(k->State, CardState::Idle);
            EXPECT_EQ(std::fmod(k->angle, 5.0), 0) << k->angle;
            EXPECT_NEAR(k->angle, 35, 1e-9) << "37 degrees lands on 35";
        }
        const double r = turn * M_PI / 180;
        const double vx = mid[0] - mx, vy = mid[1] - my;
        const auto now = d.OnScreen(b.x, b.y);
        EXPECT_NEAR(now[0], mx + vx * std::cos(r) + vy * std::sin(r), 1.5);
        EXPECT_NEAR(now[1], my + vy * std::cos(r) - vx * std::sin(r), 1.5);
        // The three still lie in a row, turned with it.
        const double row = std::atan2(-(c.y - a.y), c.x - a.x) * 180 / M_PI;
        EXPECT_NEAR(row, turn, 0.5);
    }
}

// Lifted by a still hold, the carried cards go with the fingers' midpoint as it moves, on
// both axes and in its direction, as well as turning with the fingers.
TEST_F(TwoFinger, TheLiftedSelectionFollowsTheFingersMidpoint) {
    d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
    const double cx = g().TableW / 2, cy = g().TableH / 2;
    ObjCard& a = Card(cx - 120, cy - 200, 1);
    ObjCard& b = Card(cx + 60, cy - 150, 2);
    d.Frames(1);
    d.TapTable(a.x, a.y);
    d.TapTable(b.x, b.y);
    d.TwoFingersDown(Mx(), My() + 200, 100, 0);
    d.Frames(Game::Frames(StillTwoFingerSeconds) + 1);
    ASSERT_EQ(a.State, CardState::Carried);
    const std::array<double, 2> wasA{a.x, a.y}, wasB{b.x, b.y};

    const float dx = 90, dy = -60;
    d.TwoFingersTo(Mx() + dx, My() + 200 + dy, 100, 0);
    d.Release(1);
    d.Release(0);
    ASSERT_EQ(a.State, CardState::Idle);
    const auto nowA = d.OnScreen(a.x, a.y), nowB = d.OnScreen(b.x, b.y);
    EXPECT_NEAR(nowA[0], wasA[0] + dx, 1.5);
    EXPECT_NEAR(nowA[1], wasA[1] + dy, 1.5);
    EXPECT_NEAR(nowB[0], wasB[0] + dx, 1.5);
    EXPECT_NEAR(nowB[1], wasB[1] + dy, 1.5);
}

// A finger that panned the table first: the pan is kept when the second finger comes.
TEST_F(TwoFinger, SecondFingerAfterAPanKeepsThePan) {
    d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
    d.Frames(1);
    const auto spot = ScrGetViewPos(g(), Mx() + 100, My());
    d.Press(Mx() + 100, My());
    d.MoveTo(Mx() + 160, My() + 40, 6);
    d.SecondFingerDown(Mx() - 100, My() + 40);
    const auto now = d.OnScreen(spot[0], spot[1]);
    EXPECT_NEAR(now[0], Mx() + 160, 1e-2) << "the pan so far is applied";
    EXPECT_NEAR(now[1], My() + 40, 1e-2);
    EXPECT_EQ(g().First<ObjTable>()->State, 6) << "and a pinch begins";
    d.Release(1);
    d.Release(0);
}

TEST_F(TwoFinger, StillHoldWithNothingSelectedTurnsNothingAndKeepsTheTable) {
    ObjCard& lying = Card(g().TableW / 2, g().TableH / 2 - 200, 7, 20);
    d.Frames(1);
    const double x = lying.x, y = lying.y;
    d.TwoFingersDown(Mx(), My(), 100, 0);
    d.Hold(StillTwoFingerSeconds + 0.1);
    EXPECT_EQ(lying.State, CardState::Idle);
    d.TwoFingersTo(Mx() + 80, My(), 100, 40);
    EXPECT_EQ(lying.State, CardState::Idle) << "nothing is carried";
    d.Release(1);
    d.Release(0);
    EXPECT_EQ(lying.x, x);
    EXPECT_EQ(lying.y, y);
    EXPECT_EQ(lying.angle, 20);
}

TEST_F(TwoFinger, StillHoldOnAnEmptyTableStartsANewPinch) {
    d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
    d.Frames(1);
    d.TwoFingersDown(Mx(), My(), 100, 0);
    d.TwoFingersTo(Mx(), My(), 150, 0, 4);
    d.Hold(StillTwoFingerSeconds + 0.1);
    EXPECT_NEAR(g().TableView.w, 400, 1e-3) << "the first pinch is applied";
    EXPECT_EQ(g().MouseSelect, g().First<ObjTable>()->id) << "and a new one goes on";
    d.TwoFingersTo(Mx(), My(), 300, 0);
    d.Release(1);
    d.Release(0);
    EXPECT_NEAR(g().TableView.w, 200, 1e-3);
}

// The still hold as a player meets it: two fingers resting on the table tremble a little; half
// a second within the stillness limit (less than 5 px of shift and 2 degrees of turn a frame)
// lifts the selection, 0.4 s does not, and fingers that move just beyond the limit never do.
TEST(TwoFingerStillHold, HalfASecondOfTremblingWithinTheLimitLiftsTheSelection) {
    struct Case {
        const char* what;
        float shift;  // px the fingers' midpoint moves every frame, back and forth
        double turn;  // degrees the fingers' line turns every frame, back and forth
        int frames;   // how long they are held
        bool lifts;
    };
    const Case cases[] = {
        {"0.5 s trembling 4 px", 4, 0, 31, true},
        {"0.4 s trembling 4 px", 4, 0, 24, false},
        {"0.5 s turning 1.5 degrees to and fro", 0, 1.5, 31, true},
        {"1 s moving 6 px a frame", 6, 0, 60, false},
        {"1 s turning 2.5 degrees to and fro", 0, 2.5, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice d;
        d.GoToEmptyTable();
        Game& g = d.G();
        d.ViewTable(g.TableW / 2, g.TableH / 2, 600);
        ObjCard& card = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2 - 200);
        card.ImgNum = 5;
        const rt::InstId id = card.id;
        g.TableRedraw = true;
        d.Frames(1);
        d.TapTable(card.x, card.y);
        ASSERT_EQ(g.Find<ObjCard>(id)->State, CardState::Selected);
        const float mx = g.WinW / 2.0f, my = g.WinH / 2.0f + 200;
        d.TwoFingersDown(mx, my, 100, 0);
        for (int f = 0; f < c.frames; ++f) {
            const bool out = f % 2 == 0;
            d.TwoFingersTo(mx + (out ? c.shift : 0), my, 100, out ? c.turn : 0, 1);
        }
        const ObjCard* k = g.Find<ObjCard>(id);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->State, c.lifts ? CardState::Carried : CardState::Selected);
        d.Release(1);
        d.Release(0);
    }
}

// A second finger put down while one finger drags a card turns the card; the trash target
// cannot be chosen by the turn, whether the first finger lay on it before or comes to it.
TEST_F(TwoFinger, SecondFingerDuringADragTurnsTheCardAndNeverDeletes) {
    struct Case {
        const char* what;
        bool firstOnTrash;  // the drag went onto the trash target before the second finger
    };
    for (const Case c : {Case{"turned onto the trash target", false},
                         Case{"second finger while over the trash target", true}}) {
        SCOPED_TRACE(c.what);
        // The card and the trash target are looked up again after every frame that may
        // free them.
        const rt::InstId cardId = Card(g().TableW / 2, g().TableH / 2, 9).id;
        auto card = [&] { return g().Find<ObjCard>(cardId); };
        d.Frames(1);
        const auto at = d.OnScreen(card()->x, card()->y);
        d.Press(at[0], at[1]);
        d.MoveTo(at[0] + 60, at[1] + 60, 4);
        ASSERT_NE(card(), nullptr);
        ASSERT_EQ(card()->State, CardState::Carried);
        ObjDelete* trash = g().First<ObjDelete>();
        ASSERT_NE(trash, nullptr);
        const float tx = static_cast<float>(trash->x), ty = static_cast<float>(trash->y);
        if (c.firstOnTrash) {
            d.MoveTo(tx, ty, 6);
            ASSERT_NE(g().First<ObjDelete>(), nullptr);
            ASSERT_EQ(g().First<ObjDelete>()->blend, g().SelectCol);
        }
        const auto p0 = g().P.Pointer(0);
        // The second finger 200 px to the left of the first; the pair then turns by 30
        // degrees about its midpoint.
        d.SecondFingerDown(p0.x - 200, p0.y);
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(card()->State, CardState::Carried) << "still carried";
        if (const ObjDelete* t = g().First<ObjDelete>()) {
            EXPECT_NE(t->blend, g().SelectCol) << "the trash target is let go";
        }
        const float cx = p0.x - 100, cy = p0.y;
        d.TwoFingersDown(cx, cy, 100, 0);
        d.TwoFingersTo(c.firstOnTrash ? cx : tx - 100, c.firstOnTrash ? cy : ty, 100, 30);
        EXPECT_NEAR(g().ZoomAngle, 30, 1e-3);
        ASSERT_NE(card(), nullptr);
        EXPECT_NEAR(card()->angle, 30, 1e-3) << "the card turns with the fingers";
        d.Release(0);
        d.Release(1);
        d.Frames(2);
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(g().Count<ObjQuestion>(), 0) << "no delete question";
        EXPECT_EQ(g().Count<ObjDelete>(), 0);
        EXPECT_EQ(card()->State, CardState::Idle);
        EXPECT_EQ(card()->angle, 30);
        g().Destroy(*card());
        d.Frames(1);
    }
}

// A card pressed, and a second finger before the first one moved: the whole selection is
// lifted at once and turns with the fingers.
TEST_F(TwoFinger, SecondFingerOnAPressedCardLiftsTheSelection) {
    const double cx = g().TableW / 2, cy = g().TableH / 2;
    ObjCard& chosen = Card(cx - 150, cy, 11);
    ObjCard& pressed = Card(cx + 150, cy, 12);
    ObjCard& other = Card(cx, cy + 300, 13);
    d.Frames(1);
    d.TapTable(chosen.x, chosen.y);
    const auto at = d.OnScreen(pressed.x, pressed.y);
    d.Press(at[0], at[1]);
    ASSERT_EQ(pressed.State, CardState::Pressed);
    d.SecondFingerDown(at[0] - 300, at[1]);
    EXPECT_EQ(chosen.State, CardState::Carried);
    EXPECT_EQ(pressed.State, CardState::Carried);
    EXPECT_EQ(other.State, CardState::Idle);
    EXPECT_EQ(g().First<ObjGuiLayerEnd>()->State, 2);
    d.Release(1);
    d.Release(0);
    EXPECT_EQ(chosen.State, CardState::Idle);
    EXPECT_EQ(pressed.State, CardState::Idle);
    EXPECT_NEAR(chosen.x, cx - 150, 1e-3) << "put down where they were";
    EXPECT_NEAR(pressed.x, cx + 150, 1e-3);
}

// Both fingers coming down in one frame on a card press it and lift it.
TEST_F(TwoFinger, BothFingersAtOnceOnACardLiftIt) {
    ObjCard& card = Card(g().TableW / 2, g().TableH / 2, 20);
    d.Frames(1);
    const auto at = d.OnScreen(card.x, card.y);
    d.TwoFingersDown(at[0] + 100, at[1], 100, 180);  // the first finger on the card
    EXPECT_EQ(card.State, CardState::Carried);
    d.TwoFingersTo(at[0] + 100, at[1], 100, 180 + 45);
    d.Release(1);
    d.Release(0);
    EXPECT_EQ(card.angle, 45);
}

}  // namespace

namespace {

// ---- what the screen shows while two fingers move the table ----

constexpr rt::Colour Red{220, 30, 30};

// A red mark lying on the table, twice a card's size.
struct ObjMark : rt::Instance {
    int draws = 0;
    void DrawTable(Game& g) override {
        ++draws;
        g.DrawSprite(g.SpriteIndex("SprCardFaceBg"), 4, x, y, 2, 2, 0, Red, 1);
    }
};

// Red, or red as the small outer image shows it (blurred with its dark outline).
bool IsReddish(uint32_t argb) {
    const int r = (argb >> 16) & 255, gg = (argb >> 8) & 255, b = argb & 255;
    return r > 140 && gg < 70 && b < 70;
}

// The window as one frame showed it.
struct Shot {
    std::vector<uint8_t> argb;
    int w = 0, h = 0;
    uint32_t At(double x, double y) const {
        const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return 0;
        uint32_t v;
        std::memcpy(&v, &argb[(static_cast<size_t>(iy) * w + ix) * 4], 4);
        return v;
    }
};

// While the fingers are down the cached table image (and the outer image around it) is
// moved the way the view will be moved when they lift: a mark on the table shows, during
// the gesture, where the released view puts it, never where the opposite turn would.
TEST(TwoFingerScreen, MovingTableImageShowsWhatTheReleasedViewShows) {
    struct Case {
        const char* what;
        int orientation, w, h;
        double viewW;         // table units across the window before
        double turn;          // degrees the fingers turn
        float r0, r1;         // their distance from the midpoint, before and after
        float mdx, mdy;       // how far the midpoint moves, pixels
        double markX, markY;  // where the mark lies, as a fraction of the window
    };
    const Case cases[] = {
        {"portrait, turned left and zoomed in", 1, 720, 1280, 500, 30, 150, 190, 0, 0, 0.35, 0.35},
        {"portrait, turned right while panning", 1, 720, 1280, 500, -35, 150, 150, 60, -40, 0.2,
         0.75},
        {"portrait, zoomed out: the mark was beyond the left edge", 1, 720, 1280, 400, 20, 200, 100,
         0, 0, -0.3, 0.5},
        {"landscape, turned left while panning", 0, 1280, 720, 600, 25, 150, 180, -50, 30, 0.8,
         0.3},
        {"flipped landscape, turned right", 2, 1280, 720, 600, -40, 150, 150, 0, 0, 0.25, 0.7},
        {"portrait, turned and moved right: the mark beyond the left edge comes in low", 1, 720,
         1280, 500, 25, 150, 150, 100, 0, -0.3, 0.73},
    };
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice d(o);
        d.GoToEmptyTable();
        Game& g = d.G();
        d.Turn(c.orientation, c.w, c.h);
        d.Frames(2);
        ASSERT_EQ(g.Orient, c.orientation);
        d.ViewTable(g.TableW / 2, g.TableH / 2, c.viewW);
        const auto spot = ScrGetViewPos(g, c.markX * c.w, c.markY * c.h);
        ObjMark& mark = g.Create<ObjMark>(spot[0], spot[1]);
        d.Frames(1);
        const int drawn = mark.draws;

        const float mx = c.w / 2.0f, my = c.h / 2.0f;
        d.TwoFingersDown(mx, my, c.r0, 0);
        d.TwoFingersTo(mx + c.mdx, my + c.mdy, c.r1, c.turn);
        Shot during;
        ASSERT_TRUE(d.P().Render().ReadScreen(during.argb, during.w, during.h));
        EXPECT_LE(mark.draws, drawn + 2) << "drawn only into the images when the pinch starts";
        const int pinched = mark.draws;
        const auto before = ScrGetWinPos(g, mark.x, mark.y);
        // Where the offsets show it, and where the opposite turn would.
        const double cx = c.w / 2.0, cy = c.h / 2.0, z = g.ZoomScale;
        const double ex = (before[0] - cx) * z, ey = (before[1] - cy) * z;
        auto turned = [&](double deg) {
            const double a = deg * M_PI / 180;
            return std::array<double, 2>{cx + g.ZoomX + ex * std::cos(a) + ey * std::sin(a),
                                         cy + g.ZoomY + ey * std::cos(a) - ex * std::sin(a)};
        };
        const auto shown = turned(g.ZoomAngle);
        const auto mirrored = turned(-g.ZoomAngle);
        EXPECT_EQ(mark.draws, pinched) << "not drawn again while the fingers move";

        d.Release(1);
        d.Release(0);
        const auto after = ScrGetWinPos(g, mark.x, mark.y);
        EXPECT_NEAR(shown[0], after[0], 0.5);
        EXPECT_NEAR(shown[1], after[1], 0.5);
        ASSERT_GE(after[0], 0);
        ASSERT_LT(after[0], c.w);
        EXPECT_TRUE(IsReddish(during.At(after[0], after[1])))
            << "during the gesture the mark shows where the released view puts it";
        EXPECT_FALSE(IsReddish(during.At(mirrored[0], mirrored[1])));
        EXPECT_TRUE(IsReddish(d.Pixel(static_cast<int>(after[0]), static_cast<int>(after[1]))))
            << "and it is there once released";
    }
}

}  // namespace
