#include "platform/SdlPlatform.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#ifdef TAVLIO_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

#ifndef _WIN32
#include <unistd.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace plat {

namespace {

constexpr int kMaxSounds = 10;
constexpr float kUnknownDpi = 160;

std::runtime_error SdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

// A sound name from the list, without the spaces and the carriage return a hand-edited file
// may carry; names that would leave the asset folder are refused.
std::string SoundName(const std::string& line) {
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos || line[a] == '#') return {};
    const size_t b = line.find_last_not_of(" \t\r");
    std::string name = line.substr(a, b - a + 1);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return {};
    return name;
}

}  // namespace

// The platform's renderer as the runtime sees it: the shared SDL renderer, with the marks of
// the mouse's second finger drawn on top just before each frame is shown (they are window
// draws like the others, so a frame whose marks moved is shown again).
class SdlPlatform::MarkedRenderer final : public rt::Renderer {
  public:
    MarkedRenderer(SdlPlatform& p, SdlRenderer& r) : p_(p), r_(r) {}

    rt::TexId LoadImage(const std::string& path) override { return r_.LoadImage(path); }
    rt::TexId CreateTexture(int w, int h, const uint8_t* rgba) override {
        return r_.CreateTexture(w, h, rgba);
    }
    void UpdateTexture(rt::TexId id, int x, int y, int w, int h, const uint8_t* rgba) override {
        r_.UpdateTexture(id, x, y, w, h, rgba);
    }
    rt::TexId CreateSurface(int w, int h) override { return r_.CreateSurface(w, h); }
    bool SurfaceExists(rt::TexId id) const override { return r_.SurfaceExists(id); }
    void FreeSurface(rt::TexId id) override { r_.FreeSurface(id); }
    void TextureSize(rt::TexId id, int& w, int& h) const override { r_.TextureSize(id, w, h); }
    void SetTarget(rt::TexId id) override { r_.SetTarget(id); }
    rt::TexId Target() const override { return r_.Target(); }
    void Clear(rt::Colour c, float alpha) override { r_.Clear(c, alpha); }
    void Draw(rt::TexId tex, int sx, int sy, int sw, int sh, float x, float y, float dw, float dh,
              float ox, float oy, float angle, rt::Colour tint, float alpha) override {
        r_.Draw(tex, sx, sy, sw, sh, x, y, dw, dh, ox, oy, angle, tint, alpha);
    }
    void FillRect(float x, float y, float w, float h, rt::Colour c, float alpha) override {
        r_.FillRect(x, y, w, h, c, alpha);
    }
    void SetBlend(rt::BlendMode m) override { r_.SetBlend(m); }
    bool SupportsPremultiplied() const override { return r_.SupportsPremultiplied(); }
    void SetSmoothing(bool linear) override { r_.SetSmoothing(linear); }
    void SetClip(int x, int y, int w, int h) override { r_.SetClip(x, y, w, h); }
    void Present() override {
        const rt::TexId keep = r_.Target();
        r_.SetTarget(-1);
        p_.DrawGestureMarks();
        r_.Present();
        r_.SetTarget(keep);
    }
    void ForceRedraw() override { r_.ForceRedraw(); }
    uint64_t Presented() const override { return r_.Presented(); }
    bool SaveScreenshot(const std::string& path) override { return r_.SaveScreenshot(path); }
    bool ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) override {
        return r_.ReadScreen(argb, w, h);
    }

  private:
    SdlPlatform& p_;
    SdlRenderer& r_;
};

// ---------------------------------------------------------------- life

SdlPlatform::SdlPlatform(const SdlOptions& options) : assetDir_(options.assetDir) {
    if (options.script) script_.emplace(*options.script);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Touch arrives as fingers; mouse events SDL makes from touch are skipped where they come
    // in, and touch events made from the mouse are not wanted at all.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown");
    try {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw SdlFailure("SDL video");
        videoInit_ = true;
        IMG_Init(IMG_INIT_PNG);
        CreateWindowAndRenderer(options);
    } catch (...) {
        Close();
        throw;
    }
    // Desktop SDL starts with typing on; the app asks for it when a text field opens.
    SDL_StopTextInput();
    ReadSizes();
    ReadDpi();
    OpenAudio();
}

SdlPlatform::~SdlPlatform() {
    Close();
}

