#include "shell/View.h"

#include <algorithm>
#include <cmath>

#include "input/Delete.h"
#include "input/Icons.h"
#include "net/Network.h"
#include "net/PlayerTable.h"
#include "shell/Start.h"
#include "table/Hands.h"
#include "ui/Tutorial.h"

namespace {

rt::ViewMap TableMap(const Game& g) {
    return {g.TableView, static_cast<double>(g.WinW), static_cast<double>(g.WinH)};
}

void TurnView(Game& g, int next, int prev) {
    if (g.Room() != RoomTable) return;
    g.TableView.angle += ScrOrientTurn(next, prev);
}

// Fits the views and images to a window of W x H that is landscape or portrait.
void Refit(Game& g, int W, int H, bool landscape) {
    g.ResizeTableSurface(W, H);
    if (g.Room() == RoomTitle) {
        rt::View& v = g.TableView;
        v.h = H * (v.w / W);
        if (ObjTitle* t = g.First<ObjTitle>()) {
            t->y = v.h / 2;
            const double iw = g.SpriteW(t->sprite), ih = g.SpriteH(t->sprite);
            if (landscape) {
                t->xscale = v.w / iw;
                t->yscale = v.h / ih;
                t->angle = 0;
            } else {
                // Turned a quarter to fill the tall view. A negative y scale on top of the
                // turn would mirror the title, so the scale stays positive.
                t->xscale = v.h / iw;
                t->yscale = v.w / ih;
                t->angle = 270;
            }
        }
    } else if (g.Room() == RoomTable) {
        rt::View& v = g.TableView;
        const double cx = v.CentreX(), cy = v.CentreY();
        // The longer side goes along the window's longer side. The other side follows the
        // window's aspect, so that one scale serves both axes even after a desktop window
        // was resized to another shape.
        v.w = landscape ? std::max(v.w, v.h) : std::min(v.w, v.h);
        v.h = v.w * H / W;
        v.x = cx - v.w / 2;
        v.y = cy - v.h / 2;
    }
    ScrTutorialPlace(g, W, H, landscape);
}

// Screen-layer objects that depend on the window's size.
void ReplaceScreenObjects(Game& g, int W, int H) {
    for (ObjIconParent* icon : g.All<ObjIconParent>()) g.Destroy(*icon);
    for (ObjIconResizer* r : g.All<ObjIconResizer>()) g.Destroy(*r);
    for (ObjDelete* d : g.All<ObjDelete>()) ScrDeletePlace(g, *d, W, H);
    for (ObjSignal* s : g.All<ObjSignal>()) {
        s->x = W;
        s->y = H;
    }
}

// A border image at (x, y), turned, stretched along its length, in SelectCol.
void BorderPiece(Game& g, int spr, double x, double y, double angle, double xscale) {
    g.DrawSprite(spr, 0, x, y, xscale, 1, angle, g.SelectCol, 1);
}

}  // namespace

std::array<double, 2> ScrGetWinPos(const Game& g, double X, double Y, int ViewNum) {
    (void)ViewNum;  // every caller maps through the table view
    std::array<double, 2> out{};
    TableMap(g).ToTarget(X, Y, out[0], out[1]);
    return out;
}

std::array<double, 2> ScrGetViewPos(const Game& g, double X, double Y, int ViewNum) {
    (void)ViewNum;
    std::array<double, 2> out{};
    TableMap(g).FromTarget(X, Y, out[0], out[1]);
    return out;
}

double ScrOrientTurn(int next, int prev) {
    // Rows: the new orientation; columns: the previous one.
    static constexpr double Turn[4][4] = {
        {0, -90, -180, 90},
        {90, 0, -90, 180},
        {180, 90, 0, -90},
        {-90, -180, 90, 0},
    };
    if (next < 0 || next > 3 || prev < 0 || prev > 3) return 0;
    return Turn[next][prev];
}

void ScrOrientLand(Game& g, int Previous) {
    TurnView(g, 0, Previous);
}
void ScrOrientPort(Game& g, int Previous) {
    TurnView(g, 1, Previous);
}
void ScrOrientLandFlip(Game& g, int Previous) {
    TurnView(g, 2, Previous);
}
void ScrOrientPortFlip(Game& g, int Previous) {
    TurnView(g, 3, Previous);
}
void ScrOrientLandBoth(Game& g, int W, int H) {
    Refit(g, W, H, true);
}
void ScrOrientPortBoth(Game& g, int W, int H) {
    Refit(g, W, H, false);
}

