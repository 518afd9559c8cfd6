#pragma once
// The shade bake's stages one by one, as its worker runs them (depth map, cast shadows, ambient
// occlusion, Phong / Phong-Blinn shading), timed apart into the benchmark's counters "depth_s",
// "shadow_s", "ao_s" and "phong_s". The settings and the texture set are the caller's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "bake/ambient_occlusion.h"
#include "bake/bake_context.h"
#include "bake/depth_map.h"
#include "bake/lighting.h"
#include "bake/shade_compositing.h"
#include "bake/shadow_maps.h"
#include "model/model.h"
#include "settings/settings.h"

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void TimeShadeStages(const TOBJStates& model, const TDbl3D& light, const TDbl3D& eye,
                            benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx(stop, status);
  TDbl3D L, V;
  Dbl3DNormalize(light, L);
  Dbl3DNormalize(eye, V);
  TTxShadowMaps S, O;
  TxShadowMapsCreate(S, model.Count);
  TxShadowMapsCreate(O, model.Count);
  auto t = clock::now();
  CSToDepthNormals(model, L);
  double A, B;
  DecToRad(L, A, B);
  const int dp = DepthMapWidth, DW = int(std::round(1.5 * dp));
  TxCSToDepthMap(model, dp, A, B, DW, &ctx);
  state.counters["depth_s"] = SecondsSince(t);
  t = clock::now();
  TxShadowMapsInit(S, ShadowMapEmpty);
  TxDepthMapToSelfShadow(model, dp, DW, A, B, S, &ctx);
  state.counters["shadow_s"] = SecondsSince(t);
  t = clock::now();
  TxShadowMapsInit(O, ShadowMapEmpty);
  CSToAmbientOcclusions(model, dp, A, B, DW, O, ctx);
  state.counters["ao_s"] = SecondsSince(t);
  DepthMapFree();
  t = clock::now();
  TxDrawShadowPhong(L, V, model, NormalPhong, PSBlinnPhong, S, O, ctx);
  state.counters["phong_s"] = SecondsSince(t);
}
