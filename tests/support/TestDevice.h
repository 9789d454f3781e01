#pragma once
// A device for tests: a real Game on the headless platform with its own temporary storage
// folder, driven by frames, touches and keys. Several can be stepped together in one
// process, as devices on one network would be.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/HeadlessPlatform.h"
#include "game/Game.h"

struct TestDeviceOptions {
    int w = 720, h = 1280;
    float dpi = 160;
    uint64_t seed = 12345;
    // An existing storage folder to start from (its files are copied in); "" = empty.
    std::string seedFolder;
    // Stop in the start-up room sequence: false = boot only, true = also walk to the table.
    bool toTable = false;
    std::string broadcast = "127.255.255.255";
    // The rendezvous server; tests that need one start it on a free loopback port.
    std::string addrServ = "127.0.0.1";
    int portServ = 5833;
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
    void GoToTable();

    void Press(float x, float y, int pointer = 0);
    void Move(float x, float y, int pointer = 0);
    void Release(int pointer = 0);
    void Tap(float x, float y);
    void Key(int code);
    void Turn(int orientation, int w, int h);

    bool Screenshot(const std::string& path);
    // The window's pixel as 0xAARRGGBB, from the last frame drawn.
    uint32_t Pixel(int x, int y);

  private:
    std::string folder_;
    std::unique_ptr<plat::HeadlessPlatform> platform_;
    std::unique_ptr<Game> game_;
    std::vector<uint8_t> screen_;
    int screenW_ = 0, screenH_ = 0;
    uint64_t screenFrame_ = ~0ull;
};

// Steps every device one frame at a time, in turn, n times.
void StepAll(std::initializer_list<TestDevice*> devices, int n = 1);

// A fresh empty temporary folder; removed by RemoveTree.
std::string MakeTempFolder(const std::string& tag);
void RemoveTree(const std::string& path);
