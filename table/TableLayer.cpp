#include "table/TableLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "game/Dump.h"
#include "game/View.h"
#include "table/Cards.h"
#include "table/Hands.h"

namespace {

// A border image at (x, y), turned, stretched along its length, in SelectCol.
void BorderPiece(Game& g, int spr, double x, double y, double angle, double xscale) {
    g.DrawSprite(spr, 0, x, y, xscale, 1, angle, g.SelectCol, 1);
}

// Draws a whole surface stretched over (x, y, w, h) and turned by `angle` about (px, py), as
// DrawSurfaceStretched does, but only the part of it that can reach the window: a zoomed or
// stretched image is mostly beyond the window's edges, and a software renderer pays for
// every pixel of the rectangle it scales or turns, shown or not.
// The window's corners as points of a rectangle (x, y, w, h) turned by `angle` about
// (px, py), each taken back into the unturned rectangle.
std::array<std::array<double, 2>, 4> WindowCornersUnturned(const Game& g, double angle, double px,
                                                           double py) {
    const double a = angle * std::numbers::pi / 180, ca = std::cos(a), sa = std::sin(a);
    const double W = g.WinW, H = g.WinH;
    std::array<std::array<double, 2>, 4> out{};
    int i = 0;
    for (const auto& [qx, qy] : {std::pair<double, double>{0, 0}, {W, 0}, {0, H}, {W, H}}) {
        const double dx = qx - px, dy = qy - py;
        out[i++] = {px + ca * dx - sa * dy, py + sa * dx + ca * dy};
    }
    return out;
}

// Whether the rectangle (x, y, w, h), turned by `angle` about (px, py), covers the whole
// window.
bool CoversWindow(const Game& g, double x, double y, double w, double h, double angle, double px,
                  double py) {
    for (const auto& [ux, uy] : WindowCornersUnturned(g, angle, px, py))
        if (ux < x || ux > x + w || uy < y || uy > y + h) return false;
    return true;
}

void DrawSurfaceOnWindow(Game& g, rt::TexId surf, double x, double y, double w, double h,
                         double angle, double px, double py) {
    rt::Renderer& r = g.P.Render();
    int sw = 0, sh = 0;
    r.TextureSize(surf, sw, sh);
    if (sw == 0 || sh == 0 || w == 0 || h == 0) return;
    // The window's corners in the unturned rectangle, in texels.
    double u0 = sw, v0 = sh, u1 = 0, v1 = 0;
    for (const auto& [ux, uy] : WindowCornersUnturned(g, angle, px, py)) {
        const double u = (ux - x) / w * sw, v = (uy - y) / h * sh;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    // A texel more on every side keeps the smoothing at the cut beyond the window.
    const int iu0 = std::max(0, static_cast<int>(std::floor(u0)) - 1);
    const int iv0 = std::max(0, static_cast<int>(std::floor(v0)) - 1);
    const int iu1 = std::min(sw, static_cast<int>(std::ceil(u1)) + 1);
    const int iv1 = std::min(sh, static_cast<int>(std::ceil(v1)) + 1);
    if (iu1 <= iu0 || iv1 <= iv0) return;
    const double kx = w / sw, ky = h / sh;
    const double dx0 = x + iu0 * kx, dy0 = y + iv0 * ky;
    r.Draw(surf, iu0, iv0, iu1 - iu0, iv1 - iv0, static_cast<float>(px), static_cast<float>(py),
           static_cast<float>((iu1 - iu0) * kx), static_cast<float>((iv1 - iv0) * ky),
           static_cast<float>(px - dx0), static_cast<float>(py - dy0), static_cast<float>(angle),
           rt::White, 1);
}

}  // namespace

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

void ObjTable::Create(Game&) {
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
    if (!BorderOnScreen) DrawBorderTable(g);
    // Every pile at rest has an outline under it, so an empty face-up deck still shows.
    const int outline = ScrCardSprites(g).SprDeckOutline;
    for (const ObjDeck* d : g.All<ObjDeck>())
        if (d->State != CardState::Carried)
            g.DrawSprite(outline, 0, d->x, d->y, 1, 1, d->angle, g.SelectCol, 1);
}

void ObjTable::DrawScreen(Game& g) {
    rt::Renderer& r = g.P.Render();
    const double W = g.WinW, H = g.WinH;
    const bool idle = State == TableAtRest;
    const double ox = idle ? 0 : g.ZoomX, oy = idle ? 0 : g.ZoomY, oa = idle ? 0 : g.ZoomAngle;
    const double zs = g.ZoomScale;

    if (g.GuiDraw == -1)
        g.HandsOnSurface = 1;
    else if (g.GuiDraw == 1)
        g.HandsOnSurface = 0;

    // While things are carried the hands are drawn once, over a copy of the table image, so
    // that the cached screen-layer image can follow the finger without moving them. The
    // table image itself keeps only the table layer, so that its next redraw can be partial.
    int tw = 0, th = 0;
    r.TextureSize(g.TableSurface(), tw, th);
    const bool handsShown = g.HandsOnSurface == 1;
    if (handsShown) {
        int hw = 0, hh = 0;
        r.TextureSize(g.HandsSurface, hw, hh);
        const bool fresh = !r.SurfaceExists(g.HandsSurface) || hw != tw || hh != th;
        if (fresh) {
            r.FreeSurface(g.HandsSurface);
            g.HandsSurface = r.CreateSurface(tw, th);
        }
        if ((fresh || g.TableRedraw) && r.SurfaceExists(g.HandsSurface)) {
            const int keep = g.GuiDraw;
            g.GuiDraw = 1;
            r.SetTarget(g.HandsSurface);
            r.SetBlend(rt::BlendMode::Copy);
            g.DrawSurfaceStretched(g.TableSurface(), 0, 0, tw, th);
            r.SetBlend(rt::BlendMode::Normal);
            DrawOverlay(g);
            ScrDrawHandsIntoTable(g);
            r.SetTarget(-1);
            g.GuiDraw = keep;
        }
    } else if (r.SurfaceExists(g.HandsSurface)) {
        r.FreeSurface(g.HandsSurface);
        g.HandsSurface = -1;
    }
    const rt::TexId table =
        handsShown && r.SurfaceExists(g.HandsSurface) ? g.HandsSurface : g.TableSurface();

    r.Clear(g.BgCol, 1);

    // Where the moved table image lies. When it covers the whole window (a zoom in, hardly
    // turned) the outer image would only be drawn to be hidden under it, and on a software
    // renderer that costs as much as the table image itself.
    const double tx = W / 2 * (1 - zs) + ox, ty = H / 2 * (1 - zs) + oy;
    const bool covered = CoversWindow(g, tx, ty, W * zs, H * zs, oa, W / 2 + ox, H / 2 + oy);
    if (State == TableMoving && !covered && r.SurfaceExists(g.SurfOuter)) {
        // The outer image shows what lies around the view while the cached table image
        // is moved; its corners are mapped as if the view were not turned.
        rt::ViewMap flat{g.TableView, W, H};
        flat.v.angle = 0;
        double x1, y1, x2, y2;
        flat.ToTarget(g.OuterView.x, g.OuterView.y, x1, y1);
        flat.ToTarget(g.OuterView.x + g.OuterView.w, g.OuterView.y + g.OuterView.h, x2, y2);
        const double cx = W / 2, cy = H / 2;
        DrawSurfaceOnWindow(g, g.SurfOuter, cx + (x1 - cx) * zs + ox, cy + (y1 - cy) * zs + oy,
                            (x2 - x1) * zs, (y2 - y1) * zs, oa + g.TableView.angle, cx + ox,
                            cy + oy);
    }

    // The table image is opaque: copied without blending. Turned, it is blended after all,
    // so that the corners outside the turned image keep what lies under them.
    r.SetBlend(oa == 0 ? rt::BlendMode::Copy : rt::BlendMode::Normal);
    DrawSurfaceOnWindow(g, table, tx, ty, W * zs, H * zs, oa, W / 2 + ox, H / 2 + oy);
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

void ObjTable::Reorient(Game& g, int, int) {
    // The outer image is made again at the next pan, for the new view.
    g.P.Render().FreeSurface(g.SurfOuter);
    g.SurfOuter = -1;
    g.P.Render().FreeSurface(g.HandsSurface);
    g.HandsSurface = -1;
}

void ObjTable::Describe(std::string& out) const {
    ScrDumpField(out, "state", State);
}

void ObjTable::DrawTop(Game& g) {
    if (BorderOnScreen) DrawBorderScreen(g);
}

// ---- the screen layer ----

void ObjGuiLayerBegin::Create(Game&) {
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

void ObjGuiLayerBegin::Reorient(Game& g, int, int) {
    g.P.Render().FreeSurface(g.GuiSurface);
    g.GuiSurface = -1;
}

void ObjGuiLayerEnd::Create(Game&) {
    depth = DepthGuiEnd;
}

void ObjGuiLayerEnd::DrawScreen(Game& g) {
    rt::Renderer& r = g.P.Render();
    if (g.GuiDraw != 0) r.SetTarget(-1);
    if (!r.SurfaceExists(g.GuiSurface)) {
        ScrGuiDrawEnable(g, 1);
        return;
    }
    const bool carrying = State == LayerCarrying;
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

void ObjGuiLayerEnd::Describe(std::string& out) const {
    ScrDumpField(out, "state", State);
}
