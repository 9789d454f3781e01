/*
 * Turns the program's arguments and environment into one AppOptions, or into a reason for refusing
 * them. Environment values are put in first and the arguments written over them, so an argument
 * wins and the last of a repeated option counts. Numbers, sizes and the server address go through
 * small parsers that accept a text only as a whole and within its range. The first bad argument
 * ends the parse.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// AppUsage, the --help text, is made at build time from app/usage.txt, as is the manual page.

namespace {

bool ParseSize(const std::string& s, int& w, int& h) {
    char tail = 0;
    // The %c catches anything after the height: "720x1280" fills two fields and passes,
    // "720x1280p" fills three and is refused.
    return std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

bool ParseWhole(const std::string& s, long long lo, long long hi, long long& out) {
    // Empty text would pass the end-of-text test below as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseServerAddress(const std::string& text, std::string& addr, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        if (text.empty()) return false;
        addr = text;
        return true;
    }
    long long p = 0;
    // "table:7000" gives "table" and 7000; ":7000" has no host and "table:" no port, so both are
    // refused with addr and port untouched.
    if (colon == 0 || !ParseWhole(text.substr(colon + 1), 1, 65535, p)) return false;
    addr = text.substr(0, colon);
    port = static_cast<int>(p);
    return true;
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          const std::function<const char*(const char*)>& env,
                                          std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Kept as text until the arguments are read, so that --server replaces the environment's value
    // before it is parsed.
    std::string server;
    if (const char* v = env("TAVLIO_SERVER")) server = v;
    if (const char* v = env("TAVLIO_BROADCAST")) o.broadcast = v;
    if (const char* v = env("TAVLIO_ASSETS")) o.assets = v;
    if (const char* v = env("TAVLIO_SUPPORT_MAIL")) o.supportMail = v;
    if (const char* v = env("TAVLIO_STORE_PAGE")) o.storePage = v;
    if (const char* v = env("TAVLIO_SHARE_IMAGE")) o.shareImage = v;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument after --help is still an error.
            o.help = true;
            continue;
        }
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--frame-stats") {
            o.frameStats = true;
            continue;
        }
        if (a == "--realtime") {
            o.realtime = true;
            continue;
        }
        static const char* const valued[] = {"--data",      "--assets", "--script", "--screenshot",
                                             "--frames",    "--size",   "--seed",   "--server",
                                             "--broadcast", "--dump",   "--ports"};
        // Checked before a value is looked for, so a mistyped last option is called unknown, not
        // short of a value.
        bool known = false;
        for (const char* v : valued) known = known || a == v;
        if (!known) return fail("unknown option " + a);
        if (i + 1 >= args.size()) return fail(a + " needs a value");
        // Takes the next argument whatever it looks like: "--data --headless" names a folder
        // "--headless".
        const std::string& v = args[++i];
        // An empty value is a mistake (an unset shell variable, say), never the default.
        if (v.empty()) return fail(a + " needs a value, not an empty one");
        long long n = 0;
        if (a == "--data")
            o.data = v;
        else if (a == "--assets")
            o.assets = v;
        else if (a == "--script")
            o.script = v;
        else if (a == "--screenshot")
            o.screenshot = v;
        else if (a == "--dump")
            o.dump = v;
        else if (a == "--broadcast")
            o.broadcast = v;
        else if (a == "--server")
            server = v;
        else if (a == "--frames") {
            if (!ParseWhole(v, 1, 1LL << 40, n))
                return fail("--frames takes a whole number from 1");
            o.frames = static_cast<long>(n);
        } else if (a == "--seed") {
            // Zero is refused because a seed of 0 means none was given.
            if (!ParseWhole(v, 1, (1LL << 62), n))
                return fail("--seed takes a whole number from 1");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--ports") {
            // Six are tried from it, and five take the casts: all of them must be ports.
            if (!ParseWhole(v, 1024, 65530, n))
                return fail("--ports takes a whole number from 1024 to 65530");
            o.ports = static_cast<int>(n);
        } else if (a == "--size") {
            if (!ParseSize(v, o.w, o.h)) return fail("--size takes WxH, for example 720x1280");
        }
    }
    // An empty TAVLIO_SERVER counts as unset.
    if (!server.empty() && !ParseServerAddress(server, o.serverAddr, o.serverPort))
        return fail("cannot read the server address " + server + " (ADDR or ADDR:PORT)");
    return o;
}
