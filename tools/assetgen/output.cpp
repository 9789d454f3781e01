/*
 * Packs sprite frames into PNG sheets and samples into WAV files, checks them against the rules
 * the app relies on, and writes the text manifests that list them. The constructor clears the
 * folder's earlier results. Each Add then checks one item, writes its file and records it in
 * lines_ or sounds_. A broken rule goes through Fail, which counts it in failures_ and lets the
 * run go on, so one run can report many problems. Finish must follow the last Add: it judges the
 * recorded set as a whole and goes on to the manifests only while failures_ is zero.
 */
#include "tools/assetgen/output.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Sizes the app's layout code depends on: name, w, h, ox, oy, least frame count.
struct Fixed {
    const char* name;
    // A negative w switches off the size and origin comparison in CheckSprite, so that only the
    // frame count is held; SprTutorial uses this.
    double w, h, ox, oy;
    // A lower bound only. The sprites that need an exact count are tested by name in CheckSprite.
    int frames;
};
const Fixed kFixed[] = {
    {"SprCardBlank", 50, 70, 25, 35, 1},  {"SprCardFaces", 50, 70, 25, 35, 54},
    {"SprCardFaceBg", 50, 70, 25, 35, 5}, {"SprCardBack", 50, 70, 25, 35, 2},
    {"SprCardBackBg", 50, 70, 25, 35, 5}, {"SprCardShadow", 50, 70, 25, 35, 1},
    {"SprCardMask", 50, 70, 25, 35, 1},   {"SprDeckOutline", 50, 70, 25, 35, 1},
    {"SprTableCorner", 15, 15, 0, 0, 1},  {"SprTableSide", 1, 15, 0, 0, 1},
    {"SprOnline", 50, 70, 25, 35, 3},     {"SprHand", 50, 70, 25, 35, 1},
    {"SprTutorial", -1, -1, -1, -1, 8},
};

// Every image and sound the app refers to by name.
const char* const kRequiredSprites[] = {"SprCardFaces",
                                        "SprCardFaceBg",
                                        "SprCardBack",
                                        "SprCardBackBg",
                                        "SprCardBlank",
                                        "SprCardShadow",
                                        "SprCardMask",
                                        "SprDeckOutline",
                                        "SprHand",
                                        "SprOnline",
                                        "SprTableCorner",
                                        "SprTableSide",
                                        "BgOverlay",
                                        "BgTitle",
                                        "SprCreatedBy",
                                        "SprFeedback",
                                        "SprOptions",
                                        "SprBack",
                                        "SprMsg",
                                        "SprSignal",
                                        "SprDelete",
                                        "SprResizer",
                                        "SprArrow",
                                        "SprPopup",
                                        "SprQuestion",
                                        "SprNotify",
                                        "SprName",
                                        "SprNameDeal",
                                        "SprMenuBg",
                                        "SprPixel",
                                        "SprFlip",
                                        "SprSort",
                                        "SprShuffle",
                                        "SprSuit",
                                        "SprNumber",
                                        "SprLocked",
                                        "SprUnlocked",
                                        "SprPin",
                                        "SprFillDeck",
                                        "SprJokersOn",
                                        "SprJokersOff",
                                        "SprViewAll",
                                        "SprDeal",
                                        "SprTutorial",
                                        "SprTutorialNet",
                                        "SprTutorialPin",
                                        "SprButton",
                                        "SprButtonRenew",
                                        "SprButtonDeck",
                                        "SprButtonHand",
                                        "SprButtonHost",
                                        "SprButtonJoin",
                                        "SprButtonClear",
                                        "SprButtonManage",
                                        "SprButtonHideHands",
                                        "SprButtonRevealHands",
                                        "SprButtonLockTable",
                                        "SprButtonUnlockTable",
                                        "SprButtonResize",
                                        "SprButtonSaveLayout",
                                        "SprButtonLoadLayout",
                                        "SprButtonDeleteLayout",
                                        "SprButtonSendMsg",
                                        "SprButtonUndo",
                                        "SprUndoChip",
                                        "SprButtonInvite",
                                        "SprButtonPHand",
                                        "SprButtonPlayer",
                                        "SprButtonDisconnect",
                                        "SprButtonRemoveHand",
                                        "SprButtonIsDealer",
                                        "SprButtonChangeName",
                                        "SprButtonLayoutLoad",
                                        "SprButtonLayoutDelete",
                                        "SprButtonName",
                                        "SprButtonHostName",
                                        "SprButtonConnectNow",
                                        "SprButtonWatch",
                                        "SprButtonSeat",
                                        "SprButtonHandOver",
                                        "SprButtonBugs",
                                        "SprButtonFacebook",
                                        "SprButtonRate",
                                        "SprButtonTweet"};
