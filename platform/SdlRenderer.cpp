#include "platform/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace plat {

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
}

SdlRenderer::~SdlRenderer() {
    if (screen_) SDL_DestroyTexture(screen_);
    for (auto& s : slots_)
        if (s.tex) SDL_DestroyTexture(s.tex);
    SDL_DestroyRenderer(renderer_);
}

rt::TexId SdlRenderer::Store(SDL_Texture* tex, int w, int h, bool surface) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].tex) {
            slots_[i] = {tex, w, h, surface};
            return static_cast<rt::TexId>(i);
        }
    }
    slots_.push_back({tex, w, h, surface});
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
    return Store(tex, w, h, false);
}

rt::TexId SdlRenderer::CreateSurface(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return -1;
    rt::TexId id = Store(tex, w, h, true);
    SDL_Texture* old = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, tex);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, old);
    return id;
}

bool SdlRenderer::SurfaceExists(rt::TexId id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return false;
    const Slot& s = slots_[static_cast<size_t>(id)];
    return s.tex && s.surface;
}

void SdlRenderer::FreeSurface(rt::TexId id) {
    if (!SurfaceExists(id)) return;
    Slot& s = slots_[static_cast<size_t>(id)];
    if (target_ == id) SetTarget(-1);
    SDL_DestroyTexture(s.tex);
    s = {};
}

void SdlRenderer::LoseSurfaces() {
    SetTarget(-1);
    for (auto& s : slots_) {
        if (s.tex && s.surface) {
            SDL_DestroyTexture(s.tex);
            s = {};
        }
    }
}

void SdlRenderer::TextureSize(rt::TexId id, int& w, int& h) const {
    w = h = 0;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return;
    w = slots_[static_cast<size_t>(id)].w;
    h = slots_[static_cast<size_t>(id)].h;
}

void SdlRenderer::SetTarget(rt::TexId id) {
    SDL_Texture* tex = SurfaceExists(id) ? Tex(id) : nullptr;
    target_ = tex ? id : -1;
    SDL_SetRenderTarget(renderer_, tex ? tex : screen_);
}

void SdlRenderer::UseVirtualScreen(int w, int h) {
    if (screen_ && screenW_ == w && screenH_ == h) return;
    if (screen_) SDL_DestroyTexture(screen_);
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                std::max(1, w), std::max(1, h));
    screenW_ = w;
    screenH_ = h;
    if (target_ == -1) SDL_SetRenderTarget(renderer_, screen_);
}

void SdlRenderer::Clear(rt::Colour c, float alpha) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b,
                           static_cast<Uint8>(std::lround(std::clamp(alpha, 0.f, 1.f) * 255)));
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_BlendMode SdlRenderer::SdlBlend() const {
    switch (blend_) {
        case rt::BlendMode::Premultiplied:
            return premultipliedOk_ ? premultiplied_ : SDL_BLENDMODE_BLEND;
        case rt::BlendMode::Copy:
            return SDL_BLENDMODE_NONE;
        case rt::BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

void SdlRenderer::Draw(rt::TexId texId, int sx, int sy, int sw, int sh, float x, float y, float dw,
                       float dh, float ox, float oy, float angle, rt::Colour tint, float alpha) {
    SDL_Texture* tex = Tex(texId);
    if (!tex || dw == 0 || dh == 0 || alpha <= 0) return;
    const float aw = std::fabs(dw), ah = std::fabs(dh);
    // A mirrored image turns about the same point of the picture, which now lies at the
    // mirrored offset inside the destination rectangle.
    const float cx = dw < 0 ? aw - ox : ox;
    const float cy = dh < 0 ? ah - oy : oy;
    SDL_FRect dst{x - cx, y - cy, aw, ah};
    SDL_FPoint centre{cx, cy};
    SDL_Rect src{sx, sy, sw, sh};
    int flip = SDL_FLIP_NONE;
    if (dw < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (dh < 0) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(std::lround(std::min(alpha, 1.f) * 255)));
    SDL_SetTextureBlendMode(tex, SdlBlend());
    SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // An unturned, unmirrored copy takes the plain path: the software renderer's turning
    // path makes a turned copy of the whole image first.
    if (angle == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    // SDL turns clockwise; our angles are counter-clockwise.
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, -angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::FillRect(float x, float y, float w, float h, rt::Colour c, float alpha) {
    SDL_SetRenderDrawBlendMode(renderer_, SdlBlend());
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b,
                           static_cast<Uint8>(std::lround(std::clamp(alpha, 0.f, 1.f) * 255)));
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Present() {
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) {
    rt::TexId keep = target_;
    SetTarget(-1);
    if (screen_) {
        w = screenW_;
        h = screenH_;
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) == 0;
    SetTarget(keep);
    return ok;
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
