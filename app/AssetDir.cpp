/*
 * Builds an ordered list of folder names as text, then probes the disk for the first that holds
 * the manifest. The list itself needs none of the folders to exist, so the caller can print it
 * when the search fails.
 */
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
        // With an error_code, a missing or unreadable folder counts as a miss instead of throwing.
        if (fs::is_regular_file(fs::path(dir) / "sprites.txt", ec)) return dir;
    }
    return "";
}

std::string ExecutableDir() {
    // /proc/self/exe names the program itself, whatever PATH or symlink started it.
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "";
    return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path().string();
}