const char* const kRequiredSounds[] = {"SndSelect", "SndButton", "SndCard", "SndMenu", "SndMsg"};

// Names become file names and space-separated manifest fields, so after the prefix test only
// letters and digits pass: a space would shift the fields, and a slash would change the path.
bool ValidName(const std::string& n) {
    if (n.rfind("Spr", 0) != 0 && n.rfind("Bg", 0) != 0 && n.rfind("Snd", 0) != 0) return false;
    return std::all_of(n.begin(), n.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// %g drops trailing zeros and keeps six significant digits, so 50.0 is written as "50" and 7.5 as
// "7.5".
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool FrameEmpty(const Canvas& c) {
    for (int y = 0; y < c.H(); ++y) {
        for (int x = 0; x < c.W(); ++x) {
            // The limit is half of one 8-bit alpha step, about 0.002, so float residue too faint
            // to matter in the PNG does not count as ink.
            if (c.Px(x, y)[3] > 0.5f / 255.0f) return false;
        }
    }
    return true;
}

// Mean straight colour of the ink (alpha-weighted).
Color InkColour(const Canvas& c) {
    // The channels are summed without a factor of alpha because Px is read as premultiplied. A
    // half-transparent pure red pixel (0.5, 0, 0, 0.5) therefore gives 0.5 / 0.5 = 1 for red, and
    // faint edge pixels weigh little.
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < c.H(); ++y) {
        for (int x = 0; x < c.W(); ++x) {
            const float* p = c.Px(x, y);
            r += p[0];
            g += p[1];
            b += p[2];
            a += p[3];
        }
    }
    // A frame without ink would divide by zero; it yields all zeros instead, and CheckSprite
    // reports the emptiness on its own.
    if (a <= 0) return {0, 0, 0, 0};
    return {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a), 1};
}

// Builds a 44-byte header followed by the samples. The helpers push single bytes, lowest first, so
// the result is little-endian, as WAV requires, whatever the byte order of the host.
std::string WavBytes(const std::vector<int16_t>& s) {
    std::string out;
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(s.size() * 2);
    out += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, together 36. With 1000 samples, data is 2000, this field
    // 2036 and the file 2044 bytes.
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    // Bytes per second: one channel of two bytes for each sample. The next two fields, 2 bytes per
    // sample frame and 16 bits per sample, must change together with it.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(data);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t v : s) u16(static_cast<uint16_t>(v));
    return out;
}

}  // namespace

// Deletes files in dir as soon as it is constructed, so it has to run before anything is written
// there. A manifest that does not exist is no error, as the results of the removals are ignored.
Output::Output(std::string dir) : dir_(std::move(dir)) {
    // A manifest left by an earlier run must not survive a failing run.
    std::remove((dir_ + "/sprites.txt").c_str());
    std::remove((dir_ + "/sounds.txt").c_str());
    // Nor an image or sound that this run no longer makes: the folder holds what it names.
    std::error_code ec;
    // Not recursive, so a subfolder such as icons keeps its files. If the folder cannot be opened,
    // ec takes the error and the loop has nothing to visit.
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string ext = e.path().extension().string();
        // The temporary sheets of Add end in ".tmp.png", so one left by an interrupted run is
        // matched here too.
        if (e.is_regular_file() && (ext == ".png" || ext == ".wav"))
            std::filesystem::remove(e.path(), ec);
    }
}

// Only records the problem. A caller that cannot go on has to return by itself.
void Output::Fail(const std::string& what) {
    std::fprintf(stderr, "tavlio-assetgen: invariant violated: %s\n", what.c_str());
    ++failures_;
}

// Writes a temporary file beside the target and renames it, so a reader does not meet a
// half-written file under the final name. Failures are already counted here; callers need only
// look at the result to decide whether to record the item.
bool Output::WriteFileAtomically(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name, tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush pushes buffered bytes out, so a full disk shows here. A failed open ends here
        // as well, because the stream stays in its failed state through the write.
        if (!f.flush()) {
            Fail("cannot write " + tmp);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Fail("cannot rename " + tmp);
        return false;
    }
    return true;
}

