// Resampling speed: 4096 x 4096 -> 2048 x 2048 and 1024 x 1024 -> 2048 x 2048 RGBA with the
// Lanczos3 kernel (5), the fast linear resampler (9) and the area-weighted bicubic (11).
// The sources are opaque noise, or <side>.png from the folder VELUNE_RESAMPLE_IMAGES names (so
// that compare-resample.sh can time another program on the very same pictures); and once noise
// whose alpha varies too, which is resampled weighted by alpha.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/resample.h"
#include "platform/image_codec.h"
#include "platform/random.h"

namespace {

const Bitmap& Source(int side, bool varyingAlpha) {
  static Bitmap images[2][2];
  Bitmap& b = images[side == 4096 ? 1 : 0][varyingAlpha ? 1 : 0];
  if (const char* dir = std::getenv("VELUNE_RESAMPLE_IMAGES"); b.IsEmpty() && dir != nullptr && !varyingAlpha) {
    std::string path = dir;
    path += '/';
    path += std::to_string(side);
    path += ".png";
    LoadImageFile(path, b);
  }
  if (b.IsEmpty()) {
    RandomGenerator rng(side);
    b.SetSize(side, side);
    for (std::size_t i = 0; i < b.ByteCount(); i += 8) {
      const std::uint64_t bits = rng.NextBits();
      for (int k = 0; k < 8; ++k) b.Bits()[i + k] = std::uint8_t(bits >> (8 * k));
    }
    if (!varyingAlpha)
      for (std::size_t i = 3; i < b.ByteCount(); i += 4) b.Bits()[i] = 255;
  }
  return b;
}

void BM_Resample(benchmark::State& state) {
  const int srcSide = int(state.range(0));
  const auto filter = std::uint8_t(state.range(1));
  const Bitmap& src = Source(srcSide, state.range(2) != 0);
  Bitmap dst;
  for (auto _ : state) {
    FMXResampleTo(src, dst, 2048, 2048, filter);
    benchmark::DoNotOptimize(dst.Bits());
  }
  // Megapixels of the destination per second.
  state.counters["Mpx"] = benchmark::Counter(2048.0 * 2048.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Resample)
    ->ArgNames({"src", "filter", "alpha"})
    ->ArgsProduct({{4096, 1024}, {5, 9, 11}, {0}})
    ->Args({1024, 5, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
