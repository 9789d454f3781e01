// One player sets up and plays a game of patience through touches alone: the pack is moved
// aside as the stock, seven cascades are dealt off it (each drop snapping one step below
// the card before), the last card of every cascade is turned up with the flip icon, a card
// and then a run of two are moved onto other cascades; the app then starts again on the
// same storage and shows the same table.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/Dump.h"
#include "input/Icons.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

// The lines of the state dump that describe cards, decks and the table, sorted (a restart
// builds them in another order, and gives them new instance ids, their network identities).
std::vector<std::string> TableLines(const Game& g) {
    std::vector<std::string> out;
    std::istringstream in(ScrDumpState(g));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ObjCard ", 0) == 0 || line.rfind("ObjDeck ", 0) == 0 ||
            line.rfind("table ", 0) == 0)
            out.push_back(WithoutDumpField(line, " netid="));
    std::sort(out.begin(), out.end());
    return out;
}

class Patience : public ::testing::Test {
  protected:
    Patience() : d(Options()) {
        d.GoToTable();
        // 600 table units across the window: the whole table's width and then some.
        d.ViewTable(g().TableW / 2, g().TableH / 2, 600);
        d.Frames(1);
    }
    static TestDeviceOptions Options() {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 1}};
        return o;
    }
    Game& g() { return d.G(); }
    double Cx() { return g().TableW / 2; }
    double Cy() { return g().TableH / 2; }
    // Cascade i (0..6) and row j of the layout.
    double ColX(int i) { return Cx() - 225 + 75 * i; }
    double RowY(int j) { return Top + 30 * j; }

    // The card lying at the table point, on top of any other there.
    ObjCard* CardAt(double x, double y) {
        ObjCard* best = nullptr;
        for (ObjCard* c : g().All<ObjCard>())
            if (std::abs(c->x - x) < 0.01 && std::abs(c->y - y) < 0.01 &&
                (!best || c->depth < best->depth))
                best = c;
        return best;
    }
    // Pulls the top card off the stock and lets go of it at the table point.
    void Deal(const ObjDeck& stock, double x, double y) {
        d.DragTable(stock.x, stock.y, x, y);
        d.Frames(2);
    }
    void TapBareTable() {
        d.TapTable(Cx(), g().TableH - 40);
        d.Frames(2);
    }
    // Taps the one flip icon of the selection.
    void Flip() {
        d.Frames(20);  // the icon pops in
        ObjIconFlip* flip = g().First<ObjIconFlip>();
        ASSERT_NE(flip, nullptr);
        d.Tap(static_cast<float>(flip->x), static_cast<float>(flip->y));
        d.Frames(2);
    }

    static constexpr double Top = 180;
    TestDevice d;
};

TEST_F(Patience, SetUpAndPlayedByTouchThenTheSameTableAfterARestart) {
    ASSERT_EQ(g().Count<ObjDeck>(), 1);
    ObjDeck& stock = *g().First<ObjDeck>();
    ASSERT_EQ(stock.Size(), 52);

    // The pack goes to the lower left as the stock: a long press takes it whole, a drag
    // carries it.
    const auto at = d.OnScreen(stock.x, stock.y);
    d.LongPress(at[0], at[1], 0.6);
    d.DragTable(stock.x, stock.y, ColX(0), Cy() + 300);
    d.Frames(2);
    TapBareTable();
    ASSERT_NEAR(stock.x, ColX(0), 0.01);
    ASSERT_NEAR(stock.y, Cy() + 300, 0.01);

    // Seven cascades, dealt row by row; each card lets go a little off its place and snaps
    // one step below the card before it.
    for (int j = 0; j < 7; ++j)
        for (int i = j; i < 7; ++i) Deal(stock, ColX(i) + 4, RowY(j) + (j ? 6 : 0));
    ASSERT_EQ(stock.Size(), 52 - 28);
    ASSERT_EQ(g().Count<ObjCard>(), 28);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j <= i; ++j) {
            // The first row lies where it was let go; the others snapped below it.
            ObjCard* c = CardAt(ColX(i) + 4, RowY(j));
            ASSERT_NE(c, nullptr) << "cascade " << i << " row " << j;
            EXPECT_EQ(c->Facing, 0);
        }

    // The last card of every cascade is tapped (seven selected, one flip icon), and the
    // flip icon turns them all up.
    std::vector<ObjCard*> last;
    for (int i = 0; i < 7; ++i) last.push_back(CardAt(ColX(i) + 4, RowY(i)));
    for (ObjCard* c : last) {
        ASSERT_NE(c, nullptr);
        d.TapTable(c->x, c->y + 20);
    }
    for (ObjCard* c : last) ASSERT_EQ(c->State, CardState::Selected);
    Flip();
    for (ObjCard* c : last) EXPECT_EQ(c->Facing, 1);
    TapBareTable();

    // The stock's top card is turned onto the waste beside it.
    Deal(stock, ColX(1), Cy() + 300);
    ObjCard* waste = CardAt(ColX(1), Cy() + 300);
    ASSERT_NE(waste, nullptr);
    d.TapTable(waste->x, waste->y);
    Flip();
    EXPECT_EQ(waste->Facing, 1);
    TapBareTable();

    // The lone card of the first cascade goes onto the second cascade's last card, a step
    // below it.
    ObjCard* lone = last[0];
    d.DragTable(lone->x, lone->y, ColX(1) + 4, RowY(2) + 5);
    d.Frames(2);
    EXPECT_NEAR(lone->x, ColX(1) + 4, 0.01);
    EXPECT_NEAR(lone->y, RowY(2), 0.01);

    // The run of two face-up cards at the foot of the second cascade moves as one onto the
    // fourth cascade: a long press on the upper one and a slide over the lower one select
    // both, a drag of the lower carries both, and the upper snaps below the fourth's last
    // card while the lower keeps its place below it.
    ObjCard* upper = last[1];
    const auto up = d.OnScreen(upper->x, upper->y - 20);
    const auto down = d.OnScreen(lone->x, lone->y + 20);
    d.Press(up[0], up[1]);
    d.Hold(0.6);
    d.MoveTo(down[0], down[1], 6);
    d.Release();
    d.Frames(2);
    ASSERT_EQ(upper->State, CardState::Selected);
    ASSERT_EQ(lone->State, CardState::Selected);
    const double dy = lone->y - upper->y;
    d.DragTable(lone->x, lone->y + 20, ColX(3) + 4, RowY(4) + dy + 20 + 5);
    d.Frames(2);
    TapBareTable();
    EXPECT_NEAR(upper->x, ColX(3) + 4, 0.01);
    EXPECT_NEAR(upper->y, RowY(4), 0.01);
    EXPECT_NEAR(lone->x, upper->x, 0.01);
    EXPECT_NEAR(lone->y, upper->y + dy, 0.01);
    EXPECT_EQ(upper->Facing, 1);
    EXPECT_EQ(lone->Facing, 1);
    d.Frames(60);

    const std::vector<std::string> before = TableLines(g());
    TestDeviceOptions o = Options();
    o.seedFolder = d.Folder();
    o.seed += 1;
    TestDevice again(o);
    again.GoToTable();
    again.Frames(60);
    EXPECT_EQ(TableLines(again.G()), before);
    EXPECT_TRUE(again.G().Reports.empty());
}

}  // namespace
