// Wall clock of the device. Game timing counts frames; this is for date-times that are
// stored (a player's last sign of life) and for naming files.
#pragma once

#include <string>

namespace rt {

// Seconds since 1970-01-01 00:00 UTC, with fractions.
double WallSeconds();

// A broken-down local date-time.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DateTime DateTimeNow();
DateTime DateTimeAt(double wallSeconds);
// "YYYYMMDD-HHMMSS", e.g. "20240131-235959": sorts in time order, safe in file names.
std::string DateTimeStamp(const DateTime& t);

}  // namespace rt
