#pragma once
// The drawing backend shared by the real and the headless platform: an SDL_Renderer with
// textures for images and off-screen surfaces.
//
// Draws into off-screen surfaces happen at once. Draws to the window are only recorded, with
// every parameter and the content stamp of the texture they copy, and Present compares the
// frame's record with that of the frame shown last: an unchanged frame is neither drawn nor
// presented, so an idle screen costs almost nothing. A surface's stamp follows each draw
// into it and starts afresh at a clear, so a surface redrawn with the same draws keeps its
// stamp and a frame that shows it stays unchanged.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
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
    rt::TexId CreateTexture(int w, int h, const uint8_t* rgba) override;
    void UpdateTexture(rt::TexId id, int x, int y, int w, int h, const uint8_t* rgba) override;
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
    void SetClip(int x, int y, int w, int h) override;
    void Present() override;
    void ForceRedraw() override { forced_ = true; }
    uint64_t Presented() const override { return presented_; }
    bool SaveScreenshot(const std::string& path) override;
    bool ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) override;

    // One-pixel outlines on the current target, blended with straight alpha: a circle of
    // radius r about (x, y), and a line.
    void DrawRing(float x, float y, float r, rt::Colour c, float alpha);
    void DrawLine(float x1, float y1, float x2, float y2, rt::Colour c, float alpha);

    // The platform lost the contents of every render target (SDL_RENDER_TARGETS_RESET or a
    // device reset): the surfaces are dropped so that their owners create them again, and
    // the next frame is shown whatever it holds.
    void LoseSurfaces();
    // Headless use: the window is a target texture of this size (made anew on a resize).
    void UseVirtualScreen(int w, int h);
    SDL_Renderer* Raw() { return renderer_; }
    // Whether scaled, turned or mirrored copies of images are drawn from copies kept already
    // scaled and turned (on by default on the software renderer, where each such draw would
    // otherwise scale and turn the image anew; see TurnedCopy).
    void UseTurnedCopies(bool on);
    bool UsesTurnedCopies() const { return turnedOn_; }

  private:
    // One draw, as recorded. Fields an operation does not use stay zero, so that two
    // records compare equal exactly when they draw the same.
    struct Cmd {
        enum class Op : uint8_t { Clear, Copy, Fill, Ring, Line };
        Op op = Op::Clear;
        rt::BlendMode blend = rt::BlendMode::Normal;
        bool smooth = false;
        rt::TexId tex = -1;
        uint64_t stamp = 0;  // the content stamp of tex when the draw was made
        int sx = 0, sy = 0, sw = 0, sh = 0;
        // Copy: destination point, size, origin and angle. Fill: x, y, w (dw), h (dh).
        // Ring: centre x, y and radius dw. Line: from x, y to dw, dh.
        float x = 0, y = 0, dw = 0, dh = 0, ox = 0, oy = 0, angle = 0;
        rt::Colour colour;
        float alpha = 0;
        // The clip of a surface draw (cw < 0: none). Window draws are never clipped.
        int cx = 0, cy = 0, cw = -1, ch = 0;
        friend bool operator==(const Cmd&, const Cmd&) = default;
    };
    struct Slot {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool surface = false;
        uint64_t stamp = 0;
        // The frame in which a recorded window draw last used this texture.
        uint64_t usedInFrame = 0;
        bool pixels = false;  // made by CreateTexture: UpdateTexture may write it
    };
    SDL_Texture* Tex(rt::TexId id) const;
    rt::TexId Store(SDL_Texture* tex, int w, int h, bool surface, uint64_t stamp);
    SDL_BlendMode SdlBlend(rt::BlendMode m) const;
    // Records a window draw, or draws into the current surface at once and moves its stamp.
    void Submit(const Cmd& c);
    void Execute(const Cmd& c);
    // Draws the recorded window draws not yet drawn.
    void Flush();
    void Replay(const std::vector<Cmd>& cmds, size_t from);
    // Makes tex (nullptr: the real window) SDL's render target, if it is not already.
    void Bind(SDL_Texture* tex);
    // Makes the clip of c SDL's clip for the bound target.
    void ApplyClip(const Cmd& c);

    // An image part scaled, turned and mirrored as one draw asks, kept for the next draw that
    // asks the same; only the position differs from draw to draw.
    struct TurnedKey {
        rt::TexId tex = -1;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        float dw = 0, dh = 0, ox = 0, oy = 0, angle = 0;
        bool smooth = false;
        friend bool operator==(const TurnedKey&, const TurnedKey&) = default;
    };
    struct TurnedKeyHash {
        size_t operator()(const TurnedKey& k) const;
    };
    struct Turned {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        int dx = 0, dy = 0;  // where its corner lies from the unturned rectangle's, in pixels
    };
    // Draws c from a kept turned copy; false when c does not suit one (then SDL draws it).
    bool DrawTurned(const Cmd& c);
    // Draws a turned copy of a surface by mapping each target pixel back into a copy of the
    // surface's pixels kept in memory; false when c does not suit it (then SDL draws it).
    bool DrawTurnedSurface(const Cmd& c);
    void DropTurned();

    // A surface's pixels read back for DrawTurnedSurface, as they were at a stamp.
    struct Pixels {
        SDL_Texture* tex = nullptr;
        uint64_t stamp = 0;
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
    };
    std::unordered_map<rt::TexId, Pixels> readBack_;
    // Where DrawTurnedSurface writes its turned pixels before they are blended onto the target.
    SDL_Texture* turnStream_ = nullptr;
    int turnStreamW_ = 0, turnStreamH_ = 0;

    SDL_Renderer* renderer_;
    bool turnedOn_ = false;
    std::unordered_map<TurnedKey, Turned, TurnedKeyHash> turned_;
    int64_t turnedPixels_ = 0;
    SDL_Texture* screen_ = nullptr;
    int screenW_ = 0, screenH_ = 0;
    std::vector<Slot> slots_;
    rt::TexId target_ = -1;
    rt::BlendMode blend_ = rt::BlendMode::Normal;
    SDL_BlendMode premultiplied_;
    bool premultipliedOk_ = false;
    bool smooth_ = true;
    // The clip asked for draws into the current surface, and the one SDL holds (for the
    // bound texture).
    SDL_Rect clip_{0, 0, -1, 0};
    SDL_Rect appliedClip_{0, 0, -1, 0};

    SDL_Texture* bound_ = nullptr;
    bool boundKnown_ = false;

    std::vector<Cmd> pending_;  // window draws of the frame in progress
    size_t replayed_ = 0;       // how many of them are drawn already
    std::vector<Cmd> shown_;    // window draws of the frame presented last
    // The window's image is that of shown_ (a target texture keeps it; a real window's back
    // buffer is undefined after a present).
    bool holdsShown_ = false;
    bool forced_ = true;
    uint64_t frame_ = 1;
    uint64_t presented_ = 0;
    uint64_t nextImageStamp_ = 1;
};

}  // namespace plat
