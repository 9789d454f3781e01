#include "runtime/Rng.h"

#include <utility>

namespace rt {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Rng::Seed(uint64_t seed) {
    // splitmix64 never yields four zero words in a row, which xoshiro must not start from.
    for (uint64_t& w : s_) w = SplitMix64(seed);
}

uint64_t Rng::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

double Rng::Real(double max) {
    // The top 53 bits give a double in [0, 1) with every value equally likely.
    double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    double r = unit * max;
    // Rounding of unit * max can reach max itself for some max; keep the end open.
    return (max > 0 && r >= max) || (max < 0 && r <= max) ? 0 : r;
}

int64_t Rng::Int(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    if (span == 0) return static_cast<int64_t>(Next());  // the whole 64-bit range
    // Values below threshold would make some results more likely; draw again.
    const uint64_t threshold = (0 - span) % span;
    uint64_t r;
    do {
        r = Next();
    } while (r < threshold);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + r % span);
}

}  // namespace rt
