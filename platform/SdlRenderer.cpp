#include "platform/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace plat {

namespace {

uint64_t SplitMix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

Uint8 Alpha255(float alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.f, 1.f) * 255));
}

// A 64-bit hash of every field of a recorded draw.
uint64_t Hash(const auto& c) {
    uint64_t h = 0;
    auto add = [&h](uint64_t v) { h = SplitMix(h ^ v); };
    add(static_cast<uint64_t>(c.op));
    add(static_cast<uint64_t>(c.blend) << 1 | c.smooth);
    add(static_cast<uint64_t>(static_cast<uint32_t>(c.tex)));
    add(c.stamp);
    add(static_cast<uint64_t>(static_cast<uint32_t>(c.sx)) << 32 | static_cast<uint32_t>(c.sy));
    add(static_cast<uint64_t>(static_cast<uint32_t>(c.sw)) << 32 | static_cast<uint32_t>(c.sh));
    add(Bits(c.x) << 32 | Bits(c.y));
    add(Bits(c.dw) << 32 | Bits(c.dh));
    add(Bits(c.ox) << 32 | Bits(c.oy));
    add(Bits(c.angle) << 32 | Bits(c.alpha));
    add(static_cast<uint64_t>(c.colour.r) << 16 | static_cast<uint64_t>(c.colour.g) << 8 |
        c.colour.b);
    add(static_cast<uint64_t>(static_cast<uint32_t>(c.cx)) << 32 | static_cast<uint32_t>(c.cy));
    add(static_cast<uint64_t>(static_cast<uint32_t>(c.cw)) << 32 | static_cast<uint32_t>(c.ch));
    return h;
}

// The stamp of a surface of w x h pixels just cleared by the draw of hash h0: its content
// no longer depends on what was there before.
uint64_t ClearedStamp(int w, int h, uint64_t h0) {
    return SplitMix(SplitMix(static_cast<uint64_t>(w) << 32 | static_cast<uint32_t>(h)) ^ h0);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    premultiplied_ = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // A renderer that refuses the custom mode on a texture cannot compose premultiplied
    // layers; the caller then falls back to drawing them twice.
    SDL_Texture* probe =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
    if (probe) {
        premultipliedOk_ = SDL_SetTextureBlendMode(probe, premultiplied_) == 0;
        SDL_DestroyTexture(probe);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer scales and turns a whole image for every scaled or turned draw;
    // a GPU does it for free as it draws.
    SDL_RendererInfo info{};
    turnedOn_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    DropTurned();
    if (turnStream_) SDL_DestroyTexture(turnStream_);
    if (screen_) SDL_DestroyTexture(screen_);
    for (auto& s : slots_)
        if (s.tex) SDL_DestroyTexture(s.tex);
    SDL_DestroyRenderer(renderer_);
}

// ---------------------------------------------------------------- textures

rt::TexId SdlRenderer::Store(SDL_Texture* tex, int w, int h, bool surface, uint64_t stamp) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].tex) {
            slots_[i] = {tex, w, h, surface, stamp, 0};
            return static_cast<rt::TexId>(i);
        }
    }
    slots_.push_back({tex, w, h, surface, stamp, 0});
    return static_cast<rt::TexId>(slots_.size() - 1);
}

SDL_Texture* SdlRenderer::Tex(rt::TexId id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(id)].tex;
}

rt::TexId SdlRenderer::LoadImage(const std::string& path) {
    SDL_Surface* img = IMG_Load(path.c_str());
    if (!img) return -1;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, img);
    int w = img->w, h = img->h;
    SDL_FreeSurface(img);
    if (!tex) return -1;
    // Images never change: each gets a stamp of its own.
    return Store(tex, w, h, false, SplitMix(0x5eedull << 48 ^ nextImageStamp_++));
}