// Runs before the sprite enters lines_, so the duplicate test does not find the sprite itself.
// cols must be at least 1, which Add ensures.
void Output::CheckSprite(const Sprite& s, int cols) {
    const std::string& n = s.name;
    if (!ValidName(n) || n.rfind("Snd", 0) == 0) Fail(n + ": not a valid image name");
    for (const Line& l : lines_) {
        if (l.name == n) Fail(n + ": defined twice");
    }
    if (s.frames.empty()) Fail(n + ": no frames");
    if (s.w <= 0 || s.h <= 0) Fail(n + ": size must be positive");
    if (s.texscale != 1 && s.texscale != 2 && s.texscale != 4) Fail(n + ": texscale not 1, 2 or 4");
    if (s.ox < 0 || s.oy < 0 || s.ox > s.w || s.oy > s.h) Fail(n + ": origin outside the frame");
    const double fw = s.w * s.texscale, fh = s.h * s.texscale;
    // Each frame must fall on whole pixels of the sheet: a width of 7.5 passes at texscale 2 (15
    // px) but not at 1.
    if (fw != std::floor(fw) || fh != std::floor(fh)) Fail(n + ": frame is not whole pixels");
    // Rounds up: 54 frames in 20 columns give (54 + 19) / 20 = 3 rows.
    const int rows = static_cast<int>((s.frames.size() + cols - 1) / cols);
    if (cols * fw > kMaxSheetPx || rows * fh > kMaxSheetPx) Fail(n + ": sheet larger than 4096");
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const Canvas& f = s.frames[i];
        if (f.W() != fw || f.H() != fh) Fail(n + ": frame " + std::to_string(i) + " wrong size");
        const bool blank = std::count(s.blankFrames.begin(), s.blankFrames.end(), i) > 0;
        // Works both ways: a frame listed in blankFrames must have no ink, and one not listed must
        // have some. The space glyph, frame 65 of SprText, is such a listed frame.
        if (FrameEmpty(f) != blank) {
            Fail(n + ": frame " + std::to_string(i) + (blank ? " should be blank" : " is empty"));
        }
        if (!s.tintable) continue;
        for (int y = 0; y < f.H(); ++y) {
            for (int x = 0; x < f.W(); ++x) {
                const float* p = f.Px(x, y);
                // In premultiplied form white has each channel equal to alpha, so at alpha 0.5 the
                // darkest channel may fall to 0.425. Alpha of 0.02 or less is skipped, as the
                // ratio means little there.
                if (p[3] > 0.02f && std::min({p[0], p[1], p[2]}) < 0.85f * p[3]) {
                    Fail(n + ": tinted image has a non-white pixel");
                    // One message is enough for a sprite, so this leaves at the first bad pixel,
                    // skipping the remaining checks; the run has failed already.
                    return;
                }
            }
        }
    }
    for (const Fixed& fx : kFixed) {
        if (n != fx.name) continue;
        if (static_cast<int>(s.frames.size()) < fx.frames) Fail(n + ": too few frames");
        if (fx.w >= 0 && (s.w != fx.w || s.h != fx.h || s.ox != fx.ox || s.oy != fx.oy)) {
            Fail(n + ": size or origin differs from the fixed layout");
        }
    }
    // kFixed sets just a minimum for these two, and CheckCardFaces derives the suit from the frame
    // index, so an extra face would be misread.
    if (n == "SprCardFaces" && s.frames.size() != 54) Fail(n + ": must have exactly 54 frames");
    if (n == "SprCardFaceBg" && s.frames.size() != 5) Fail(n + ": must have exactly 5 frames");
    // The title is placed by its centre and turned about it to fill a portrait screen.
    if (n == "BgTitle" && (s.w <= s.h || s.ox != s.w / 2 || s.oy != s.h / 2))
        Fail(n + ": landscape, origin at the centre");
    if (n == "SprCreatedBy" && (s.ox != 0 || s.oy != s.h)) Fail(n + ": origin bottom-left");
    if (n == "SprCardFaces") CheckCardFaces(s);
}

