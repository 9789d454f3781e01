/*
 * Draws the app's images and filled rectangles with WebGL on the page's canvas and on offscreen
 * surfaces. Draws for the canvas are recorded and replayed by Present, which leaves the canvas
 * alone when the frame equals the last one shown; draws for a surface are carried out at once.
 * Both end as quads in one shared batch, flushed when texture, blend mode, clip or target changes.
 * Each slot carries a stamp that stands for its content, copied into the commands that draw it.
 * Before a texture changes, recorded draws that use it must be flushed. After a lost context,
 * images are rebuilt and surfaces are dropped.
 */
#include "platform/web/WebRenderer.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// Every step can be undone (an addition, xor-shifts, products with odd numbers, all modulo 2^64),
// so two different inputs give two different results.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The order of the values counts: h is scrambled before the next value joins it, so the same
// values in another order give another hash.
uint64_t Mix(uint64_t h, uint64_t v) {
    return SplitMix(h ^ v);
}

// Hashes the exact bit pattern: a cast to an integer would turn 0.25 and 0.5 both into 0.
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Positions come in as pixels of the target. On a target 800 wide, x = 0 becomes -1 and x = 800
// becomes 1. uFlip is -1 for the canvas, which puts y = 0 at its top, since GL counts upwards.
const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aCol;
uniform vec2 uTarget;
uniform float uFlip;
varying vec2 vUv;
varying vec4 vCol;
void main() {
    vec2 n = aPos / uTarget * 2.0 - 1.0;
    gl_Position = vec4(n.x, n.y * uFlip, 0.0, 1.0);
    vUv = aUv;
    vCol = aCol;
})";

// Premultiplied draws scale the colours by the draw's alpha too: they hold alpha already.
const char* kFragment = R"(
precision mediump float;
uniform sampler2D uTex;
uniform float uPremul;
varying vec2 vUv;
varying vec4 vCol;
void main() {
    vec4 t = texture2D(uTex, vUv);
    vec4 c = t * vCol;
    if (uPremul > 0.5) c.rgb *= vCol.a;
    gl_FragColor = c;
})";

// A failed compile is logged and the shader returned all the same; linking then fails, which
// MakeProgram reports by its result.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "tavlio: a shader did not compile: %s\n", log);
    }
    return s;
}

}  // namespace

// The WebGL context must be current by now, since MakeProgram calls GL at once; WebPlatform sees
// to that just before it creates the renderer.
WebRenderer::WebRenderer() {
    MakeProgram();
}

// Must run while the context still exists: WebPlatform resets the renderer before it destroys the
// context.
WebRenderer::~WebRenderer() {
    for (Slot& s : slots_) {
        if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
        if (s.tex) glDeleteTextures(1, &s.tex);
    }
}

// Builds the GL objects that belong to no slot, and runs again after a lost context. The program,
// the buffer and the attribute layout are set here once and stay in force, as no other program is
// used.
bool WebRenderer::MakeProgram() {
    program_ = glCreateProgram();
    glAttachShader(program_, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program_, Compile(GL_FRAGMENT_SHADER, kFragment));
    // Attribute locations take effect at the next link, so they are bound before it; the numbers
    // match the pointers set below.
    glBindAttribLocation(program_, 0, "aPos");
    glBindAttribLocation(program_, 1, "aUv");
    glBindAttribLocation(program_, 2, "aCol");
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    glUseProgram(program_);
    uTarget_ = glGetUniformLocation(program_, "uTarget");
    uFlip_ = glGetUniformLocation(program_, "uFlip");
    uPremul_ = glGetUniformLocation(program_, "uPremul");
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Each pointer remembers the buffer bound at this moment, so the buffer is bound first. A
    // vertex is two floats of position, two of texture coordinates (from byte 8) and four of
    // colour (from byte 16).
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    // Filled rectangles sample this white pixel: white times the vertex colour is that colour, so
    // one shader serves fills and images.
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, white);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // -2 matches neither the canvas (-1) nor a surface (0 and up), so the next Bind sets
    // framebuffer, viewport and uniforms anew; a fresh program has none of these uniforms set.
    bound_ = -2;
    return ok != 0;
}

