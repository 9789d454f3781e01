// Reads pixels of a PNG, for the app's replay tests.
//
//   png_probe FILE X Y            prints the colour at (X, Y) as RRGGBB
//   png_probe FILE CHECKS         checks every line "X Y RRGGBB TOLERANCE [# why]" of the
//                                 file CHECKS: the pixel's channels may differ from the
//                                 colour by TOLERANCE in sum; exits 1 naming every miss

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Owns the surface it holds. At reads four bytes per pixel in the order red, green, blue, alpha,
// so s must be a converted surface before At is called; freeing a null s is harmless.
struct Image {
    SDL_Surface* s = nullptr;
    ~Image() { SDL_FreeSurface(s); }
    bool At(int x, int y, int& r, int& g, int& b) const {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
        // Rows are stepped by pitch, their length in bytes, which may be more than four times the
        // width because of padding.
        const auto* row =
            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        const uint8_t* p = row + static_cast<size_t>(x) * 4;
        r = p[0];
        g = p[1];
        b = p[2];
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means the probe could not do its work (bad usage, an unreadable file, a
    // malformed check), which keeps it apart from 1, a pixel that differs.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: png_probe FILE X Y | png_probe FILE CHECKS\n");
        return 2;
    }
    Image img;
    SDL_Surface* raw = IMG_Load(argv[1]);
    if (!raw) {
        std::fprintf(stderr, "png_probe: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 2;
    }
    // RGBA32 names the byte order in memory on either endianness, which is what lets At take p[0]
    // as red. The conversion makes a new surface, so the loaded one is freed straight away.
    img.s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!img.s) return 2;
    int r = 0, g = 0, b = 0;
    if (argc == 4) {
        if (!img.At(std::atoi(argv[2]), std::atoi(argv[3]), r, g, b)) {
            std::fprintf(stderr, "png_probe: outside the %dx%d image\n", img.s->w, img.s->h);
            return 2;
        }
        std::printf("%02X%02X%02X\n", r, g, b);
        return 0;
    }
    std::ifstream checks(argv[2]);
    if (!checks) {
        std::fprintf(stderr, "png_probe: cannot read %s\n", argv[2]);
        return 2;
    }
    std::string line;
    int lineNo = 0, misses = 0, checked = 0;
    while (std::getline(checks, line)) {
        ++lineNo;
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::string body = line.substr(0, line.find('#'));
        std::istringstream in(body);
        int x = 0, y = 0, tol = 0;
        std::string hex;
        if (!(in >> x)) continue;  // a blank or comment line
        if (!(in >> y >> hex >> tol) || hex.size() != 6) {
            std::fprintf(stderr, "png_probe: %s line %d: want X Y RRGGBB TOLERANCE\n", argv[2],
                         lineNo);
            return 2;
        }
        const long want = std::strtol(hex.c_str(), nullptr, 16);
        // For FF8000 this gives 255, 128 and 0.
        const int wr = (want >> 16) & 255, wg = (want >> 8) & 255, wb = want & 255;
        ++checked;
        // A point outside the image counts as a miss and the loop goes on, so one run names the
        // later misses too.
        if (!img.At(x, y, r, g, b)) {
            std::fprintf(stderr, "line %d: (%d, %d) lies outside the %dx%d screenshot\n", lineNo, x,
                         y, img.s->w, img.s->h);
            ++misses;
            continue;
        }
        // Wanted 102030 against a pixel of 12202D gives 2 + 0 + 3 = 5: a tolerance of 5 passes and
        // 4 fails.
        const int diff = std::abs(r - wr) + std::abs(g - wg) + std::abs(b - wb);
        if (diff > tol) {
            std::fprintf(stderr,
                         "line %d: pixel (%d, %d) is %02X%02X%02X, not %s (off by %d): %s\n",
                         lineNo, x, y, r, g, b, hex.c_str(), diff, line.c_str());
            ++misses;
        }
    }
    // A file of blank lines and comments would otherwise end with no misses and pass without
    // testing a pixel.
    if (checked == 0) {
        std::fprintf(stderr, "png_probe: %s holds no checks\n", argv[2]);
        return 2;
    }
    return misses == 0 ? 0 : 1;
}
