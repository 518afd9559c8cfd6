// The bakes and model loading on 1 and on 8 pool threads, side by side in one run, on the
// UV-mapped benchmark mesh ogre_uv.obj (124k triangles) and a generated 400k-triangle OBJ:
//   - the shade bake with ambient occlusion (AOParticle 25, AOWidth 25, AOValue 50, SelfShadow
//     100, Phong normals and Phong-Blinn lighting, texture 2048, DepthMapWidth 1024), goal at most
//     1.0 s on 8 threads and at least 5 times faster than on 1;
//   - the texture bake ("Sunrays", front, texture 2048, DepthMapWidth 1024), goal at most 0.12 s;
//   - CSLoad (read, fit, smoothed corner normals), goals at most 0.05 s (ogre_uv) and 0.2 s (400k);
//   - how long a shade bake of obj/assimp/regr01.obj (faces wrapping around the texture thousands
//     of times) takes to end after Cancel in its ambient-occlusion stage, goal at most 0.1 s.
// The shade bake's counters give the seconds of each stage. compare-threads.sh prints the medians
// against the goals.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "bake/ambient_occlusion.h"
#include "bake/depth_map.h"
#include "bake/lighting.h"
#include "bake/shade_compositing.h"
#include "bake/shade_worker.h"
#include "bake/shadow_maps.h"
#include "bake/sources.h"
#include "bake/texture_bake.h"
#include "bake/texture_set.h"
#include "generated_obj.h"
#include "shade_stages.h"
#include "model/model_load.h"
#include "platform/thread_pool.h"
#include "settings/settings.h"

namespace {

const std::string kOgre = std::string(VELUNE_CORPUS_DIR) + "/bench/ogre_uv.obj";
const TDbl3D kLight{-0.3, -0.5, -1}, kEye{0, 0, -1};

// The loaded benchmark mesh (loaded once), or null when the corpus is absent.
const TOBJStates* Ogre() {
  static const TOBJStates* model = [] () -> const TOBJStates* {
    if (!fs::exists(kOgre)) return nullptr;
    static TOBJStates S;
    CSLoad(S, kOgre, nullptr);
    return &S;
  }();
  return model;
}

void Settings() {
  ResetSettingsToDefaults();
  TxWidth = 2048;
  DepthMapWidth = 1024;
  SelfShadow = 100;
  AOValue = 50;
  AOParticle = 25;
  AOWidth = 25;
  ShadingType = 2;
  LightingType = 1;
  BakeType = 0;
  VeDir = 0;
  RegCheck();
}

// The whole shade bake on its worker, then its stages one by one for the counters.
void BM_ShadeBakeAO(benchmark::State& state) {
  const TOBJStates* ogre = Ogre();
  if (!ogre) return state.SkipWithError("ogre_uv.obj absent");
  SetThreadCount(int(state.range(0)));
  Settings();
  TOBJStates model = *ogre;
  TxCreate(model.Count);
  for (auto _ : state) ShadowBakeRun(model, kLight, kEye, DepthMapWidth);

  TimeShadeStages(model, kLight, kEye, state);
  TxFree();
  SetThreadCount(0);
}

void BM_TextureBakeSunrays(benchmark::State& state) {
  const TOBJStates* ogre = Ogre();
  if (!ogre) return state.SkipWithError("ogre_uv.obj absent");
  SetThreadCount(int(state.range(0)));
  Settings();
  Bitmap source(1024, 1024);
  {
    BitmapData d = source.Map(MapAccess::Write);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) d.SetPixel(x, y, MakeColor(255, x & 255, y & 255, (x ^ y) & 255));
  }
  SourceBitmaps[0].Assign(source);
  TOBJStates model = *ogre;
  TxCreate(model.Count);
  for (auto _ : state) TextureBakeRun(model, DepthMapWidth);
  TxFree();
  SourceBitmaps[0].SetSize(0, 0);
  SetThreadCount(0);
}

// The shade bake of regr01 (55 groups; texture 512, the default, and 2048) is asked to stop once
// its ambient occlusion has run for a while; "stop_ms" is the time from the request to the
// worker's end. The bake's maps (two per group: 3.6 GB at 2048) are given back on the background
// release thread after that; the next iteration's maps wait for them.
void BM_StopInWrappingFaces(benchmark::State& state) {
  const std::string path = std::string(VELUNE_CORPUS_DIR) + "/obj/assimp/regr01.obj";
  if (!fs::exists(path)) return state.SkipWithError("regr01.obj absent");
  SetThreadCount(int(state.range(0)));
  Settings();
  TxWidth = int(state.range(1));
  TOBJStates model;
  CSLoad(model, path, nullptr);
  TxCreate(model.Count);
  const float aoStart = float(model.Count * 100);  // after the depth map
  for (auto _ : state) {
    TTxCSShadeWorker w(&model, kLight, kEye, DepthMapWidth);
    std::chrono::steady_clock::time_point asked{}, inStage{};
    RunWorker(w, [&](TWorkerThread& t) {
      const auto now = std::chrono::steady_clock::now();
      if (t.Status() > aoStart && inStage == std::chrono::steady_clock::time_point{}) inStage = now;
      if (inStage != std::chrono::steady_clock::time_point{} && now - inStage > std::chrono::milliseconds(200) &&
          asked == std::chrono::steady_clock::time_point{}) {
        asked = now;
        t.Terminate();
      }
    }, 1);
    state.counters["stop_ms"] = asked == std::chrono::steady_clock::time_point{} ? -1 : SecondsSince(asked) * 1000;
  }
  TxFree();
  SetThreadCount(0);
}

void Load(benchmark::State& state, const std::string& path) {
  if (!fs::exists(path)) return state.SkipWithError("file absent");
  SetThreadCount(int(state.range(0)));
  for (auto _ : state) {
    TOBJStates S;
    CSLoad(S, path, nullptr);
    benchmark::DoNotOptimize(S.CS.data());
  }
  SetThreadCount(0);
}

void BM_CSLoad_OgreUV(benchmark::State& state) { Load(state, kOgre); }
void BM_CSLoad_Obj400k(benchmark::State& state) { Load(state, GeneratedObj()); }

void Threads(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ShadeBakeAO)->Apply(Threads)->Iterations(1);
BENCHMARK(BM_TextureBakeSunrays)->Apply(Threads);
BENCHMARK(BM_StopInWrappingFaces)
    ->ArgNames({"threads", "TxWidth"})
    ->ArgsProduct({{1, 8}, {512, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_CSLoad_OgreUV)->Apply(Threads);
BENCHMARK(BM_CSLoad_Obj400k)->Apply(Threads);

}  // namespace