// A changed size forces the next Present to draw even if its commands are the same, since resizing
// a canvas clears it. The sizes stay at least 1 because the vertex shader divides by them.
void WebRenderer::SetWindowSize(int w, int h) {
    if (w == winW_ && h == winH_) return;
    winW_ = std::max(1, w);
    winH_ = std::max(1, h);
    bound_ = -2;  // the viewport follows at the next binding of the canvas
    forced_ = true;
}

// From here Submit drops draws and SurfaceExists answers false. Images can still be loaded or
// created: they keep what Restored needs to upload them later.
void WebRenderer::Lost() {
    lost_ = true;
    batch_.clear();
}

// The old texture and framebuffer names died with the context, so they are zeroed rather than
// deleted. Lost has emptied the batch, so the uploads here flush nothing that refers to them.
void WebRenderer::Restored() {
    lost_ = false;
    MakeProgram();
    for (Slot& s : slots_) {
        s.tex = s.fbo = 0;
        if (!s.live) continue;
        if (s.surface) {
            // The emptied slot is free for Store to hand out again, so the owner must not go on
            // using the old id.
            s = {};  // its owner makes it again
            continue;
        }
        int w = 0, h = 0, n = 0;
        // Images from files are decoded again instead of being held in memory; created textures
        // come from their kept copy. If the file fails to load, the texture stays 0 and Quad skips
        // its draws.
        if (!s.path.empty()) {
            if (uint8_t* px = stbi_load(s.path.c_str(), &w, &h, &n, 4)) {
                s.tex = Upload(w, h, px);
                stbi_image_free(px);
            }
        } else if (!s.rgba.empty()) {
            s.tex = Upload(s.w, s.h, s.rgba.data());
        }
        // Upload sets nearest filtering, and this flag has to agree with the texture, or Quad
        // would leave out a needed switch to linear.
        s.linear = false;
    }
    target_ = -1;
    forced_ = true;
}

// A null rgba reserves the storage without pixels, as CreateSurface needs. The texture is left
// bound.
GLuint WebRenderer::Upload(int w, int h, const uint8_t* rgba) {
    FlushBatch();  // the batch under way draws with the texture bound now
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // WebGL 1 samples textures whose sides are not powers of two only with clamped edges and
    // without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // No quad is batched with texture 0, so the next one sets up the batch's texture, blend mode
    // and clip afresh.
    batchTex_ = 0;
    return t;
}

// Reuses the first free slot: with 0, 1 and 2 taken and 1 freed, the next id is 1. Appending may
// move the slots, so no reference to one may be held across this call.
rt::TexId WebRenderer::Store(Slot slot) {
    slot.live = true;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].live) {
            slots_[i] = std::move(slot);
            return static_cast<rt::TexId>(i);
        }
    }
    slots_.push_back(std::move(slot));
    return static_cast<rt::TexId>(slots_.size() - 1);
}

rt::TexId WebRenderer::LoadImage(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count and is
    // not used.
    uint8_t* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) return -1;
    Slot s;
    s.tex = lost_ ? 0 : Upload(w, h, px);
    stbi_image_free(px);
    s.w = w;
    s.h = h;
    s.path = path;
    // Images never change: each gets a stamp of its own.
    s.stamp = SplitMix(0x5eedull << 48 ^ nextImageStamp_++);
    return Store(std::move(s));
}

// rgba must hold w * h * 4 bytes without gaps between rows. The copy kept here serves
// UpdateTexture and the rebuild after a lost context.
rt::TexId WebRenderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0) return -1;
    Slot s;
    s.tex = lost_ ? 0 : Upload(w, h, rgba);
    s.w = w;
    s.h = h;
    s.rgba.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The shift binds before the xor, so the constant fills the top 16 bits and the running number
    // the lower ones. LoadImage and UpdateTexture draw on the same counter.
    s.stamp = SplitMix(0x7e47ull << 48 ^ nextImageStamp_++);
    return Store(std::move(s));
}

