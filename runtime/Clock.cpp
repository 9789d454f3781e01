/*
 * Turns wall-clock seconds into local calendar fields, and those into a text stamp.
 */
#include "runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rt {

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

DateTime DateTimeAt(double wallSeconds) {
    // Floor keeps times before the epoch in their own second: -0.5 gives -1, not 0.
    std::time_t t = static_cast<std::time_t>(std::floor(wallSeconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime DateTimeNow() {
    return DateTimeAt(WallSeconds());
}

std::string DateTimeStamp(const DateTime& t) {
    char buf[32];
    // Zero padding, largest unit first, makes four-digit-year stamps sort by local time.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

}  // namespace rt
