// tavlio-assetgen OUTDIR: draws every image and every sound of
// the app into OUTDIR and the desktop icons into OUTDIR/icons, checks them, and
// writes sprites.txt and sounds.txt.
// Exit status 0 only when every invariant holds.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assetgen/art.h"

#ifndef TAVLIO_DEJAVU_DIR
#define TAVLIO_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

int Run(const std::string& outDir) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "tavlio-assetgen: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const char* env = std::getenv("TAVLIO_DEJAVU_DIR");
    assetgen::Fonts fonts(env && *env ? env : TAVLIO_DEJAVU_DIR);
    assetgen::Output out(outDir);
    for (auto& s : assetgen::MakeCards(fonts)) out.Add(std::move(s));
    for (auto& s : assetgen::MakeTable(fonts)) out.Add(std::move(s));
    for (auto& s : assetgen::MakeGui(fonts)) out.Add(std::move(s));
    for (auto& s : assetgen::MakeButtons(fonts)) out.Add(std::move(s));
    for (auto& s : assetgen::MakeTutorials(fonts)) out.Add(std::move(s));
    for (auto& s : assetgen::MakeSounds()) out.Add(std::move(s));
    // The desktop's icons, apart from the app's own images; before the manifest, which is
    // the build's stamp that everything was made.
    if (assetgen::WriteAppIcons(fonts, outDir + "/icons") > 0) {
        std::fprintf(stderr, "tavlio-assetgen: the app icons were not all written; no manifest\n");
        return 1;
    }
    const int failures = out.Finish();
    if (failures > 0) {
        std::fprintf(stderr, "tavlio-assetgen: %d invariant(s) violated; no manifest written\n",
                     failures);
        return 1;
    }
    std::printf("tavlio-assetgen: %zu sprites, %zu sounds in %s\n", out.SpriteCount(),
                out.SoundCount(), outDir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavlio-assetgen OUTDIR\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "tavlio-assetgen: TTF_Init failed: %s\n", TTF_GetError());
        return 1;
    }
    int rc = 1;
    try {
        rc = Run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavlio-assetgen: %s\n", e.what());
        rc = 1;
    }
    TTF_Quit();
    IMG_Quit();
    return rc;
}
