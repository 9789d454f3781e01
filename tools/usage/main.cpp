// tavlio-usage TEXT SYMBOL OUT.cpp NAME SECTION SOURCE MANUAL OUT.man
// Writes the C++ definition of SYMBOL holding TEXT, and the manual page made from it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/usage/Usage.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Written to a temporary name and renamed, so a failed run leaves no half file for make.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << bytes) || !out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(
            stderr, "usage: tavlio-usage TEXT SYMBOL OUT.cpp NAME SECTION SOURCE MANUAL OUT.man\n");
        return 2;
    }
    std::string text, cpp, man, error;
    if (!ReadAll(argv[1], text)) {
        std::fprintf(stderr, "tavlio-usage: cannot read %s\n", argv[1]);
        return 1;
    }
    usage::ManPage page{argv[4], std::atoi(argv[5]), argv[6], argv[7]};
    if (!usage::ToCpp(text, argv[2], cpp, &error) || !usage::ToMan(text, page, man, &error)) {
        std::fprintf(stderr, "tavlio-usage: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const auto& [path, bytes] : {std::pair<const char*, const std::string&>{argv[3], cpp},
                                      std::pair<const char*, const std::string&>{argv[8], man}}) {
        if (!WriteWhole(path, bytes)) {
            std::fprintf(stderr, "tavlio-usage: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