void Output::CheckCardFaces(const Sprite& s) {
    // Suits 1 and 3 and joker 52 are red; suits 0 and 2 and joker 53 are black.
    for (size_t i = 0; i < s.frames.size(); ++i) {
        // Gives 0 to 3 for the 52 suited cards and 4 for both jokers, which the next line tells
        // apart by index.
        const int suit = static_cast<int>(i) / 13;
        const bool red = (i < 52) ? (suit == 1 || suit == 3) : (i == 52);
        const Color c = InkColour(s.frames[i]);
        // Red must be strong and more than twice green: a mean of (0.6, 0.1, 0.1) passes, while
        // (0.6, 0.35, 0.1) does not, since 0.6 is below 0.7. A mean between the two tests fails
        // whichever one applies.
        const bool looksRed = c.r > 0.45f && c.r > 2.0f * c.g;
        const bool looksDark = std::max({c.r, c.g, c.b}) < 0.35f;
        if (red ? !looksRed : !looksDark) {
            Fail("SprCardFaces: frame " + std::to_string(i) + " has the wrong suit colour");
        }
    }
    // No two faces may look the same. Compared pair by pair: a std::set of the pixel
    // vectors makes GCC 12 at -O3 warn (-Wstringop-overread) inside its comparisons.
    std::vector<std::vector<uint8_t>> faces;
    // Compared after conversion to 8 bits, the form in which Add writes them, so differences lost
    // in that conversion do not count.
    for (const Canvas& f : s.frames) faces.push_back(f.ToRgba8());
    for (size_t i = 0; i < faces.size(); ++i) {
        for (size_t j = i + 1; j < faces.size(); ++j) {
            if (faces[i] == faces[j]) {
                Fail("SprCardFaces: frames " + std::to_string(i) + " and " + std::to_string(j) +
                     " are identical");
            }
        }
    }
}

void Output::Add(Sprite s) {
    const int fw = static_cast<int>(std::lround(s.w * s.texscale));
    const int fh = static_cast<int>(std::lround(s.h * s.texscale));
    const int n = static_cast<int>(s.frames.size());
    // As many columns as fit the size limit, but no more than there are frames. With 200 px frames
    // and a limit of 4096, 54 frames get 20 columns. The inner max avoids dividing by a zero
    // width, which CheckSprite reports only afterwards.
    const int cols = std::max(1, std::min(n, kMaxSheetPx / std::max(1, fw)));
    // A failed check does not stop the sheet from being written; it holds back the manifest in
    // Finish.
    CheckSprite(s, cols);
    if (n == 0) return;
    const int rows = (n + cols - 1) / cols;
    const int sw = cols * fw, sh = rows * fh;
    // Starts fully transparent, so the unused cells of the last row stay clear.
    std::vector<uint8_t> sheet(static_cast<size_t>(sw) * sh * 4, 0);
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> px = s.frames[i].ToRgba8();
        // Frames fill the sheet row by row: with 20 columns of 200 by 280 px, frame 25 starts at x
        // = 1000, y = 280.
        const int x0 = (i % cols) * fw, y0 = (i / cols) * fh;
        // A frame of the wrong size still gets this far, so rows and columns are limited to the
        // smaller of cell and frame, keeping the copy inside both buffers.
        for (int y = 0; y < fh && y < s.frames[i].H(); ++y) {
            std::copy_n(&px[static_cast<size_t>(y) * s.frames[i].W() * 4],
                        std::min(fw, s.frames[i].W()) * 4,
                        &sheet[(static_cast<size_t>(y0 + y) * sw + x0) * 4]);
        }
    }
    const std::string path = dir_ + "/" + s.name + ".png", tmp = path + ".tmp.png";
    // The surface borrows the sheet's memory without owning it, so sheet must outlive it, and
    // freeing the surface leaves the pixels for the comparison below.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(sheet.data(), sw, sh, 32, sw * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    const bool saved = surf && IMG_SavePNG(surf, tmp.c_str()) == 0;
    SDL_FreeSurface(surf);
    if (!saved || std::rename(tmp.c_str(), path.c_str()) != 0) {
        Fail(s.name + ": cannot write " + path + ": " + IMG_GetError());
        return;
    }
    // Read it back: the file on disk must be exactly the sheet the manifest describes.
    SDL_Surface* back = IMG_Load(path.c_str());
    // The loader may choose another pixel layout, so the image is brought to the sheet's RGBA
    // order before bytes are compared.
    SDL_Surface* rgba = back ? SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    bool same = rgba && rgba->w == sw && rgba->h == sh;
    // same is false when loading or converting failed, which also keeps the loop from touching a
    // null rgba.
    for (int y = 0; same && y < sh; ++y) {
        // Rows are stepped by pitch, which may exceed sw * 4 through padding, and only the pixel
        // bytes are compared.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        same = std::equal(row, row + sw * 4, &sheet[static_cast<size_t>(y) * sw * 4]);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);
    if (!same) Fail(s.name + ": the PNG read back differs from the sheet written");
    // Reached only once the file is in place; a sheet that could not be written gets no entry and
    // so counts as absent in CheckSet.
    lines_.push_back({s.name, n, cols, s.w, s.h, s.ox, s.oy, s.texscale});
}

