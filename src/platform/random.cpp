/*
 * Holds a small generator seeded through splitmix64 and one process-wide instance behind a mutex,
 * which RandomDouble, Randomize and RandomSeed share; that instance is built on first use with a
 * clock seed.
 */
#include "platform/random.h"

#include <chrono>
#include <mutex>

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// XORs the wall-clock and monotonic tick counts, so two starts of the program rarely get the same
// seed.
std::uint64_t ClockSeed() {
  return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
         std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct Shared {
  std::mutex mutex;
  // Seeded when TheShared is first called, so RandomDouble works even before any Randomize call.
  RandomGenerator generator{ClockSeed()};
};

Shared& TheShared() {
  static Shared shared;
  return shared;
}

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) { Seed(seed); }

void RandomGenerator::Seed(std::uint64_t seed) {
  // splitmix64 spreads any seed (0 included) over the four words, which then are never all zero.
  std::uint64_t state = seed;
  for (std::uint64_t& word : s_) word = SplitMix64(state);
}

double RandomDouble() {
  Shared& s = TheShared();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.generator.Next();
}

void Randomize() { RandomSeed(ClockSeed()); }

void RandomSeed(std::uint64_t seed) {
  Shared& s = TheShared();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.generator.Seed(seed);
}
