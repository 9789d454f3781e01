/*
 * Reads, writes, lists and deletes files below one root folder, addressing them by relative names.
 * Names are checked as plain text first; then OpenFolder walks from the root to the wanted folder
 * one component at a time and returns a descriptor, and the file operations work on a last
 * component relative to it rather than on a full path. The path strings built along the way serve
 * the error messages and the callers of Path. Several callers read errno straight after a failed
 * OpenFolder to tell a missing folder from one that could not be opened, so its failure exits keep
 * errno intact.
 */
#include "runtime/Storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace rt {

namespace {

// The empty test has to come first, since front() on an empty view is undefined. Refusing a
// leading dot also covers "." and "..".
bool ValidComponent(std::string_view c) {
    return !c.empty() && c.front() != '.';
}

// Checks every "/"-separated component of a relative name.
bool ValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // The parts are later handed to the system through c_str(), which ends at the first NUL, so a
    // name holding one would be checked as one name and opened as another.
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        // For the last component slash is npos; the count is then huge and substr clamps it to the
        // end. "a/" comes round with start 2, equal to the size, which gives an empty component
        // and so a refusal, as does "a//b".
        std::string_view c = name.substr(start, slash - start);
        if (!ValidComponent(c)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Splits a valid name into its folder part ("" for the root) and its last component.
std::pair<std::string, std::string> SplitName(std::string_view name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(name)};
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

// Returns false so that a caller can give the reason and fail in a single return statement; error
// may be null.
bool SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The refusal of a name that is not a storage name. Built by appending: GCC 12 at -O3 warns
// (-Wrestrict) about the insert at the front that "literal" + std::string compiles to.
std::string InvalidName(std::string_view name) {
    std::string text = "\"";
    text += name;
    text += "\" is not a valid storage name";
    return text;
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
            // Records the star and lets it match nothing at first; a later mismatch returns here
            // and widens it.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Gives the last star one more character and retries what follows it. With "*ab"
            // against "aab" the star starts empty, "a" matches, "b" fails on the second "a", so
            // the star takes the first "a" and the rest matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// "data//" becomes "data", while "/" alone stays as it is because the loop stops at one character.
Storage::Storage(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_.empty()) root_.push_back('.');  // never let "" + "/" + name become an absolute path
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

UniqueFd Storage::OpenFolder(std::string_view folder, bool create, std::string* error) const {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (!folder.empty() && !ValidName(folder)) {
        SetError(error, InvalidName(folder));
        errno = EINVAL;
        return {};
    }
    // The root itself may be a link (the user's choice of where the data lives); below it
    // every folder is opened without following links, one component at a time, so no
    // name can lead out of the root.
    UniqueFd fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only a missing root is created; any other failure, such as a refused permission, falls
    // through to the error below.
    if (!fd.Valid() && errno == ENOENT && create) {
        if (!MakePrivateFolders(root_, error)) return {};
        fd = UniqueFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd.Valid()) {
        // Saved because building the message may change errno, which callers look at after a
        // failure.
        const int e = errno;
        SetError(error, "cannot open the data folder " + root_ + ": " + ErrorText(e));
        errno = e;
        return {};
    }
    size_t start = 0;
    // An empty folder skips the loop and returns the root's own descriptor. For "a/b" the first
    // round opens "a" below the root and the second opens "b" below "a".
    while (start < folder.size()) {
        // Without a further slash the end of the folder stands in for it, so start becomes size +
        // 1 and the loop ends.
        size_t slash = std::min(folder.find('/', start), folder.size());
        const std::string part(folder.substr(start, slash - start));
        const std::string shown = root_ + "/" + std::string(folder.substr(0, slash));
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd next(::openat(fd.Get(), part.c_str(), kFlags));
        if (!next.Valid() && errno == ENOENT && create) {
            // EEXIST is accepted because another thread or process may have made the folder since
            // the failed open. The reopen below uses the same flags, so a link or a plain file
            // that appeared there is still refused.
            if (::mkdirat(fd.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
                const int e = errno;
                SetError(error, "cannot create the folder " + shown + ": " + ErrorText(e));
                errno = e;
                return {};
            }
            next = UniqueFd(::openat(fd.Get(), part.c_str(), kFlags));
        }
        if (!next.Valid()) {
            const int e = errno;
            // The errno of the failed open does not say reliably that a link was the cause, so the
            // entry itself is looked at. Links are reported as ELOOP, which keeps them apart from
            // the ENOENT and ENOTDIR that Delete and DeleteIn take to mean that there is no file.
            struct stat st;
            if (::fstatat(fd.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                SetError(error, shown +
                                    " is a symbolic link; files are only written and deleted "
                                    "inside the data folder, so it is not followed");
                errno = ELOOP;
            } else {
                SetError(error, "cannot open the folder " + shown + ": " + ErrorText(e));
                errno = e;
            }
            return {};
        }
        fd = std::move(next);
        start = slash + 1;
    }
    return fd;
}

bool Storage::Write(std::string_view name, std::span<const uint8_t> bytes, std::string* error,
                    bool durable) {
    if (!ValidName(name)) return SetError(error, InvalidName(name));
    auto [folder, base] = SplitName(name);
    // Creates missing folders, so a write that fails later can still leave new, empty folders
    // behind.
    UniqueFd dir = OpenFolder(folder, true, error);
    if (!dir.Valid() || !WriteFileAt(dir.Get(), base, bytes, *Path(name), error, durable))
        return false;
    // Counted only after the write has succeeded. Relaxed order is enough for a bare count, but it
    // does not make other memory visible to the thread that reads it.
    changes_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool Storage::Save(std::string_view name, std::span<const uint8_t> bytes, std::string* error) {
    return Write(name, bytes, error, true);
}

bool Storage::SaveScratch(std::string_view name, std::span<const uint8_t> bytes,
                          std::string* error) {
    return Write(name, bytes, error, false);
}

std::optional<std::vector<uint8_t>> Storage::Load(std::string_view name, size_t maxBytes) const {
    if (!ValidName(name)) return std::nullopt;
    auto [folder, base] = SplitName(name);
    // Opened without create, so a lookup never makes folders; the reason for a failure is dropped,
    // since the caller only gets nullopt.
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    std::vector<uint8_t> bytes;
    if (!dir.Valid() || ReadFileAt(dir.Get(), base, &bytes, nullptr, maxBytes) != ReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

bool Storage::Exists(std::string_view name) const {
    if (!ValidName(name)) return false;
    auto [folder, base] = SplitName(name);
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    struct stat st;
    return dir.Valid() && ::fstatat(dir.Get(), base.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool Storage::Delete(std::string_view name, std::string* error) {
    if (!ValidName(name)) return SetError(error, InvalidName(name));
    auto [folder, base] = SplitName(name);
    UniqueFd dir = OpenFolder(folder, false, error);
    // OpenFolder has already filled error here, even when the result is true, so error means
    // something only after false.
    if (!dir.Valid()) return errno == ENOENT || errno == ENOTDIR;  // no folder: no file
    // unlinkat removes a link itself, never what it points at.
    if (::unlinkat(dir.Get(), base.c_str(), 0) == 0) {
        changes_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (errno == ENOENT) return true;
    const int e = errno;
    return SetError(error, "cannot delete " + *Path(name) + ": " + ErrorText(e));
}

std::vector<std::string> Storage::DeleteIn(std::string_view folder,
                                           const std::vector<std::string>& names) {
    std::vector<std::string> left;
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    if (!dir.Valid()) {
        // When the folder exists but cannot be opened, every name counts as still there.
        if (errno != ENOENT && errno != ENOTDIR) left = names;
        return left;
    }
    for (const std::string& base : names) {
        // Each entry must be a single component, so a slash cannot reach into a subfolder. The
        // explicit length 3 keeps the NUL in the searched set; without it the string would end
        // before the NUL.
        const bool valid = !base.empty() && base.front() != '.' &&
                           base.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
        // An invalid name is reported back without any call to unlinkat, and a file already gone
        // counts as deleted.
        if (!valid || (::unlinkat(dir.Get(), base.c_str(), 0) != 0 && errno != ENOENT))
            left.push_back(base);
    }
    return left;
}

std::vector<std::string> Storage::List(std::string_view folder, std::string_view pattern) const {
    std::vector<std::string> names;
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    if (!dir.Valid()) return names;
    DIR* d = ::fdopendir(dir.Get());
    if (!d) return names;
    // The stream owns the descriptor from here on; releasing it prevents a second close. Had
    // fdopendir failed, dir would still own it and close it.
    dir.Release();  // closedir closes it
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // Hidden names show up only when the pattern itself starts with a dot, so "*" leaves out
        // temporary files.
        if (name.front() == '.' && (pattern.empty() || pattern.front() != '.')) continue;
        if (name == "." || name == ".." || !MatchPattern(pattern, name)) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(std::move(name));
    }
    ::closedir(d);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

bool Storage::DeleteAll(std::string_view folder, std::string* error) {
    UniqueFd dir = OpenFolder(folder, false, error);
    // A folder that does not exist holds no files.
    if (!dir.Valid()) return errno == ENOENT;
    DIR* d = ::fdopendir(dir.Get());
    // Dereferencing is fine because OpenFolder accepted the folder by the same trimming and name
    // check that FolderPath uses.
    if (!d) return SetError(error, "cannot list " + *FolderPath(folder));
    dir.Release();
    // Names are collected first and deleted afterwards, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> doomed;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // Files and links are removed as themselves; subfolders are left alone.
        struct stat st;
        if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            doomed.push_back(name);
    }
    bool clean = true;
    for (const std::string& name : doomed) {
        if (::unlinkat(::dirfd(d), name.c_str(), 0) != 0 && errno != ENOENT) {
            const int e = errno;
            // SetError gives false; the loop still goes on to the other files, and error ends up
            // with the last failure.
            clean = SetError(
                error, "cannot delete " + *FolderPath(folder) + "/" + name + ": " + ErrorText(e));
        }
    }
    ::closedir(d);
    return clean;
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view mark = ".tmp-";
    constexpr size_t hexDigits = 6;
    // The shortest accepted name has 1 + 1 + 5 + 6 = 13 characters, such as ".a.tmp-0f3c9e".
    // Checking this first keeps the unsigned subtractions below from wrapping round.
    if (name.size() < 1 + 1 + mark.size() + hexDigits || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - hexDigits);
    if (name.substr(name.size() - hexDigits - mark.size(), mark.size()) != mark) return false;
    // Lower-case digits only: a name ending in ".tmp-0F3C9E" is not taken for a temporary file.
    return std::all_of(tail.begin(), tail.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int Storage::RemoveTemporaries(std::string_view folder) {
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    if (!dir.Valid()) return 0;
    DIR* d = ::fdopendir(dir.Get());
    if (!d) return 0;
    dir.Release();
    std::vector<std::string> doomed;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st;
        if (IsTemporaryName(name) &&
            ::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            doomed.push_back(name);
    }
    // Counts only successful removals, so a file that vanished in between is not included.
    int removed = 0;
    for (const std::string& name : doomed)
        if (::unlinkat(::dirfd(d), name.c_str(), 0) == 0) ++removed;
    ::closedir(d);
    return removed;
}

std::vector<std::pair<std::string, std::string>> Storage::RemoveOddFiles(std::string_view folder) {
    std::vector<std::pair<std::string, std::string>> out;
    UniqueFd dir = OpenFolder(folder, false, nullptr);
    if (!dir.Valid()) return out;
    DIR* d = ::fdopendir(dir.Get());
    if (!d) return out;
    dir.Release();
    std::vector<std::string> odd;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st;
        // The entry is examined without being opened, so a pipe cannot block here. Links are
        // judged as links, so one that points at a pipe stays.
        if (name != "." && name != ".." &&
            ::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
            odd.push_back(name);
    }
    for (const std::string& name : odd) {
        const bool gone = ::unlinkat(::dirfd(d), name.c_str(), 0) == 0 || errno == ENOENT;
        // errno is still the one from unlinkat; no call may come between the two lines.
        out.emplace_back(name, gone ? "" : ErrorText(errno));
    }
    ::closedir(d);
    return out;
}

bool Storage::SaveMap(std::string_view name, const DsMap& map, std::string* error) {
    return Save(name, EncodeMapFile(map), error);
}

MapFileLoad Storage::LoadMap(std::string_view name, size_t maxBytes) const {
    MapFileLoad r;
    std::string error;
    UniqueFd dir;
    // An invalid name leaves dir unopened, so it takes the failure branch below with its own
    // message.
    if (ValidName(name))
        dir = OpenFolder(SplitName(name).first, false, &error);
    else
        error = InvalidName(name);
    // errno still comes from OpenFolder here, so a call added before this check could turn Missing
    // into Unreadable or the reverse.
    if (!dir.Valid()) {
        // No folder: no file. A folder that is a link or cannot be opened: not readable.
        r.status =
            ValidName(name) && errno != ENOENT ? MapFileStatus::Unreadable : MapFileStatus::Missing;
        r.message = error;
        return r;
    }
    // Reached only with a valid name, which is why Path surely holds a value.
    return LoadMapFileAt(dir.Get(), SplitName(name).second, *Path(name), maxBytes);
}

}  // namespace rt
