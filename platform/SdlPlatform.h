#pragma once
// The real platform: an SDL2 window with its renderer, touch, mouse and keys, sound through
// SDL2_mixer, text typing, opening addresses and the facts of the display.
//
// Desktop controls
// ----------------
// Touch screens work as they do on a phone: the first finger down is pointer 0, the second
// pointer 1. With a mouse, the left button is the finger (pointer 0), and two-finger gestures
// are made with the keyboard:
//
//   Ctrl + drag          pinch and turn: a second finger appears beside the mouse, mirrored
//   (or right-drag)      about the centre between them; move away from the centre to zoom in,
//                        towards it to zoom out, circle around it to turn. The centre starts
//                        0.35 of the window's shorter side from the mouse, towards the middle of
//                        the window: in a 490 px wide window 100 px outwards zoom by about 1.6
//                        and 100 px around the centre turn by about 33 degrees. Pressing Ctrl while
//                        already dragging cards puts the second finger down beside them, so
//                        that circling turns what is carried.
//   Shift + drag         two-finger pan: the second finger follows the mouse at a fixed
//                        distance; holding still for half a second picks up the selection, and
//                        Ctrl then turns it.
//   Ctrl <-> Shift       switching mid-gesture keeps the second finger where it is.
//   release the key      lifts the second finger (the gesture ends, as when a finger lifts).
//   mouse wheel          zooms the table in (away from you) or out by a tenth a notch, about
//                        the point under the mouse, within the pinch's limits; not while a
//                        button is down.
//
// While a second finger is down its position is marked on the window (a ring, with a cross at
// the mirror centre).
//
//   Esc, Backspace, the Android back key      back (Backspace only while nothing is typed)
//   F10, M, the Menu / Application key        menu (M only while nothing is typed)
//   Ctrl + Left / Ctrl + Right                turn the device a quarter anticlockwise /
//                                             clockwise (Cmd works as Ctrl)
//   Ctrl + 1, 2, 3, 4                         turn to landscape, portrait, landscape flipped,
//                                             portrait flipped
//   F11                                       full screen on and off (the window gets
//                                             back its size from before; where no window
//                                             manager makes the window full screen within
//                                             a second, it stays a window)
//
// Turning to landscape while the window is portrait (or back) swaps the window's width and
// height; the flipped turns keep the window and only report the flipped orientation. In full
// screen only the flip can change. Resizing the window by hand sets landscape or portrait from
// its sides.
//
// Sound: at most 10 sounds play at once; when all 10 are busy, a new sound takes the channel
// of the oldest one, so the latest action is always heard. Without an audio device the app
// runs silently and says so once on stderr.

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/DesktopDevice.h"
#include "platform/InputScript.h"
#include "platform/PointerTracker.h"
#include "platform/SdlRenderer.h"
#include "runtime/Platform.h"

struct Mix_Chunk;

namespace plat {

struct SdlOptions {
    std::string assetDir;
    // The window's first size in window units (pixels, or points on a high-DPI display);
    // 0 x 0 chooses a portrait window that fits the desktop.
    int windowW = 0, windowH = 0;
    bool fullscreen = false;
    // Replayed frame by frame on top of the live input, as the headless platform does.
    std::optional<InputScript> script;
};

class SdlPlatform final : public rt::Platform, private ScriptTarget {
  public:
    // Throws std::runtime_error with SDL's message when no window or renderer can be made.
    explicit SdlPlatform(const SdlOptions& options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // ---- typing ----
    void StartTextInput(bool numeric) override;
    void StopTextInput() override;
    bool TextInputActive() const override;
    // What was typed since the last call, as UTF-8; Backspace comes as '\b', Return as '\n'.
    std::string TakeTypedText() override;
    bool ScreenKeyboardShown() const override;
    void LockOrientation(bool locked) override;
    std::string SystemName() const override;
    int SystemVersion() const override;
    bool InTestRunner() const override;
    bool HasTouchScreen() const override;

    SdlRenderer& Sdl() { return *renderer_; }
    SDL_Window* Window() { return window_; }

    // ---- Platform ----
    void PumpEvents() override;
    bool QuitRequested() const override { return quit_; }
    void RequestQuit() override { quit_ = true; }
    int WindowW() const override { return outW_; }
    int WindowH() const override { return outH_; }
    rt::DisplayFacts Display() const override { return {dpi_}; }
    int DeviceOrientation() const override;
    rt::PointerState Pointer(int index) const override { return latch_.Pointer(index); }
    bool KeyPressed(int code) const override { return keys_.count(code) > 0; }
    float Wheel() const override { return wheel_; }
    bool TakeResumed() override;
    void PlaySound(const std::string& name) override;
    bool OpenAddress(const std::string& url) override;
    bool NetworkUp() const override;
    double Now() const override;
    int StepsDue(int fps) override;
    void EndFrame(int fps) override;
    rt::Renderer& Render() override { return *overlay_; }
    std::string AssetDir() const override { return assetDir_; }

  private:
    void CreateWindowAndRenderer(const SdlOptions& options);
    void Close();
    void OpenAudio();
    void Handle(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void HandleKey(const SDL_KeyboardEvent& e);
    void HandleFinger(const SDL_TouchFingerEvent& e);
    void HandleMouse(const SDL_Event& e);
    // ---- ScriptTarget ----
    void ScriptPointer(int index, const rt::PointerState& s) override;
    void ScriptKey(int code) override { pendingKeys_.insert(code); }
    void ScriptOrient(int code) override { TurnDevice(code); }
    void ScriptResize(int w, int h) override;
    void ScriptPause() override {
        resumed_ = true;
        renderer_->ForceRedraw();
    }
    void ScriptQuit() override { quit_ = true; }
    // Typed as the keyboard types: taken only while text entry is on.
    void ScriptText(const std::string& text) override;
    void UpdatePointers();
    void ReadSizes();
    void ReadDpi();
    void TurnDevice(int code);
    void ToggleFullscreen();
    void DrawGestureMarks();
    bool Fullscreen() const;
    bool RealWindowSize(int& w, int& h) const;
    void CheckFullscreen();
    // Frames a full-screen change may take before a window that never grew stays a window.
    static constexpr int kFullscreenPatience = 60;

    class MarkedRenderer;

    std::string assetDir_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<rt::Renderer> overlay_;
    int outW_ = 0, outH_ = 0;            // renderer output, pixels
    int winW_ = 0, winH_ = 0;            // window, window units
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went full screen
    int fullscreenCheck_ = 0;            // frames left to see the window grow to full screen
    float dpi_ = 160;

    DeviceTurn turn_;
    FingerTracker fingers_;
    MouseGesture mouse_;
    PointerLatch latch_;
    bool ctrlL_ = false, ctrlR_ = false, shiftL_ = false, shiftR_ = false;

    std::set<int> pendingKeys_, keys_;
    float pendingWheel_ = 0, wheel_ = 0;
    std::string typed_;
    bool orientationLocked_ = false;
    bool paused_ = false, resumed_ = false;
    bool quit_ = false;

    std::optional<ScriptPlayer> script_;
    bool scriptHolds_ = false;  // the script moved a pointer after the last live input
    long frame_ = 0;
    FramePacer pacer_;

    bool videoInit_ = false, audioInit_ = false, audio_ = false;
    std::map<std::string, Mix_Chunk*> sounds_;
    std::set<std::string> unknownSounds_;

    mutable double netCheckedAt_ = -1;
    mutable bool netUp_ = true;
};

}  // namespace plat
