// Shade bake (Phong normals, Phong-Blinn lighting, shadows 100, ambient occlusion 25) and Sumi
// bake of the default sphere and of a generated 100k-triangle mesh, with the seconds of each stage
// as counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bake/ambient_occlusion.h"
#include "bake/depth_map.h"
#include "bake/lighting.h"
#include "bake/shade_compositing.h"
#include "bake/shade_worker.h"
#include "bake/shadow_maps.h"
#include "bake/sumi_draw.h"
#include "bake/sumi_edges.h"
#include "bake/texture_set.h"
#include "model/model.h"
#include "platform/random.h"
#include "settings/settings.h"
#include "shade_stages.h"

namespace {

constexpr int kGrid = 224;  // 224 x 224 cells of two triangles: 100,352 faces

// A lumpy sphere from a latitude-longitude grid with jittered points (so it has creases and
// smooth patches), the texture laid over it as over the default sphere.
const TOBJStates& Mesh100k() {
  static const TOBJStates model = [] {
    RandomGenerator rng(42);
    std::vector<TDbl3D> p((kGrid + 1) * (kGrid + 1));
    for (int j = 0; j <= kGrid; ++j)
      for (int i = 0; i <= kGrid; ++i) {
        const double th = M_PI * j / kGrid, ph = 2 * M_PI * (i % kGrid) / kGrid;
        const double r = 1 + 0.02 * std::sin(9 * th) * std::cos(7 * ph) + (j % kGrid ? 0.004 * rng.Next() : 0);
        p[j * (kGrid + 1) + i] = {r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)};
      }
    // The seam column repeats the first one exactly.
    for (int j = 0; j <= kGrid; ++j) p[j * (kGrid + 1) + kGrid] = p[j * (kGrid + 1)];
    TOBJStates S;
    S.Count = 1;
    S.CS.resize(1);
    TOBJState& g = S.CS[0];
    g.name = "mesh";
    auto at = [&](int i, int j) { return p[j * (kGrid + 1) + i]; };
    auto uv = [](int i, int j) { return TDbl2D{double(i) / kGrid, double(j) / kGrid}; };
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        TObjFace a{}, b{};
        a.v = {at(i, j), at(i, j + 1), at(i + 1, j)};
        a.t = {uv(i, j), uv(i, j + 1), uv(i + 1, j)};
        b.v = {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
        b.t = {uv(i + 1, j), uv(i, j + 1), uv(i + 1, j + 1)};
        g.f.push_back(a);
        g.f.push_back(b);
      }
    g.c = int(g.f.size());
    CSFNSetAll(S, nullptr);
    return S;
  }();
  return model;
}

const TOBJStates& Sphere() {
  static const TOBJStates model = [] {
    TOBJStates S;
    CSReset(S, nullptr);
    return S;
  }();
  return model;
}

const TOBJStates& ModelOf(int which) { return which == 0 ? Sphere() : Mesh100k(); }

void Setup(int width) {
  ResetSettingsToDefaults();
  RegCheck();
  TxWidth = width;
  SelfShadow = 100;
  AOValue = 25;
  ShadingType = 2;
  LightingType = 1;
}

const TDbl3D kLight{-0.3, -0.5, -1}, kEye{0, 0, -1};

// The shade bake's stages one by one, as the worker runs them.
void BM_ShadeStages(benchmark::State& state) {
  const TOBJStates& model = ModelOf(int(state.range(0)));
  Setup(int(state.range(1)));
  TxCreate(model.Count);
  for (auto _ : state) TimeShadeStages(model, kLight, kEye, state);
  TxFree();
}

// The whole shade bake on its worker thread.
void BM_ShadeBakeWorker(benchmark::State& state) {
  TOBJStates model = ModelOf(int(state.range(0)));
  Setup(int(state.range(1)));
  TxCreate(model.Count);
  for (auto _ : state) ShadowBakeRun(model, kLight, kEye, DepthMapWidth);
  TxFree();
}

// The Sumi stage, with its edge analysis and region numbering timed apart.
void BM_SumiStages(benchmark::State& state) {
  const TOBJStates& model = ModelOf(int(state.range(0)));
  Setup(int(state.range(1)));
  ShadingType = 3;
  TxCreate(model.Count);
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx(stop, status);
  for (auto _ : state) {
    using clock = std::chrono::steady_clock;
    TSumi sumi;
    SumiInit(model, sumi);
    auto t = clock::now();
    SumiEdgeGet(model, sumi);
    state.counters["edges_s"] = SecondsSince(t);
    t = clock::now();
    state.counters["regions"] = SumiGroupGet(model, sumi);
    state.counters["regions_s"] = SecondsSince(t);
    t = clock::now();
    TxDrawShadowSumi(model, ctx);
    state.counters["sumi_stage_s"] = SecondsSince(t);
  }
  TxFree();
}

// Edges and regions alone (the analysis must stay well under a second for 100k faces).
void BM_SumiEdgesAndRegions(benchmark::State& state) {
  const TOBJStates& model = ModelOf(int(state.range(0)));
  Setup(1024);
  for (auto _ : state) {
    TSumi sumi;
    SumiInit(model, sumi);
    SumiEdgeGet(model, sumi);
    benchmark::DoNotOptimize(SumiGroupGet(model, sumi));
  }
  state.counters["faces"] = model.CS[0].c;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh100k", "TxWidth"});
  for (int mesh : {0, 1})
    for (int w : {1024, 2048}) b->Args({mesh, w});
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_ShadeStages)->Apply(Sizes);
BENCHMARK(BM_ShadeBakeWorker)->Apply(Sizes);
BENCHMARK(BM_SumiStages)->Apply(Sizes);
BENCHMARK(BM_SumiEdgesAndRegions)->ArgNames({"mesh100k"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
