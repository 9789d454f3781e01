#pragma once
// The platform of the browser (an emscripten build): touch, mouse, wheel and keys from
// emscripten/html5.h, the canvas at the device's pixel ratio drawn by WebGL, a hidden
// <input> for the phone's own keyboard, Web Audio for sounds, and the page's visibility as
// the app's pause. Nothing here blocks: the page runs one frame per animation frame.

#include <emscripten/html5.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FramePacer.h"
#include "platform/GatewaySocket.h"
#include "platform/InputScript.h"
#include "platform/PointerTracker.h"
#include "platform/web/WebRenderer.h"
#include "runtime/Platform.h"

namespace plat {

class WebPlatform final : public rt::Platform, private ScriptTarget {
  public:
    // Makes the WebGL context on the page's canvas; Ready() is false when the browser has
    // none (the page then says so).
    explicit WebPlatform(std::string assetDir);
    ~WebPlatform() override;
    bool Ready() const { return renderer_ != nullptr; }

    // Whether a frame is due at this animation frame: a display faster than the app's steps
    // skips the frames in between.
    bool FrameDue(int fps);
    // Plays a replay script's lines, its frame 0 being the next frame.
    bool Play(const std::string& text, std::string* error);
    bool Playing() const;
    long FrameNumber() const { return frame_; }

    // ---- Platform ----
    void PumpEvents() override;
    bool QuitRequested() const override { return false; }
    void RequestQuit() override {}
    int WindowW() const override { return w_; }
    int WindowH() const override { return h_; }
    rt::DisplayFacts Display() const override { return {dpi_}; }
    int DeviceOrientation() const override;
    rt::PointerState Pointer(int index) const override { return latch_.Pointer(index); }
    bool KeyPressed(int code) const override { return keys_.count(code) > 0; }
    float Wheel() const override { return wheel_; }
    bool TakeResumed() override;
    void PlaySound(const std::string& name) override;
    bool OpenAddress(const std::string& url) override;
    bool NetworkUp() const override;
    std::unique_ptr<rt::DatagramSocket> NewDatagramSocket() override;
    // Network games go through the gateway that the site's config.json names.
    bool HasDatagramNetworking() const override { return gateway_.has_value(); }
    NoNetworkWhy WhyNoNetwork() const override { return whyNoNetwork_; }
    // A browser hears no broadcast and sends none.
    bool HasBroadcast() const override { return false; }
    std::string JoinAddress(const std::string& hostName) const override;
    Shared ShareInvitation(const std::string& text, const std::string& address) override;
    std::string TakeJoinName() override;
    // The gateway and the rendezvous server of the site's configuration, when it has a usable
    // one.
    const std::optional<GatewaySetting>& Gateway() const { return gateway_; }
    double Now() const override;
    int StepsDue(int fps) override;
    void EndFrame(int fps) override { (void)fps; }
    void StartTextInput(bool numeric) override;
    void StopTextInput() override;
    bool TextInputActive() const override { return textInput_; }
    std::string TakeTypedText() override;
    bool ScreenKeyboardShown() const override;
    void LockOrientation(bool locked) override;
    std::string SystemName() const override { return "Web"; }
    bool HasTouchScreen() const override { return touchScreen_; }
    rt::Renderer& Render() override { return *renderer_; }
    std::string AssetDir() const override { return assetDir_; }

  private:
    // ---- ScriptTarget ----
    void ScriptPointer(int index, const rt::PointerState& s) override { latch_.Set(index, s); }
    void ScriptKey(int code) override { pendingKeys_.insert(code); }
    void ScriptOrient(int code) override { scriptOrientation_ = code; }
    void ScriptResize(int w, int h) override;
    void ScriptPause() override { pendingResume_ = true; }
    void ScriptQuit() override {}
    void ScriptText(const std::string& text) override;

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL OnContextLost(int type, const void* reserved, void* self);
    static EM_BOOL OnContextRestored(int type, const void* reserved, void* self);
    // The canvas follows the page's size and pixel ratio.
    void FollowCanvas();
    void MousePointers();
    // Reads the site's configuration that the page fetched before the app started.
    void ReadSiteConfig();
    float ToPixels() const { return cssScale_; }

    std::string assetDir_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<WebRenderer> renderer_;
    int w_ = 1, h_ = 1;
    float cssScale_ = 1;  // canvas pixels per CSS pixel
    float dpi_ = 160;
    bool touchScreen_ = false;
    FingerTracker fingers_;
    MouseGesture mouse_;
    PointerLatch latch_;
    std::set<int> pendingKeys_, keys_;
    float pendingWheel_ = 0, wheel_ = 0;
    bool pendingResume_ = false, resumed_ = false, hidden_ = false;
    FramePacer pacer_;
    long frame_ = 0;
    bool textInput_ = false;
    std::string scriptTyped_;
    std::optional<int> lockedOrientation_, scriptOrientation_;
    std::optional<ScriptPlayer> script_;
    std::optional<GatewaySetting> gateway_;
    NoNetworkWhy whyNoNetwork_ = NoNetworkWhy::NotSetUp;
    long scriptStart_ = 0, scriptLast_ = -1;
};

}  // namespace plat
