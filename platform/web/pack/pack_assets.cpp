// Makes the web build's copy of the generated assets: the images, sounds, font and lists a
// page downloads (the desktop's icons and build files stay behind). An opaque image over
// 256 KiB (the title's background, whose fine grain no lossless coder shrinks) is stored as
// JPEG data at quality 90 under its own name, a sixth of its PNG size: the web build's
// decoder (stb_image) tells the two apart by their bytes, so the app asks for it as before.
//
//   pack_assets FROM TO
//
// Built and run on the build machine by scripts/web.

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kRecodeAbove = 256 * 1024;

bool Wanted(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".png" || ext == ".wav" || ext == ".ttf" || ext == ".txt";
}

// Writes the image as JPEG when that pays; false when it is kept as it is.
bool Recode(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (from.extension() != ".png" || fs::file_size(from, ec) <= kRecodeAbove) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(from.c_str(), &w, &h, &n, 4);
    if (!px) return false;
    bool opaque = true;
    for (size_t i = 3; i < static_cast<size_t>(w) * static_cast<size_t>(h) * 4 && opaque; i += 4)
        opaque = px[i] == 255;
    const bool ok = opaque && stbi_write_jpg(to.c_str(), w, h, 4, px, 90) != 0;
    stbi_image_free(px);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_assets FROM TO\n");
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    std::error_code ec;
    fs::create_directories(to, ec);
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file() || !Wanted(e.path())) continue;
        const fs::path out = to / e.path().filename();
        if (!Recode(e.path(), out) &&
            !fs::copy_file(e.path(), out, fs::copy_options::overwrite_existing, ec)) {
            std::fprintf(stderr, "pack_assets: cannot copy %s: %s\n", e.path().c_str(),
                         ec.message().c_str());
            return 1;
        }
        ++files;
    }
    if (ec || files == 0 || !fs::exists(to / "sprites.txt")) {
        std::fprintf(stderr, "pack_assets: no assets in %s\n", from.c_str());
        return 1;
    }
    return 0;
}
