#pragma once
// The headless twin of the real platform: pointers, keys, window size and orientation are
// scripted frame by frame, the clock is virtual, sounds played and addresses opened are
// recorded, and frames are rendered by SDL's software renderer into memory, so tests and
// `--headless` runs need no display. As on a real window, an unchanged frame is not shown
// again (Render().Presented() counts the frames shown).

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/InputScript.h"
#include "platform/PointerTracker.h"
#include "platform/SdlRenderer.h"
#include "runtime/Platform.h"

namespace plat {

class HeadlessPlatform final : public rt::Platform, private ScriptTarget {
  public:
    HeadlessPlatform(int w, int h, std::string assetDir);
    ~HeadlessPlatform() override;

    // ---- scripting (takes effect at the next PumpEvents, the start of a frame) ----
    void SetWindow(int w, int h);
    // Reports this orientation from now on; without it the orientation follows the sides.
    void SetOrientation(int code) { orientation_ = code; }
    void SetDpi(float dpi) { dpi_ = dpi; }
    // Pointer changes go through the same latch as the real platform's, so a press and a
    // release before one frame are seen as a down frame and then an up frame.
    void SetPointer(int index, bool down, float x, float y);
    void PressKey(int code) { pendingKeys_.insert(code); }
    // Mouse wheel notches, positive away from the user, seen in the next frame.
    void ScrollWheel(float notches) { pendingWheel_ += notches; }
    void PauseAndResume() { pendingResume_ = true; }
    void SetNetworkUp(bool up) { networkUp_ = up; }
    // A device that cannot play over a network at all (as a browser, for now).
    void SetDatagramNetworking(bool has, NoNetworkWhy why = NoNetworkWhy::NotSetUp) {
        datagrams_ = has;
        noNetworkWhy_ = why;
    }
    // A device whose datagrams cannot reach the whole local network (as a browser's).
    void SetBroadcast(bool has) { broadcast_ = has; }
    // An app with an address of its own (a site): invitations carry base + "?join=" + name.
    void SetJoinAddressBase(const std::string& base) { joinBase_ = base; }
    // What the share of an invitation does on this device; every share asked for is kept.
    void SetShareResult(Shared r) { shareResult_ = r; }
    const std::vector<std::pair<std::string, std::string>>& Invitations() const {
        return invitations_;
    }
    // The app is opened by an invitation to this host (taken once, as a followed link is).
    void FollowInvitation(const std::string& hostName) { joinName_ = hostName; }
    void SetClock(double seconds) { clock_ = seconds; }
    // Paces EndFrame with the wall clock, so that a frame takes 1/fps seconds of real time
    // (the virtual clock still moves by exactly that much each frame).
    void SetRealtime(bool on) { realtime_ = on; }
    void UseScript(InputScript script) { script_.emplace(std::move(script)); }
    // Drops every off-screen surface, as a device that lost its render targets does.
    void LoseSurfaces() { renderer_->LoseSurfaces(); }

    // ---- typing, as a user does while text entry is on (ignored while it is off) ----
    // Characters typed, as UTF-8; they arrive at the next PumpEvents.
    void TypeText(const std::string& text);
    void PressReturn() { TypeText("\n"); }
    void PressBackspace() { TypeText("\b"); }
    // The user puts the on-screen keyboard away (a phone's keyboard button).
    void HideKeyboard() { hideKeyboard_ = true; }
    // The system reported to the app (as a phone would), before it starts.
    void SetSystem(const std::string& name, int version = 0, bool testRunner = false) {
        system_ = name;
        systemVersion_ = version;
        testRunner_ = testRunner;
    }
    // A desktop with a mouse and no touch screen (the default is a touch screen).
    void SetTouchScreen(bool touch) { touchScreen_ = touch; }
    bool OrientationLocked() const { return lockedOrientation_.has_value(); }
    // Text entry started with a number pad requested.
    bool NumericTextInput() const { return numeric_; }

    const std::vector<std::string>& SoundsPlayed() const { return sounds_; }
    // The addresses the app asked to open, in order.
    const std::vector<std::string>& AddressesOpened() const { return addresses_; }
    // A device on which nothing can open an address (no browser, no mail program).
    void SetCanOpenAddresses(bool can) { canOpen_ = can; }

    // ---- the social login, for a platform that has one (the default has none) ----
    void SetSocialLogin(bool available) { socialLogin_ = available; }
    // The status the login reports from now on ("AUTHORISED", "FAILED", ...).
    void SetLoginStatus(const std::string& status) { loginStatus_ = status; }
    // The permissions of every login started, in order.
    const std::vector<std::vector<std::string>>& LoginsStarted() const { return logins_; }
    using FeedFields = std::vector<std::pair<std::string, std::string>>;
    const std::vector<FeedFields>& FeedDialogs() const { return feeds_; }
    long Frame() const { return frame_; }
    // Every frame runs n logic steps before it draws (1 unless a test sets it), as a real
    // window's frame does when drawing fell behind; the clock moves by n steps a frame.
    void SetStepsPerFrame(int n) { stepsPerFrame_ = n < 1 ? 1 : n; }

