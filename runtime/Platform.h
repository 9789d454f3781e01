#pragma once
// The platform interface: everything the runtime needs from the device. Only platform/ and
// app/ implement it (SDL for real windows, a headless twin for tests); nothing above the
// runtime sees SDL.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

class DatagramSocket;

// Key codes the system listens for. The menu key and the back key keep the codes the
// system's scripts know them by.
constexpr int KeyMenu = 77;
constexpr int KeyBack = 8;
// Page Up and Page Down scroll an open menu on a desktop.
constexpr int KeyPageUp = 92;
constexpr int KeyPageDown = 93;
// Undo and redo of this device's own moves (Ctrl+Z and Ctrl+Shift+Z on a desktop).
constexpr int KeyUndo = 90;
constexpr int KeyRedo = 89;

struct Colour {
    uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};
constexpr Colour White{255, 255, 255};
constexpr Colour Black{0, 0, 0};

// How a draw combines with what is already there.
enum class BlendMode {
    Normal,         // straight alpha: c = src*a + dst*(1-a); alpha = a + dstA*(1-a)
    Premultiplied,  // c = src + dst*(1-a): composes a layer whose colours hold alpha already
    Copy,           // replace, no blending
};

// A texture handle. Images loaded once and off-screen surfaces share one handle space;
// -1 is none.
using TexId = int;

struct PointerState {
    bool down = false;
    float x = 0, y = 0;
};

// The bounds, in target pixels, of what a Renderer::Draw with these parameters covers before
// any clip: the dw x dh rectangle (negative = mirrored, the turning point then lies at the
// mirrored offset) whose point (ox, oy) lands on (x, y), turned by angle degrees
// counter-clockwise about it.
struct DrawBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline DrawBox DrawBounds(double x, double y, double dw, double dh, double ox, double oy,
                          double angle) {
    const double aw = std::fabs(dw), ah = std::fabs(dh);
    const double cx = dw < 0 ? aw - ox : ox, cy = dh < 0 ? ah - oy : oy;
    const double a = angle * 3.14159265358979323846 / 180, ca = std::cos(a), sa = std::sin(a);
    DrawBox b{1e300, 1e300, -1e300, -1e300};
    for (const double lx : {-cx, aw - cx}) {
        for (const double ly : {-cy, ah - cy}) {
            const double px = x + lx * ca + ly * sa, py = y + ly * ca - lx * sa;
            b.x0 = std::min(b.x0, px);
            b.x1 = std::max(b.x1, px);
            b.y0 = std::min(b.y0, py);
            b.y1 = std::max(b.y1, py);
        }
    }
    return b;
}

