/*
 * Plays the part of a window, its input devices and its clock for the app. Scripted keys, wheel
 * notches, typed text and pauses collect in pending fields, and PumpEvents moves them into the
 * fields that the app's queries read, so input stays constant through a frame. EndFrame closes the
 * frame by moving the virtual clock and the frame number, which also selects what the input script
 * plays next.
 */
#include "platform/HeadlessPlatform.h"

#include <thread>

#include <SDL_image.h>

#include <stdexcept>

namespace plat {

HeadlessPlatform::HeadlessPlatform(int w, int h, std::string assetDir)
    : w_(w), h_(h), assetDir_(std::move(assetDir)) {
    IMG_Init(IMG_INIT_PNG);
    // The software renderer draws into memory; the window itself is a target texture, so
    // the base surface can stay tiny and a resize loses no loaded image.
    base_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = base_ ? SDL_CreateSoftwareRenderer(base_) : nullptr;
    if (!r) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
    renderer_ = std::make_unique<SdlRenderer>(r);
    renderer_->UseVirtualScreen(w_, h_);
}

HeadlessPlatform::~HeadlessPlatform() {
    // The renderer draws on base_, so it must go before the surface is freed.
    renderer_.reset();
    if (base_) SDL_FreeSurface(base_);
}

void HeadlessPlatform::SetWindow(int w, int h) {
    w_ = w;
    h_ = h;
    renderer_->UseVirtualScreen(w_, h_);
}

void HeadlessPlatform::SetPointer(int index, bool down, float x, float y) {
    latch_.Set(index, {down, x, y});
}

void HeadlessPlatform::ScriptPointer(int index, const rt::PointerState& s) {
    latch_.Set(index, s);
}

void HeadlessPlatform::PumpEvents() {
    // The script plays first, so what it sets for this frame is picked up by the steps below in
    // the same frame.
    if (script_) script_->Play(frame_, *this);
    latch_.Sample();
    // Replacing the whole set makes a key count as pressed for one frame only.
    keys_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    // Back from a pause, the window shows its frame again whatever it holds.
    if (pendingResume_) renderer_->ForceRedraw();
    // A resume that nobody has taken yet is kept across frames until TakeResumed clears it.
    resumed_ = resumed_ || pendingResume_;
    pendingResume_ = false;
    // Text that arrives while entry is off is dropped, not saved for the next entry.
    if (textInput_) typed_ += pendingTyped_;
    pendingTyped_.clear();
    if (hideKeyboard_) keyboardShown_ = false;
    hideKeyboard_ = false;
}

bool HeadlessPlatform::OpenAddress(const std::string& url) {
    addresses_.push_back(url);
    return canOpen_ && rt::AddressOpenable(url);
}

bool HeadlessPlatform::StartLogin(const std::vector<std::string>& permissions) {
    // A refused login is not recorded.
    if (!socialLogin_) return false;
    logins_.push_back(permissions);
    return true;
}

void HeadlessPlatform::TypeText(const std::string& text) {
    pendingTyped_ += text;
}

void HeadlessPlatform::StartTextInput(bool numeric) {
    textInput_ = true;
    numeric_ = numeric;
    keyboardShown_ = true;
    typed_.clear();
}

void HeadlessPlatform::StopTextInput() {
    textInput_ = false;
    keyboardShown_ = false;
    typed_.clear();
}

std::string HeadlessPlatform::TakeTypedText() {
    std::string out;
    out.swap(typed_);
    return out;
}

void HeadlessPlatform::LockOrientation(bool locked) {
    if (locked)
        lockedOrientation_ = DeviceOrientation();
    else
        lockedOrientation_.reset();
}

int HeadlessPlatform::DeviceOrientation() const {
    // A lock outranks a scripted orientation, which outranks the sides; a square window counts as
    // portrait.
    if (lockedOrientation_) return *lockedOrientation_;
    if (orientation_) return *orientation_;
    return w_ > h_ ? 0 : 1;
}

rt::PointerState HeadlessPlatform::Pointer(int index) const {
    return latch_.Pointer(index);
}

bool HeadlessPlatform::TakeResumed() {
    bool r = resumed_;
    resumed_ = false;
    return r;
}

void HeadlessPlatform::EndFrame(int fps) {
    // Two steps a frame at 50 fps move the clock by 0.04 s, whether or not the frame is paced.
    clock_ += static_cast<double>(stepsPerFrame_) / fps;
    ++frame_;
    if (!realtime_ || fps <= 0) return;
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
    // A run that fell behind (a slow frame) starts counting again from now rather than
    // racing to catch up.
    if (due_.time_since_epoch().count() == 0 || now > due_ + period * 4) due_ = now;
    // Adding to the due time, not to now, lets a small delay be made up: up to four periods late
    // (80 ms at 50 fps), the following frames wait less or not at all.
    due_ += period;
    if (due_ > now) std::this_thread::sleep_until(due_);
}

}  // namespace plat
