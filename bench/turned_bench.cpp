// Card images drawn scaled and turned on the 5-degree grid, as a table of 540 cards draws them
// into the table image, by a real window's renderer: with the kept turned copies and with the
// renderer's own turned draws. Needs a display (Xvfb will do); SDL_RENDER_DRIVER picks the
// renderer ("opengl", "software"). Without one the benchmark is skipped.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SdlRenderer.h"

namespace {

void BM_TurnedCardsInAWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("tavlio bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer* raw =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (!raw) {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.SkipWithError("no renderer");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(raw, &info);
    state.SetLabel(info.name ? info.name : "?");
    {
        plat::SdlRenderer r(raw);
        r.UseTurnedCopies(state.range(0) == 1);
        const rt::TexId faces = r.LoadImage(std::string(TAVLIO_ASSET_DIR) + "/SprCardFaces.png");
        const rt::TexId table = r.CreateSurface(720, 1280);
        if (faces < 0 || table < 0) state.SkipWithError("no image");
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        for (auto _ : state) {
            if (faces < 0 || table < 0) break;
            r.SetTarget(table);
            r.Clear(rt::Colour{36, 93, 136}, 1);
            for (int i = 0; i < 540; ++i) {
                const int frame = i % 54;
                r.Draw(faces, (frame % 20) * 200, (frame / 20) * 280, 200, 280,
                       static_cast<float>(60 + (i * 37) % 600),
                       static_cast<float>(60 + (i * 53) % 1160), 60, 84, 30, 42,
                       static_cast<float>(5 * (i % 72)), rt::White, 1);
            }
            // Drawn into the window and read back, so that a GPU has finished the frame.
            r.SetTarget(-1);
            r.Draw(table, 0, 0, 720, 1280, 0, 0, 64, 64, 0, 0, 0, rt::White, 1);
            r.ReadScreen(px, w, h);
            r.Present();
        }
        state.counters["turned_copies"] = r.UsesTurnedCopies() ? 1 : 0;
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_TurnedCardsInAWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
