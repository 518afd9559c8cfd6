#pragma once
// Pseudo-random numbers.
#include <cstdint>

// A small fast generator (xoshiro256**) of doubles in [0, 1). One thread at a time per object.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 0x5EED5EEDu);
  void Seed(std::uint64_t seed);
  // Uniform in [0, 1), 53 random bits.
  double Next() { return double(NextBits() >> 11) * 0x1.0p-53; }
  std::uint64_t NextBits() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// The process-wide generator, seeded once at start-up from the clock (Randomize). Thread-safe.
double RandomDouble();
void Randomize();
void RandomSeed(std::uint64_t seed);  // for reproducible tests
