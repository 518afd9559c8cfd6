// One redraw of the source pane at 1280 x 800 (silhouette rebuilt from the whole model, then the
// drawing) for generated models of 100k and 400k triangles, at the default zoom and the largest;
// the redraw of a drag (the model unchanged, so the silhouette of the last drawing stands); and
// the silhouette alone. A drag redraws on every mouse move, so a redraw should stay under a frame
// (16 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include <QApplication>

#include "app/source_pane.h"
#include "bake/sources.h"
#include "settings/settings.h"
#include "ui/image_control.h"

namespace {

// A lumpy sphere from an n x n latitude-longitude grid, two triangles per cell.
TOBJStates LumpySphere(int n) {
  auto at = [n](int i, int j) {
    const double th = M_PI * j / n, ph = 2 * M_PI * (i % n) / n;
    const double r = 1 + 0.03 * std::sin(9 * th) * std::cos(7 * ph);
    return TDbl3D{r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)};
  };
  TOBJStates S;
  S.Count = 1;
  S.CS.resize(1);
  TOBJState& g = S.CS[0];
  g.name = "mesh";
  g.f.reserve(std::size_t(2) * n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      TObjFace a{}, b{};
      a.v = {at(i, j), at(i, j + 1), at(i + 1, j)};
      b.v = {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
      g.f.push_back(a);
      g.f.push_back(b);
    }
  g.c = int(g.f.size());
  CSFNSet0(S);
  return S;
}

// 224: 100,352 triangles; 448: 401,408.
const TOBJStates& ModelOfGrid(int n) {
  static std::map<int, TOBJStates> models;
  auto it = models.find(n);
  if (it == models.end()) it = models.emplace(n, LumpySphere(n)).first;
  return it->second;
}

void SetUpPane(TImageControl& image, double zoom) {
  ResetSettingsToDefaults();
  RegCheck();
  VeBmpCreate();
  VeBmpZoomSet();
  VeBmpDefaultPos();
  VeBmpDefaultZoom();
  PaneZoomX = PaneZoomY = zoom;
  image.resize(1280, 800);
}

void BM_PaneRedraw(benchmark::State& state) {
  const TOBJStates& model = ModelOfGrid(int(state.range(0)));
  TImageControl image;
  SetUpPane(image, double(state.range(1)));
  for (auto _ : state) {
    VeBmpDisp(model, image);
    benchmark::DoNotOptimize(image.Picture().Bits());
  }
  state.counters["faces"] = model.CS[0].c;
  VeBmpFree();
}
BENCHMARK(BM_PaneRedraw)
    ->ArgNames({"grid", "zoom"})
    ->Args({224, 255})
    ->Args({224, 2040})
    ->Args({448, 255})
    ->Args({448, 2040})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PaneDragRedraw(benchmark::State& state) {
  const TOBJStates& model = ModelOfGrid(int(state.range(0)));
  TImageControl image;
  SetUpPane(image, 255);
  const unsigned long long version = 1;  // the main window's model version, unchanged by a drag
  VeBmpDisp(model, image, version);
  for (auto _ : state) {
    SourcePlacements[0].XOffset += 0.001;
    VeBmpDisp(model, image, version);
    benchmark::DoNotOptimize(image.Picture().Bits());
  }
  state.counters["faces"] = model.CS[0].c;
  VeBmpFree();
}
BENCHMARK(BM_PaneDragRedraw)->ArgName("grid")->Arg(224)->Arg(448)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaneSilhouette(benchmark::State& state) {
  const TOBJStates& model = ModelOfGrid(int(state.range(0)));
  TImageControl image;
  SetUpPane(image, 255);
  for (auto _ : state) {
    ObjBmp(model, SilhouetteBitmap, 128, 255);
    benchmark::DoNotOptimize(SilhouetteBitmap.Bits());
  }
  state.counters["faces"] = model.CS[0].c;
  VeBmpFree();
}
BENCHMARK(BM_PaneSilhouette)->ArgName("grid")->Arg(224)->Arg(448)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
