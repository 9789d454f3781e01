// What the fuzz targets of the servers check of every log line: printable ASCII only, and
// peer text inside quotes in which a backslash escapes the next character, so the quotes of a
// line pair up and no peer can make a line that looks like another.
#pragma once

#include <cstdlib>
#include <string>

inline void CheckLogLine(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c >= 0x7F) std::abort();
        if (quoted && c == '\\') {
            if (i + 1 >= line.size()) std::abort();
            ++i;  // the escaped character
        } else if (c == '"') {
            quoted = !quoted;
        }
    }
    if (quoted) std::abort();
}
