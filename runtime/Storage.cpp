#include "runtime/Storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace rt {

namespace fs = std::filesystem;

namespace {

bool ValidComponent(std::string_view c) {
    return !c.empty() && c.front() != '.';
}

// Checks every "/"-separated component of a relative name.
bool ValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        std::string_view c = name.substr(start, slash - start);
        if (!ValidComponent(c)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool MatchPattern(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point: linear in practice, no recursion.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

Storage::Storage(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_.empty()) root_ = ".";  // never let "" + "/" + name become an absolute path
}

std::optional<std::string> Storage::Path(std::string_view name) const {
    if (!ValidName(name)) return std::nullopt;
    return root_ + "/" + std::string(name);
}

std::optional<std::string> Storage::FolderPath(std::string_view folder) const {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty()) return root_;
    return Path(folder);
}

bool Storage::Save(std::string_view name, std::span<const uint8_t> bytes) {
    auto path = Path(name);
    return path && WriteFileAtomic(*path, bytes);
}

std::optional<std::vector<uint8_t>> Storage::Load(std::string_view name) const {
    auto path = Path(name);
    if (!path) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(*path, &bytes) != ReadStatus::Ok) return std::nullopt;
    return bytes;
}

bool Storage::Exists(std::string_view name) const {
    auto path = Path(name);
    return path && IsRegularFile(*path);
}

bool Storage::Delete(std::string_view name) {
    auto path = Path(name);
    if (!path) return false;
    if (::unlink(path->c_str()) == 0) return true;
    return errno == ENOENT || errno == ENOTDIR;
}

std::vector<std::string> Storage::List(std::string_view folder, std::string_view pattern) const {
    std::vector<std::string> names;
    auto dir = FolderPath(folder);
    if (!dir) return names;
    std::error_code ec;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.front() == '.' && (pattern.empty() || pattern.front() != '.')) continue;
        if (!it->is_regular_file(ec) || !MatchPattern(pattern, name)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Storage::DeleteAll(std::string_view folder) {
    auto dir = FolderPath(folder);
    if (!dir) return false;
    std::error_code ec;
    bool clean = true;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (::unlink(it->path().c_str()) != 0 && errno != ENOENT) clean = false;
    }
    // A folder that does not exist holds no files; any other listing error does not
    // prove the folder empty.
    if (ec && ec != std::errc::no_such_file_or_directory) clean = false;
    return clean;
}

bool Storage::SaveMap(std::string_view name, const DsMap& map) {
    auto path = Path(name);
    return path && SaveMapFile(*path, map);
}

MapFileLoad Storage::LoadMap(std::string_view name) const {
    auto path = Path(name);
    if (!path) {
        MapFileLoad r;
        r.status = MapFileStatus::Missing;
        r.message = "\"" + std::string(name) + "\" is not a valid storage name";
        return r;
    }
    return LoadMapFile(*path);
}

}  // namespace rt
