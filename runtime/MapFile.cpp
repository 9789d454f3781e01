#include "runtime/MapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "runtime/Clock.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kMagic[4] = {'T', 'V', 'M', 'F'};
constexpr uint32_t kVersion = 1;
// 4 bytes of magic, 4 of version, 8 of payload length and 4 of checksum; the payload follows
// directly.
constexpr size_t kHeaderSize = 20;
constexpr uint64_t kStreamKey = 0x7A61D13F5C2B9E47ull;

// These tags are stored in the files, so a number already in use must keep its meaning.
enum : uint8_t { kKindNumber = 1, kKindText = 2, kKindList = 3 };

// The bits of a value as another type of the same size (what std::bit_cast does; not every
// standard library the app is built with has it).
template <typename To, typename From>
To BitCopy(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// CRC-32 (IEEE, reflected) tables for slicing by 8: table k advances a byte by k more
// bytes, so eight bytes are folded in per step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each further table takes the entry of the table before it and pushes it through one more
    // zero byte.
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

uint32_t Crc32(std::span<const uint8_t> data) {
    uint32_t c = 0xFFFFFFFFu;
    const uint8_t* p = data.data();
    size_t n = data.size();
    for (; n >= 8; n -= 8, p += 8) {
        // Of the eight bytes, p[0] has seven more to pass and so uses table 7, while p[7] uses
        // table 0. The running CRC only reaches the first four. p[3] is cast before its shift
        // because a value of 128 or more would run into the sign bit of an int.
        const uint32_t lo = c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
            kCrc[4][lo >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
    }
    // The last 0 to 7 bytes go one at a time: 13 bytes take one step of eight and five single
    // ones.
    for (; n; --n, ++p) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// XOR with a splitmix64 stream seeded from the key and the length, so files of the same
// shape but different sizes do not share a stream. Applying it twice restores the bytes.
// Byte i takes byte i % 8 (lowest first) of stream word i / 8.
void Obscure(std::span<uint8_t> data) {
    uint64_t state = kStreamKey ^ (static_cast<uint64_t>(data.size()) * 0x9E3779B97F4A7C15ull);
    auto next = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    size_t i = 0;
    // Whole words can be XORed at once only where the machine's own byte order is lowest first;
    // elsewhere the byte loop below does all the work with the same result.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= data.size(); i += 8) {
            uint64_t word;
            // Copied through a local word because the data need not be aligned for one: in a file
            // buffer the payload starts at offset 20.
            std::memcpy(&word, data.data() + i, 8);
            word ^= next();
            std::memcpy(data.data() + i, &word, 8);
        }
    }
    uint64_t word = 0;
    // i is a multiple of 8 here, so counting k from 0 picks the same bytes as i would. With 19
    // bytes, two whole words cover 0 to 15 and the tail uses the lowest three bytes of a third.
    for (size_t k = 0; i < data.size(); ++i, ++k) {
        if (k % 8 == 0) word = next();
        data[i] ^= static_cast<uint8_t>(word >> (8 * (k % 8)));
    }
}

// Writes little-endian fields into a buffer sized in advance.
class Writer {
  public:
    explicit Writer(size_t size) : out_(size) {}
    void Skip(size_t n) { pos_ += n; }
    void U8(uint8_t v) { out_[pos_++] = v; }
    void U32(uint32_t v) { Uint(v, 4); }
    void U64(uint64_t v) { Uint(v, 8); }
    void Bytes(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Doubles(const std::vector<double>& list) {
        if constexpr (std::endian::native == std::endian::little) {
            Raw(list.data(), list.size() * 8);
        } else {
            for (double d : list) U64(BitCopy<uint64_t>(d));
        }
    }
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    // memcpy must not see the null data() of an empty string or list.
    void Raw(const void* p, size_t n) {
        if (n) std::memcpy(out_.data() + pos_, p, n);
        pos_ += n;
    }
    void Uint(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_[pos_++] = static_cast<uint8_t>(v >> (8 * i));
    }

    std::vector<uint8_t> out_;
    size_t pos_ = 0;
};

// Must match the payload loop of EncodeMapFile byte for byte, since Writer relies on the result. A
// map with just the key "hp" and a number takes 4 for the count, then 4 + 2 + 1 for the key and
// kind and 8 for the number: 19 bytes.
size_t EncodedSize(const DsMap& map) {
    size_t n = 4;
    for (const auto& [key, v] : map) {
        n += 4 + key.size() + 1;
        switch (v.kind) {
            case Value::Kind::Number:
                n += 8;
                break;
            case Value::Kind::Text:
                n += 4 + v.text.size();
                break;
            case Value::Kind::List:
                n += 4 + 8 * v.list.size();
                break;
        }
    }
    return n;
}

// Fills in the header in front of the plain payload and obscures the payload.
void Seal(std::vector<uint8_t>& file) {
    std::span<uint8_t> stored(file.data() + kHeaderSize, file.size() - kHeaderSize);
    // Obscured before the checksum is taken, so the checksum covers the bytes as stored and a load
    // can test them before it undoes anything.
    Obscure(stored);
    Writer header(kHeaderSize);
    for (uint8_t b : kMagic) header.U8(b);
    header.U32(kVersion);
    header.U64(stored.size());
    header.U32(Crc32(stored));
    std::vector<uint8_t> h = header.Take();
    std::copy(h.begin(), h.end(), file.begin());
}

// Bounds-checked reader: every read either fits in what is left or fails.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> d) : d_(d) {}
    size_t Left() const { return d_.size() - pos_; }
    bool U8(uint8_t* v) {
        if (Left() < 1) return false;
        *v = d_[pos_++];
        return true;
    }
    bool U32(uint32_t* v) {
        uint64_t w;
        if (!Uint(4, &w)) return false;
        *v = static_cast<uint32_t>(w);
        return true;
    }
    bool U64(uint64_t* v) { return Uint(8, v); }
    bool Double(double* v) {
        uint64_t w;
        if (!Uint(8, &w)) return false;
        *v = BitCopy<double>(w);
        return true;
    }
    bool Bytes(std::string* s) {
        uint32_t n;
        if (!U32(&n) || Left() < n) return false;
        s->assign(reinterpret_cast<const char*>(d_.data() + pos_), n);
        pos_ += n;
        return true;
    }

  private:
    bool Uint(int n, uint64_t* v) {
        if (Left() < static_cast<size_t>(n)) return false;
        uint64_t w = 0;
        for (int i = 0; i < n; ++i) w |= static_cast<uint64_t>(d_[pos_ + i]) << (8 * i);
        pos_ += n;
        *v = w;
        return true;
    }

    std::span<const uint8_t> d_;
    size_t pos_ = 0;
};

// Returns false so that a caller can report and fail in one return statement; a null why drops the
// text.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

bool ReadValue(Reader& r, Value* v, std::string* why) {
    uint8_t kind;
    if (!r.U8(&kind)) return Fail(why, "value kind runs past the end");
    switch (kind) {
        case kKindNumber: {
            double d;
            if (!r.Double(&d)) return Fail(why, "number runs past the end");
            *v = Value(d);
            return true;
        }
        case kKindText: {
            std::string s;
            if (!r.Bytes(&s)) return Fail(why, "text runs past the end");
            *v = Value(std::move(s));
            return true;
        }
        case kKindList: {
            uint32_t n;
            // Divides what is left instead of multiplying n, because n * 8 is worked out in 32
            // bits and n = 536870912 would give 0. With 20 bytes left, 20 / 8 = 2, so a count of 3
            // is refused.
            if (!r.U32(&n) || r.Left() / 8 < n) return Fail(why, "list runs past the end");
            std::vector<double> list(n);
            // The check above proved that all n numbers are there, so the results need no test.
            for (double& d : list) r.Double(&d);
            *v = Value(std::move(list));
            return true;
        }
    }
    return Fail(why, "unknown value kind " + std::to_string(kind));
}

// Accepts a payload only when its entries use it up exactly. On failure the map may already hold
// the entries read so far, which is why DecodeMapFile discards it.
bool DecodePayload(std::span<const uint8_t> payload, DsMap* map, std::string* why) {
    Reader r(payload);
    uint32_t count;
    if (!r.U32(&count)) return Fail(why, "entry count is missing");
    // No space is reserved from count, so one that is too high simply ends at the first read that
    // runs out of bytes.
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        Value v;
        if (!r.Bytes(&key)) return Fail(why, "key " + std::to_string(i) + " runs past the end");
        if (!ReadValue(r, &v, why)) return false;
        // EncodeMapFile cannot produce a repeat, as a DsMap holds a key once. Without this test
        // Set would silently let the later value win.
        if (map->Has(key)) return Fail(why, "key \"" + key + "\" appears twice");
        map->Set(key, std::move(v));
    }
    if (r.Left()) return Fail(why, std::to_string(r.Left()) + " stray bytes after the last entry");
    return true;
}

