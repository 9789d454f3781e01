// Tavlio: a free-form card table. Parses the command line, picks the platform, and runs the
// frame loop.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "app/AssetDir.h"
#include "app/Options.h"
#include "game/Dump.h"
#include "game/Game.h"
#include "platform/HeadlessPlatform.h"
#include "platform/InputScript.h"
#include "runtime/MapFile.h"
#include "runtime/Udp.h"
#include "shell/Start.h"
#include "ui/Feedback.h"
#ifdef TAVLIO_HAVE_SDL_PLATFORM
#include "platform/SdlPlatform.h"
#endif

namespace {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tavlio";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tavlio";
    return "tavlio-data";
}

// Counts frames run, frames shown and logic steps run (60 a second in real time), and
// reports them once a second of the platform's clock.
struct FrameStats {
    double since = -1;
    long frames = 0;
    uint64_t presentedBefore = 0, stepsBefore = 0;
    void Count(rt::Platform& p, uint64_t steps) {
        const double now = p.Now();
        const uint64_t presented = p.Render().Presented();
        if (since < 0) {
            since = now;
            presentedBefore = presented;
            stepsBefore = steps;
            return;
        }
        ++frames;
        if (now - since < 1 - 1e-3) return;  // a second, give or take the clock's rounding
        std::fprintf(stderr, "tavlio: frame stats: %ld frames, %llu presented, %llu steps\n",
                     frames, static_cast<unsigned long long>(presented - presentedBefore),
                     static_cast<unsigned long long>(steps - stepsBefore));
        since = now;
        frames = 0;
        presentedBefore = presented;
        stepsBefore = steps;
    }
};

