#include "tests/support/TestDevice.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "shell/Start.h"

namespace fs = std::filesystem;

std::string MakeTempFolder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("tavlio-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return std::string(buf.data());
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

TestDevice::TestDevice(const TestDeviceOptions& o) {
    folder_ = MakeTempFolder("device");
    if (!o.seedFolder.empty())
        fs::copy(o.seedFolder, folder_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform_ = std::make_unique<plat::HeadlessPlatform>(o.w, o.h, TAVLIO_ASSET_DIR);
    platform_->SetDpi(o.dpi);
    GameConfig config;
    config.storageRoot = folder_;
    config.seed = o.seed;
    config.broadcastAddr = o.broadcast;
    config.addrServ = o.addrServ;
    config.portServ = o.portServ;
    game_ = std::make_unique<Game>(*platform_, config);
    std::string error;
    if (!ScrBoot(*game_, &error)) throw std::runtime_error("boot: " + error);
    if (o.toTable) GoToTable();
}

TestDevice::~TestDevice() {
    game_.reset();
    platform_.reset();
    RemoveTree(folder_);
}

void TestDevice::Frames(int n) {
    for (int i = 0; i < n && !game_->Ended(); ++i) game_->RunFrame();
}

bool TestDevice::RunUntilRoom(rt::RoomId room, int maxFrames) {
    for (int i = 0; i < maxFrames && game_->Room() != room && !game_->Ended(); ++i) Frames(1);
    return game_->Room() == room;
}

void TestDevice::GoToTable() {
    RunUntilRoom(RoomTitle);
    Tap(10, 10);
    RunUntilRoom(RoomTable, 10);
    Frames(2);  // the orientation is applied in the first frame of the room
}

void TestDevice::Press(float x, float y, int pointer) {
    platform_->SetPointer(pointer, true, x, y);
    Frames(1);
}

void TestDevice::Move(float x, float y, int pointer) {
    platform_->SetPointer(pointer, true, x, y);
    Frames(1);
}

void TestDevice::Release(int pointer) {
    auto p = platform_->Pointer(pointer);
    platform_->SetPointer(pointer, false, p.x, p.y);
    Frames(1);
}

void TestDevice::Tap(float x, float y) {
    Press(x, y);
    Release();
}

void TestDevice::Key(int code) {
    platform_->PressKey(code);
    Frames(1);
}

void TestDevice::Turn(int orientation, int w, int h) {
    platform_->SetOrientation(orientation);
    platform_->SetWindow(w, h);
}

bool TestDevice::Screenshot(const std::string& path) {
    return platform_->Render().SaveScreenshot(path);
}

uint32_t TestDevice::Pixel(int x, int y) {
    if (screenFrame_ != game_->FrameCount()) {
        platform_->Render().ReadScreen(screen_, screenW_, screenH_);
        screenFrame_ = game_->FrameCount();
    }
    if (x < 0 || y < 0 || x >= screenW_ || y >= screenH_) return 0;
    uint32_t v;
    std::memcpy(&v, &screen_[(static_cast<size_t>(y) * screenW_ + x) * 4], 4);
    return v;
}

void StepAll(std::initializer_list<TestDevice*> devices, int n) {
    for (int i = 0; i < n; ++i)
        for (TestDevice* d : devices) d->Frames(1);
}
