// Texture > Save of a model of 40 texture groups at 2048 x 2048 as PNG: the groups one after the
// other (each file made and written before the next, as saves were made before), against the save
// that writes them side by side on the pool threads (TxSaveToFile). Times are wall-clock times of
// the whole save, every file written and flushed to the disk; the files are removed between runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bake/texture_files.h"
#include "bench_folder.h"
#include "bake/texture_set.h"
#include "imaging/file_names.h"
#include "settings/settings.h"

namespace {

constexpr int kGroups = 40;
constexpr int kSide = 2048;

// Baked-looking layers: flat areas, gradients and fine noise, different in every group, so that
// every file is of a realistic size and takes its own encoding.
void MakeTextures() {
  if (TxCount == kGroups) return;
  TxWidth = kSide;
  TxCreate(kGroups);
  for (int g = 0; g < kGroups; ++g) {
    TTxLayer& layer = Textures[g]->Tx[0];
    const BitmapData map = layer.bmp.Map(MapAccess::Write);
    std::uint32_t seed = 12345u + unsigned(g);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        std::uint8_t* p = map.PixelAt(x, y);
        const bool flat = ((x / 256) + (y / 256) + g) % 3 == 0;
        const std::uint8_t noise = std::uint8_t(seed >> 29);
        p[0] = flat ? 200 : std::uint8_t(x / 8 + noise);
        p[1] = flat ? std::uint8_t(4 * g) : std::uint8_t(y / 8);
        p[2] = flat ? 40 : std::uint8_t((x + y) / 16 + noise);
        p[3] = 255;
      }
    layer.b = true;
  }
}

const BenchFolder& Folder() {
  static const BenchFolder folder("velune-bench-save");
  return folder;
}

void BM_TextureSave40Png_OneAfterTheOther(benchmark::State& state) {
  MakeTextures();
  for (auto _ : state) {
    for (int g = 0; g < kGroups; ++g) {
      char name[16];
      std::snprintf(name, sizeof name, "t-%02d.png", g);
      std::string fn = Folder().File(name);
      Textures[g]->TxToFile(fn);
    }
    state.PauseTiming();
    Folder().Empty();
    FileNameNewMsg.clear();
    state.ResumeTiming();
  }
}

void BM_TextureSave40Png_SideBySide(benchmark::State& state) {
  MakeTextures();
  for (auto _ : state) {
    std::string fn = Folder().File("t.png");
    if (!TxSaveToFile(fn).empty()) state.SkipWithError("a file could not be written");
    state.PauseTiming();
    Folder().Empty();
    FileNameNewMsg.clear();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_TextureSave40Png_OneAfterTheOther)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TextureSave40Png_SideBySide)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
