#pragma once
// The drawing backend shared by the real and the headless platform: an SDL_Renderer with
// textures for images and off-screen surfaces.

#include <SDL.h>

#include <vector>

#include "runtime/Platform.h"

namespace plat {

class SdlRenderer final : public rt::Renderer {
  public:
    // Takes ownership of the renderer.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    rt::TexId LoadImage(const std::string& path) override;
    rt::TexId CreateSurface(int w, int h) override;
    bool SurfaceExists(rt::TexId id) const override;
    void FreeSurface(rt::TexId id) override;
    void TextureSize(rt::TexId id, int& w, int& h) const override;
    void SetTarget(rt::TexId id) override;
    rt::TexId Target() const override { return target_; }
    void Clear(rt::Colour c, float alpha) override;
    void Draw(rt::TexId tex, int sx, int sy, int sw, int sh, float x, float y, float dw, float dh,
              float ox, float oy, float angle, rt::Colour tint, float alpha) override;
    void FillRect(float x, float y, float w, float h, rt::Colour c, float alpha) override;
    void SetBlend(rt::BlendMode m) override { blend_ = m; }
    bool SupportsPremultiplied() const override { return premultipliedOk_; }
    void SetSmoothing(bool linear) override { smooth_ = linear; }
    void Present() override;
    bool SaveScreenshot(const std::string& path) override;

    // The platform lost the contents of every render target (SDL_RENDER_TARGETS_RESET or a
    // device reset): the surfaces are dropped so that their owners create them again.
    void LoseSurfaces();
    // Headless use: the window is a target texture of this size (made anew on a resize).
    void UseVirtualScreen(int w, int h);
    bool ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) override;
    SDL_Renderer* Raw() { return renderer_; }

  private:
    struct Slot {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool surface = false;
    };
    SDL_Texture* Tex(rt::TexId id) const;
    rt::TexId Store(SDL_Texture* tex, int w, int h, bool surface);
    SDL_BlendMode SdlBlend() const;

    SDL_Renderer* renderer_;
    SDL_Texture* screen_ = nullptr;
    int screenW_ = 0, screenH_ = 0;
    std::vector<Slot> slots_;
    rt::TexId target_ = -1;
    rt::BlendMode blend_ = rt::BlendMode::Normal;
    SDL_BlendMode premultiplied_;
    bool premultipliedOk_ = false;
    bool smooth_ = true;
};

}  // namespace plat
