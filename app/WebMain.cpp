// Tavlio in a browser: the page has loaded the data folder from the browser's database
// (IndexedDB) into /data before main runs; main makes the web platform and the device and
// hands the frame to the browser, one per animation frame. The page reaches the device
// through the functions below (tavlio.dump() and tavlio.play(text) on the page).

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "game/Dump.h"
#include "game/Game.h"
#include "platform/web/WebPlatform.h"
#include "runtime/MapFile.h"
#include "shell/Start.h"

namespace {

// The running app, owned by the page for as long as it lives.
struct WebApp {
    std::unique_ptr<plat::WebPlatform> platform;
    std::unique_ptr<Game> game;
    uint64_t changesSynced = 0;
    long framesRun = 0;
    std::string text;  // what the last call below handed out
};

// The one app of the page: the page's calls below reach it here.
WebApp* app = nullptr;

}  // namespace

// In platform/web/library.js.
extern "C" {
// Copies the data folder out to the database; a copy asked for while one runs follows it.
void js_sync_data();
// The page says why the table cannot open ("webgl": no WebGL), or takes its loading message
// away.
void js_failed(const char* why);
void js_started();
}

namespace {

uint64_t FreshSeed() {
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed *= 0x9E3779B97F4A7C15ull;
    std::random_device entropy;  // the browser's crypto.getRandomValues
    seed ^= (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    return seed != 0 ? seed : 1;
}

void Frame(void*) {
    Game& g = *app->game;
    if (!app->platform->FrameDue(rt::Runtime::Fps)) return;
    g.RunFrame();
    ++app->framesRun;
    if (app->framesRun == 1) js_started();
    // Every write of the autosave, the settings or a layout is copied to the database in the
    // frame it is made; the first frames also copy what the start kept aside.
    const uint64_t changes = g.Files.Changes();
    if (changes != app->changesSynced || app->framesRun == 2) {
        app->changesSynced = changes;
        js_sync_data();
    }
}

}  // namespace

extern "C" {

// The state dump, as --dump writes it on the desktop.
EMSCRIPTEN_KEEPALIVE const char* tavlio_dump() {
    if (!app || !app->game) return "";
    app->text = ScrDumpState(*app->game);
    return app->text.c_str();
}

// Plays lines of a replay script from the next frame on; "" when taken, else the reason.
EMSCRIPTEN_KEEPALIVE const char* tavlio_play(const char* script) {
    if (!app || !app->platform) return "the table is not running";
    std::string error;
    app->text = app->platform->Play(script ? script : "", &error) ? "" : error;
    return app->text.c_str();
}

EMSCRIPTEN_KEEPALIVE int tavlio_playing() {
    return app && app->platform && app->platform->Playing() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double tavlio_frames() {
    return app ? static_cast<double>(app->framesRun) : 0;
}

EMSCRIPTEN_KEEPALIVE double tavlio_presented() {
    return app && app->platform && app->platform->Ready()
               ? static_cast<double>(app->platform->Render().Presented())
               : 0;
}

}  // extern "C"

int main() {
    app = new WebApp;
    app->platform = std::make_unique<plat::WebPlatform>("/assets");
    if (!app->platform->Ready()) {
        std::fprintf(stderr, "tavlio: this browser offers no WebGL\n");
        js_failed("webgl");
        return 1;
    }
    GameConfig config;
    config.storageRoot = "/data";
    if (std::string why; !rt::MakePrivateFolders(config.storageRoot, &why)) {
        std::fprintf(stderr, "tavlio: cannot create the data folder: %s\n", why.c_str());
        js_failed(("cannot create the data folder: " + why).c_str());
        return 1;
    }
    config.seed = FreshSeed();
    // The rendezvous server is the one the site's configuration names, reached through its
    // gateway; the browser sends no broadcast (its socket refuses one).
    if (const auto& gateway = app->platform->Gateway()) {
        config.addrServ = gateway->server;
        config.portServ = gateway->serverPort;
    }
    app->game = std::make_unique<Game>(*app->platform, config);
    std::string error;
    if (!ScrBoot(*app->game, &error)) {
        std::fprintf(stderr, "tavlio: %s\n", error.c_str());
        js_failed(error.c_str());
        return 1;
    }
    app->changesSynced = app->game->Files.Changes();
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    return 0;
}