// The drawing half of the platform. Coordinates are pixels of the current target.
class Renderer {
  public:
    virtual ~Renderer() = default;
    // Loads an RGBA image file; returns -1 when it cannot be read.
    virtual TexId LoadImage(const std::string& path) = 0;
    // Makes an image of w x h pixels from rgba: 4 bytes a pixel (red, green, blue, straight
    // alpha), rows from the top; -1 when it cannot. It is drawn like a loaded image and lives
    // as long as the renderer.
    virtual TexId CreateTexture(int w, int h, const uint8_t* rgba) = 0;
    // Writes rgba (w x h pixels, as above) over the rectangle (x, y, w, h) of an image made by
    // CreateTexture. Draws made before it show what the image held then.
    virtual void UpdateTexture(TexId id, int x, int y, int w, int h, const uint8_t* rgba) = 0;
    virtual TexId CreateSurface(int w, int h) = 0;
    // False once the platform has dropped the surface (a lost device context) or it was freed.
    virtual bool SurfaceExists(TexId id) const = 0;
    virtual void FreeSurface(TexId id) = 0;
    virtual void TextureSize(TexId id, int& w, int& h) const = 0;
    // -1 draws to the window.
    virtual void SetTarget(TexId id) = 0;
    virtual TexId Target() const = 0;
    virtual void Clear(Colour c, float alpha) = 0;
    // Draws part (sx, sy, sw, sh) of a texture so that the point (ox, oy) of the destination
    // rectangle lands on (x, y); the rectangle is dw x dh (negative = mirrored) and turns by
    // angle degrees counter-clockwise about that point.
    virtual void Draw(TexId tex, int sx, int sy, int sw, int sh, float x, float y, float dw,
                      float dh, float ox, float oy, float angle, Colour tint, float alpha) = 0;
    virtual void FillRect(float x, float y, float w, float h, Colour c, float alpha) = 0;
    virtual void SetBlend(BlendMode m) = 0;
    // Whether Premultiplied blending works on this renderer.
    virtual bool SupportsPremultiplied() const = 0;
    virtual void SetSmoothing(bool linear) = 0;
    // Limits the draws into the current surface to the rectangle (x, y, w, h) of its pixels;
    // a negative w lifts the limit. A change of target lifts it too. Window draws are never
    // limited.
    virtual void SetClip(int x, int y, int w, int h) = 0;
    // Ends the frame's drawing to the window and shows it, unless it would show exactly what
    // the window shows already: the same draws, with the same parameters, of textures whose
    // contents are the same, as the frame shown last. Such a frame is neither drawn nor
    // presented (an idle screen costs almost nothing), unless ForceRedraw was called.
    virtual void Present() = 0;
    // The window lost its image (an expose, a resize, a resume, lost render targets): the
    // next Present draws and shows its frame even if nothing changed.
    virtual void ForceRedraw() = 0;
    // How many frames were shown so far.
    virtual uint64_t Presented() const = 0;
    // Reads back the window image (the frame drawn so far; between frames the one shown
    // last) and writes it as PNG.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // Reads back the window image as 0xAARRGGBB pixels, row by row.
    virtual bool ReadScreen(std::vector<uint8_t>& argb, int& w, int& h) = 0;
};

struct DisplayFacts {
    float dpi = 160;
};

// Whether OpenAddress takes this address: an http:, https: or mailto: address of printable
// ASCII without spaces, so that what the system's opener is handed can only be opened, never
// read as an option or a command.
bool AddressOpenable(const std::string& url);

class Platform {
  public:
    virtual ~Platform() = default;

    // Called once at the start of each frame: gathers input, window and app events.
    virtual void PumpEvents() = 0;
    // The user closed the window or the system asked the app to end.
    virtual bool QuitRequested() const = 0;
    virtual void RequestQuit() = 0;

    virtual int WindowW() const = 0;
    virtual int WindowH() const = 0;
    virtual DisplayFacts Display() const = 0;
    // 0 landscape, 1 portrait, 2 landscape flipped, 3 portrait flipped.
    virtual int DeviceOrientation() const = 0;

    // Pointer 0 is the first touch (or the mouse), pointer 1 the second touch.
    virtual PointerState Pointer(int index) const = 0;
    // True in the frame a key went down.
    virtual bool KeyPressed(int code) const = 0;
    // Mouse wheel notches turned in this frame: positive away from the user.
    virtual float Wheel() const { return 0; }
    // True once, in the first frame after the app came back from a pause.
    virtual bool TakeResumed() = 0;

    virtual void PlaySound(const std::string& name) = 0;
    // Hands an address (a web page, a mailto: link) to the system, which opens it in the
    // browser or the mail program. Only http:, https: and mailto: addresses are taken. False
    // when the address is refused or nothing on the device could open it.
    virtual bool OpenAddress(const std::string& url) = 0;
    virtual bool NetworkUp() const = 0;
    // A new, closed datagram socket for the network games: UDP unless the platform has a
    // transport of its own.
    virtual std::unique_ptr<DatagramSocket> NewDatagramSocket();
    // Whether this device can play with others over a network at all. Where it cannot (a
    // browser whose site names no gateway), hosting and joining say so and the device plays
    // alone or on one shared screen.
    virtual bool HasDatagramNetworking() const { return true; }
    // Why HasDatagramNetworking is false, for the host and join buttons to say: the network
    // games were never set up for this copy of the app, or their set-up cannot be used.
    enum class NoNetworkWhy { NotSetUp, SetUpUnusable };
    virtual NoNetworkWhy WhyNoNetwork() const { return NoNetworkWhy::NotSetUp; }
    // Whether a datagram can reach every device of the local network at once (a broadcast).
    // Where it cannot, hosts nearby cannot be found by their casts, only by name.
    virtual bool HasBroadcast() const { return true; }