void SdlPlatform::Close() {
    if (audio_) Mix_HaltChannel(-1);
    for (auto& [name, chunk] : sounds_) Mix_FreeChunk(chunk);
    sounds_.clear();
    if (audio_) Mix_CloseAudio();
    audio_ = false;
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
    overlay_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInit_ = false;
}

void SdlPlatform::CreateWindowAndRenderer(const SdlOptions& options) {
    int w = options.windowW, h = options.windowH;
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{};
        const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
        const WindowSize s = ChooseWindowSize(known ? usable.w : 0, known ? usable.h : 0);
        w = s.w;
        h = s.h;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    windowedW_ = w;
    windowedH_ = h;
    window_ =
        SDL_CreateWindow("Tavlio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) throw SdlFailure("cannot open the window");
    SDL_SetWindowMinimumSize(window_, 200, 200);

    // Vsync stays off: EndFrame paces the frames itself.
    SDL_Renderer* r =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        std::fprintf(stderr, "tavlio: no accelerated renderer (%s); drawing in software\n",
                     SDL_GetError());
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) throw SdlFailure("cannot create a renderer");
    SDL_RenderSetVSync(r, 0);
    renderer_ = std::make_unique<SdlRenderer>(r);
    overlay_ = std::make_unique<MarkedRenderer>(*this, *renderer_);
}

// ---------------------------------------------------------------- sound

void SdlPlatform::OpenAudio() {
    audioInit_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioInit_ ||
        Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
        std::fprintf(stderr, "tavlio: no audio device (%s); running without sound\n",
                     SDL_GetError());
        if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit_ = false;
        return;
    }
    audio_ = true;
    Mix_AllocateChannels(kMaxSounds);
    const std::string list = assetDir_ + "/sounds.txt";
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "tavlio: no sound list %s; running without sound\n", list.c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string name = SoundName(line);
        if (name.empty() || sounds_.count(name)) continue;
        const std::string file = assetDir_ + "/" + name + ".wav";
        SDL_RWops* src = SDL_RWFromFile(file.c_str(), "rb");
        Mix_Chunk* chunk = src ? Mix_LoadWAV_RW(src, 1) : nullptr;
        if (!chunk) {
            std::fprintf(stderr, "tavlio: cannot load sound %s: %s\n", file.c_str(),
                         Mix_GetError());
            continue;
        }
        sounds_[name] = chunk;
    }
}

void SdlPlatform::PlaySound(const std::string& name) {
    if (!audio_) return;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        if (unknownSounds_.insert(name).second)
            std::fprintf(stderr, "tavlio: no sound named %s\n", name.c_str());
        return;
    }
    if (Mix_PlayChannel(-1, it->second, 0) >= 0) return;
    // All channels busy: the oldest sound gives way to the newest.
    const int oldest = Mix_GroupOldest(-1);
    if (oldest < 0) return;
    Mix_HaltChannel(oldest);
    Mix_PlayChannel(oldest, it->second, 0);
}

// ---------------------------------------------------------------- events

void SdlPlatform::PumpEvents() {
    ReadSizes();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    // Every logic step pumps: a script plays step by step, as it does headless.
    if (script_) script_->Play(frame_, *this);
    CheckFullscreen();
    ++frame_;
    ReadSizes();
    turn_.Tick(outW_, outH_);
    keys_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    latch_.Sample();
}

