/*
 * Runs one whole game without a screen, in a storage folder of its own, and plays its user. The
 * constructor prepares the folder, then the platform, then boots the game. Gestures set the state
 * of pointers on the platform and run frames through Frames, since the game notices a change only
 * when a frame runs. Larger gestures are built from Press, Move and Release, and those in table
 * coordinates go through OnScreen first. FreePortBlock keeps devices of parallel test processes
 * off each other's ports.
 */
#include "tests/support/TestDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "game/View.h"
#include "runtime/MapFile.h"
#include "runtime/Udp.h"
#include "shell/Start.h"
#include "table/Cards.h"

namespace fs = std::filesystem;

std::string MakeTempFolder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("tavlio-" + tag + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a zero
    // byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return std::string(buf.data());
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // The form with an error code does not throw, which matters because a destructor calls this.
    fs::remove_all(path, ec);
}

namespace {

// The first port the kernel hands out on its own (to sockets bound to port 0, as the
// test peers and the rendezvous server are): blocks stay below it so that no such
// socket can land inside a device's block.
int FirstEphemeralPort() {
    int lo = 32768, hi = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        // A half-read line may have changed lo already, so the default is put back.
        if (std::fscanf(f, "%d %d", &lo, &hi) != 2) lo = 32768;
        std::fclose(f);
    }
    return lo;
}

// Takes block `base` for this process: a lock on a file named after it, held until the
// process ends, so that no other test process hands out the same block while this one
// has checked it free but not yet bound it.
bool LockBlock(int base) {
    static std::set<int> mine;
    // A flock belongs to the open file, so opening it again here would be refused by this
    // process's own lock. The set answers first, and a block used earlier can be handed out again
    // once its ports are free.
    if (mine.count(base)) return true;
    const fs::path dir = fs::temp_directory_path() / "tavlio-test-ports";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string path = (dir / std::to_string(base)).string();
    // Close-on-exec keeps the descriptor out of programs started from here; a child that inherited
    // it would hold the lock after this process ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Does not wait: a block held by another process is simply passed over.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mine.insert(base);  // the descriptor stays open: the lock lasts the process
    return true;
}

}  // namespace

int FreePortBlock() {
    constexpr int lowest = 20000, size = 8;
    // With a first kernel port of 32768 this gives 32760 and 1595 blocks, the last of them at
    // 32752 to 32759. At least 64 blocks remain even if the kernel's range begins lower.
    const int highest = std::max(lowest + 64 * size, FirstEphemeralPort() - size);
    const int blocks = (highest - lowest) / size;
    // Start where this process's id points, so that test processes begin apart.
    static int next = static_cast<int>(::getpid()) % blocks;
    for (int tries = 0; tries < blocks; ++tries) {
        const int base = lowest + next * size;
        next = (next + 1) % blocks;
        if (!LockBlock(base)) continue;
        bool free = true;
        for (int i = 0; i < size && free; ++i) {
            rt::UdpSocket s;
            // Binding is the test: one port in use rejects the whole block. The ports are not kept
            // bound, and until the device binds them only the lock keeps other test processes
            // away.
            free = s.Bind("0.0.0.0", static_cast<uint16_t>(base + i));
        }
        if (free) return base;
    }
    throw std::runtime_error("no free block of UDP ports");
}

GameConfig LoopbackConfig(const std::string& storageRoot, uint64_t seed) {
    GameConfig config;
    config.storageRoot = storageRoot;
    config.seed = seed;
    // The broadcast address of the loopback network, so casts stay on this machine.
    config.broadcastAddr = "127.255.255.255";
    config.addrServ = "127.0.0.1";
    return config;
}

TestDevice::TestDevice(const TestDeviceOptions& o) {
    folder_ = MakeTempFolder("device");
    if (!o.seedFolder.empty())
        fs::copy(o.seedFolder, folder_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!o.settings.empty()) {
        const std::string path = folder_ + "/favicon.ico";
        rt::DsMap kept;
        // The given settings are laid over those of the seed folder: a seeded name survives when
        // only "Tutorial" is given. This has to happen before the boot below, which starts the
        // game on this folder.
        if (fs::exists(path)) kept = rt::LoadMapFile(path).map;
        for (const auto& [key, value] : o.settings) kept.Set(key, value);
        if (!rt::SaveMapFile(path, kept)) throw std::runtime_error("cannot write " + path);
    }
    platform_ = std::make_unique<plat::HeadlessPlatform>(o.w, o.h, TAVLIO_ASSET_DIR);
    platform_->SetDpi(o.dpi);
    platform_->SetSystem(o.system, o.systemVersion);
    GameConfig config = LoopbackConfig(folder_, o.seed);
    config.broadcastAddr = o.broadcast;
    config.addrServ = o.addrServ;
    config.portServ = o.portServ;
    // Zero asks for a free block; devices meant to hear each other's casts are given the same
    // base.
    config.portBase = o.portBase != 0 ? o.portBase : FreePortBlock();
    game_ = std::make_unique<Game>(*platform_, config);
    std::string error;
    if (!ScrBoot(*game_, &error)) throw std::runtime_error("boot: " + error);
    if (o.toTable) GoToTable();
}