int ScrOrientChange(Game& g, int Orientation) {
    const int W = g.P.WindowW(), H = g.P.WindowH();
    g.WinW = W;
    g.WinH = H;
    const int o = Orientation;
    if (((o == 0 || o == 2) && W < H) || ((o == 1 || o == 3) && W > H)) return g.Orient;
    switch (o) {
        case 0:
            ScrOrientLand(g, g.Orient);
            ScrOrientLandBoth(g, W, H);
            break;
        case 2:
            ScrOrientLandFlip(g, g.Orient);
            ScrOrientLandBoth(g, W, H);
            break;
        case 1:
            ScrOrientPort(g, g.Orient);
            ScrOrientPortBoth(g, W, H);
            break;
        case 3:
            ScrOrientPortFlip(g, g.Orient);
            ScrOrientPortBoth(g, W, H);
            break;
        default:
            return g.Orient;
    }
    ReplaceScreenObjects(g, W, H);
    rt::Renderer& r = g.P.Render();
    r.FreeSurface(g.GuiSurface);
    g.GuiSurface = -1;
    r.FreeSurface(g.SurfOuter);
    g.SurfOuter = -1;
    ScrHandsArrange(g);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    return o;
}

void ScrGuiDrawEnable(Game& g, int Mode) {
    if (Mode == 1) {
        // A plain redraw request never ends the mode in which hands go into the table image.
        g.GuiDraw = (g.HandsOnSurface == 1 || g.GuiDraw == -1) ? -1 : 1;
    } else {
        g.GuiDraw = (Mode > 0) - (Mode < 0);
    }
}

void ScrSelectGuiSurface(Game& g, rt::Instance& self) {
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, -1);
    if (ObjGuiLayerEnd* end = g.First<ObjGuiLayerEnd>()) {
        end->State = 2;
        end->FocusObj = self.id;
        g.MouseSelect = end->id;
    }
    const int row = ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
    if (row <= 0 || g.PGrid.Get(PCol::Deal, row).Number() == 1) ScrCreateDelete(g);
}

void ScrOuterViewSetUp(Game& g) {
    g.OuterView = {-0.5 * g.MaxTable, -0.5 * g.MaxTable, 2 * g.MaxTable, 2 * g.MaxTable, 0};
    g.OuterEnabled = true;
    g.TableRedraw = true;
}

void ScrCreateTableLayers(Game& g) {
    g.Create<ObjTable>(0, 0);
    g.Create<ObjGuiLayerBegin>(0, 0);
    g.Create<ObjGuiLayerEnd>(0, 0);
}

// ---- ObjTable ----

void ObjTable::Create(Game& g) {
    (void)g;
    depth = DepthTable;
}

void ObjTable::DrawBorder(Game& g, double x1, double y1, double x2, double y2, double sideW,
                          double sideH) {
    const int c = g.Spr.SprTableCorner, sd = g.Spr.SprTableSide;
    BorderPiece(g, c, x1, y1, 0, 1);
    BorderPiece(g, c, x1, y2, 90, 1);
    BorderPiece(g, c, x2, y2, 180, 1);
    BorderPiece(g, c, x2, y1, 270, 1);
    BorderPiece(g, sd, x1 + 15, y1, 0, sideW - 30);
    BorderPiece(g, sd, x1, y2 - 15, 90, sideH - 30);
    BorderPiece(g, sd, x2 - 15, y2, 180, sideW - 30);
    BorderPiece(g, sd, x2, y1 + 15, 270, sideH - 30);
}

void ObjTable::DrawBorderTable(Game& g) {
    DrawBorder(g, 0, 0, g.TableW, g.TableH, g.TableW, g.TableH);
}

void ObjTable::DrawBorderScreen(Game& g) {
    const auto [x1, y1] = ScrGetWinPos(g, 0, 0);
    const auto [x2, y2] = ScrGetWinPos(g, g.TableW, g.TableH);
    const double s = g.WinW / g.TableView.w;
    DrawBorder(g, x1, y1, x2, y2, g.TableW * s, g.TableH * s);
}

void ObjTable::DrawTable(Game& g) {
    if (!g.Find<ObjIconResizer>(g.MouseSelect)) DrawBorderTable(g);
    // Deck outlines go here once decks lie on the table.
}

