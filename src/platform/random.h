#pragma once
// Pseudo-random numbers.
#include <cstdint>

// A small fast generator (xoshiro256**) of doubles in [0, 1). One thread at a time per object.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 0x5EED5EEDu);
  void Seed(std::uint64_t seed);
  double Next();  // uniform in [0, 1), 53 random bits
  std::uint64_t NextBits();

 private:
  std::uint64_t s_[4];
};

// The process-wide generator, seeded once at start-up from the clock (Randomize). Thread-safe.
double RandomDouble();
void Randomize();
void RandomSeed(std::uint64_t seed);  // for reproducible tests