// strerror_r comes in two forms: the GNU one returns the text (which may or may not be in
// the buffer), the POSIX one fills the buffer and returns 0. Overloads take either.
[[maybe_unused]] std::string StrerrorResult(const char* text, const char*) {
    return text;
}
[[maybe_unused]] std::string StrerrorResult(int failed, const char* buffer) {
    return failed == 0 ? std::string(buffer) : std::string();
}

std::string Errno(const char* what) {
    const int e = errno;
    return std::string(what) + ": " + ErrorText(e);
}

}  // namespace

std::string ErrorText(int e) {
    char buffer[256] = {};
    std::string text = StrerrorResult(::strerror_r(e, buffer, sizeof buffer), buffer);
    return text.empty() ? "error " + std::to_string(e) : text;
}

namespace {

// Always false, so it can close a chain such as "call succeeded || SetError(...)" and leave the
// whole expression false with the message filled in.
bool SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// write may take fewer bytes than offered, so the loop goes on from where the last call stopped
// and repeats one that a signal interrupted.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 counts as failure too; carrying on could loop without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

fs::path ParentOf(const fs::path& p) {
    fs::path parent = p.parent_path();
    // A bare file name has an empty parent, which open would refuse; "." names the same folder.
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::vector<uint8_t> EncodeMapFile(const DsMap& map) {
    Writer w(kHeaderSize + EncodedSize(map));
    w.Skip(kHeaderSize);
    w.U32(static_cast<uint32_t>(map.Size()));
    for (const auto& [key, v] : map) {
        w.Bytes(key);
        switch (v.kind) {
            case Value::Kind::Number:
                w.U8(kKindNumber);
                w.U64(BitCopy<uint64_t>(v.num));
                break;
            case Value::Kind::Text:
                w.U8(kKindText);
                w.Bytes(v.text);
                break;
            case Value::Kind::List:
                w.U8(kKindList);
                w.U32(static_cast<uint32_t>(v.list.size()));
                w.Doubles(v.list);
                break;
        }
    }
    std::vector<uint8_t> file = w.Take();
    Seal(file);
    return file;
}

// The bytes are wrapped without being parsed: a malformed payload still gets a matching header,
// and it is DecodePayload that refuses it on loading.
std::vector<uint8_t> SealMapFilePayload(std::span<const uint8_t> plain) {
    std::vector<uint8_t> file(kHeaderSize + plain.size());
    if (!plain.empty()) std::memcpy(file.data() + kHeaderSize, plain.data(), plain.size());
    Seal(file);
    return file;
}

std::optional<DsMap> DecodeMapFile(std::span<const uint8_t> bytes, std::string* why) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        Fail(why, "not a map file (unknown magic)");
        return std::nullopt;
    }
    Reader header(bytes.subspan(sizeof kMagic));
    uint32_t version, crc;
    uint64_t length;
    if (!header.U32(&version) || !header.U64(&length) || !header.U32(&crc)) {
        Fail(why, "truncated header");
        return std::nullopt;
    }
    // Tested before length and checksum, so a file of another version is reported by its version
    // and not by a mismatch further on.
    if (version != kVersion) {
        Fail(why, "format version " + std::to_string(version) + " is not supported");
        return std::nullopt;
    }
    // The header was read in full, so bytes holds at least kHeaderSize bytes and the subtraction
    // cannot wrap.
    const uint64_t have = bytes.size() - kHeaderSize;
    if (length != have) {
        Fail(why, (have < length ? "truncated: " : "overlong: ") + std::to_string(length) +
                      " payload bytes promised, " + std::to_string(have) + " present");
        return std::nullopt;
    }
    std::span<const uint8_t> stored = bytes.subspan(kHeaderSize);
    if (Crc32(stored) != crc) {
        Fail(why, "checksum does not match (the file was altered)");
        return std::nullopt;
    }
    // The input is read-only and Obscure works in place, so it gets a copy.
    std::vector<uint8_t> payload(stored.begin(), stored.end());
    Obscure(payload);
    DsMap map;
    if (!DecodePayload(payload, &map, why)) return std::nullopt;
    return map;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    // Without this test, an object moved onto itself would close the very descriptor it is to
    // keep.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// Splits a path into its folder (opened, following links as any path does) and the last
// name, for the *At forms.
UniqueFd OpenParent(const std::string& path, std::string* name, std::string* error) {
    const fs::path p(path);
    *name = p.filename().string();
    const fs::path dir = ParentOf(p);
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        // Building the message may change errno, and LoadMapFile reads it after the return to tell
        // a missing folder from one it cannot open.
        const int e = errno;
        SetError(error, Errno(("open folder " + dir.string()).c_str()));
        errno = e;
    }
    return fd;
}

}  // namespace