rt::TexId SdlRenderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w < 1 || h < 1 || !rgba) return -1;
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) return -1;
    if (SDL_UpdateTexture(tex, nullptr, rgba, w * 4) != 0) {
        SDL_DestroyTexture(tex);
        return -1;
    }
    const rt::TexId id = Store(tex, w, h, false, SplitMix(0x5eedull << 48 ^ nextImageStamp_++));
    slots_[static_cast<size_t>(id)].pixels = true;
    return id;
}

void SdlRenderer::UpdateTexture(rt::TexId id, int x, int y, int w, int h, const uint8_t* rgba) {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size() || !rgba) return;
    Slot& s = slots_[static_cast<size_t>(id)];
    if (!s.tex || !s.pixels || x < 0 || y < 0 || w < 1 || h < 1 || x + w > s.w || y + h > s.h)
        return;
    // The window draws recorded so far show the image as it was.
    if (s.usedInFrame == frame_) Flush();
    const SDL_Rect rect{x, y, w, h};
    SDL_UpdateTexture(s.tex, &rect, rgba, w * 4);
    // New contents, a new stamp; the copies kept scaled and turned of the part written show
    // its old pixels.
    s.stamp = SplitMix(0x5eedull << 48 ^ nextImageStamp_++);
    std::erase_if(turned_, [&](const auto& kv) {
        const TurnedKey& k = kv.first;
        if (k.tex != id || k.sx >= x + w || x >= k.sx + k.sw || k.sy >= y + h || y >= k.sy + k.sh)
            return false;
        if (bound_ == kv.second.tex) boundKnown_ = false;
        turnedPixels_ -= int64_t{kv.second.w} * kv.second.h;
        SDL_DestroyTexture(kv.second.tex);
        return true;
    });
}

rt::TexId SdlRenderer::CreateSurface(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return -1;
    Bind(tex);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A new surface holds what a clear to transparent black leaves.
    Cmd clear;
    clear.colour = rt::Black;
    return Store(tex, w, h, true, ClearedStamp(w, h, Hash(clear)));
}

bool SdlRenderer::SurfaceExists(rt::TexId id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return false;
    const Slot& s = slots_[static_cast<size_t>(id)];
    return s.tex && s.surface;
}

void SdlRenderer::FreeSurface(rt::TexId id) {
    if (!SurfaceExists(id)) return;
    Slot& s = slots_[static_cast<size_t>(id)];
    // A recorded window draw that shows this surface is drawn while it still exists.
    if (s.usedInFrame == frame_) Flush();
    if (target_ == id) SetTarget(-1);
    if (bound_ == s.tex) boundKnown_ = false;
    readBack_.erase(id);
    SDL_DestroyTexture(s.tex);
    s = {};
}

void SdlRenderer::LoseSurfaces() {
    SetTarget(-1);
    DropTurned();  // render targets too
    readBack_.clear();
    for (auto& s : slots_) {
        if (s.tex && s.surface) {
            if (bound_ == s.tex) boundKnown_ = false;
            SDL_DestroyTexture(s.tex);
            s = {};
        }
    }
    // Recorded draws of lost surfaces would draw nothing; the window's image may be gone too.
    pending_.clear();
    replayed_ = 0;
    holdsShown_ = false;
    forced_ = true;
}

void SdlRenderer::TextureSize(rt::TexId id, int& w, int& h) const {
    w = h = 0;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return;
    w = slots_[static_cast<size_t>(id)].w;
    h = slots_[static_cast<size_t>(id)].h;
}

void SdlRenderer::SetTarget(rt::TexId id) {
    target_ = SurfaceExists(id) ? id : -1;
    clip_ = {0, 0, -1, 0};
}

void SdlRenderer::SetClip(int x, int y, int w, int h) {
    clip_ = w < 0 ? SDL_Rect{0, 0, -1, 0} : SDL_Rect{x, y, w, std::max(0, h)};
}

void SdlRenderer::Bind(SDL_Texture* tex) {
    if (boundKnown_ && bound_ == tex) return;
    SDL_SetRenderTarget(renderer_, tex);
    bound_ = tex;
    boundKnown_ = true;
    // SDL keeps a clip per target; a new binding starts without one.
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_ = {0, 0, -1, 0};
}

