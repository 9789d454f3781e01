// The two cached images of a frame: what is drawn on the table layer and on the screen
// layer is kept and moved by the gesture offsets until something asks for a redraw.

#include <gtest/gtest.h>

#include "game/View.h"
#include "shell/Orient.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr rt::Colour Red{220, 30, 30};

// A red square that counts how often it is drawn; on the screen layer it draws only while
// the screen-layer image is being redrawn, as every screen-layer object does.
struct ObjProbe : rt::Instance {
    bool onTable = false;
    int draws = 0;
    void DrawTable(Game& g) override {
        if (!onTable) return;
        ++draws;
        g.DrawSprite(g.SpriteIndex("SprCardFaceBg"), 4, x, y, 1, 1, 0, Red, 1);
    }
    void DrawScreen(Game& g) override {
        if (onTable || g.GuiDraw == 0) return;
        ++draws;
        g.P.Render().FillRect(static_cast<float>(x), static_cast<float>(y), 40, 40, Red, 1);
    }
};

bool IsRed(uint32_t argb) {
    const int r = (argb >> 16) & 255, gg = (argb >> 8) & 255, b = argb & 255;
    return r > 180 && gg < 80 && b < 80;
}

class Layers : public ::testing::Test {
  protected:
    Layers() {
        d.GoToTable();
        for (auto* t : d.G().All<rt::Instance>())
            if (dynamic_cast<ObjGuiLayerBegin*>(t) == nullptr && t->depth == -9500)
                d.G().Destroy(*t);
    }
    TestDevice d;
};

TEST_F(Layers, ScreenLayerImageIsReusedUntilARedrawIsAsked) {
    ObjProbe& p = d.G().Create<ObjProbe>(100, 900);
    ScrGuiDrawEnable(d.G(), 1);
    d.Frames(1);
    EXPECT_EQ(p.draws, 1);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
    d.Frames(5);
    EXPECT_EQ(p.draws, 1);                  // not drawn again...
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));  // ...yet still shown
    EXPECT_EQ(d.G().GuiDraw, 0);

    p.x = 300;  // moved without asking: the screen still shows the old image
    d.Frames(1);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
    ScrGuiDrawEnable(d.G(), 1);
    d.Frames(1);
    EXPECT_EQ(p.draws, 2);
    EXPECT_FALSE(IsRed(d.Pixel(120, 920)));
    EXPECT_TRUE(IsRed(d.Pixel(320, 920)));
}

TEST_F(Layers, CarriedImageFollowsTheGestureOffsetsWithoutARedraw) {
    ObjProbe& p = d.G().Create<ObjProbe>(100, 900);
    ScrGuiDrawEnable(d.G(), 1);
    d.Frames(1);
    ObjGuiLayerEnd* end = d.G().First<ObjGuiLayerEnd>();
    ASSERT_NE(end, nullptr);
    end->State = 2;  // carrying: the image moves with the finger
    d.G().ZoomX = 200;
    d.G().ZoomY = -100;
    d.Frames(1);
    EXPECT_EQ(p.draws, 1);
    EXPECT_TRUE(IsRed(d.Pixel(320, 820)));
    EXPECT_FALSE(IsRed(d.Pixel(120, 920)));
    end->State = 1;  // idle: offsets no longer apply
    d.Frames(1);
    EXPECT_TRUE(IsRed(d.Pixel(120, 920)));
}

TEST_F(Layers, TableImageIsRenderedOnlyOnRequestAndPannedByTheOffsets) {
    Game& g = d.G();
    ObjProbe& p = g.Create<ObjProbe>(g.TableView.CentreX(), g.TableView.CentreY());
    p.onTable = true;
    g.TableRedraw = true;
    d.Frames(1);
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
    table->State = 2;  // panning: the cached image moves by the offsets
    g.ZoomX = 80;
    d.Frames(1);
    EXPECT_EQ(p.draws, 1);
    EXPECT_TRUE(IsRed(d.Pixel(cx + 60, cy)));
    EXPECT_FALSE(IsRed(d.Pixel(cx - 60, cy)));
    table->State = 1;
    g.ZoomX = 0;
    g.TableRedraw = true;
    d.Frames(1);
    EXPECT_EQ(p.draws, 2);
    EXPECT_TRUE(IsRed(d.Pixel(cx, cy)));
    EXPECT_FALSE(IsRed(d.Pixel(cx + 60, cy)));
}

}  // namespace

namespace {

TEST_F(Layers, ComingBackFromAPauseRedrawsBothImagesAndAClientAsksForTheTable) {
    Game& g = d.G();
    ObjProbe& onTable = g.Create<ObjProbe>(g.TableView.CentreX(), g.TableView.CentreY());
    onTable.onTable = true;
    ObjProbe& onScreen = g.Create<ObjProbe>(100, 900);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    d.Frames(3);
    ASSERT_EQ(onTable.draws, 1);
    ASSERT_EQ(onScreen.draws, 1);
    g.NetType = 3;
    d.P().PauseAndResume();
    d.Frames(1);  // the controller sees the return and waits one frame
    EXPECT_EQ(onTable.draws, 1);
    d.Frames(1);
    EXPECT_EQ(onTable.draws, 2);
    EXPECT_EQ(onScreen.draws, 2);
    EXPECT_EQ(g.ServerWait, 9);
}

}  // namespace

namespace {

TEST_F(Layers, OuterViewFillsInAroundTheTableImageWhileZoomingOut) {
    Game& g = d.G();
    // A card on the table, left of what the view shows.
    ObjProbe& p = g.Create<ObjProbe>(g.TableView.x - 130, g.TableView.CentreY());
    p.onTable = true;
    ScrOuterViewSetUp(g);
    d.Frames(1);
    EXPECT_EQ(p.draws, 2);  // into the table image and into the outer image
    EXPECT_TRUE(d.P().Render().SurfaceExists(g.SurfOuter));
    int w = 0, h = 0;
    d.P().Render().TextureSize(g.SurfOuter, w, h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    EXPECT_FALSE(g.OuterEnabled);  // one render per request

    // Zoomed out to half: the table image covers the middle, the outer image the rest.
    ObjTable* table = g.First<ObjTable>();
    table->State = 2;
    g.ZoomScale = 0.5;
    d.Frames(1);
    const auto at = ScrGetWinPos(g, p.x, p.y);
    const double sx = g.WinW / 2 + (at[0] - g.WinW / 2) * 0.5,
                 sy = g.WinH / 2 + (at[1] - g.WinH / 2) * 0.5;
    EXPECT_TRUE(IsRed(d.Pixel(static_cast<int>(sx), static_cast<int>(sy))));
    EXPECT_EQ(p.draws, 2);  // nothing rendered again while zooming
    table->State = 1;
    g.ZoomScale = 1;
    d.Frames(1);
    EXPECT_FALSE(IsRed(d.Pixel(static_cast<int>(sx), static_cast<int>(sy))));
}

}  // namespace