void Output::CheckSound(const Sound& s) {
    if (!ValidName(s.name) || s.name.rfind("Snd", 0) != 0) Fail(s.name + ": not a sound name");
    if (std::count(sounds_.begin(), sounds_.end(), s.name) > 0) Fail(s.name + ": defined twice");
    const double secs = static_cast<double>(s.samples.size()) / kSampleRate;
    if (secs < 0.01 || secs > 2.0) Fail(s.name + ": length outside 10 ms .. 2 s");
    int peak = 0;
    for (int16_t v : s.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Accepts peaks from 1639 to 31128, which rules out silence, an empty sound and samples near
    // full scale.
    if (peak < 0.05 * 32767 || peak > 0.95 * 32767) Fail(s.name + ": peak level outside range");
    // Starting and ending near zero keeps playback free of clicks.
    if (!s.samples.empty() &&
        (std::abs(s.samples.front()) > 300 || std::abs(s.samples.back()) > 300)) {
        Fail(s.name + ": does not start and end near silence");
    }
}

void Output::Add(Sound s) {
    CheckSound(s);
    // Recorded only when the file was written, and after CheckSound, which would otherwise take
    // the name for a duplicate.
    if (WriteFileAtomically(s.name + ".wav", WavBytes(s.samples))) sounds_.push_back(s.name);
}

void Output::CheckSet() {
    for (const char* n : kRequiredSprites) {
        const bool found =
            std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.name == n; });
        if (!found) Fail(std::string(n) + ": missing");
    }
    for (const char* n : kRequiredSounds) {
        if (std::count(sounds_.begin(), sounds_.end(), n) == 0) Fail(std::string(n) + ": missing");
    }
    // Menu buttons share one size: the slot layout takes its ratio from SprButton.
    const Line* base = nullptr;
    // The pointer into lines_ stays valid because nothing is added while it is used. Without
    // SprButton it stays null and the size comparison is skipped; the absence has been reported
    // above.
    for (const Line& l : lines_) {
        if (l.name == "SprButton") base = &l;
    }
    for (const Line& l : lines_) {
        if (base && l.name.rfind("SprButton", 0) == 0 &&
            (l.w != base->w || l.h != base->h || l.ox != base->ox || l.oy != base->oy)) {
            Fail(l.name + ": menu buttons must all have SprButton's size and origin");
        }
    }
}

// Returns the number of failures of the whole run, not just of this call; zero means the manifests
// were written.
int Output::Finish() {
    CheckSet();
    if (failures_ > 0) return failures_;
    std::ostringstream sp;
    sp << "# Tavlio sprites: Name frames cols w h ox oy texscale\n";
    for (const Line& l : lines_) {
        // The field order must match the header above and the parser below. SprOptions, for
        // example, becomes "SprOptions 1 1 40 40 40 0 4".
        sp << l.name << ' ' << l.frames << ' ' << l.cols << ' ' << Num(l.w) << ' ' << Num(l.h)
           << ' ' << Num(l.ox) << ' ' << Num(l.oy) << ' ' << l.texscale << '\n';
    }
    std::ostringstream so;
    for (const std::string& n : sounds_) so << n << '\n';
    // Parse our own manifest back: every line must have the eight fields.
    std::istringstream in(sp.str());
    std::string line;
    size_t parsed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name;
        int frames, cols, ts;
        double w, h, ox, oy;
        std::string extra;
        // Reading one more word must fail; if it succeeds, the line has a ninth field.
        if (!(ls >> name >> frames >> cols >> w >> h >> ox >> oy >> ts) || (ls >> extra)) {
            Fail("manifest line does not parse: " + line);
        }
        // Lines that failed to parse count too, so the comparison below concerns the number of
        // lines alone.
        ++parsed;
    }
    if (parsed != lines_.size()) Fail("manifest has the wrong number of lines");
    if (failures_ > 0) return failures_;
    // sounds.txt first: sprites.txt is the build's output stamp and comes last.
    WriteFileAtomically("sounds.txt", so.str());
    WriteFileAtomically("sprites.txt", sp.str());
    // Read again, because either write may have added a failure.
    return failures_;
}

}  // namespace assetgen
