#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/DatagramSocket.h"

namespace plat {

// The page's pieces that html5.h has no call for (platform/web/library.js), kept on one
// object of the page.
extern "C" {
void js_setup();
int js_has_touch();
double js_device_pixel_ratio();
// 0 landscape, 1 portrait, 2 and 3 flipped, from the screen where it tells, else the sides.
int js_screen_turn(int landscape);
void js_lock_orientation(int locked);
void js_text_input(int on, int numeric);
int js_input_focused();
// What was typed since the last call, in memory of malloc's that the caller frees.
char* js_take_typed();
void js_play_sound(const char* path);
int js_open_address(const char* url);
int js_online();
double js_date_now();
void js_full_screen();
// The canvas's size in CSS pixels: the visual viewport where the page has one.
void js_view_size(double* w, double* h);
// The gateway's WebSocket, one link per socket: 0 connecting, 1 open, 2 closed.
int js_ws_new();
void js_ws_open(int id, const char* url);
int js_ws_state(int id);
int js_ws_send(int id, const uint8_t* data, int size);
void js_ws_close(int id);
// The next message's size (copied into buf when it fits in cap); -1 when none waits.
int js_ws_take(int id, uint8_t* buf, int cap);
// Strings in memory of malloc's that the caller frees, or null.
char* js_site_config(const char* key);
char* js_take_join_name();
char* js_site_address();
int js_share(const char* text, const char* address);
}

namespace {

// The most canvas pixels the page asks for: a phone's memory is the bound, not its screen.
constexpr double kMaxCanvasPixels = 3.5e6;
constexpr double kMaxPixelRatio = 3;

// A page whose site names no gateway has no datagram socket: nothing binds, so the network
// code stays alone.
class NoDatagrams final : public rt::DatagramSocket {
  public:
    bool Bind(const std::string&, uint16_t) override { return false; }
    uint16_t LocalPort() const override { return 0; }
    bool SendTo(const std::string&, uint16_t, const uint8_t*, size_t) override { return false; }
    std::optional<rt::Datagram> Receive() override { return std::nullopt; }
    int Fd() const override { return -1; }
    bool IsOpen() const override { return false; }
    void Close() override {}
};

// The page's WebSocket to the gateway.
class PageWebSocket final : public WebSocketLink {
  public:
    PageWebSocket() : id_(js_ws_new()) {}
    ~PageWebSocket() override { js_ws_close(id_); }
    void Open(const std::string& url) override { js_ws_open(id_, url.c_str()); }
    bool Send(const uint8_t* data, size_t size) override {
        return js_ws_send(id_, data, static_cast<int>(size)) != 0;
    }
    void Close() override { js_ws_close(id_); }
    State Now() const override {
        const int s = js_ws_state(id_);
        return s == 1 ? State::Open : s == 0 ? State::Connecting : State::Closed;
    }
    std::optional<std::vector<uint8_t>> Take() override {
        std::vector<uint8_t> buf(GatewaySocket::MaxDatagram + 64);
        for (;;) {
            const int n = js_ws_take(id_, buf.data(), static_cast<int>(buf.size()));
            if (n < 0) return std::nullopt;
            // Larger than any datagram the gateway relays: not one of its messages.
            if (static_cast<size_t>(n) > buf.size()) continue;
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
    }

  private:
    int id_;
};

std::string TakeJsString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// A host name as the app's typed names are: letters, digits and spaces, trimmed, at most 20
// characters. Anything else in a link is dropped rather than handed on.
std::string CleanHostName(const std::string& raw) {
    std::string out;
    for (const char c : raw)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
            out += c;
    const size_t a = out.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    out = out.substr(a, out.find_last_not_of(' ') - a + 1);
    return out.substr(0, 20);
}

}  // namespace

WebPlatform::WebPlatform(std::string assetDir) : assetDir_(std::move(assetDir)) {
    js_setup();
    ReadSiteConfig();
    touchScreen_ = js_has_touch() != 0;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = false;
    a.depth = false;
    a.stencil = false;
    a.antialias = false;
    a.preserveDrawingBuffer = false;
    a.majorVersion = 1;
    context_ = emscripten_webgl_create_context("#canvas", &a);
    if (context_ <= 0) return;
    emscripten_webgl_make_context_current(context_);
    renderer_ = std::make_unique<WebRenderer>();
    FollowCanvas();

    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, this, true, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, true, OnTouch);
    emscripten_set_touchend_callback(canvas, this, true, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, true, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouse);
    emscripten_set_wheel_callback(canvas, this, true, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_visibilitychange_callback(this, true, OnVisibility);
    emscripten_set_webglcontextlost_callback(canvas, this, true, OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, true, OnContextRestored);
}

WebPlatform::~WebPlatform() {
    renderer_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebPlatform::FollowCanvas() {
    double cw = 0, ch = 0;
    js_view_size(&cw, &ch);
    cw = std::max(1.0, cw);
    ch = std::max(1.0, ch);
    double ratio = std::min(js_device_pixel_ratio(), kMaxPixelRatio);
    if (cw * ch * ratio * ratio > kMaxCanvasPixels) ratio = std::sqrt(kMaxCanvasPixels / (cw * ch));
    const int w = std::max(1, static_cast<int>(std::lround(cw * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(ch * ratio)));
    cssScale_ = static_cast<float>(ratio);
    // A CSS inch is 96 CSS pixels.
    dpi_ = static_cast<float>(96 * ratio);
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
    emscripten_set_element_css_size("#canvas", cw, ch);
    mouse_.SetWindow(w, h);
    if (renderer_) renderer_->SetWindowSize(w, h);
}

EM_BOOL WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    p.touchScreen_ = true;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const float x = static_cast<float>(t.targetX) * p.ToPixels();
        const float y = static_cast<float>(t.targetY) * p.ToPixels();
        int index = -1;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            index = p.fingers_.Down(0, t.identifier, x, y);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            index = p.fingers_.Move(0, t.identifier, x, y);
        else
            index = p.fingers_.Up(0, t.identifier, x, y);
        if (index >= 0 && !p.script_) p.latch_.Set(index, p.fingers_.Pointer(index));
    }
    // Taken here: no page scroll, zoom, text selection or mouse events made from touches.
    return true;
}

void WebPlatform::MousePointers() {
    if (script_) return;
    for (int i = 0; i < 2; ++i) latch_.Set(i, mouse_.Pointer(i));
}

EM_BOOL WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    // A device with touch drives the pointers by its fingers; its mouse events are made
    // from them.
    if (p.fingers_.AnyDown()) return false;
    double cx = 0, cy = 0;
    emscripten_get_element_css_size("#canvas", &cx, &cy);
    const float x = static_cast<float>(e->targetX) * p.ToPixels();
    const float y = static_cast<float>(e->targetY) * p.ToPixels();
    p.mouse_.Modifiers(e->ctrlKey || e->metaKey, e->shiftKey);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 && e->button != 2) return false;
        p.mouse_.Button(e->button == 2, true, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 && e->button != 2) return false;
        p.mouse_.Button(e->button == 2, false, x, y);
    } else {
        p.mouse_.Move(x, y);
    }
    p.MousePointers();
    // A press on the table keeps the focus where it is (the typing goes on).
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL WebPlatform::OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    // A notch is about 100 pixels or 3 lines; a negative delta turns away from the user.
    const double perNotch = e->deltaMode == DOM_DELTA_LINE   ? 3
                            : e->deltaMode == DOM_DELTA_PAGE ? 1
                                                             : 100;
    p.pendingWheel_ += static_cast<float>(-e->deltaY / perNotch);
    return true;
}