// Works on textures from CreateTexture; files' images and surfaces keep no pixels and are ignored.
// A rectangle that reaches outside the texture is ignored whole, not cut to fit.
void WebRenderer::UpdateTexture(rt::TexId id, int x, int y, int w, int h, const uint8_t* rgba) {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size() || w <= 0 || h <= 0) return;
    Slot& s = slots_[static_cast<size_t>(id)];
    if (!s.live || s.surface || s.rgba.empty() || x < 0 || y < 0 || x + w > s.w || y + h > s.h)
        return;
    // Window draws recorded earlier show the texture as it was: they are drawn first.
    if (s.usedInFrame == frame_) Flush();
    // Draws to a surface wait in the batch rather than among the recorded ones, and they too must
    // sample the old pixels.
    FlushBatch();
    const size_t row = static_cast<size_t>(w) * 4;
    // In a texture 10 pixels wide, a patch at x = 2, y = 3 starts at byte (3 * 10 + 2) * 4 = 128.
    for (int r = 0; r < h; ++r)
        std::memcpy(&s.rgba[(static_cast<size_t>(y + r) * static_cast<size_t>(s.w) +
                             static_cast<size_t>(x)) *
                            4],
                    rgba + static_cast<size_t>(r) * row, row);
    // While the context is lost only the copy changes; Restored uploads it whole.
    if (s.tex && !lost_) {
        glBindTexture(GL_TEXTURE_2D, s.tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        batchTex_ = 0;
    }
    s.stamp = SplitMix(0x7e47ull << 48 ^ nextImageStamp_++);
}

// Returns -1 while the context is lost or when the framebuffer is not complete, so the caller must
// check the id.
rt::TexId WebRenderer::CreateSurface(int w, int h) {
    if (lost_) return -1;
    // Waiting quads go to whichever framebuffer is bound, so they are drawn before another is
    // bound below.
    FlushBatch();
    w = std::max(1, w);
    h = std::max(1, h);
    Slot s;
    s.tex = Upload(w, h, nullptr);
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.tex, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A clear obeys the scissor, and the last flush may have left one on.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The framebuffer was changed without Bind, whose record of the bound target no longer holds.
    bound_ = -2;
    if (!complete) {
        glDeleteFramebuffers(1, &s.fbo);
        glDeleteTextures(1, &s.tex);
        return -1;
    }
    s.w = w;
    s.h = h;
    s.surface = true;
    // A new surface holds what a clear to transparent black leaves.
    s.stamp = Mix(Mix(0xc1ea2ull, static_cast<uint64_t>(w) << 32 | static_cast<uint32_t>(h)), 0);
    return Store(std::move(s));
}

bool WebRenderer::SurfaceExists(rt::TexId id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return false;
    const Slot& s = slots_[static_cast<size_t>(id)];
    return s.live && s.surface && !lost_;
}

// Both flushes come before the deletion, as recorded and batched draws may still sample this
// surface.
void WebRenderer::FreeSurface(rt::TexId id) {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return;
    Slot& s = slots_[static_cast<size_t>(id)];
    if (!s.live || !s.surface) return;
    // A recorded window draw that shows this surface is drawn while it still exists.
    if (s.usedInFrame == frame_) Flush();
    FlushBatch();
    if (target_ == id) SetTarget(-1);
    // Deleting the bound framebuffer falls back to the canvas but leaves the surface's viewport
    // and uniforms. A later surface may also get this id, and Bind would take it for already
    // bound.
    if (bound_ == id) bound_ = -2;
    if (!lost_) {
        glDeleteFramebuffers(1, &s.fbo);
        glDeleteTextures(1, &s.tex);
    }
    batchTex_ = 0;
    s = {};
}

void WebRenderer::TextureSize(rt::TexId id, int& w, int& h) const {
    w = h = 0;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size() || !slots_[static_cast<size_t>(id)].live)
        return;
    w = slots_[static_cast<size_t>(id)].w;
    h = slots_[static_cast<size_t>(id)].h;
}

// An id that is no existing surface selects the canvas. The clip is dropped, so SetClip has to
// come after this call.
void WebRenderer::SetTarget(rt::TexId id) {
    target_ = SurfaceExists(id) ? id : -1;
    clipW_ = -1;
}

// A negative width lifts the clip, while a width of 0 keeps one that lets nothing through. Submit
// applies it to surfaces, not to the canvas.
void WebRenderer::SetClip(int x, int y, int w, int h) {
    clipX_ = x;
    clipY_ = y;
    clipW_ = w < 0 ? -1 : w;
    clipH_ = w < 0 ? 0 : std::max(0, h);
}

