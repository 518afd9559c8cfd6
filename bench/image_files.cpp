// Speed of the TGA and PSD files on a 2048 x 2048 texture-like image: save and load.
//
// bytes_per_second counts the image's pixel memory (2048 x 2048 x 4 bytes = 16 MiB) per save or
// load, whatever the file's size. Saves include writing the file completely and moving it into
// place (the file system's flush included), loads include opening and reading it. Times are
// wall-clock times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_folder.h"
#include "imaging/psd.h"
#include "imaging/tga.h"

namespace {

constexpr int kSide = 2048;

// Flat areas, gradients and fine noise: runs and literals both occur in the packed rows.
const Bitmap& TextureImage() {
  static const Bitmap image = [] {
    Bitmap bmp(kSide, kSide);
    BitmapData map = bmp.Map(MapAccess::Write);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        std::uint8_t* p = map.PixelAt(x, y);
        const bool flat = ((x / 256) + (y / 256)) % 3 == 0;
        const std::uint8_t noise = std::uint8_t(seed >> 29);
        p[0] = flat ? 200 : std::uint8_t(x / 8 + noise);
        p[1] = flat ? 120 : std::uint8_t(y / 8);
        p[2] = flat ? 40 : std::uint8_t((x + y) / 16 + noise);
        p[3] = (x / 512) % 2 ? 255 : std::uint8_t(y / 8);
      }
    return bmp;
  }();
  return image;
}

std::string BenchFile(const char* name) {
  static const BenchFolder folder("velune-bench");
  return folder.File(name);
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_TgaSave32(benchmark::State& state) {
  const Bitmap& image = TextureImage();
  for (auto _ : state) TGASaveToFile(BenchFile("a32.tga"), image, "ZAREN PROJECT Ver.3.0", true);
  SetBytes(state);
}

void BM_TgaLoad32(benchmark::State& state) {
  TGASaveToFile(BenchFile("a32.tga"), TextureImage(), "ZAREN PROJECT Ver.3.0", true);
  for (auto _ : state) {
    Bitmap bmp;
    std::string author;
    TGALoadFromFile(BenchFile("a32.tga"), bmp, author);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  SetBytes(state);
}

void BM_TgaSave24Rle(benchmark::State& state) {
  const Bitmap& image = TextureImage();
  for (auto _ : state) TGASaveToFile(BenchFile("a24.tga"), image, "", false);
  SetBytes(state);
}

void BM_TgaLoad24Rle(benchmark::State& state) {
  TGASaveToFile(BenchFile("a24.tga"), TextureImage(), "", false);
  for (auto _ : state) {
    Bitmap bmp;
    std::string author;
    TGALoadFromFile(BenchFile("a24.tga"), bmp, author);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  SetBytes(state);
}

void BM_PsdSave(benchmark::State& state) {
  const Bitmap& image = TextureImage();
  for (auto _ : state) PSDSaveToFile(BenchFile("a.psd"), image);
  SetBytes(state);
}

void BM_PsdLoad(benchmark::State& state) {
  PSDSaveToFile(BenchFile("a.psd"), TextureImage());
  for (auto _ : state) {
    Bitmap bmp;
    PSDLoadFrmoFile(BenchFile("a.psd"), bmp);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  SetBytes(state);
}

// The layered file of one layer: channels with transparency plus the merged image drawn over
// white.
void BM_PsdLayerSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TPSDFile psd;
    psd.LayerCount = 1;
    psd.Layer.resize(1);
    psd.Layer[0].Name = "Base";
    psd.Layer[0].Bitmap.Assign(TextureImage());
    state.ResumeTiming();
    PSDLayerSave(BenchFile("layers.psd"), psd);
  }
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_TgaSave32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TgaLoad32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TgaSave24Rle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TgaLoad24Rle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdLayerSave)->Unit(benchmark::kMillisecond)->UseRealTime();