// Missing means that the name or a folder on the way to it does not exist, Unreadable that
// permission was refused, Failed anything else. After Failed, out may hold the part that was read
// so far.
ReadStatus ReadFileAt(int dir, const std::string& name, std::vector<uint8_t>* out,
                      std::string* error, size_t maxBytes) {
    out->clear();
    const auto notAFile = [&](const struct stat& st) {
        SetError(error, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
        return ReadStatus::Failed;
    };
    // Looked at before it is opened, so a device is never opened at all (opening some has
    // effects); the check is repeated on what was opened, in case the name changed between.
    struct stat st;
    // A failure of this first look is not reported here: the open below decides what becomes of
    // the name.
    if (::fstatat(dir, name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode)) return notAFile(st);
    // O_NONBLOCK: even then a FIFO must not make the open wait for a writer.
    UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return ReadStatus::Missing;
        SetError(error, Errno("open"));
        return e == EACCES || e == EPERM ? ReadStatus::Unreadable : ReadStatus::Failed;
    }
    if (::fstat(fd.Get(), &st) != 0) {
        SetError(error, Errno("fstat"));
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) return notAFile(st);
    const auto tooLarge = [&](uint64_t size) {
        SetError(error, "too large (" + std::to_string(size) + " bytes; at most " +
                            std::to_string(maxBytes) + " are read)");
        return ReadStatus::Failed;
    };
    // Tested before the reserve, so a file over the limit is refused without taking memory for it.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge(st.st_size);
    out->reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[64 * 1024];
    // Reads until read returns 0 and not just st_size bytes, since the size may have changed after
    // fstat.
    for (;;) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, Errno("read"));
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out->insert(out->end(), buf, buf + n);
        // A file still growing while it is read is held to the same limit.
        if (out->size() > maxBytes) return tooLarge(out->size());
    }
    return ReadStatus::Ok;
}

ReadStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error,
                         size_t maxBytes) {
    // With AT_FDCWD a relative path starts at the current directory; an absolute path is used as
    // it is.
    return ReadFileAt(AT_FDCWD, path, out, error, maxBytes);
}

bool WriteFileAt(int dir, const std::string& name, std::span<const uint8_t> bytes,
                 const std::string& shown, std::string* error, bool durable) {
    // A regular file we cannot read was never loaded: replacing it would lose it blind.
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        UniqueFd probe(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!probe.Valid() && (errno == EACCES || errno == EPERM))
            return SetError(error, shown + " cannot be read, so it is not replaced");
    }

    // Hidden, so folder listings never show a half-written file left by a crash (the app
    // removes such leftovers at its next start, see IsTemporaryName). O_EXCL never opens
    // anything already there, a link included.
    const std::string base = std::string(".").append(name, 0, 200).append(".tmp-");
    std::string tmp;
    UniqueFd fd;
    uint64_t salt = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                    static_cast<uint64_t>(WallSeconds() * 1e6);
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        salt = salt * 6364136223846793005ull + 1442695040888963407ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(salt));
        tmp = base + std::string(hex, 6);
        fd = UniqueFd(::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd.Valid() && errno != EEXIST) break;
    }
    if (!fd.Valid()) return SetError(error, Errno("create temporary file"));

    bool ok = WriteAll(fd.Get(), bytes) || SetError(error, Errno("write"));
    ok = ok && (!durable || ::fsync(fd.Get()) == 0 || SetError(error, Errno("fsync")));
    ok = (::close(fd.Release()) == 0 || SetError(error, Errno("close"))) && ok;
    // rename replaces a link at name by the file; it never writes through the link.
    ok = ok &&
         (::renameat(dir, tmp.c_str(), dir, name.c_str()) == 0 || SetError(error, Errno("rename")));
    if (!ok) {
        ::unlinkat(dir, tmp.c_str(), 0);
        return false;
    }
    if (durable && dir != AT_FDCWD) ::fsync(dir);  // the rename itself survives a power cut
    return true;
}