// Batched quads belong to the target bound so far, so they are drawn before the switch.
void WebRenderer::Bind(rt::TexId target) {
    if (bound_ == target) return;
    FlushBatch();
    bound_ = target;
    if (target < 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, winW_, winH_);
        glUniform2f(uTarget_, static_cast<float>(winW_), static_cast<float>(winH_));
        glUniform1f(uFlip_, -1);
    } else {
        const Slot& s = slots_[static_cast<size_t>(target)];
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glViewport(0, 0, s.w, s.h);
        glUniform2f(uTarget_, static_cast<float>(s.w), static_cast<float>(s.h));
        // Unflipped, y = 0 lands in the texture's first row, where v = 0 finds it when the surface
        // is drawn in turn, just as with an uploaded image.
        glUniform1f(uFlip_, 1);
    }
}

// A recorded draw marks its texture with the frame's number; that mark tells UpdateTexture,
// FreeSurface and later draws to the surface to flush first.
void WebRenderer::Submit(const Cmd& c) {
    if (lost_) return;
    if (target_ < 0) {
        pending_.push_back(c);
        if (c.tex >= 0 && static_cast<size_t>(c.tex) < slots_.size())
            slots_[static_cast<size_t>(c.tex)].usedInFrame = frame_;
        return;
    }
    Slot& s = slots_[static_cast<size_t>(target_)];
    // A window draw recorded earlier shows this surface as it was then.
    if (s.usedInFrame == frame_) Flush();
    Cmd clipped = c;
    // A clear covers the whole surface whatever the clip, so the clip is kept out of its hash.
    if (c.op != Cmd::Op::Clear) {
        clipped.cx = clipX_;
        clipped.cy = clipY_;
        clipped.cw = clipW_;
        clipped.ch = clipH_;
    }
    uint64_t h = Mix(static_cast<uint64_t>(clipped.op), static_cast<uint64_t>(clipped.blend));
    for (const uint64_t v :
         {uint64_t{clipped.smooth},
          static_cast<uint64_t>(clipped.tex),
          clipped.stamp,
          static_cast<uint64_t>(clipped.sx),
          static_cast<uint64_t>(clipped.sy),
          static_cast<uint64_t>(clipped.sw),
          static_cast<uint64_t>(clipped.sh),
          Bits(clipped.x),
          Bits(clipped.y),
          Bits(clipped.dw),
          Bits(clipped.dh),
          Bits(clipped.ox),
          Bits(clipped.oy),
          Bits(clipped.angle),
          uint64_t{clipped.colour.r} << 16 | uint64_t{clipped.colour.g} << 8 | clipped.colour.b,
          Bits(clipped.alpha),
          static_cast<uint64_t>(clipped.cx),
          static_cast<uint64_t>(clipped.cy),
          static_cast<uint64_t>(clipped.cw),
          static_cast<uint64_t>(clipped.ch)})
        h = Mix(h, v);
    // A clear starts the stamp afresh, as nothing drawn before survives it; other draws chain onto
    // the former stamp. A surface cleared and drawn the same way in each frame thus returns to the
    // same stamp.
    s.stamp =
        c.op == Cmd::Op::Clear
            ? Mix(Mix(0xc1ea2ull, static_cast<uint64_t>(s.w) << 32 | static_cast<uint32_t>(s.h)), h)
            : SplitMix(s.stamp ^ h);
    // Comes after the flush above, which may have bound the canvas.
    Bind(target_);
    Execute(clipped);
}

void WebRenderer::Clear(rt::Colour c, float alpha) {
    Cmd d;
    d.op = Cmd::Op::Clear;
    d.colour = c;
    d.alpha = std::clamp(alpha, 0.f, 1.f);
    Submit(d);
}

