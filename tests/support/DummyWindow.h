#pragma once
// The real window platform's options for a test: SDL's dummy video and audio drivers stand in
// for a display and a sound card, so the window platform runs anywhere.

#ifdef TAVLIO_HAVE_SDL_PLATFORM
#include <cstdlib>

#include "platform/SdlPlatform.h"

inline plat::SdlOptions DummyWindowOptions(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::SdlOptions o;
    o.assetDir = TAVLIO_ASSET_DIR;
    o.windowW = w;
    o.windowH = h;
    return o;
}
#endif