    // ---- invitations ----
    // The address that opens this app on another device straight into joining the host of
    // this name; "" where the app has no address of its own (an installed program).
    virtual std::string JoinAddress(const std::string& hostName) const {
        (void)hostName;
        return "";
    }
    // Hands an invitation (a line of text and its address) to the system's share sheet, or
    // copies the address for pasting where there is none.
    enum class Shared { Nothing, Sheet, Copied };
    virtual Shared ShareInvitation(const std::string& text, const std::string& address) {
        (void)text;
        (void)address;
        return Shared::Nothing;
    }
    // The host name that the app was opened to join (an invitation followed), once: the call
    // after it returns "" until another one is followed.
    virtual std::string TakeJoinName() { return ""; }

    // Seconds since the epoch (a virtual clock in tests).
    virtual double Now() const = 0;
    // How many logic steps the coming frame runs before it draws, at fps steps a second: one
    // when the frames keep up, more when drawing fell behind real time (the real platform's
    // bounded catch-up). The headless platform runs one step a frame unless a test asks.
    virtual int StepsDue(int fps) {
        (void)fps;
        return 1;
    }
    // Waits for the next frame (the real platform sleeps, the headless one moves its clock).
    virtual void EndFrame(int fps) = 0;

    // ---- the social login and its share dialog ----
    // Starts the login with these permissions; false on a platform that has no such login
    // (the share then goes through the web instead).
    virtual bool StartLogin(const std::vector<std::string>& permissions) {
        (void)permissions;
        return false;
    }
    // "IDLE", "FAILED", "AUTHORISED" or a status still in progress. Platforms without such
    // a login stay "IDLE".
    virtual std::string LoginStatus() const { return "IDLE"; }
    // The share ("feed") dialog of the login's service, with its fields.
    virtual void OpenFeedDialog(const std::vector<std::pair<std::string, std::string>>&) {}

    // ---- text entry ----
    // While text entry is on, what the user types is gathered: the physical keyboard types
    // on a desktop, the system's on-screen keyboard shows on a phone (a number pad when
    // `numeric`).
    virtual void StartTextInput(bool numeric) { (void)numeric; }
    virtual void StopTextInput() {}
    virtual bool TextInputActive() const { return false; }
    // What was typed since the last call, as UTF-8; Backspace comes as '\b', Return as '\n'.
    virtual std::string TakeTypedText() { return ""; }
    // Whether the on-screen keyboard is up. A phone's user can put it away, which ends the
    // typing; where no on-screen keyboard exists this follows TextInputActive.
    virtual bool ScreenKeyboardShown() const { return TextInputActive(); }
    // While locked, the reported orientation stays as it was when the lock began.
    virtual void LockOrientation(bool locked) { (void)locked; }

    // The system the app runs on ("Linux", "iOS", "Android", ...), its version number (the
    // API level on Android, else 0) and whether the app runs inside a test runner.
    virtual std::string SystemName() const { return "Linux"; }
    virtual int SystemVersion() const { return 0; }
    virtual bool InTestRunner() const { return false; }
    // Whether the device has a touch screen; false on a desktop driven by a mouse alone, whose
    // user makes the two-finger gestures with the keyboard.
    virtual bool HasTouchScreen() const { return true; }

    virtual Renderer& Render() = 0;
    // Where the generated images and sounds are.
    virtual std::string AssetDir() const = 0;
};

}  // namespace rt
