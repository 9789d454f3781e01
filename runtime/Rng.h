// Seeded random numbers: xoshiro256** with its state filled by splitmix64, so any
// 64-bit seed (0 included) gives a good stream and a fixed seed replays exactly.
#pragma once

#include <cstdint>

namespace rt {

class Rng {
  public:
    explicit Rng(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed);
    // Next raw 64 random bits.
    uint64_t Next();
    // Uniform in [0, max); 0 when max is 0. A negative max gives (max, 0].
    double Real(double max);
    // Uniform whole number in [lo, hi], both ends included, without modulo bias;
    // the ends may be given in either order.
    int64_t Int(int64_t lo, int64_t hi);

  private:
    uint64_t s_[4];
};

}  // namespace rt
