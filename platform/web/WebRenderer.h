#pragma once
// The drawing backend of the browser: WebGL through OpenGL ES 2, one program that draws
// tinted, turned quads of a texture, batched until the texture or a state changes.
//
// As on the desktop, draws into off-screen surfaces (framebuffers) happen at once, while
// draws to the window are recorded with every parameter and the content stamp of the
// texture they copy; Present compares the record with that of the frame shown last and an
// unchanged frame is not drawn at all, so an idle page costs the browser nothing. The
// canvas keeps its image between frames (preserveDrawingBuffer), so it can be read back at
// any time. A lost WebGL context drops every surface (SurfaceExists turns false, so their
// owners make them again once it is back) and reloads the images.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Platform.h"

namespace plat {

class WebRenderer final : public rt::Renderer {
  public:
    WebRenderer();
    ~WebRenderer() override;
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // The canvas's drawing buffer changed size.
    void SetWindowSize(int w, int h);
    // The context was lost: nothing can be drawn until Restored.
    void Lost();
    // A new context: the program and the images are made again, the surfaces are gone.
    void Restored();

    rt::TexId LoadImage(const std::string& path) override;
    // A texture from w x h straight-alpha RGBA pixels, row by row from the top.
    rt::TexId CreateTexture(int w, int h, const uint8_t* rgba) override;
    // Writes w x h pixels over the rectangle (x, y, w, h) of a texture made from pixels; the
    // draws made before it show what it held then.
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
    bool SupportsPremultiplied() const override { return true; }
    void SetSmoothing(bool linear) override { smooth_ = linear; }
    void SetClip(int x, int y, int w, int h) override;
    void Present() override;
    void ForceRedraw() override { forced_ = true; }
    uint64_t Presented() const override { return presented_; }
    bool SaveScreenshot(const std::string& path) override;
    bool ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) override;

  private:
    struct Cmd {
        enum class Op : uint8_t { Clear, Copy, Fill };
        Op op = Op::Clear;
        rt::BlendMode blend = rt::BlendMode::Normal;
        bool smooth = false;
        rt::TexId tex = -1;
        uint64_t stamp = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        float x = 0, y = 0, dw = 0, dh = 0, ox = 0, oy = 0, angle = 0;
        rt::Colour colour;
        float alpha = 0;
        int cx = 0, cy = 0, cw = -1, ch = 0;
        friend bool operator==(const Cmd&, const Cmd&) = default;
    };
    struct Slot {
        GLuint tex = 0;
        GLuint fbo = 0;  // surfaces only
        int w = 0, h = 0;
        bool surface = false;
        bool live = false;
        bool linear = false;  // the filter the texture holds now
        uint64_t stamp = 0;
        uint64_t usedInFrame = 0;
        std::string path;           // images: reloaded after a lost context
        std::vector<uint8_t> rgba;  // textures made from pixels: likewise
    };
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    bool MakeProgram();
    rt::TexId Store(Slot slot);
    GLuint Upload(int w, int h, const uint8_t* rgba);
    void Submit(const Cmd& c);
    void Execute(const Cmd& c);
    void Flush();
    void Replay(const std::vector<Cmd>& cmds, size_t from);
    // Makes the slot's framebuffer (-1: the canvas) the one drawn into.
    void Bind(rt::TexId target);
    void FlushBatch();
    void Quad(const Cmd& c);

    int winW_ = 1, winH_ = 1;
    bool lost_ = false;
    GLuint program_ = 0, buffer_ = 0, white_ = 0;
    GLint uTarget_ = -1, uFlip_ = -1, uPremul_ = -1;
    std::vector<Slot> slots_;
    rt::TexId target_ = -1;
    rt::BlendMode blend_ = rt::BlendMode::Normal;
    bool smooth_ = true;
    int clipX_ = 0, clipY_ = 0, clipW_ = -1, clipH_ = 0;

    // The state of the batch under way: its quads share these.
    std::vector<Vertex> batch_;
    rt::TexId bound_ = -2;
    GLuint batchTex_ = 0;
    rt::BlendMode batchBlend_ = rt::BlendMode::Normal;
    int batchClip_[4] = {0, 0, -1, 0};

    std::vector<Cmd> pending_, shown_;
    size_t replayed_ = 0;
    bool forced_ = true;
    uint64_t frame_ = 1, presented_ = 0, nextImageStamp_ = 1;
};

}  // namespace plat
