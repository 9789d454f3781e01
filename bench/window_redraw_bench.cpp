// What one change to the table costs in a real window, for each of SDL's renderers: the frame
// that lays one card elsewhere, and a full table-room frame (both cached images redrawn, the
// window drawn) in which one card is flipped, on 52 and 540 cards side by side in one run.
// The headless twin of this (redraw_bench.cpp) draws into memory with the software renderer
// only; here the frames go through the window platform and are shown, so OpenGL (Mesa's
// llvmpipe under Xvfb will do) and the software renderer's window copy are counted too.
//
// Needs a display; without one the benchmarks are skipped. The two tables are two windows of
// 720x1280 placed beside each other, so that neither hides the other (a hidden window is
// cheaper to show): a display of at least 1440x1280 is wanted, e.g.
//   Xvfb :77 -screen 0 1460x1300x24 &
//   DISPLAY=:77 build-rel/bench/tavlio_bench --benchmark_filter=Window
// Each frame runs one logic step and is timed from its start until it has been shown; the
// window platform's own pacing (which would wait for the next 60 Hz step) is left out.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchTables.h"
#include "game/View.h"
#include "platform/SdlPlatform.h"
#include "shell/Start.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

namespace {

// The window platform with its pacing taken out: every frame runs one step and returns as
// soon as it has been shown. The display's density is reported as the headless device's, so
// that the table room lays out its controls as it does in redraw_bench.
class UnpacedWindow final : public rt::Platform {
  public:
    explicit UnpacedWindow(const plat::SdlOptions& o) : w_(o) {}
    plat::SdlPlatform& Window() { return w_; }

    void PumpEvents() override { w_.PumpEvents(); }
    bool QuitRequested() const override { return w_.QuitRequested(); }
    void RequestQuit() override { w_.RequestQuit(); }
    int WindowW() const override { return w_.WindowW(); }
    int WindowH() const override { return w_.WindowH(); }
    rt::DisplayFacts Display() const override { return {160}; }
    int DeviceOrientation() const override { return w_.DeviceOrientation(); }
    rt::PointerState Pointer(int index) const override { return w_.Pointer(index); }
    bool KeyPressed(int code) const override { return w_.KeyPressed(code); }
    float Wheel() const override { return w_.Wheel(); }
    bool TakeResumed() override { return w_.TakeResumed(); }
    void PlaySound(const std::string&) override {}
    bool OpenAddress(const std::string&) override { return false; }
    bool NetworkUp() const override { return true; }
    double Now() const override { return w_.Now(); }
    int StepsDue(int) override { return 1; }
    void EndFrame(int) override {}
    bool HasTouchScreen() const override { return w_.HasTouchScreen(); }
    rt::Renderer& Render() override { return w_.Render(); }
    std::string AssetDir() const override { return w_.AssetDir(); }