void ObjTable::DrawScreen(Game& g) {
    rt::Renderer& r = g.P.Render();
    const double W = g.WinW, H = g.WinH;
    const bool idle = State == 1;
    const double ox = idle ? 0 : g.ZoomX, oy = idle ? 0 : g.ZoomY, oa = idle ? 0 : g.ZoomAngle;
    const double zs = g.ZoomScale;

    if (g.GuiDraw == -1)
        g.HandsOnSurface = 1;
    else if (g.GuiDraw == 1)
        g.HandsOnSurface = 0;

    if (g.HandsOnSurface == 1 && g.TableRedraw) {
        // While things are carried the hands are drawn once into the table image, so the
        // cached screen-layer image can follow the finger without moving them.
        const int keep = g.GuiDraw;
        g.GuiDraw = 1;
        r.SetTarget(g.TableSurface());
        DrawOverlay(g);
        ScrDrawHandsIntoTable(g);
        r.SetTarget(-1);
        g.GuiDraw = keep;
    }

    r.Clear(g.BgCol, 1);

    if (State == 2 && r.SurfaceExists(g.SurfOuter)) {
        // The outer image shows what lies around the view while the cached table image
        // is moved; its corners are mapped as if the view were not turned.
        rt::ViewMap flat{g.TableView, W, H};
        flat.v.angle = 0;
        double x1, y1, x2, y2;
        flat.ToTarget(g.OuterView.x, g.OuterView.y, x1, y1);
        flat.ToTarget(g.OuterView.x + g.OuterView.w, g.OuterView.y + g.OuterView.h, x2, y2);
        const double cx = W / 2, cy = H / 2;
        g.DrawSurfaceStretched(g.SurfOuter, cx + (x1 - cx) * zs + ox, cy + (y1 - cy) * zs + oy,
                               (x2 - x1) * zs, (y2 - y1) * zs, oa + g.TableView.angle, cx + ox,
                               cy + oy);
    }

    // The table image is opaque: copied without blending. Turned, it is blended after all,
    // so that the corners outside the turned image keep what lies under them.
    r.SetBlend(oa == 0 ? rt::BlendMode::Copy : rt::BlendMode::Normal);
    g.DrawSurfaceStretched(g.TableSurface(), W / 2 * (1 - zs) + ox, H / 2 * (1 - zs) + oy, W * zs,
                           H * zs, oa, W / 2 + ox, H / 2 + oy);
    r.SetBlend(rt::BlendMode::Normal);

    if (g.HandsOnSurface == 0) DrawOverlay(g);

    g.TableRedraw = false;
    g.OuterEnabled = false;
}

void ObjTable::DrawOverlay(Game& g) {
    // The overlay is stretched to the window once: stretching it every frame is the most
    // costly draw of a frame on a software renderer.
    rt::Renderer& r = g.P.Render();
    rt::TexId& cache = g.OverlayCache;
    if (!r.SurfaceExists(cache) || g.OverlayCacheW != g.WinW || g.OverlayCacheH != g.WinH) {
        r.FreeSurface(cache);
        cache = r.CreateSurface(g.WinW, g.WinH);
        g.OverlayCacheW = g.WinW;
        g.OverlayCacheH = g.WinH;
        const rt::TexId keep = r.Target();
        r.SetTarget(cache);
        r.SetBlend(rt::BlendMode::Copy);  // keep the overlay's own alpha
        g.DrawSpriteStretched(g.Spr.BgOverlay, 0, 0, 0, g.WinW, g.WinH);
        r.SetBlend(rt::BlendMode::Normal);
        r.SetTarget(keep);
    }
    g.DrawSurfaceStretched(cache, 0, 0, g.WinW, g.WinH);
}

void ObjTable::DrawTop(Game& g) {
    if (g.Find<ObjIconResizer>(g.MouseSelect)) DrawBorderScreen(g);
}

// ---- the screen layer ----

void ObjGuiLayerBegin::Create(Game& g) {
    (void)g;
    depth = DepthGuiBegin;
}

void ObjGuiLayerBegin::DrawScreen(Game& g) {
    rt::Renderer& r = g.P.Render();
    if (!r.SurfaceExists(g.GuiSurface)) {
        g.GuiSurface = r.CreateSurface(g.WinW, g.WinH);
        ScrGuiDrawEnable(g, 1);
    }
    if (g.GuiDraw == 0 || !r.SurfaceExists(g.GuiSurface)) return;
    r.SetTarget(g.GuiSurface);
    // Drawn with straight alpha onto a clear image, the colours end up multiplied by their
    // alpha: the image is premultiplied and is composed as such.
    r.SetBlend(rt::BlendMode::Normal);
    r.Clear(rt::Black, 0);
    ScrCarriedToPickUpPose(g);
}

void ObjGuiLayerEnd::Create(Game& g) {
    (void)g;
    depth = DepthGuiEnd;
}

void ObjGuiLayerEnd::DrawScreen(Game& g) {
    rt::Renderer& r = g.P.Render();
    if (g.GuiDraw != 0) r.SetTarget(-1);
    if (!r.SurfaceExists(g.GuiSurface)) {
        ScrGuiDrawEnable(g, 1);
        return;
    }
    const bool carrying = State == 2;
    const double ox = carrying ? g.ZoomX : 0, oy = carrying ? g.ZoomY : 0;
    const double oa = carrying ? g.ZoomAngle : 0;
    const double W = g.WinW, H = g.WinH;
    if (g.Shader == 1) {
        r.SetBlend(rt::BlendMode::Premultiplied);
        g.DrawSurfaceStretched(g.GuiSurface, ox, oy, W, H, oa, W / 2 + ox, H / 2 + oy);
    } else {
        // Without the premultiplied blend, twice with straight alpha comes close.
        r.SetBlend(rt::BlendMode::Normal);
        for (int i = 0; i < 2; ++i)
            g.DrawSurfaceStretched(g.GuiSurface, ox, oy, W, H, oa, W / 2 + ox, H / 2 + oy);
    }
    r.SetBlend(rt::BlendMode::Normal);
    ScrGuiDrawEnable(g, 0);
}