TestDevice::~TestDevice() {
    // The game holds a reference to the platform and has files in the folder, so it goes first and
    // the folder last.
    game_.reset();
    platform_.reset();
    RemoveTree(folder_);
}

void TestDevice::Frames(int n) {
    // Each frame ends with its saves on disk, so that what a test reads from the files is
    // what the frame left, whatever the writer thread's pace.
    for (int i = 0; i < n && !game_->Ended(); ++i) {
        game_->RunFrame();
        game_->FlushSaves();
    }
}

bool TestDevice::RunUntilRoom(rt::RoomId room, int maxFrames) {
    // Runs no frame when the room is already the wanted one, and gives up early when the game has
    // ended.
    for (int i = 0; i < maxFrames && game_->Room() != room && !game_->Ended(); ++i) Frames(1);
    return game_->Room() == room;
}

void TestDevice::GoToTable() {
    if (!RunUntilRoom(RoomTitle))
        throw std::runtime_error("the title room was never reached (room " +
                                 std::to_string(game_->Room()) + ")");
    Tap(10, 10);
    if (!RunUntilRoom(RoomTable, 10))
        throw std::runtime_error("a tap on the title did not lead to the table room (room " +
                                 std::to_string(game_->Room()) + ")");
    Frames(2);  // the orientation is applied in the first frame of the room
}

void TestDevice::DismissTutorial() {
    for (int i = 0; i < 2; ++i) {
        Tap(static_cast<float>(platform_->WindowW()) / 2,
            static_cast<float>(platform_->WindowH()) / 2);
        Frames(1);
    }
}

void TestDevice::GoToEmptyTable() {
    if (!RunUntilRoom(RoomTitle))
        throw std::runtime_error("the title room was never reached (room " +
                                 std::to_string(game_->Room()) + ")");
    // Set before the table room is entered, so that the room starts as it does for a returning
    // player.
    game_->MapSettings.Set("Tutorial", 1);
    GoToTable();
    for (ObjCardHandParent* c : game_->All<ObjCardHandParent>()) game_->Destroy(*c);
    game_->TableRedraw = true;
    Frames(1);
}

void TestDevice::ViewTable(double cx, double cy, double w) {
    rt::View& v = game_->TableView;
    v.w = w;
    // The height follows the window's shape, so the scale is the same both ways: 540 wide in a 180
    // by 320 window gives 960, and a centre of (500, 500) puts the corner at (230, 20). No frame
    // runs here, so the view is drawn with the next one.
    v.h = w * game_->WinH / game_->WinW;
    v.x = cx - v.w / 2;
    v.y = cy - v.h / 2;
    game_->TableRedraw = true;
}

void TestDevice::Press(float x, float y, int pointer) {
    platform_->SetPointer(pointer, true, x, y);
    Frames(1);
}

void TestDevice::Move(float x, float y, int pointer) {
    // The same call as in Press: it is a move only because the pointer was already down in the
    // frame before.
    platform_->SetPointer(pointer, true, x, y);
    Frames(1);
}

void TestDevice::Release(int pointer) {
    // Lifts the finger where it last was, so the release adds no movement.
    auto p = platform_->Pointer(pointer);
    platform_->SetPointer(pointer, false, p.x, p.y);
    Frames(1);
}

void TestDevice::Tap(float x, float y) {
    Press(x, y);
    Release();
}

void TestDevice::MoveTo(float x, float y, int steps, int pointer) {
    const auto p = platform_->Pointer(pointer);
    // At least one step, which also avoids dividing by zero. From 0 to 100 in 4 steps the pointer
    // visits 25, 50, 75 and 100, each for one frame.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Move(p.x + (x - p.x) * t, p.y + (y - p.y) * t, pointer);
    }
}

void TestDevice::Drag(float x0, float y0, float x1, float y1, int steps) {
    Press(x0, y0);
    MoveTo(x1, y1, steps);
    Release();
}

void TestDevice::Hold(double seconds) {
    Frames(Game::Frames(seconds));
}

void TestDevice::LongPress(float x, float y, double seconds) {
    Press(x, y);
    Hold(seconds);
    Release();
}