EM_BOOL WebPlatform::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        if (!std::strcmp(e->key, "Control") || !std::strcmp(e->key, "Shift") ||
            !std::strcmp(e->key, "Meta")) {
            p.mouse_.Modifiers(e->ctrlKey || e->metaKey, e->shiftKey);
            p.MousePointers();
        }
        return false;
    }
    const std::string key = e->key;
    const bool typing = p.textInput_;
    int code = 0;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack")
        code = rt::KeyBack;
    else if (key == "Backspace" && !typing)
        code = rt::KeyBack;
    else if (key == "ContextMenu" || key == "F10" || ((key == "m" || key == "M") && !typing))
        code = rt::KeyMenu;
    else if (key == "PageUp")
        code = rt::KeyPageUp;
    else if (key == "PageDown")
        code = rt::KeyPageDown;
    else if ((e->ctrlKey || e->metaKey) && !typing && (key == "z" || key == "Z"))
        code = e->shiftKey ? rt::KeyRedo : rt::KeyUndo;
    else if ((e->ctrlKey || e->metaKey) && !typing && key == "y")
        code = rt::KeyRedo;
    if (key == "F11") {
        js_full_screen();
        return true;
    }
    if (key == "Control" || key == "Shift" || key == "Meta") {
        p.mouse_.Modifiers(e->ctrlKey || e->metaKey || key != "Shift",
                           e->shiftKey || key == "Shift");
        p.MousePointers();
        return false;
    }
    if (code == 0) return false;  // typing and the browser's own keys go on as they are
    p.pendingKeys_.insert(code);
    return true;
}