    // ---- Platform ----
    void PumpEvents() override;
    bool QuitRequested() const override { return quit_; }
    void RequestQuit() override { quit_ = true; }
    int WindowW() const override { return w_; }
    int WindowH() const override { return h_; }
    rt::DisplayFacts Display() const override { return {dpi_}; }
    int DeviceOrientation() const override;
    rt::PointerState Pointer(int index) const override;
    bool KeyPressed(int code) const override { return keys_.count(code) > 0; }
    float Wheel() const override { return wheel_; }
    bool TakeResumed() override;
    void PlaySound(const std::string& name) override { sounds_.push_back(name); }
    // Every address asked for is recorded, also those it cannot open.
    bool OpenAddress(const std::string& url) override;
    bool NetworkUp() const override { return networkUp_; }
    bool HasDatagramNetworking() const override { return datagrams_; }
    NoNetworkWhy WhyNoNetwork() const override { return noNetworkWhy_; }
    // A test takes broadcast away; otherwise the device has what every platform has.
    bool HasBroadcast() const override { return broadcast_ && rt::Platform::HasBroadcast(); }
    std::string JoinAddress(const std::string& hostName) const override {
        return joinBase_.empty() ? "" : joinBase_ + "?join=" + hostName;
    }
    Shared ShareInvitation(const std::string& text, const std::string& address) override {
        invitations_.emplace_back(text, address);
        return shareResult_;
    }
    std::string TakeJoinName() override { return std::exchange(joinName_, ""); }
    bool StartLogin(const std::vector<std::string>& permissions) override;
    std::string LoginStatus() const override { return loginStatus_; }
    void OpenFeedDialog(const FeedFields& fields) override { feeds_.push_back(fields); }
    double Now() const override { return clock_; }
    int StepsDue(int fps) override {
        (void)fps;
        return stepsPerFrame_;
    }
    void EndFrame(int fps) override;
    void StartTextInput(bool numeric) override;
    void StopTextInput() override;
    bool TextInputActive() const override { return textInput_; }
    std::string TakeTypedText() override;
    bool ScreenKeyboardShown() const override { return textInput_ && keyboardShown_; }
    void LockOrientation(bool locked) override;
    std::string SystemName() const override { return system_; }
    int SystemVersion() const override { return systemVersion_; }
    bool InTestRunner() const override { return testRunner_; }
    bool HasTouchScreen() const override { return touchScreen_; }
    rt::Renderer& Render() override { return *renderer_; }
    std::string AssetDir() const override { return assetDir_; }

  private:
    // ---- ScriptTarget ----
    void ScriptPointer(int index, const rt::PointerState& s) override;
    void ScriptKey(int code) override { pendingKeys_.insert(code); }
    void ScriptOrient(int code) override { orientation_ = code; }
    void ScriptResize(int w, int h) override { SetWindow(w, h); }
    void ScriptPause() override { pendingResume_ = true; }
    void ScriptQuit() override { quit_ = true; }
    void ScriptText(const std::string& text) override { TypeText(text); }

    int w_, h_;
    std::string assetDir_;
    std::optional<int> orientation_;
    float dpi_ = 160;
    PointerLatch latch_;
    std::set<int> pendingKeys_, keys_;
    float pendingWheel_ = 0, wheel_ = 0;
    bool pendingResume_ = false, resumed_ = false;
    bool networkUp_ = true;
    bool datagrams_ = true;
    NoNetworkWhy noNetworkWhy_ = NoNetworkWhy::NotSetUp;
    bool broadcast_ = true;
    std::string joinBase_, joinName_;
    Shared shareResult_ = Shared::Nothing;
    std::vector<std::pair<std::string, std::string>> invitations_;
    bool quit_ = false;
    bool realtime_ = false;
    // The wall-clock moment the next frame is due, while pacing.
    std::chrono::steady_clock::time_point due_{};
    double clock_ = 1.8e9;  // a fixed start date, so runs repeat exactly
    long frame_ = 0;
    int stepsPerFrame_ = 1;
    bool textInput_ = false, numeric_ = false, keyboardShown_ = false;
    bool hideKeyboard_ = false;
    std::string pendingTyped_, typed_;
    std::optional<int> lockedOrientation_;
    std::string system_ = "Linux";
    int systemVersion_ = 0;
    bool testRunner_ = false;
    bool touchScreen_ = true;
    std::optional<ScriptPlayer> script_;
    std::vector<std::string> sounds_, addresses_;
    bool canOpen_ = true;
    bool socialLogin_ = false;
    std::string loginStatus_ = "IDLE";
    std::vector<std::vector<std::string>> logins_;
    std::vector<FeedFields> feeds_;
    SDL_Surface* base_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace plat
