// Tavlio: a free-form card table. Parses the command line, picks the platform, and runs the
// frame loop.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/HeadlessPlatform.h"
#include "platform/InputScript.h"
#include "shell/Game.h"
#include "shell/Start.h"
#ifdef TAVLIO_HAVE_SDL_PLATFORM
#include "platform/SdlPlatform.h"
#endif

namespace {

constexpr const char* Usage = R"(usage: tavlio [options]

  --help                 show this text
  --data DIR             the storage folder (default $XDG_DATA_HOME/tavlio,
                         else ~/.local/share/tavlio)
  --assets DIR           where the generated images and sounds are
  --headless             run without a window (rendering into memory)
  --frames N             stop after N frames
  --script FILE          replay a list of timed touches and keys (see README)
  --screenshot FILE      save the last frame as PNG
  --size WxH             the window size (headless default 720x1280)
  --seed N               a fixed random seed (a replay gives the same table)
  --server ADDR[:PORT]   the rendezvous server (default 127.0.0.1:5833;
                         also TAVLIO_SERVER)
  --broadcast ADDR       where local discovery casts go (default
                         255.255.255.255; also TAVLIO_BROADCAST)
)";

struct Options {
    std::string data, assets = TAVLIO_ASSET_DIR, script, screenshot;
    bool headless = false;
    long frames = -1;
    int w = 0, h = 0;
    uint64_t seed = 0;
    std::string server, broadcast;
};

bool ParseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

// Splits "host:port"; a missing port keeps the default.
bool ParseServer(const std::string& s, std::string& addr, int& port) {
    auto colon = s.rfind(':');
    if (colon == std::string::npos) {
        addr = s;
        return !addr.empty();
    }
    addr = s.substr(0, colon);
    char* end = nullptr;
    long p = std::strtol(s.c_str() + colon + 1, &end, 10);
    if (addr.empty() || !end || *end != '\0' || p < 1 || p > 65535) return false;
    port = static_cast<int>(p);
    return true;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    if (const char* env = std::getenv("TAVLIO_SERVER")) o.server = env;
    if (const char* env = std::getenv("TAVLIO_BROADCAST")) o.broadcast = env;
    if (const char* env = std::getenv("TAVLIO_ASSETS")) o.assets = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavlio: %s needs a value\n", a.c_str());
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data" && (v = value())) {
            o.data = *v;
        } else if (a == "--assets" && (v = value())) {
            o.assets = *v;
        } else if (a == "--script" && (v = value())) {
            o.script = *v;
        } else if (a == "--screenshot" && (v = value())) {
            o.screenshot = *v;
        } else if (a == "--frames" && (v = value())) {
            o.frames = std::strtol(v->c_str(), nullptr, 10);
            if (o.frames < 1) return std::nullopt;
        } else if (a == "--size" && (v = value())) {
            if (!ParseSize(*v, o.w, o.h)) return std::nullopt;
        } else if (a == "--seed" && (v = value())) {
            o.seed = std::strtoull(v->c_str(), nullptr, 10);
        } else if (a == "--server" && (v = value())) {
            o.server = *v;
        } else if (a == "--broadcast" && (v = value())) {
            o.broadcast = *v;
        } else {
            if (!v) std::fprintf(stderr, "tavlio: unknown option %s\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tavlio";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tavlio";
    return "tavlio-data";
}

// Creates a folder and its parents.
bool MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

int Run(const Options& o) {
    GameConfig config;
    config.storageRoot = o.data.empty() ? DefaultDataDir() : o.data;
    if (!MakeDirs(config.storageRoot)) {
        std::fprintf(stderr, "tavlio: cannot create the data folder %s\n",
                     config.storageRoot.c_str());
        return 1;
    }
    config.seed = o.seed;
    if (!o.server.empty() && !ParseServer(o.server, config.addrServ, config.portServ)) {
        std::fprintf(stderr, "tavlio: cannot read the server address %s\n", o.server.c_str());
        return 2;
    }
    if (!o.broadcast.empty()) config.broadcastAddr = o.broadcast;

    std::optional<plat::InputScript> script;
    if (!o.script.empty()) {
        std::string error;
        script.emplace();
        if (!script->Load(o.script, &error)) {
            std::fprintf(stderr, "tavlio: %s\n", error.c_str());
            return 2;
        }
    }

    std::unique_ptr<rt::Platform> platform;
    if (o.headless) {
        auto h = std::make_unique<plat::HeadlessPlatform>(o.w ? o.w : 720, o.h ? o.h : 1280,
                                                          o.assets);
        if (script) h->UseScript(*script);
        platform = std::move(h);
    } else {
#ifdef TAVLIO_HAVE_SDL_PLATFORM
        plat::SdlOptions so;
        so.assetDir = o.assets;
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
    for (long frame = 0; !g.Ended(); ++frame) {
        const bool last = o.frames > 0 && frame + 1 >= o.frames;
        if (last && !o.screenshot.empty()) g.ScreenshotPath = o.screenshot;
        g.RunFrame();
        if (last) break;
    }
    g.End();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavlio: %s\n", e.what());
        return 1;
    }
}