EM_BOOL WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    // A hidden page gets no animation frames: the app is paused as a phone's app in the
    // background is, and told when it comes back.
    if (e->hidden) {
        p.hidden_ = true;
        p.fingers_.Clear();
        p.mouse_.ReleaseAll();
        p.MousePointers();
        for (int i = 0; i < 2; ++i)
            p.latch_.Set(i, {false, p.latch_.Pointer(i).x, p.latch_.Pointer(i).y});
    } else if (p.hidden_) {
        p.hidden_ = false;
        p.pendingResume_ = true;
    }
    return false;
}

EM_BOOL WebPlatform::OnContextLost(int, const void*, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (p.renderer_) p.renderer_->Lost();
    return true;  // asks for the context back
}

EM_BOOL WebPlatform::OnContextRestored(int, const void*, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    emscripten_webgl_make_context_current(p.context_);
    if (p.renderer_) p.renderer_->Restored();
    return true;
}

void WebPlatform::PumpEvents() {
    FollowCanvas();
    if (script_) {
        const long at = frame_ - scriptStart_;
        script_->Play(at, *this);
        if (at >= scriptLast_) script_.reset();
    }
    latch_.Sample();
    keys_.swap(pendingKeys_);
    pendingKeys_.clear();
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    resumed_ = pendingResume_;
    pendingResume_ = false;
    if (resumed_ && renderer_) renderer_->ForceRedraw();
    ++frame_;
}

bool WebPlatform::Play(const std::string& text, std::string* error) {
    InputScript s;
    if (!s.Parse(text, error)) return false;
    scriptLast_ = s.LastFrame();
    scriptStart_ = frame_;
    // The fingers and the mouse give way to the script while it plays.
    for (int i = 0; i < 2; ++i) latch_.Set(i, {false, 0, 0});
    script_.emplace(std::move(s));
    return true;
}

bool WebPlatform::Playing() const {
    return script_.has_value();
}

void WebPlatform::ScriptResize(int w, int h) {
    std::fprintf(stderr, "tavlio: a page cannot resize its window (resize %d %d ignored)\n", w, h);
}

void WebPlatform::ScriptText(const std::string& text) {
    if (textInput_) scriptTyped_ += text;
}

int WebPlatform::DeviceOrientation() const {
    if (lockedOrientation_) return *lockedOrientation_;
    if (scriptOrientation_) return *scriptOrientation_;
    return js_screen_turn(w_ > h_ ? 1 : 0);
}