  private:
    plat::SdlPlatform w_;
};

// A table room of `cards` cards in its own window at (x, 0), drawn by the renderer `driver`.
class WindowTable {
  public:
    WindowTable(const char* driver, int cards, int x) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, driver, SDL_HINT_OVERRIDE);
        plat::SdlOptions o;
        o.assetDir = TAVLIO_ASSET_DIR;
        o.windowW = W;
        o.windowH = H;
        platform_ = std::make_unique<UnpacedWindow>(o);
        SDL_Window* window = platform_->Window().Window();
        SDL_SetWindowPosition(window, x, 0);
        SDL_RendererInfo info{};
        SDL_Renderer* r = SDL_GetRenderer(window);
        if (!r || SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
            std::string(info.name) != driver)
            throw std::runtime_error(std::string("no ") + driver + " renderer");
        folder_ = MakeTempFolder("window-bench");
        game_ = std::make_unique<Game>(*platform_, LoopbackConfig(folder_, 12345));
        std::string error;
        if (!ScrBoot(*game_, &error)) throw std::runtime_error("boot: " + error);
        ToEmptyTable();
        LayBenchTable(*game_, cards);
        Frames(3);
        const std::vector<ObjCard*> all = game_->All<ObjCard>();
        card_ = all[all.size() / 2]->id;
    }
    ~WindowTable() {
        game_.reset();
        platform_.reset();
        RemoveTree(folder_);
    }
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n && !game_->Ended(); ++i) game_->RunFrame();
    }
    // A loose card in the thick of the table, moved back and forth by 40 units.
    void Drop() {
        Card().x += (n_++ % 2 == 0) ? 40 : -40;
        game_->TableRedraw = true;
        Frames(1);
    }
    void FlipFullFrame() {
        Card().Facing = 1 - Card().Facing;
        game_->TableRedraw = true;
        ScrGuiDrawEnable(*game_, 1);
        platform_->Render().ForceRedraw();
        Frames(1);
    }
    uint64_t Presented() { return platform_->Render().Presented(); }

    static constexpr int W = 720, H = 1280;

  private:
    ObjCard& Card() {
        ObjCard* c = game_->Find<ObjCard>(card_);
        if (!c) throw std::runtime_error("the benchmark's card is gone");
        return *c;
    }
    // As a returning player: a click on the title, and the fresh pack cleared away.
    void ToEmptyTable() {
        for (int i = 0; i < 600 && game_->Room() != RoomTitle; ++i) Frames(1);
        if (game_->Room() != RoomTitle) throw std::runtime_error("the title never came");
        game_->MapSettings.Set("Tutorial", 1);
        Click(true);
        Click(false);
        for (int i = 0; i < 60 && game_->Room() != RoomTable; ++i) Frames(1);
        if (game_->Room() != RoomTable) throw std::runtime_error("the table room never came");
        Frames(2);
        for (ObjCardHandParent* c : game_->All<ObjCardHandParent>()) game_->Destroy(*c);
        game_->TableRedraw = true;
        Frames(1);
    }
    void Click(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(platform_->Window().Window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 10;
        e.button.y = 10;
        SDL_PushEvent(&e);
        Frames(1);
    }

    std::string folder_;
    std::unique_ptr<UnpacedWindow> platform_;
    std::unique_ptr<Game> game_;
    rt::InstId card_ = rt::None;
    int n_ = 0;
};

const char* const kDrivers[] = {"software", "opengl"};

void WindowSideBySide(benchmark::State& state, void (WindowTable::*frame)()) {
    const char* driver = kDrivers[state.range(0)];
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<WindowTable> small, large;
    try {
        small = std::make_unique<WindowTable>(driver, 52, 0);
        large = std::make_unique<WindowTable>(driver, 540, WindowTable::W);
        // Both windows settle (shown, placed, their first pictures drawn) before timing.
        for (int i = 0; i < 10; ++i) {
            small->Frames(1);
            large->Frames(1);
        }
    } catch (const std::exception& e) {
        large.reset();
        small.reset();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(driver);
    const uint64_t shownSmall = small->Presented(), shownLarge = large->Presented();
    const SideBySide t = TimeSideBySide(
        state, [&] { ((*small).*frame)(); }, [&] { ((*large).*frame)(); });
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_52"] = t.small * 1000;
    state.counters["ms_540"] = t.large * 1000;
    state.counters["worst_ms_52"] = t.worstSmall * 1000;
    state.counters["worst_ms_540"] = t.worstLarge * 1000;
    state.counters["ratio_540_to_52"] = t.large / t.small;
    state.counters["fps_540"] = 1 / t.large;
    // Every timed frame changed the picture, so every one should have been shown.
    state.counters["shown_per_frame"] = n > 0
                                            ? static_cast<double>(small->Presented() - shownSmall +
                                                                  large->Presented() - shownLarge) /
                                                  (2 * n)
                                            : 0;
    large.reset();
    small.reset();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

void BM_WindowOneCardDrop(benchmark::State& state) {
    WindowSideBySide(state, &WindowTable::Drop);
}
BENCHMARK(BM_WindowOneCardDrop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WindowFlipFullFrame(benchmark::State& state) {
    WindowSideBySide(state, &WindowTable::FlipFullFrame);
}
BENCHMARK(BM_WindowFlipFullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
