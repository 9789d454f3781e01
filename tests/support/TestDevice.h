#pragma once
// A device for tests: a real Game on the headless platform with its own temporary storage
// folder, driven by frames, touches and keys. Several can be stepped together in one
// process, as devices on one network would be.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "platform/HeadlessPlatform.h"

// A configuration whose every address is on this machine: the loopback broadcast and a
// loopback rendezvous server. Every device a test makes starts from it.
GameConfig LoopbackConfig(const std::string& storageRoot, uint64_t seed);

struct TestDeviceOptions {
    int w = 720, h = 1280;
    float dpi = 160;
    uint64_t seed = 12345;
    // An existing storage folder to start from (its files are copied in); "" = empty.
    std::string seedFolder;
    // Settings the device has kept from earlier launches (written into its settings file
    // before it starts), e.g. {"Tutorial", 1} for a user who has seen the first-run panels.
    std::vector<std::pair<std::string, rt::Value>> settings;
    // Stop in the start-up room sequence: false = boot only, true = also walk to the table.
    bool toTable = false;
    std::string broadcast = "127.255.255.255";
    // The system the device reports ("iOS" and "Android" type with the on-screen keyboard).
    std::string system = "Linux";
    int systemVersion = 0;
    // The rendezvous server; tests that need one start it on a free loopback port.
    std::string addrServ = "127.0.0.1";
    int portServ = 5833;
    // The first UDP port the device tries (see GameConfig::portBase); 0 = a block of its
    // own (FreePortBlock), so that tests running side by side never share a port. Devices
    // that should find each other by their casts are given one base.
    int portBase = 0;
};

class TestDevice {
  public:
    explicit TestDevice(const TestDeviceOptions& o = {});
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    Game& G() { return *game_; }
    plat::HeadlessPlatform& P() { return *platform_; }
    const std::string& Folder() const { return folder_; }

    void Frames(int n = 1);
    // Runs frames until the game is in the room, at most maxFrames; false if it never gets there.
    bool RunUntilRoom(rt::RoomId room, int maxFrames = 2000);
    // Walks from the title to the table room as a user does (a tap on the title). Throws,
    // failing the test loudly, when the table room is never reached.
    void GoToTable();
    // As a returning player (no first-run panels), walks to the table room and clears the
    // fresh pack away, so that a test or benchmark lays out its own cards and decks.
    void GoToEmptyTable();
    // Shows w table units across the window, centred on the table point (cx, cy).
    void ViewTable(double cx, double cy, double w);
    // Taps away the first-run panels of the table room as a new user does (two taps, each
    // followed by the frame in which the panels react).
    void DismissTutorial();

    // ---- touches, each followed by one frame; positions in window pixels ----
    void Press(float x, float y, int pointer = 0);
    void Move(float x, float y, int pointer = 0);
    void Release(int pointer = 0);
    void Tap(float x, float y);

    // ---- gestures built from touches ----
    // Slides a pointer that is down to (x, y) in `steps` even moves, a frame each.
    void MoveTo(float x, float y, int steps = 10, int pointer = 0);
    // Press at (x0, y0), slide to (x1, y1) in `steps` moves, release.
    void Drag(float x0, float y0, float x1, float y1, int steps = 10);
    // Keeps every pointer as it is for a while (a still finger, or nothing down).
    void Hold(double seconds);
    // Press at (x, y), keep the finger still for `seconds`, release.
    void LongPress(float x, float y, double seconds);
    // Two fingers about the centre (cx, cy), at distance r0 from it each and at angle a0
    // (degrees, counter-clockwise, y down) for the first finger, the second opposite. They
    // go down, move to distance r1 and angle a1 in `steps` frames, and lift (the second
    // first unless liftFirst is 0).
    void TwoFingers(float cx, float cy, float r0, float r1, double a0, double a1, int steps = 12,
                    int liftFirst = 1);
    // Zooms by spreading two fingers from r0 to r1 about (cx, cy).
    void Pinch(float cx, float cy, float r0, float r1, int steps = 12);
    // Turns the table by circling two fingers by `degrees` about (cx, cy).
    void TwoFingerTurn(float cx, float cy, float r, double degrees, int steps = 12);

    // ---- table units: where a table point shows in the window, and touches there ----
    std::array<float, 2> OnScreen(double tx, double ty) const;
    void TapTable(double tx, double ty);
    void DragTable(double tx0, double ty0, double tx1, double ty1, int steps = 10);
    void Key(int code);
    void Turn(int orientation, int w, int h);

    bool Screenshot(const std::string& path);
    // The window's pixel as 0xAARRGGBB, from the last frame drawn.
    uint32_t Pixel(int x, int y);

    // ---- two fingers held down, moved step by step ----
    // Both fingers go down about (cx, cy), at distance r from it each, the first at angle a
    // (degrees, counter-clockwise, y down) and the second opposite; then a frame.
    void TwoFingersDown(float cx, float cy, float r, double a);
    // Moves the two fingers that are down to a new centre, distance and angle in `steps` even
    // moves, a frame each. They stay down.
    void TwoFingersTo(float cx, float cy, float r, double a, int steps = 12);
    // The pointer 1 alone goes down at (x, y) next to pointer 0, which stays where it is.
    void SecondFingerDown(float x, float y) { Press(x, y, 1); }

  private:
    std::string folder_;
    std::unique_ptr<plat::HeadlessPlatform> platform_;
    std::unique_ptr<Game> game_;
    std::vector<uint8_t> screen_;
    int screenW_ = 0, screenH_ = 0;
    uint64_t screenFrame_ = ~0ull;
    // Where TwoFingersDown/TwoFingersTo left the two fingers.
    float twoCx_ = 0, twoCy_ = 0, twoR_ = 0;
    double twoA_ = 0;
};

// Steps every device one frame at a time, in turn, n times.
void StepAll(std::initializer_list<TestDevice*> devices, int n = 1);

// The first port of a block of 8 consecutive UDP ports that were all free a moment ago,
// outside the app's own range and below the ports the kernel hands out by itself, and
// that no other test process is handed while this one lives, so that tests running at
// once do not meet.
int FreePortBlock();

// A line of the state dump without one of its fields (" netid=" takes out that field and
// its value): what a comparison leaves out, such as the network identities, which are the
// instances' own ids and start over at every start.
std::string WithoutDumpField(std::string line, const char* field);

// A fresh empty temporary folder; removed by RemoveTree.
std::string MakeTempFolder(const std::string& tag);
void RemoveTree(const std::string& path);