void TestDevice::TwoFingers(float cx, float cy, float r0, float r1, double a0, double a1, int steps,
                            int liftFirst) {
    auto place = [&](float r, double a) {
        const double rad = a * M_PI / 180.0;
        const float dx = static_cast<float>(r * std::cos(rad));
        // Screen y grows downwards, hence the minus: angles turn counterclockwise, and 90 degrees
        // puts pointer 0 straight above the centre. Both pointers are set before the frame runs,
        // so the game sees them move together.
        const float dy = static_cast<float>(-r * std::sin(rad));
        platform_->SetPointer(0, true, cx + dx, cy + dy);
        platform_->SetPointer(1, true, cx - dx, cy - dy);
        Frames(1);
    };
    place(r0, a0);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        place(static_cast<float>(r0 + (r1 - r0) * t), a0 + (a1 - a0) * t);
    }
    // The fingers lift one frame apart, so for one frame the other is still down alone. liftFirst
    // must be 0 or 1.
    Release(liftFirst);
    Release(1 - liftFirst);
}

void TestDevice::Pinch(float cx, float cy, float r0, float r1, int steps) {
    TwoFingers(cx, cy, r0, r1, 0, 0, steps);
}

void TestDevice::TwoFingerTurn(float cx, float cy, float r, double degrees, int steps) {
    TwoFingers(cx, cy, r, r, 0, degrees, steps);
}

std::array<float, 2> TestDevice::OnScreen(double tx, double ty) const {
    const auto p = ScrGetWinPos(*game_, tx, ty);
    return {static_cast<float>(p[0]), static_cast<float>(p[1])};
}

void TestDevice::TapTable(double tx, double ty) {
    const auto p = OnScreen(tx, ty);
    Tap(p[0], p[1]);
}

void TestDevice::DragTable(double tx0, double ty0, double tx1, double ty1, int steps) {
    // Both ends are converted with the view as it is before the press; if the view moves during
    // the drag, the end point does not follow.
    const auto a = OnScreen(tx0, ty0), b = OnScreen(tx1, ty1);
    Drag(a[0], a[1], b[0], b[1], steps);
}

void TestDevice::Key(int code) {
    platform_->PressKey(code);
    Frames(1);
}

void TestDevice::Turn(int orientation, int w, int h) {
    // Both changes are made before any frame runs, so the game never sees the new orientation with
    // the old size. The caller runs the next frame.
    platform_->SetOrientation(orientation);
    platform_->SetWindow(w, h);
}

bool TestDevice::Screenshot(const std::string& path) {
    return platform_->Render().SaveScreenshot(path);
}

uint32_t TestDevice::Pixel(int x, int y) {
    // The screen is read back once per frame count, so many pixels of one frame cost one read. A
    // change that no frame has followed may not show yet.
    if (screenFrame_ != game_->FrameCount()) {
        platform_->Render().ReadScreen(screen_, screenW_, screenH_);
        screenFrame_ = game_->FrameCount();
    }
    if (x < 0 || y < 0 || x >= screenW_ || y >= screenH_) return 0;
    uint32_t v;
    // Four bytes a pixel, row by row: on a screen 180 wide, pixel (10, 2) starts at byte 1480.
    // They are copied in memory order, so the machine's byte order decides which channel is
    // lowest.
    std::memcpy(&v, &screen_[(static_cast<size_t>(y) * screenW_ + x) * 4], 4);
    return v;
}

void TestDevice::TwoFingersDown(float cx, float cy, float r, double a) {
    // Remembered so that TwoFingersTo can go on from here. The fingers stay down until the caller
    // releases each.
    twoCx_ = cx;
    twoCy_ = cy;
    twoR_ = r;
    twoA_ = a;
    const double rad = a * M_PI / 180.0;
    const float dx = static_cast<float>(r * std::cos(rad));
    const float dy = static_cast<float>(-r * std::sin(rad));
    platform_->SetPointer(0, true, cx + dx, cy + dy);
    platform_->SetPointer(1, true, cx - dx, cy - dy);
    Frames(1);
}

void TestDevice::TwoFingersTo(float cx, float cy, float r, double a, int steps) {
    // Copied first because TwoFingersDown overwrites the members at every step. The angle runs
    // straight from one number to the other: 350 to 10 turns back through 340 degrees, while 350
    // to 370 turns on by 20.
    const float cx0 = twoCx_, cy0 = twoCy_, r0 = twoR_;
    const double a0 = twoA_;
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        TwoFingersDown(static_cast<float>(cx0 + (cx - cx0) * t),
                       static_cast<float>(cy0 + (cy - cy0) * t),
                       static_cast<float>(r0 + (r - r0) * t), a0 + (a - a0) * t);
    }
}

void StepAll(std::initializer_list<TestDevice*> devices, int n) {
    // Devices take turns frame by frame, so none gets ahead of another by more than one frame.
    for (int i = 0; i < n; ++i)
        for (TestDevice* d : devices) d->Frames(1);
}

std::string WithoutDumpField(std::string line, const char* field) {
    const size_t at = line.find(field);
    // Made for a field that begins with its space: the search from at + 1 skips that space and
    // finds the one after the value. Taking " y=" out of "Obj x=1 y=2 z=3" leaves "Obj x=1 z=3".
    // For the last field no space is found, and the huge count erases to the end.
    if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
    return line;
}
