// Synthesised sounds, mono 16-bit at 44.1 kHz. Noise comes from a fixed-seed
// generator, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;

class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed) {}
    double Next() {  // uniform in [-1, 1)
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) / static_cast<double>(1 << 23) - 1.0;
    }

  private:
    uint32_t s_;
};

// Two-pole resonant band-pass (state-variable filter).
class BandPass {
  public:
    double Run(double x, double freq, double q) {
        const double f = 2 * std::sin(kPi * std::min(freq, kRate / 6) / kRate);
        low_ += f * band_;
        const double high = x - low_ - band_ / q;
        band_ += f * high;
        return band_;
    }

  private:
    double low_ = 0, band_ = 0;
};

std::vector<double> Buffer(double seconds) {
    return std::vector<double>(static_cast<size_t>(seconds * kRate), 0.0);
}

// Normalises to `peak`, fades the ends to silence and converts to 16 bits.
Sound Finish(const char* name, std::vector<double> v, double peak) {
    double m = 0;
    for (double x : v) m = std::max(m, std::abs(x));
    const size_t fadeIn = static_cast<size_t>(0.002 * kRate),
                 fadeOut = static_cast<size_t>(0.01 * kRate);
    Sound s;
    s.name = name;
    for (size_t i = 0; i < v.size(); ++i) {
        double g = m > 0 ? peak / m : 0;
        if (i < fadeIn) g *= static_cast<double>(i) / fadeIn;
        if (i + fadeOut > v.size()) g *= static_cast<double>(v.size() - i - 1) / fadeOut;
        s.samples.push_back(
            static_cast<int16_t>(std::lround(std::clamp(v[i] * g, -1.0, 1.0) * 32767)));
    }
    return s;
}

// A card put down: a bright papery burst over a short low thump.
Sound Card() {
    auto v = Buffer(0.12);
    Noise n(0xCA4D);
    BandPass bp;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = i / kRate;
        const double snap = bp.Run(n.Next(), 2600 - 9000 * t, 1.2) * std::exp(-t / 0.018);
        const double thump = std::sin(2 * kPi * (150 - 300 * t) * t) * std::exp(-t / 0.025) * 0.5;
        v[i] = snap + thump;
    }
    return Finish("SndCard", std::move(v), 0.7);
}

// A soft tick for taps and drops on the table.
Sound Select() {
    auto v = Buffer(0.06);
    Noise n(0x5E1E);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = i / kRate;
        v[i] = std::sin(2 * kPi * 1900 * t) * std::exp(-t / 0.009) +
               0.25 * std::sin(2 * kPi * 3800 * t) * std::exp(-t / 0.004) +
               0.05 * n.Next() * std::exp(-t / 0.003);
    }
    return Finish("SndSelect", std::move(v), 0.45);
}

// A crisp button click: a short woody knock with a click transient.
Sound Button() {
    auto v = Buffer(0.08);
    Noise n(0xB077);
    BandPass bp;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = i / kRate;
        const double knock = std::sin(2 * kPi * 820 * t) * std::exp(-t / 0.012);
        const double click = bp.Run(n.Next(), 4200, 2.0) * std::exp(-t / 0.0025);
        v[i] = knock + 0.8 * click;
    }
    return Finish("SndButton", std::move(v), 0.6);
}

// A menu sliding in: filtered noise sweeping up and back down.
Sound Menu() {
    auto v = Buffer(0.38);
    Noise n(0x3E40);
    BandPass bp;
    const double len = v.size() / kRate;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = i / kRate, u = t / len;
        const double freq = 500 + 2400 * std::sin(kPi * std::pow(u, 0.8));
        const double env = std::pow(std::sin(kPi * u), 1.5);
        v[i] = bp.Run(n.Next(), freq, 0.9) * env;
    }
    return Finish("SndMenu", std::move(v), 0.5);
}

// A message arriving: two bell notes, a fourth apart.
Sound Msg() {
    auto v = Buffer(0.9);
    const struct { double start, freq; } notes[2] = {{0.0, 1318.5}, {0.12, 1760.0}};
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = i / kRate;
        double x = 0;
        for (const auto& nt : notes) {
            const double u = t - nt.start;
            if (u < 0) continue;
            const double env = std::exp(-u / 0.25) * std::min(1.0, u / 0.003);
            x += env * (std::sin(2 * kPi * nt.freq * u) +
                        0.35 * std::sin(2 * kPi * nt.freq * 2.76 * u) * std::exp(-u / 0.08) +
                        0.15 * std::sin(2 * kPi * nt.freq * 5.4 * u) * std::exp(-u / 0.03));
        }
        v[i] = x;
    }
    return Finish("SndMsg", std::move(v), 0.55);
}

}  // namespace

std::vector<Sound> MakeSounds() {
    return {Select(), Button(), Card(), Menu(), Msg()};
}

}  // namespace assetgen