void SdlPlatform::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            paused_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (paused_) resumed_ = true;
            paused_ = false;
            renderer_->ForceRedraw();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key);
            break;
        case SDL_TEXTINPUT:
            if (SDL_IsTextInputActive()) typed_ += e.text.text;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(e.tfinger);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouse(e);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                pendingWheel_ += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                                        ? -e.wheel.preciseY
                                                        : e.wheel.preciseY);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            renderer_->LoseSurfaces();
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // The window's image was lost (uncovered, or shown by the system afresh).
            renderer_->ForceRedraw();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            ReadSizes();
            renderer_->ForceRedraw();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            paused_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (paused_) resumed_ = true;
            paused_ = false;
            renderer_->ForceRedraw();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key and button releases that happen elsewhere never reach the window.
            ctrlL_ = ctrlR_ = shiftL_ = shiftR_ = false;
            mouse_.ReleaseAll();
            UpdatePointers();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            const SDL_Keymod mod = SDL_GetModState();
            ctrlL_ = mod & KMOD_LCTRL;
            ctrlR_ = mod & KMOD_RCTRL;
            shiftL_ = mod & KMOD_LSHIFT;
            shiftR_ = mod & KMOD_RSHIFT;
            break;
        }
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ReadDpi();
            renderer_->ForceRedraw();
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& e) {
    const SDL_Scancode sc = e.keysym.scancode;
    const bool down = e.type == SDL_KEYDOWN;
    switch (sc) {
        case SDL_SCANCODE_LCTRL:
            ctrlL_ = down;
            break;
        case SDL_SCANCODE_RCTRL:
            ctrlR_ = down;
            break;
        case SDL_SCANCODE_LSHIFT:
            shiftL_ = down;
            break;
        case SDL_SCANCODE_RSHIFT:
            shiftR_ = down;
            break;
        default:
            break;
    }
    mouse_.Modifiers(ctrlL_ || ctrlR_, shiftL_ || shiftR_);
    UpdatePointers();
    if (!down) return;

    const bool typing = SDL_IsTextInputActive();
    if (typing && sc == SDL_SCANCODE_BACKSPACE) typed_ += '\b';
    if (typing && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) typed_ += '\n';
    if (e.repeat) return;
    const bool ctrl = (e.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (auto code = TurnKeyCode(sc, ctrl, DeviceOrientation())) {
        TurnDevice(*code);
        return;
    }
    if (sc == SDL_SCANCODE_F11) {
        ToggleFullscreen();
        return;
    }
    const bool shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    if (const int key = EditKeyCode(e.keysym.sym, ctrl, shift, typing)) {
        pendingKeys_.insert(key);
        return;
    }
    if (const int key = SystemKeyCode(sc, typing)) pendingKeys_.insert(key);
}

void SdlPlatform::HandleFinger(const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    const float x = e.x * static_cast<float>(outW_), y = e.y * static_cast<float>(outH_);
    switch (e.type) {
        case SDL_FINGERDOWN:
            fingers_.Down(e.touchId, e.fingerId, x, y);
            break;
        case SDL_FINGERMOTION:
            fingers_.Move(e.touchId, e.fingerId, x, y);
            break;
        default:
            fingers_.Up(e.touchId, e.fingerId, x, y);
            break;
    }
    scriptHolds_ = false;
    UpdatePointers();
}

void SdlPlatform::HandleMouse(const SDL_Event& e) {
    // Window units to renderer pixels (they differ on high-DPI displays).
    const float sx = winW_ > 0 ? static_cast<float>(outW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(outH_) / static_cast<float>(winH_) : 1.f;
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        mouse_.Move(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy);
    } else {
        const SDL_MouseButtonEvent& b = e.button;
        if (b.which == SDL_TOUCH_MOUSEID) return;
        if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) return;
        mouse_.Button(b.button == SDL_BUTTON_RIGHT, e.type == SDL_MOUSEBUTTONDOWN,
                      static_cast<float>(b.x) * sx, static_cast<float>(b.y) * sy);
    }
    scriptHolds_ = false;
    UpdatePointers();
}

void SdlPlatform::ScriptPointer(int, const rt::PointerState&) {
    scriptHolds_ = true;
    UpdatePointers();
}

void SdlPlatform::ScriptText(const std::string& text) {
    if (SDL_IsTextInputActive()) typed_ += text;
}

void SdlPlatform::ScriptResize(int w, int h) {
    // The script gives pixels; the window is sized in window units.
    const double sx = outW_ > 0 ? double(winW_) / outW_ : 1;
    const double sy = outH_ > 0 ? double(winH_) / outH_ : 1;
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(w * sx))),
                      std::max(1, static_cast<int>(std::lround(h * sy))));
}

// Touch has the pointers while a finger is down, then a replayed script, then the mouse. The
// script keeps them after its last release (so that the release is seen where the script
// lifted) until the mouse or a finger moves.
void SdlPlatform::UpdatePointers() {
    const bool scripted = script_ && (scriptHolds_ || script_->AnyDown());
    for (int i = 0; i < 2; ++i) {
        latch_.Set(i, fingers_.AnyDown() ? fingers_.Pointer(i)
                      : scripted         ? script_->Pointer(i)
                                         : mouse_.Pointer(i));
    }
}

