// What the server programs' command lines and logs share.
#pragma once

#include <string>

namespace servercli {

// One line on stderr after a UTC time stamp. Peer text is quoted where the lines are
// made; a control character that got here anyway must not start a line of its own.
void Log(const std::string& line);

// SIGINT and SIGTERM call `handler`; SIGPIPE is ignored (a peer that went away is no reason
// to stop).
void OnStopSignals(void (*handler)(int));

// A number in [lo, hi], the whole text and nothing else.
bool ParseNumber(const char* text, double lo, double hi, double& out);
// The same, a whole number.
bool ParseWhole(const char* text, double lo, double hi, double& out);

}  // namespace servercli