// Negative dw or dh mirrors the image; zero draws nothing.
void WebRenderer::Draw(rt::TexId texId, int sx, int sy, int sw, int sh, float x, float y, float dw,
                       float dh, float ox, float oy, float angle, rt::Colour tint, float alpha) {
    if (texId < 0 || static_cast<size_t>(texId) >= slots_.size() ||
        !slots_[static_cast<size_t>(texId)].live || dw == 0 || dh == 0 || alpha <= 0)
        return;
    Cmd d;
    d.op = Cmd::Op::Copy;
    // Blend mode, smoothing and stamp are taken as they are now, since a recorded draw may run
    // long after they have changed.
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

// Unlike in Draw, a negative size draws nothing here.
void WebRenderer::FillRect(float x, float y, float w, float h, rt::Colour c, float alpha) {
    if (w <= 0 || h <= 0 || alpha <= 0) return;
    Cmd d;
    d.op = Cmd::Op::Fill;
    d.blend = blend_;
    d.x = x;
    d.y = y;
    d.dw = w;
    d.dh = h;
    d.colour = c;
    d.alpha = std::min(alpha, 1.f);
    Submit(d);
}

// Sets texture, blending and scissor from the batch's own values, so other code may change those
// GL states once it has flushed. An empty batch costs nothing.
void WebRenderer::FlushBatch() {
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    switch (batchBlend_) {
        case rt::BlendMode::Normal:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75, where the colour's factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glUniform1f(uPremul_, 0);
            break;
        case rt::BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The colours hold their alpha already, so they are not multiplied by it again. A
            // texel of red 0.5 and alpha 0.5 drawn at alpha 0.5 goes in as 0.25 and 0.25.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUniform1f(uPremul_, 1);
            break;
        case rt::BlendMode::Copy:
            glDisable(GL_BLEND);
            glUniform1f(uPremul_, 0);
            break;
    }
    // Window draws are never clipped; a surface's clip is a scissor in its own pixels, whose
    // rows run the same way as the surface's (it is drawn unflipped).
    if (bound_ >= 0 && batchClip_[2] >= 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(batchClip_[0], batchClip_[1], batchClip_[2], batchClip_[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)),
                 batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

void WebRenderer::Quad(const Cmd& c) {
    GLuint tex = white_;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (c.op == Cmd::Op::Copy) {
        Slot& s = slots_[static_cast<size_t>(c.tex)];
        if (!s.tex) return;
        tex = s.tex;
        // In an image 128 wide, sx = 32 and sw = 16 give u from 0.25 to 0.375.
        u0 = static_cast<float>(c.sx) / static_cast<float>(s.w);
        u1 = static_cast<float>(c.sx + c.sw) / static_cast<float>(s.w);
        v0 = static_cast<float>(c.sy) / static_cast<float>(s.h);
        v1 = static_cast<float>(c.sy + c.sh) / static_cast<float>(s.h);
        // The filter belongs to the texture, not to the draw, so quads already waiting are drawn
        // before it changes.
        if (s.linear != c.smooth) {
            FlushBatch();
            glBindTexture(GL_TEXTURE_2D, s.tex);
            const GLint f = c.smooth ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            s.linear = c.smooth;
        }
    }
    const int clip[4] = {c.cx, c.cy, c.cw, c.ch};
    // The target is not compared here because Bind flushes when it changes.
    if (tex != batchTex_ || c.blend != batchBlend_ || !std::equal(clip, clip + 4, batchClip_)) {
        FlushBatch();
        batchTex_ = tex;
        batchBlend_ = c.blend;
        std::copy(clip, clip + 4, batchClip_);
    }
    const float r = c.colour.r / 255.f, g = c.colour.g / 255.f, b = c.colour.b / 255.f;
    const float a = c.alpha;
    Vertex corner[4];
    if (c.op == Cmd::Op::Fill) {
        const float xs[2] = {c.x, c.x + c.dw}, ys[2] = {c.y, c.y + c.dh};
        // Bit 0 of i picks left or right, bit 1 top or bottom: corners 0 to 3 are top left, top
        // right, bottom left, bottom right.
        for (int i = 0; i < 4; ++i) corner[i] = {xs[i & 1], ys[i >> 1], 0.5f, 0.5f, r, g, b, a};
    } else {
        // The rectangle's point (ox, oy) lands on (x, y); a negative side mirrors it, so
        // its turning point lies at the mirrored offset and its left edge shows the right
        // edge of the image part.
        const float aw = std::fabs(c.dw), ah = std::fabs(c.dh);
        // With dw = -40 and ox = 10, cx is 30, so the quad runs from 30 left of x to 10 right of
        // it instead of 10 left to 30 right.
        const float cx = c.dw < 0 ? aw - c.ox : c.ox, cy = c.dh < 0 ? ah - c.oy : c.oy;
        // Positive angles turn counter-clockwise on the screen, where y grows downwards: at 90
        // degrees the local point (1, 0) lands at (x, y - 1).
        const double rad = c.angle * 3.14159265358979323846 / 180;
        const float ca = static_cast<float>(std::cos(rad)), sa = static_cast<float>(std::sin(rad));
        const float lxs[2] = {-cx, aw - cx}, lys[2] = {-cy, ah - cy};
        const float us[2] = {c.dw < 0 ? u1 : u0, c.dw < 0 ? u0 : u1};
        const float vs[2] = {c.dh < 0 ? v1 : v0, c.dh < 0 ? v0 : v1};
        for (int i = 0; i < 4; ++i) {
            const float lx = lxs[i & 1], ly = lys[i >> 1];
            corner[i] = {c.x + lx * ca + ly * sa,
                         c.y + ly * ca - lx * sa,
                         us[i & 1],
                         vs[i >> 1],
                         r,
                         g,
                         b,
                         a};
        }
    }
    // Two triangles that share the diagonal between corners 1 and 2.
    for (const int i : {0, 1, 2, 1, 3, 2}) batch_.push_back(corner[i]);
}

// The caller must have bound the target. A clear is not batched, so the quads before it are drawn
// first to keep the order.
void WebRenderer::Execute(const Cmd& c) {
    if (c.op == Cmd::Op::Clear) {
        FlushBatch();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.colour.r / 255.f, c.colour.g / 255.f, c.colour.b / 255.f, c.alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    Quad(c);
}

void WebRenderer::Replay(const std::vector<Cmd>& cmds, size_t from) {
    if (from >= cmds.size()) return;
    Bind(-1);
    for (size_t i = from; i < cmds.size(); ++i) Execute(cmds[i]);
    FlushBatch();
}

// replayed_ counts the recorded commands already drawn: after a flush at 5 commands and 3 more
// draws, the next one starts at index 5. The commands stay in pending_ for Present to compare.
void WebRenderer::Flush() {
    Replay(pending_, replayed_);
    replayed_ = pending_.size();
}

void WebRenderer::Present() {
    if (lost_) {
        pending_.clear();
        replayed_ = 0;
        ++frame_;
        return;
    }
    // If an unchanged frame had 3 of its 8 commands flushed early, the other 5 must follow, or the
    // canvas would show a part of it. With none flushed, the browser keeps the old image.
    if (!forced_ && pending_ == shown_) {
        // The same frame again; draws already made to the canvas made its image again.
        if (replayed_ > 0) Flush();
    } else {
        Flush();
        ++presented_;
        // The frame becomes the one to compare with next time; the older list comes back to be
        // cleared and its memory used again.
        pending_.swap(shown_);
        forced_ = false;
    }
    pending_.clear();
    // Goes together with the clearing of pending_: a count left over would skip the first commands
    // of the next frame.
    replayed_ = 0;
    ++frame_;
}

bool WebRenderer::ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) {
    if (lost_) return false;
    // The frame drawn so far, or, between frames, the one shown last, drawn again: the
    // canvas's image is gone once the browser has shown it.
    if (!pending_.empty())
        Flush();
    else
        Replay(shown_, 0);
    // Replay returns without binding when it has nothing to draw, and the pixels are read from
    // whatever framebuffer is bound.
    Bind(-1);
    FlushBatch();
    w = winW_;
    h = winH_;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run from the bottom; the pixels go out from the top as 0xAARRGGBB words.
    argb.assign(rgba.size(), 0);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With h = 600, output row 0 is read from GL's row 599.
        const uint8_t* in = &rgba[static_cast<size_t>(h - 1 - y) * row];
        uint8_t* out = &argb[static_cast<size_t>(y) * row];
        for (int x = 0; x < w; ++x, in += 4, out += 4) {
            // Blue goes first because a little-endian 0xAARRGGBB word lies in memory as B, G, R,
            // A.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;  // the canvas is opaque
        }
    }
    return true;
}

bool WebRenderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadScreen(px, w, h)) return false;
    // Adding 3 to i, rather than taking 3 from the size, avoids wrapping below zero on an empty
    // buffer.
    for (size_t i = 0; i + 3 < px.size(); i += 4) std::swap(px[i], px[i + 2]);  // to RGBA
    return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

}  // namespace plat