bool SdlPlatform::TakeResumed() {
    const bool r = resumed_;
    resumed_ = false;
    return r;
}

// ---------------------------------------------------------------- window

void SdlPlatform::ReadSizes() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    if (SDL_GetRendererOutputSize(renderer_->Raw(), &outW_, &outH_) != 0) {
        outW_ = winW_;
        outH_ = winH_;
    }
    mouse_.SetWindow(outW_, outH_);
}

void SdlPlatform::ReadDpi() {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known = display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 &&
                       std::isfinite(vdpi) && vdpi > 0;
    dpi_ = known ? vdpi : kUnknownDpi;
}

bool SdlPlatform::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::ToggleFullscreen() {
    if (!Fullscreen()) {
        windowedW_ = winW_;
        windowedH_ = winH_;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreenCheck_ = kFullscreenPatience;
    } else {
        fullscreenCheck_ = 0;
        SDL_SetWindowFullscreen(window_, 0);
        // SDL keeps the full screen's size as the window's own when no window manager answers
        // the change (and under some drivers always): sizing the window to what it was before
        // makes SDL's size, the renderer's output and the window agree again.
        if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    }
    ReadSizes();
    renderer_->ForceRedraw();
}

bool SdlPlatform::RealWindowSize(int& w, int& h) const {
#ifdef TAVLIO_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0) {
            w = a.width;
            h = a.height;
            return true;
        }
    }
#endif
    (void)w;
    (void)h;
    return false;
}

// SDL takes the screen's size for the window's as soon as full screen is asked for; a window
// system with no window manager never resizes the window, and the app would lay out and draw
// for a screen it does not have. A window still at its old size after a while stays a window.
void SdlPlatform::CheckFullscreen() {
    if (fullscreenCheck_ <= 0) return;
    --fullscreenCheck_;
    int w = 0, h = 0;
    int sw = 0, sh = 0;
    SDL_GetWindowSize(window_, &sw, &sh);
    if (!RealWindowSize(w, h) || (w == sw && h == sh)) {
        fullscreenCheck_ = 0;  // unknown, or the window system followed
        return;
    }
    if (fullscreenCheck_ > 0) return;
    std::fprintf(stderr,
                 "tavlio: the window system did not make the window full screen (%dx%d); "
                 "staying in a window\n",
                 w, h);
    SDL_SetWindowFullscreen(window_, 0);
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    renderer_->ForceRedraw();
}

int SdlPlatform::DeviceOrientation() const {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    // A phone knows which way up it is held; the sides alone cannot tell a flipped screen.
    switch (SDL_GetDisplayOrientation(SDL_GetWindowDisplayIndex(window_))) {
        case SDL_ORIENTATION_LANDSCAPE:
            return 0;
        case SDL_ORIENTATION_PORTRAIT:
            return 1;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return 2;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return 3;
        default:
            break;
    }
#endif
    return turn_.Code(outW_, outH_);
}

void SdlPlatform::TurnDevice(int code) {
    if (orientationLocked_) return;  // a text entry holds the screen still
    if (!turn_.TurnTo(code, outW_, outH_, !Fullscreen())) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const int maxW = known ? usable.w - left - right : 0;
    const int maxH = known ? usable.h - top - bottom : 0;
    const WindowSize s = TurnedWindowSize(winW_, winH_, code % 2 == 0, maxW, maxH);

    // The window turns about its centre, kept on the usable part of the display.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    int nx = x + winW_ / 2 - s.w / 2, ny = y + winH_ / 2 - s.h / 2;
    if (known) {
        nx = std::clamp(nx, usable.x + left,
                        std::max(usable.x + left, usable.x + usable.w - right - s.w));
        ny = std::clamp(ny, usable.y + top,
                        std::max(usable.y + top, usable.y + usable.h - bottom - s.h));
    }
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, s.w, s.h);
    SDL_SetWindowPosition(window_, nx, ny);
}

