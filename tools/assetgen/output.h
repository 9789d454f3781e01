// Collects the generated sprites and sounds, writes their files and the two
// manifests, and checks every invariant the runtime relies on before the
// manifests are written (a violated invariant fails the build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/raster.h"

namespace assetgen {

struct Sprite {
    std::string name;
    double w = 0, h = 0;    // logical size of one frame
    double ox = 0, oy = 0;  // origin, logical units
    int texscale = 1;
    std::vector<Canvas> frames;
    std::vector<int> blankFrames;  // frames that are meant to be fully transparent
    bool tintable = false;         // visible pixels must be white-ish so a tint colours them
};

struct Sound {
    std::string name;
    std::vector<int16_t> samples;  // mono, 44.1 kHz
};

constexpr int kSampleRate = 44100;
constexpr int kMaxSheetPx = 4096;

class Output {
  public:
    explicit Output(std::string dir);
    // Packs, writes and reloads one sprite sheet; records a failure if it is wrong.
    void Add(Sprite s);
    void Add(Sound s);
    // Runs the whole-set checks and, only if every check passed, writes the
    // manifests. Returns the number of violated invariants.
    int Finish();
    size_t SpriteCount() const { return lines_.size(); }
    size_t SoundCount() const { return sounds_.size(); }

  private:
    struct Line {
        std::string name;
        int frames, cols;
        double w, h, ox, oy;
        int texscale;
    };
    void Fail(const std::string& what);
    void CheckSprite(const Sprite& s, int cols);
    void CheckCardFaces(const Sprite& s);
    void CheckSound(const Sound& s);
    void CheckSet();
    bool WriteFileAtomically(const std::string& name, const std::string& bytes);
    std::string dir_;
    std::vector<Line> lines_;
    std::vector<std::string> sounds_;
    int failures_ = 0;
};

}  // namespace assetgen
