#include "app/AssetDir.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> AssetDirCandidates(const std::string& exeDir, const std::string& fromExe,
                                            const std::string& buildDir,
                                            const std::string& installDir) {
    std::vector<std::string> out;
    if (!exeDir.empty()) out.push_back((fs::path(exeDir) / fromExe).lexically_normal().string());
    for (const std::string& d : {buildDir, installDir}) {
        if (!d.empty()) out.push_back(d);
    }
    return out;
}

std::string FindAssetDir(const std::vector<std::string>& candidates) {
    for (const std::string& dir : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(dir) / "sprites.txt", ec)) return dir;
    }
    return "";
}

std::string ExecutableDir(const char* argv0) {
    // /proc/self/exe names the program itself, whatever PATH or symlink started it.
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    fs::path exe;
    if (n > 0) {
        exe = std::string(buf, static_cast<size_t>(n));
    } else if (argv0 && std::string(argv0).find('/') != std::string::npos) {
        std::error_code ec;
        exe = fs::absolute(argv0, ec);  // empty when the working folder is gone
    } else {
        return "";
    }
    return exe.parent_path().string();
}