void SdlPlatform::DrawGestureMarks() {
    if (fingers_.AnyDown() || mouse_.CurrentMode() == MouseGesture::Mode::One) return;
    const rt::PointerState p1 = mouse_.Pointer(1);
    if (!p1.down) return;
    SdlRenderer& r = *renderer_;
    const float radius = std::max(10.f, 0.3f * mouse_.FollowReach());
    r.DrawRing(p1.x, p1.y, radius + 1.5f, rt::Black, 160 / 255.f);
    r.DrawRing(p1.x, p1.y, radius, rt::White, 220 / 255.f);
    if (mouse_.CurrentMode() == MouseGesture::Mode::Mirror) {
        const float cx = mouse_.CentreX(), cy = mouse_.CentreY(), arm = 0.5f * radius;
        for (int shade = 0; shade < 2; ++shade) {
            const float d = shade == 0 ? 1.f : 0.f;  // a dark shadow first, so it shows on white
            const rt::Colour c = shade == 0 ? rt::Black : rt::White;
            r.DrawLine(cx - arm + d, cy + d, cx + arm + d, cy + d, c, 200 / 255.f);
            r.DrawLine(cx + d, cy - arm + d, cx + d, cy + arm + d, c, 200 / 255.f);
        }
    }
}

// ---------------------------------------------------------------- typing

void SdlPlatform::StartTextInput(bool numeric) {
    // SDL 2 offers no number pad of its own; the app's number entry takes digits only.
    (void)numeric;
    typed_.clear();
    SDL_StartTextInput();
}

void SdlPlatform::StopTextInput() {
    SDL_StopTextInput();
    typed_.clear();
}

bool SdlPlatform::TextInputActive() const {
    return SDL_IsTextInputActive();
}

std::string SdlPlatform::TakeTypedText() {
    std::string out;
    out.swap(typed_);
    return out;
}

bool SdlPlatform::ScreenKeyboardShown() const {
    if (!SDL_IsTextInputActive()) return false;
    if (!SDL_HasScreenKeyboardSupport()) return true;  // a desktop types on its own keyboard
    return SDL_IsScreenKeyboardShown(window_) == SDL_TRUE;
}

void SdlPlatform::LockOrientation(bool locked) {
    orientationLocked_ = locked;
}

std::string SdlPlatform::SystemName() const {
    return SDL_GetPlatform();
}

int SdlPlatform::SystemVersion() const {
#ifdef __ANDROID__
    return SDL_GetAndroidSDKVersion();
#else
    return 0;
#endif
}

bool SdlPlatform::InTestRunner() const {
    return false;
}

bool SdlPlatform::HasTouchScreen() const {
    // A touchpad is an indirect touch device: only a screen that is touched counts.
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
}

// ---------------------------------------------------------------- system

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

// Whether the desktop's opener, xdg-open, can be found on PATH. SDL starts it without waiting
// for its answer, so a desktop without it would otherwise be told that the address opened.
bool DesktopOpenerFound() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace
#endif

bool SdlPlatform::OpenAddress(const std::string& url) {
    if (!rt::AddressOpenable(url)) {
        std::fprintf(stderr, "tavlio: not an address to open: %s\n", url.c_str());
        return false;
    }
#if defined(__linux__) && !defined(__ANDROID__)
    if (!DesktopOpenerFound()) {
        std::fprintf(stderr, "tavlio: cannot open %s: no xdg-open on this desktop\n", url.c_str());
        return false;
    }
#endif
    // SDL hands it to the desktop's opener (xdg-open) as one argument, never through a shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        std::fprintf(stderr, "tavlio: cannot open %s: %s\n", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

bool SdlPlatform::NetworkUp() const {
#ifdef _WIN32
    return true;
#else
    // Asked about often, changes seldom: the interface list is read at most once a second.
    const double now = Now();
    if (netCheckedAt_ >= 0 && now >= netCheckedAt_ && now - netCheckedAt_ < 1) return netUp_;
    netCheckedAt_ = now;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return netUp_ = true;  // cannot tell: do not stop the app
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
             (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return netUp_ = up;
#endif
}

double SdlPlatform::Now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int SdlPlatform::StepsDue(int fps) {
    const int due =
        pacer_.StepsDue(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency(), fps);
    // A replayed script shows every step, as it does headless: its frames stay exact.
    return script_ ? 1 : due;
}

void SdlPlatform::EndFrame(int fps) {
    (void)fps;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t wait = pacer_.TicksToWait(SDL_GetPerformanceCounter());
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(double(wait) / double(freq)));
}

}  // namespace plat