// Creates the missing folders from the top down: for "data/saves/a" it tries data, data/saves and
// data/saves/a. Mode 0700 applies to the folders made here; those already there keep theirs.
bool MakePrivateFolders(const std::string& path, std::string* error) {
    // Normalised first, so "a/x/../b" is walked as "a/b" and no folder x is created on the way.
    const fs::path p = fs::path(path).lexically_normal();
    fs::path at;
    for (const fs::path& part : p) {
        at /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") continue;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
            return SetError(error, Errno(("create folder " + at.string()).c_str()));
    }
    std::error_code ec;
    // mkdir also answers EEXIST when a plain file has the name, so the result is checked once at
    // the end.
    if (!fs::is_directory(p, ec)) return SetError(error, path + " is not a folder");
    return true;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    const fs::path dir = ParentOf(fs::path(path));
    if (!MakePrivateFolders(dir.string(), error)) return false;
    std::string name;
    // The folder is held open, so temporary file, rename and flush all act on the same one even if
    // its path changes meanwhile.
    UniqueFd fd = OpenParent(path, &name, error);
    return fd.Valid() && WriteFileAt(fd.Get(), name, bytes, path, error);
}

// Returns the new name without its folder, or an empty string with error set. "save.dat" becomes
// for example ".save.dat.damaged-20240131-235959", and if that is taken the same with "-1", "-2"
// and so on appended.
std::string MoveAsideAt(int dir, const std::string& name, std::string* error) {
    const std::string stem = "." + name + ".damaged-" + DateTimeStamp(DateTimeNow());
    for (int n = 0; n < 10000; ++n) {
        const std::string to = n == 0 ? stem : stem + "-" + std::to_string(n);
        // link() refuses to replace an existing name, so an older kept file is safe even
        // if another writer races us; then the old name is dropped. Without
        // AT_SYMLINK_FOLLOW a link is linked as itself.
        if (::linkat(dir, name.c_str(), dir, to.c_str(), 0) == 0) {
            ::unlinkat(dir, name.c_str(), 0);
            if (dir != AT_FDCWD) ::fsync(dir);
            return to;
        }
        if (errno == EEXIST) continue;
        // Folders and file systems without hard links: check, then rename.
        struct stat st;
        // rename would replace a file of that name, unlike link, so a name that exists is passed
        // over first.
        if (::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (::renameat(dir, name.c_str(), dir, to.c_str()) == 0) {
            if (dir != AT_FDCWD) ::fsync(dir);
            return to;
        }
        SetError(error, Errno("rename"));
        return {};
    }
    SetError(error, "no free name to keep the damaged file");
    return {};
}

std::string MoveAside(const std::string& path, std::string* error) {
    std::string name;
    UniqueFd fd = OpenParent(path, &name, error);
    if (!fd.Valid()) return {};
    const std::string to = MoveAsideAt(fd.Get(), name, error);
    // The bare name is joined to the folder of path again, so the caller gets a path it can open;
    // an empty result is passed on as failure.
    return to.empty() ? to : (ParentOf(fs::path(path)) / to).string();
}

bool SaveMapFile(const std::string& path, const DsMap& map, std::string* error) {
    std::vector<uint8_t> bytes = EncodeMapFile(map);
    return WriteFileAtomic(path, bytes, error);
}

// A file that is missing or may not be read is left alone. One that cannot be read for another
// reason or does not decode counts as damaged, with the cause in why.
MapFileLoad LoadMapFileAt(int dir, const std::string& name, const std::string& shown,
                          size_t maxBytes) {
    MapFileLoad r;
    std::vector<uint8_t> bytes;
    std::string why;
    switch (ReadFileAt(dir, name, &bytes, &why, maxBytes)) {
        case ReadStatus::Missing:
            r.status = MapFileStatus::Missing;
            r.message = shown + " does not exist";
            return r;
        case ReadStatus::Unreadable:
            // Left where it is: it may be fine, only not ours to read.
            r.status = MapFileStatus::Unreadable;
            r.message = shown + " cannot be read (" + why + "); it is left in place";
            return r;
        case ReadStatus::Failed:
            break;
        case ReadStatus::Ok:
            if (auto map = DecodeMapFile(bytes, &why)) {
                r.status = MapFileStatus::Ok;
                r.map = std::move(*map);
                return r;
            }
            break;
    }
    r.status = MapFileStatus::Damaged;
    r.message = shown + " is damaged: " + why;
    std::string moveError;
    // Moved away so that the next save under this name does not replace the only copy. If the move
    // fails, the status is still Damaged and movedTo stays empty.
    const std::string to = MoveAsideAt(dir, name, &moveError);
    if (!to.empty()) r.movedTo = (ParentOf(fs::path(shown)) / to).string();
    r.message += r.movedTo.empty() ? "; could not keep it aside (" + moveError + ")"
                                   : "; kept as " + r.movedTo;
    return r;
}

MapFileLoad LoadMapFile(const std::string& path, size_t maxBytes) {
    std::string name, error;
    UniqueFd fd = OpenParent(path, &name, &error);
    if (!fd.Valid()) {
        // No folder: nothing is there. Any other failure is a file we cannot reach.
        MapFileLoad r;
        // Relies on OpenParent putting errno back after it has built its message.
        r.status = errno == ENOENT || errno == ENOTDIR ? MapFileStatus::Missing
                                                       : MapFileStatus::Unreadable;
        r.message = path + (r.status == MapFileStatus::Missing ? " does not exist" : ": " + error);
        return r;
    }
    return LoadMapFileAt(fd.Get(), name, path, maxBytes);
}

}  // namespace rt