void WebPlatform::LockOrientation(bool locked) {
    if (locked && !lockedOrientation_) lockedOrientation_ = DeviceOrientation();
    if (!locked) lockedOrientation_.reset();
    js_lock_orientation(locked ? 1 : 0);
}

bool WebPlatform::TakeResumed() {
    const bool r = resumed_;
    resumed_ = false;
    return r;
}

void WebPlatform::PlaySound(const std::string& name) {
    js_play_sound((assetDir_ + "/" + name + ".wav").c_str());
}

bool WebPlatform::OpenAddress(const std::string& url) {
    if (!rt::AddressOpenable(url)) return false;
    return js_open_address(url.c_str()) != 0;
}

bool WebPlatform::NetworkUp() const {
    return js_online() != 0;
}

void WebPlatform::ReadSiteConfig() {
    const std::string problem = TakeJsString(js_site_config("problem"));
    if (problem == "missing") {
        whyNoNetwork_ = NoNetworkWhy::NotSetUp;
        return;
    }
    std::string why = problem;
    if (problem.empty()) {
        gateway_ = CheckGatewaySetting(TakeJsString(js_site_config("gateway")),
                                       TakeJsString(js_site_config("server")), &why);
        if (gateway_) return;
    }
    whyNoNetwork_ = NoNetworkWhy::SetUpUnusable;
    std::fprintf(stderr, "tavlio: config.json cannot be used (%s): this page plays alone\n",
                 why.c_str());
}

std::unique_ptr<rt::DatagramSocket> WebPlatform::NewDatagramSocket() {
    if (!gateway_) return std::make_unique<NoDatagrams>();
    return std::make_unique<GatewaySocket>(gateway_->gateway, std::make_unique<PageWebSocket>(),
                                           [] { return emscripten_get_now() / 1000; });
}

std::string WebPlatform::JoinAddress(const std::string& hostName) const {
    std::string encoded;
    for (const char c : CleanHostName(hostName))
        encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    if (encoded.empty()) return "";
    // A query rather than a fragment: "#" breaks the line in every text the app shows, and
    // the address is shown where it cannot be shared. The page reads either form.
    return TakeJsString(js_site_address()) + "?join=" + encoded;
}

rt::Platform::Shared WebPlatform::ShareInvitation(const std::string& text,
                                                  const std::string& address) {
    if (!rt::AddressOpenable(address)) return Shared::Nothing;
    const int r = js_share(text.c_str(), address.c_str());
    return r == 1 ? Shared::Sheet : r == 2 ? Shared::Copied : Shared::Nothing;
}

std::string WebPlatform::TakeJoinName() {
    return CleanHostName(TakeJsString(js_take_join_name()));
}

double WebPlatform::Now() const {
    return js_date_now() / 1000;
}

bool WebPlatform::FrameDue(int fps) {
    if (script_) return true;  // a replay shows every step, as it does on the desktop
    return pacer_.FrameDue(static_cast<uint64_t>(emscripten_get_now() * 1000), 1000000, fps);
}

int WebPlatform::StepsDue(int fps) {
    const int due =
        pacer_.StepsDue(static_cast<uint64_t>(emscripten_get_now() * 1000), 1000000, fps);
    return script_ ? 1 : due;
}

void WebPlatform::StartTextInput(bool numeric) {
    textInput_ = true;
    scriptTyped_.clear();
    js_text_input(1, numeric ? 1 : 0);
}

void WebPlatform::StopTextInput() {
    textInput_ = false;
    js_text_input(0, 0);
}

std::string WebPlatform::TakeTypedText() {
    char* p = js_take_typed();
    std::string s = p ? p : "";
    std::free(p);
    s += scriptTyped_;
    scriptTyped_.clear();
    return textInput_ ? s : "";
}

bool WebPlatform::ScreenKeyboardShown() const {
    // The phone's keyboard shows while the input has the focus; a user who puts it away
    // (or taps out of the page's input) ends the typing.
    return textInput_ && (script_ || js_input_focused() != 0);
}

}  // namespace plat