void SdlRenderer::ApplyClip(const Cmd& c) {
    const SDL_Rect want{c.cx, c.cy, c.cw, c.ch};
    if (want.x == appliedClip_.x && want.y == appliedClip_.y && want.w == appliedClip_.w &&
        want.h == appliedClip_.h)
        return;
    SDL_RenderSetClipRect(renderer_, want.w < 0 ? nullptr : &want);
    appliedClip_ = want;
}

void SdlRenderer::UseVirtualScreen(int w, int h) {
    if (screen_ && screenW_ == w && screenH_ == h) return;
    Flush();
    if (screen_) {
        if (bound_ == screen_) boundKnown_ = false;
        SDL_DestroyTexture(screen_);
    }
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                std::max(1, w), std::max(1, h));
    screenW_ = w;
    screenH_ = h;
    holdsShown_ = false;
    forced_ = true;
}

// ---------------------------------------------------------------- drawing

SDL_BlendMode SdlRenderer::SdlBlend(rt::BlendMode m) const {
    switch (m) {
        case rt::BlendMode::Premultiplied:
            return premultipliedOk_ ? premultiplied_ : SDL_BLENDMODE_BLEND;
        case rt::BlendMode::Copy:
            return SDL_BLENDMODE_NONE;
        case rt::BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

void SdlRenderer::Submit(const Cmd& c) {
    if (target_ < 0) {
        // Kept for Present; the vector keeps its room from frame to frame.
        pending_.push_back(c);
        if (c.tex >= 0 && static_cast<size_t>(c.tex) < slots_.size())
            slots_[static_cast<size_t>(c.tex)].usedInFrame = frame_;
        return;
    }
    Slot& s = slots_[static_cast<size_t>(target_)];
    // A window draw recorded earlier shows this surface as it was then.
    if (s.usedInFrame == frame_) Flush();
    // A clear ignores the clip: the whole surface is new.
    Cmd clipped = c;
    if (c.op != Cmd::Op::Clear) {
        clipped.cx = clip_.x;
        clipped.cy = clip_.y;
        clipped.cw = clip_.w;
        clipped.ch = clip_.h;
    }
    const uint64_t h = Hash(clipped);
    s.stamp = c.op == Cmd::Op::Clear ? ClearedStamp(s.w, s.h, h) : SplitMix(s.stamp ^ h);
    Bind(s.tex);
    ApplyClip(clipped);
    Execute(clipped);
}

void SdlRenderer::Clear(rt::Colour c, float alpha) {
    Cmd d;
    d.op = Cmd::Op::Clear;
    d.colour = c;
    d.alpha = std::clamp(alpha, 0.f, 1.f);
    Submit(d);
}

void SdlRenderer::Draw(rt::TexId texId, int sx, int sy, int sw, int sh, float x, float y, float dw,
                       float dh, float ox, float oy, float angle, rt::Colour tint, float alpha) {
    if (!Tex(texId) || dw == 0 || dh == 0 || alpha <= 0) return;
    Cmd d;
    d.op = Cmd::Op::Copy;
    d.blend = blend_;
    d.smooth = smooth_;
    d.tex = texId;
    d.stamp = slots_[static_cast<size_t>(texId)].stamp;
    d.sx = sx;
    d.sy = sy;
    d.sw = sw;
    d.sh = sh;
    d.x = x;
    d.y = y;
    d.dw = dw;
    d.dh = dh;
    d.ox = ox;
    d.oy = oy;
    d.angle = angle;
    d.colour = tint;
    d.alpha = std::min(alpha, 1.f);
    Submit(d);
}

void SdlRenderer::FillRect(float x, float y, float w, float h, rt::Colour c, float alpha) {
    Cmd d;
    d.op = Cmd::Op::Fill;
    d.blend = blend_;
    d.x = x;
    d.y = y;
    d.dw = w;
    d.dh = h;
    d.colour = c;
    d.alpha = std::clamp(alpha, 0.f, 1.f);
    Submit(d);
}

void SdlRenderer::DrawRing(float x, float y, float r, rt::Colour c, float alpha) {
    Cmd d;
    d.op = Cmd::Op::Ring;
    d.x = x;
    d.y = y;
    d.dw = r;
    d.colour = c;
    d.alpha = std::clamp(alpha, 0.f, 1.f);
    Submit(d);
}

void SdlRenderer::DrawLine(float x1, float y1, float x2, float y2, rt::Colour c, float alpha) {
    Cmd d;
    d.op = Cmd::Op::Line;
    d.x = x1;
    d.y = y1;
    d.dw = x2;
    d.dh = y2;
    d.colour = c;
    d.alpha = std::clamp(alpha, 0.f, 1.f);
    Submit(d);
}

void SdlRenderer::Execute(const Cmd& c) {
    switch (c.op) {
        case Cmd::Op::Clear:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.colour.r, c.colour.g, c.colour.b,
                                   Alpha255(c.alpha));
            SDL_RenderClear(renderer_);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            return;
        case Cmd::Op::Fill: {
            SDL_SetRenderDrawBlendMode(renderer_, SdlBlend(c.blend));
            SDL_SetRenderDrawColor(renderer_, c.colour.r, c.colour.g, c.colour.b,
                                   Alpha255(c.alpha));
            const SDL_FRect r{c.x, c.y, c.dw, c.dh};
            SDL_RenderFillRectF(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            return;
        }
        case Cmd::Op::Ring: {
            constexpr int kSteps = 24;
            SDL_FPoint pts[kSteps + 1];
            for (int i = 0; i <= kSteps; ++i) {
                const float a = static_cast<float>(i) * 6.2831853f / kSteps;
                pts[i] = {c.x + c.dw * std::cos(a), c.y + c.dw * std::sin(a)};
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.colour.r, c.colour.g, c.colour.b,
                                   Alpha255(c.alpha));
            SDL_RenderDrawLinesF(renderer_, pts, kSteps + 1);
            return;
        }
        case Cmd::Op::Line:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.colour.r, c.colour.g, c.colour.b,
                                   Alpha255(c.alpha));
            SDL_RenderDrawLineF(renderer_, c.x, c.y, c.dw, c.dh);
            return;
        case Cmd::Op::Copy:
            break;
    }
    SDL_Texture* tex = Tex(c.tex);
    if (!tex) return;
    if (DrawTurned(c) || DrawTurnedSurface(c)) return;
    const float aw = std::fabs(c.dw), ah = std::fabs(c.dh);
    // A mirrored image turns about the same point of the picture, which now lies at the
    // mirrored offset inside the destination rectangle.
    const float cx = c.dw < 0 ? aw - c.ox : c.ox;
    const float cy = c.dh < 0 ? ah - c.oy : c.oy;
    SDL_FRect dst{c.x - cx, c.y - cy, aw, ah};
    SDL_FPoint centre{cx, cy};
    SDL_Rect src{c.sx, c.sy, c.sw, c.sh};
    int flip = SDL_FLIP_NONE;
    if (c.dw < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (c.dh < 0) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(tex, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(tex, Alpha255(c.alpha));
    SDL_SetTextureBlendMode(tex, SdlBlend(c.blend));
    SDL_SetTextureScaleMode(tex, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // An unturned, unmirrored copy takes the plain path: the software renderer's turning
    // path makes a turned copy of the whole image first.
    if (c.angle == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    // SDL turns clockwise; our angles are counter-clockwise.
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, -c.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

// ---------------------------------------------------------------- turned copies

namespace {

// The largest turned copy kept, and how many pixels all of them may hold together.
constexpr int64_t MaxTurnedArea = 512 * 512;
constexpr int64_t TurnedBudget = 8 * 1024 * 1024;

}  // namespace

size_t SdlRenderer::TurnedKeyHash::operator()(const TurnedKey& k) const {
    uint64_t h = 0;
    auto add = [&h](uint64_t v) { h = SplitMix(h ^ v); };
    add(static_cast<uint64_t>(static_cast<uint32_t>(k.tex)) << 1 | k.smooth);
    add(static_cast<uint64_t>(static_cast<uint32_t>(k.sx)) << 32 | static_cast<uint32_t>(k.sy));
    add(static_cast<uint64_t>(static_cast<uint32_t>(k.sw)) << 32 | static_cast<uint32_t>(k.sh));
    add(Bits(k.dw) << 32 | Bits(k.dh));
    add(Bits(k.ox) << 32 | Bits(k.oy));
    add(Bits(k.angle));
    return static_cast<size_t>(h);
}

void SdlRenderer::UseTurnedCopies(bool on) {
    turnedOn_ = on;
    if (!on) DropTurned();
}

void SdlRenderer::DropTurned() {
    for (auto& [key, t] : turned_) {
        if (bound_ == t.tex) boundKnown_ = false;
        SDL_DestroyTexture(t.tex);
    }
    turned_.clear();
    turnedPixels_ = 0;
}

bool SdlRenderer::DrawTurned(const Cmd& c) {
    // Images only (a surface's contents change), blended (a plain copy of a turned image would
    // also copy the clear corners around it), and scaled, turned or mirrored.
    if (!turnedOn_ || c.blend == rt::BlendMode::Copy) return false;
    if (c.tex < 0 || static_cast<size_t>(c.tex) >= slots_.size()) return false;
    const Slot& src = slots_[static_cast<size_t>(c.tex)];
    if (!src.tex || src.surface) return false;
    const float aw = std::fabs(c.dw), ah = std::fabs(c.dh);
    if (c.angle == 0 && c.dw > 0 && c.dh > 0 && aw == static_cast<float>(c.sw) &&
        ah == static_cast<float>(c.sh))
        return false;
    const TurnedKey key{c.tex, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh, c.ox, c.oy, c.angle, c.smooth};
    auto it = turned_.find(key);
    if (it == turned_.end()) {
        // The turned rectangle about its turning point, with a pixel to spare on every side
        // for the smoothing.
        const float cx = c.dw < 0 ? aw - c.ox : c.ox, cy = c.dh < 0 ? ah - c.oy : c.oy;
        const rt::DrawBox b = rt::DrawBounds(0, 0, c.dw, c.dh, c.ox, c.oy, c.angle);
        const double x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
        if ((x1 - x0) * (y1 - y0) > static_cast<double>(MaxTurnedArea)) return false;
        // The copy keeps the unturned rectangle's corner on a whole pixel, as a direct draw
        // puts it: dx, dy lead from that corner to the copy's.
        Turned t;
        t.dx = static_cast<int>(std::floor(x0 + cx)) - 2;
        t.dy = static_cast<int>(std::floor(y0 + cy)) - 2;
        t.w = static_cast<int>(std::ceil(x1 + cx)) + 2 - t.dx;
        t.h = static_cast<int>(std::ceil(y1 + cy)) + 2 - t.dy;
        if (turnedPixels_ + int64_t{t.w} * t.h > TurnedBudget) DropTurned();
        t.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  t.w, t.h);
        if (!t.tex) return false;
        SDL_Texture* was = bound_;
        Bind(t.tex);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Copied as it is, alpha and all, onto the clear image; tint and alpha come at the draw.
        SDL_SetTextureColorMod(src.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(src.tex, 255);
        SDL_SetTextureBlendMode(src.tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(src.tex, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        const SDL_Rect srcRect{c.sx, c.sy, c.sw, c.sh};
        const SDL_FRect dst{static_cast<float>(-t.dx), static_cast<float>(-t.dy), aw, ah};
        const SDL_FPoint centre{cx, cy};
        int flip = SDL_FLIP_NONE;
        if (c.dw < 0) flip |= SDL_FLIP_HORIZONTAL;
        if (c.dh < 0) flip |= SDL_FLIP_VERTICAL;
        if (c.angle == 0 && flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, src.tex, &srcRect, &dst);
        else
            SDL_RenderCopyExF(renderer_, src.tex, &srcRect, &dst, -c.angle, &centre,
                              static_cast<SDL_RendererFlip>(flip));
        Bind(was);
        ApplyClip(c);
        turnedPixels_ += int64_t{t.w} * t.h;
        it = turned_.emplace(key, t).first;
    }
    const Turned& t = it->second;
    SDL_SetTextureColorMod(t.tex, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(t.tex, Alpha255(c.alpha));
    SDL_SetTextureBlendMode(t.tex, SdlBlend(c.blend));
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
    const float cx = c.dw < 0 ? aw - c.ox : c.ox, cy = c.dh < 0 ? ah - c.oy : c.oy;
    const SDL_Rect dst{static_cast<int>(std::floor(c.x - cx)) + t.dx,
                       static_cast<int>(std::floor(c.y - cy)) + t.dy, t.w, t.h};
    SDL_RenderCopy(renderer_, t.tex, nullptr, &dst);
    return true;
}

bool SdlRenderer::DrawTurnedSurface(const Cmd& c) {
    // The software renderer turns a copy by making a scaled image and then a turned image of
    // it, each as large as the draw, before it blends one onto the target: for a window-sized
    // surface (the table image while a pinch turns it) that is most of a frame. Here each
    // target pixel the draw covers is taken straight from the nearest source pixel instead,
    // from a copy of the surface read back once for each new content.
    if (!turnedOn_ || c.angle == 0 || c.blend == rt::BlendMode::Copy) return false;
    if (c.tex < 0 || static_cast<size_t>(c.tex) >= slots_.size()) return false;
    const Slot& src = slots_[static_cast<size_t>(c.tex)];
    if (!src.tex || !src.surface || src.w <= 0 || src.h <= 0 || c.sw <= 0 || c.sh <= 0)
        return false;
    SDL_Texture* target = bound_;
    int tw = 0, th = 0;
    if (target == nullptr) {
        if (SDL_GetRendererOutputSize(renderer_, &tw, &th) != 0) return false;
    } else if (SDL_QueryTexture(target, nullptr, nullptr, &tw, &th) != 0) {
        return false;
    }
    const float aw = std::fabs(c.dw), ah = std::fabs(c.dh);
    const double cx = c.dw < 0 ? aw - c.ox : c.ox, cy = c.dh < 0 ? ah - c.oy : c.oy;
    const double a = c.angle * 3.14159265358979323846 / 180, ca = std::cos(a), sa = std::sin(a);
    // The target pixels the turned rectangle can cover, within the target and its clip.
    const rt::DrawBox b = rt::DrawBounds(c.x, c.y, c.dw, c.dh, c.ox, c.oy, c.angle);
    SDL_Rect area{0, 0, tw, th};
    if (appliedClip_.w >= 0) SDL_IntersectRect(&area, &appliedClip_, &area);
    const auto pixel = [](double v, bool up) {
        return static_cast<int>(std::clamp(up ? std::ceil(v) : std::floor(v), -1.0, 1e6));
    };
    const int bx0 = pixel(b.x0, false), by0 = pixel(b.y0, false);
    SDL_Rect box{bx0, by0, pixel(b.x1, true) - bx0 + 1, pixel(b.y1, true) - by0 + 1};
    if (!SDL_IntersectRect(&box, &area, &box)) return true;  // nothing of it shows

    // The source's pixels, read back when its content changed.
    Pixels& px = readBack_[c.tex];
    if (px.tex != src.tex || px.stamp != src.stamp || px.w != src.w || px.h != src.h) {
        px.tex = src.tex;
        px.stamp = src.stamp;
        px.w = src.w;
        px.h = src.h;
        px.argb.assign(static_cast<size_t>(src.w) * static_cast<size_t>(src.h), 0);
        Bind(src.tex);
        const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                             px.argb.data(), src.w * 4) == 0;
        Bind(target);
        ApplyClip(c);
        if (!ok) {
            px.tex = nullptr;
            return false;
        }
    }
    if (!turnStream_ || turnStreamW_ < box.w || turnStreamH_ < box.h) {
        if (turnStream_) SDL_DestroyTexture(turnStream_);
        turnStreamW_ = std::max(turnStreamW_, tw);
        turnStreamH_ = std::max(turnStreamH_, th);
        turnStream_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, turnStreamW_, turnStreamH_);
        if (!turnStream_) return false;
    }
    const SDL_Rect local{0, 0, box.w, box.h};
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(turnStream_, &local, &out, &pitch) != 0) return false;
    // A target pixel's centre, taken back into the unturned rectangle and on into the source:
    // both change by fixed amounts from one pixel of a row to the next.
    const double kx = c.sw / static_cast<double>(aw), ky = c.sh / static_cast<double>(ah);
    const bool flipX = c.dw < 0, flipY = c.dh < 0;
    const uint32_t* from = px.argb.data();
    for (int j = 0; j < box.h; ++j) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + j * pitch);
        const double dX = box.x + 0.5 - c.x, dY = box.y + j + 0.5 - c.y;
        double rx = dX * ca - dY * sa + cx, ry = dX * sa + dY * ca + cy;
        for (int i = 0; i < box.w; ++i, rx += ca, ry += sa) {
            uint32_t v = 0;
            if (rx >= 0 && rx < aw && ry >= 0 && ry < ah) {
                int u = static_cast<int>((flipX ? aw - rx : rx) * kx);
                int w = static_cast<int>((flipY ? ah - ry : ry) * ky);
                u = std::clamp(u, 0, c.sw - 1) + c.sx;
                w = std::clamp(w, 0, c.sh - 1) + c.sy;
                if (u >= 0 && u < px.w && w >= 0 && w < px.h)
                    v = from[static_cast<size_t>(w) * static_cast<size_t>(px.w) +
                             static_cast<size_t>(u)];
            }
            row[i] = v;
        }
    }
    SDL_UnlockTexture(turnStream_);
    SDL_SetTextureColorMod(turnStream_, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(turnStream_, Alpha255(c.alpha));
    SDL_SetTextureBlendMode(turnStream_, SdlBlend(c.blend));
    SDL_SetTextureScaleMode(turnStream_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, turnStream_, &local, &box);
    return true;
}

// ---------------------------------------------------------------- the frame

void SdlRenderer::Replay(const std::vector<Cmd>& cmds, size_t from) {
    if (from >= cmds.size()) return;
    Bind(screen_);
    ApplyClip(Cmd{});
    for (size_t i = from; i < cmds.size(); ++i) Execute(cmds[i]);
}

void SdlRenderer::Flush() {
    if (replayed_ >= pending_.size()) return;
    Replay(pending_, replayed_);
    replayed_ = pending_.size();
    holdsShown_ = false;
}

void SdlRenderer::Present() {
    if (!forced_ && pending_ == shown_) {
        // The same frame again. Draws already made to the window made its image again.
        if (replayed_ > 0) {
            Flush();
            holdsShown_ = true;
        }
    } else {
        Flush();
        Bind(screen_);
        SDL_RenderPresent(renderer_);
        ++presented_;
        pending_.swap(shown_);
        // A target texture keeps its image; a window's back buffer is undefined after this.
        holdsShown_ = screen_ != nullptr;
        forced_ = false;
    }
    pending_.clear();
    replayed_ = 0;
    ++frame_;
}

bool SdlRenderer::ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) {
    // The frame drawn so far, or, between frames, the one shown last.
    if (!pending_.empty()) {
        Flush();
    } else if (!holdsShown_) {
        Replay(shown_, 0);
        holdsShown_ = true;
    }
    Bind(screen_);
    if (screen_) {
        w = screenW_;
        h = screenH_;
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) ==
           0;
}

bool SdlRenderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadScreen(px, w, h)) return false;
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    bool ok = shot && IMG_SavePNG(shot, path.c_str()) == 0;
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace plat
