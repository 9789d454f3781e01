#pragma once
// The app's command line and environment.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    std::string data, assets, script, screenshot;
    // Where to write, at exit, a plain-text account of the device's state; "" = none.
    std::string dump;
    bool headless = false;
    bool help = false;
    // Once a second, report on stderr how many frames ran and how many were shown.
    bool frameStats = false;
    // Headless frames paced at the frame rate, so that timers mean seconds (a headless
    // run that talks to other processes).
    bool realtime = false;
    long frames = -1;
    int w = 0, h = 0;
    uint64_t seed = 0;  // --seed; 0 = none given, every launch draws its own
    // The rendezvous server and the discovery broadcast; empty = the defaults.
    std::string serverAddr;
    int serverPort = 0;
    std::string broadcast;
    // The first of the UDP ports the device tries and the discovery casts go to; 0 = the
    // default (5888). Devices hear each other's casts only on the same ports.
    int ports = 0;
    // The feedback menu's addresses (TAVLIO_SUPPORT_MAIL, TAVLIO_STORE_PAGE,
    // TAVLIO_SHARE_IMAGE); empty = the defaults.
    std::string supportMail, storePage, shareImage;
};

extern const char* const AppUsage;

// Reads the arguments (without the program name). The environment (TAVLIO_SERVER,
// TAVLIO_BROADCAST, TAVLIO_ASSETS) gives defaults that the arguments override; the feedback
// menu's addresses come from the environment alone. On a bad
// argument returns nullopt with the reason in error.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          const std::function<const char*(const char*)>& env,
                                          std::string* error);

// Splits "host[:port]"; a missing port leaves port as it was.
bool ParseServerAddress(const std::string& text, std::string& addr, int& port);