// A seed that no other launch shares: the system's entropy source mixed with the wall clock.
// It cannot come from the platform's clock: the headless clock is virtual and starts at the
// same time in every run, so every headless device would draw the same ids.
uint64_t FreshSeed() {
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed *= 0x9E3779B97F4A7C15ull;
    try {
        std::random_device entropy;
        seed ^= (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    } catch (const std::exception&) {
        // No entropy source: the wall clock alone still differs from launch to launch.
    }
    return seed != 0 ? seed : 1;  // 0 would ask the game to seed itself from its clock
}

int Run(const AppOptions& o) {
    GameConfig config;
    config.storageRoot = o.data.empty() ? DefaultDataDir() : o.data;
    // Private to the user: it holds the player's identity and saved tables.
    if (std::string why; !rt::MakePrivateFolders(config.storageRoot, &why)) {
        std::fprintf(stderr, "tavlio: cannot create the data folder %s: %s\n",
                     config.storageRoot.c_str(), why.c_str());
        return 1;
    }
    // A fixed seed replays the same table; without one every launch draws anew.
    config.seed = o.seed != 0 ? o.seed : FreshSeed();
    if (!o.serverAddr.empty()) config.addrServ = o.serverAddr;
    if (o.serverPort != 0) config.portServ = o.serverPort;
    // A test build sends only to this machine, so its discovery casts default to the
    // loopback broadcast.
    if (rt::UdpLoopbackOnly()) config.broadcastAddr = "127.255.255.255";
    if (!o.broadcast.empty()) config.broadcastAddr = o.broadcast;
    if (o.ports != 0) config.portBase = o.ports;
    // The feedback menu's addresses are handed to the system's opener: a value that is not
    // a plain address is refused here, before anything opens it.
    if (!o.supportMail.empty()) {
        if (!ScrMailAddressValid(o.supportMail)) {
            std::fprintf(stderr, "tavlio: TAVLIO_SUPPORT_MAIL is not a mail address: %s\n",
                         o.supportMail.c_str());
            return 2;
        }
        config.supportMail = o.supportMail;
    }
    for (auto [value, name, field] :
         {std::tuple{&o.storePage, "TAVLIO_STORE_PAGE", &config.storeLink},
          std::tuple{&o.shareImage, "TAVLIO_SHARE_IMAGE", &config.shareImage}}) {
        if (value->empty()) continue;
        if (!ScrWebAddressValid(*value)) {
            std::fprintf(stderr, "tavlio: %s is not an http:// or https:// address: %s\n", name,
                         value->c_str());
            return 2;
        }
        *field = *value;
    }

    std::optional<plat::InputScript> script;
    if (!o.script.empty()) {
        std::string error;
        script.emplace();
        if (!script->Load(o.script, &error)) {
            std::fprintf(stderr, "tavlio: %s\n", error.c_str());
            return 2;
        }
    }

    std::string assets = o.assets;
    if (assets.empty()) {
        const auto tried = AssetDirCandidates(ExecutableDir(), TAVLIO_ASSETS_FROM_EXE,
                                              TAVLIO_ASSET_DIR, TAVLIO_INSTALLED_ASSET_DIR);
        assets = FindAssetDir(tried);
        if (assets.empty()) {
            std::string list;
            for (const auto& d : tried) list += "\n  " + d;
            std::fprintf(stderr,
                         "tavlio: no images and sounds found; looked in:%s\n"
                         "(--assets DIR names their folder)\n",
                         list.c_str());
            return 1;
        }
    }
    std::unique_ptr<rt::Platform> platform;
    if (o.headless) {
        auto h =
            std::make_unique<plat::HeadlessPlatform>(o.w ? o.w : 720, o.h ? o.h : 1280, assets);
        if (script) h->UseScript(*script);
        h->SetRealtime(o.realtime);
        platform = std::move(h);
    } else {
#ifdef TAVLIO_HAVE_SDL_PLATFORM
        plat::SdlOptions so;
        so.assetDir = assets;
        so.windowW = o.w;
        so.windowH = o.h;
        if (script) so.script = *script;
        platform = std::make_unique<plat::SdlPlatform>(so);
#else
        std::fprintf(stderr, "tavlio: this build has no window platform; use --headless\n");
        return 2;
#endif
    }

    Game g(*platform, config);
    std::string error;
    if (!ScrBoot(g, &error)) {
        std::fprintf(stderr, "tavlio: %s\n", error.c_str());
        return 1;
    }
    FrameStats stats;
    bool shotAsked = false;
    for (long frame = 0; !g.Ended(); ++frame) {
        const bool last = o.frames > 0 && frame + 1 >= o.frames;
        if (last && !o.screenshot.empty()) {
            g.ScreenshotPath = o.screenshot;
            shotAsked = true;
        }
        g.RunFrame();
        // Without a window and off the wall clock, frames take no time: each ends with its
        // files on the disk, so that a replay shows the same frames (a notice that waits for
        // its file) whatever the disk's speed.
        if (o.headless && !o.realtime) g.FlushSaves();
        if (script && !o.dump.empty())
            for (const plat::ScriptEvent& e : script->EventsAt(frame))
                if (e.kind == plat::ScriptEvent::Kind::Dump &&
                    !ScrDumpStateToFile(g, o.dump + "." + std::to_string(frame)))
                    std::fprintf(stderr, "tavlio: cannot write the state dump %s.%ld\n",
                                 o.dump.c_str(), frame);
        if (o.frameStats) stats.Count(*platform, g.FrameCount());
        if (last) break;
    }
    if (!o.dump.empty() && !ScrDumpStateToFile(g, o.dump)) {
        std::fprintf(stderr, "tavlio: cannot write the state dump %s\n", o.dump.c_str());
        g.End();
        return 1;
    }
    g.End();
    if (!o.screenshot.empty()) {
        // RunFrame clears the path once it has tried to save the frame.
        if (!shotAsked || !g.ScreenshotPath.empty()) {
            std::fprintf(stderr,
                         "tavlio: no screenshot was taken (it is the last of --frames N)\n");
            return 1;
        }
        if (g.ScreenshotFailed) {
            std::fprintf(stderr, "tavlio: cannot write the screenshot %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseAppOptions(
        std::vector<std::string>(argv + 1, argv + argc),
        [](const char* name) { return std::getenv(name); }, &error);
    if (!options) {
        std::fprintf(stderr, "tavlio: %s\n\n%s", error.c_str(), AppUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(AppUsage, stdout);
        return 0;
    }
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavlio: %s\n", e.what());
        return 1;
    }
}
