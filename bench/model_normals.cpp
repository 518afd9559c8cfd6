// Smoothed corner normals (CSFNSetAll) on the default sphere and on a large generated mesh.
#include <benchmark/benchmark.h>

#include <cmath>

#include "model/model.h"

namespace {

// A 708 x 708 grid of quads over a gently curved sheet, each quad split in two triangles:
// 1,002,528 faces whose inner corners are shared by six faces.
TOBJStates GridModel(int cells) {
  auto point = [cells](int i, int j) -> TDbl3D {
    const double x = 2.0 * i / cells - 1, y = 2.0 * j / cells - 1;
    return {x, y, 0.2 * std::sin(3 * x) * std::cos(2 * y)};
  };
  TOBJStates S;
  S.Count = 1;
  S.CS.resize(1);
  TOBJState& g = S.CS[0];
  g.name = "grid";
  g.c = 2 * cells * cells;
  g.f.resize(std::size_t(g.c));
  std::size_t n = 0;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      g.f[n++].v = {point(i, j), point(i + 1, j), point(i, j + 1)};
      g.f[n++].v = {point(i + 1, j + 1), point(i, j + 1), point(i + 1, j)};
    }
  return S;
}

void Report(benchmark::State& state, const TOBJStates& S) {
  state.counters["faces"] = benchmark::Counter(double(S.CS[0].c), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SphereNormals(benchmark::State& state) {
  TOBJStates S;
  CSResetBare(S);
  for (auto _ : state) {
    CSFNSetAll(S, nullptr);
    benchmark::DoNotOptimize(S.CS[0].f.data());
  }
  Report(state, S);
}
BENCHMARK(BM_SphereNormals)->Unit(benchmark::kMicrosecond);

void BM_GridNormals1M(benchmark::State& state) {
  TOBJStates S = GridModel(708);
  for (auto _ : state) {
    CSFNSetAll(S, nullptr);
    benchmark::DoNotOptimize(S.CS[0].f.data());
  }
  Report(state, S);
}
BENCHMARK(BM_GridNormals1M)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
