/*
 * Writes log lines, installs the stop handlers and reads numbers from text under strict rules.
 * ParseWhole is ParseNumber with one more test on its result.
 */
#include "server/Cli.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace servercli {

void Log(const std::string& line) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm;
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string safe = line;
    for (char& c : safe) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and
        // turning into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    std::fprintf(stderr, "%s %s\n", stamp, safe.c_str());
    std::fflush(stderr);
}

void OnStopSignals(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool ParseNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // The range test is written as a negation so that "nan", which fails both comparisons, is
    // refused.
    if (errno != 0 || end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool ParseWhole(const char* text, double lo, double hi, double& out) {
    // out is already set when the second test fails: "2.5" returns false but leaves 2.5 there.
    return ParseNumber(text, lo, hi, out) && out == std::floor(out);
}

}  // namespace servercli
