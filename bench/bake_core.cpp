// Single-threaded speed of the bake core: depth map, cast shadows, ambient occlusion and the
// texture bake, on the default sphere and on a generated mesh of about 100k triangles.
//
// Counters: "texels" are the texel visits of the stage's walk (inside texels, faces turned away
// excluded where the stage skips them), "samples" the ambient-occlusion depth lookups
// (texels x 3 x AOParticle).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "bake/ambient_occlusion.h"
#include "bake/bake_context.h"
#include "bake/depth_map.h"
#include "bake/shadow_maps.h"
#include "bake/sources.h"
#include "bake/texel_walk.h"
#include "bake/texture_bake.h"
#include "bake/texture_set.h"
#include "model/model.h"
#include "platform/random.h"
#include "settings/settings.h"

namespace {

constexpr int kDepthMapWidth = 1024;  // the DepthMapWidth setting
constexpr double kPi = std::numbers::pi;

// A bumpy sphere of 224 x 224 cells (100,352 triangles), textured over the whole texture.
TOBJStates BumpyMesh() {
  constexpr int n = 224;
  auto point = [](int i, int j) {
    const double phi = i * 2 * kPi / n, theta = j * kPi / n;
    const double r = 0.85 + 0.15 * std::sin(7 * phi) * std::sin(5 * theta);
    return TDbl3D{r * std::cos(phi) * std::sin(theta), r * std::sin(phi) * std::sin(theta), r * std::cos(theta)};
  };
  TOBJStates S;
  S.Count = 1;
  S.CS.resize(1);
  TOBJState& G = S.CS[0];
  G.name = "Bumpy";
  static constexpr int corners[2][3][2] = {{{0, 0}, {0, 1}, {1, 0}}, {{1, 1}, {1, 0}, {0, 1}}};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      for (const auto& tri : corners) {
        TObjFace f{};
        for (int k = 0; k < 3; ++k) {
          f.v[k] = point(i + tri[k][0], j + tri[k][1]);
          f.t[k] = {double(i + tri[k][0]) / n, double(j + tri[k][1]) / n};
        }
        G.f.push_back(f);
      }
  G.c = int(G.f.size());
  CSFNSetAll(S, nullptr);
  return S;
}

const TOBJStates& Model(int which) {
  static const TOBJStates sphere = [] {
    TOBJStates S;
    CSReset(S, nullptr);
    return S;
  }();
  static const TOBJStates mesh = BumpyMesh();
  return which == 0 ? sphere : mesh;
}

const char* ModelName(int which) { return which == 0 ? "sphere" : "mesh100k"; }

// The light of the benchmarks: slanted, so that cast shadows and occlusion have work to do.
const TDbl3D kLight = {0.3, 0.8, -0.52};

// Texel visits of the faces turned towards the light (all faces when all is true).
double TexelVisits(const TOBJStates& S, bool all) {
  double visits = 0;
  std::size_t k = 0;
  for (int g = 0; g < S.Count; ++g)
    for (int j = 0; j < S.CS[g].c; ++j, ++k)
      if (all || DepthNormals[k] >= 0)
        TxWalkFace(S.CS[g].f[j].t, S.CS[g].UVProf, [&](int, int, double, double) { visits += 1; });
  return visits;
}

// Light-view set-up of the shade bake: DW = Round(1.5 dpWidth).
struct LightView {
  double A, B;
  int DW = int(std::round(1.5 * kDepthMapWidth));
  explicit LightView(const TOBJStates& S) {
    TDbl3D L;
    Dbl3DNormalize(kLight, L);
    CSToDepthNormals(S, L);
    DecToRad(L, A, B);
  }
};

void BM_DepthMap(benchmark::State& state) {
  ResetSettingsToDefaults();
  const TOBJStates& S = Model(int(state.range(0)));
  LightView view(S);
  for (auto _ : state) TxCSToDepthMap(S, kDepthMapWidth, view.A, view.B, view.DW);
  state.SetLabel(ModelName(int(state.range(0))));
  state.counters["faces/s"] = benchmark::Counter(double(S.CS[0].c), benchmark::Counter::kIsIterationInvariantRate);
  DepthMapFree();
}

void BM_CastShadows(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = int(state.range(1));
  const TOBJStates& S = Model(int(state.range(0)));
  LightView view(S);
  TxCSToDepthMap(S, kDepthMapWidth, view.A, view.B, view.DW);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, S.Count);
  for (auto _ : state) {
    TxShadowMapsInit(maps, ShadowMapEmpty);
    TxDepthMapToSelfShadow(S, kDepthMapWidth, view.DW, view.A, view.B, maps);
  }
  state.SetLabel(ModelName(int(state.range(0))));
  state.counters["texels/s"] = benchmark::Counter(TexelVisits(S, false), benchmark::Counter::kIsIterationInvariantRate);
  DepthMapFree();
}

void BM_AmbientOcclusion(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = int(state.range(1));
  AOParticle = int(state.range(2));
  const TOBJStates& S = Model(int(state.range(0)));
  LightView view(S);
  TxCSToDepthMap(S, kDepthMapWidth, view.A, view.B, view.DW);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, S.Count);
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx(stop, status);
  for (auto _ : state) {
    TxShadowMapsInit(maps, ShadowMapEmpty);
    CSToAmbientOcclusions(S, kDepthMapWidth, view.A, view.B, view.DW, maps, ctx);
  }
  const double texels = TexelVisits(S, true);
  state.SetLabel(ModelName(int(state.range(0))));
  state.counters["texels/s"] = benchmark::Counter(texels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["samples/s"] =
      benchmark::Counter(texels * 3 * AOParticle, benchmark::Counter::kIsIterationInvariantRate);
  DepthMapFree();
}

// The whole texture bake from the front, "Sunrays" (range 2 = 0) or "X-ray" (1).
void BM_TextureBake(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = int(state.range(1));
  BakeType = int(state.range(2));
  VeDir = 0;
  RegCheck();
  const TOBJStates& S = Model(int(state.range(0)));
  Bitmap source(1024, 1024);
  {
    BitmapData d = source.Map(MapAccess::Write);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) d.SetPixel(x, y, MakeColor(255, x & 255, y & 255, (x ^ y) & 255));
  }
  SourceBitmaps[0].Assign(source);
  TxCreate(S.Count);
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx(stop, status);
  for (auto _ : state) VELUNEAeraBake(S, kDepthMapWidth, ctx);
  state.SetLabel(std::string(ModelName(int(state.range(0)))) + (BakeType == 1 ? " X-ray" : " Sunrays"));
  state.counters["texels/s"] = benchmark::Counter(TexelVisits(S, true), benchmark::Counter::kIsIterationInvariantRate);
  TxFree();
  SourceBitmaps[0].SetSize(0, 0);
}

}  // namespace

BENCHMARK(BM_DepthMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastShadows)->ArgsProduct({{0, 1}, {1024, 2048}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmbientOcclusion)
    ->ArgsProduct({{0, 1}, {1024, 2048}, {25, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TextureBake)->ArgsProduct({{0, 1}, {1024, 2048}, {0, 1}})->Unit(benchmark::kMillisecond);
