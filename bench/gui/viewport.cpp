// The 3D viewport on Mesa's software renderer (run under xvfb-run at 1280 x 800): frame time
// while orbiting a 100k-triangle model, the mesh conversion of a 400k-triangle model, and the
// texture refresh of one 2048 x 2048 texture with all seven layers in use (merge, tile, upload),
// with its stages apart. The models are generated spheres with texture coordinates and normals.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <memory>

#include "app/main_scene.h"
#include "bake/texture_set.h"
#include "model/model.h"
#include "settings/settings.h"
#include "ui/viewport3d.h"
#include "ui/viewport_meshes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A unit sphere of rings x segments cells, two triangles each, wound and with normals as the
// model readers leave them (corners counter-clockwise seen from outside, normals inward).
TOBJStates Sphere(int rings, int segments) {
  TOBJStates S;
  S.Count = 1;
  S.CS.resize(1);
  TOBJState& g = S.CS[0];
  g.name = "sphere";
  auto point = [&](int i, int j, TDbl3D& p, TDbl2D& t) {
    const double theta = kPi * i / rings, phi = 2 * kPi * j / segments;
    p = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    t = {double(j) / segments, double(i) / rings};
  };
  auto add = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
    TObjFace f;
    point(i0, j0, f.v[0], f.t[0]);
    point(i1, j1, f.v[1], f.t[1]);
    point(i2, j2, f.v[2], f.t[2]);
    for (int k = 0; k < 3; ++k) f.n[k] = {-f.v[k][0], -f.v[k][1], -f.v[k][2]};
    f.np = f.n[0];
    g.f.push_back(f);
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      add(i, j, i + 1, j, i + 1, j + 1);
      add(i, j, i + 1, j + 1, i, j + 1);
    }
  g.c = int(g.f.size());
  return S;
}

// A viewport of the whole 1280 x 800 screen with the main window's scene and a model in it.
struct Stage {
  TViewport3D viewport;
  TMainScene scene;
  explicit Stage(const TOBJStates& S) : scene(CreateMainScene(viewport)) {
    viewport.resize(1280, 800);
    viewport.show();
    CSToDummyCube(S, *scene.Dummy1);
    TxCreate(S.Count);
    Apply(S);
    QApplication::processEvents();
  }
  ~Stage() {
    CSToDummyCube(TOBJStates{}, *scene.Dummy1);
    TxFree();
  }
  static void Apply(const TOBJStates& S) {
    TUVProfs profs;
    UVProfsSet(S, profs);
    TxToDummyCube(profs);
  }
};

// One frame on screen per iteration while the camera rig turns by a degree.
void BM_OrbitFrame100k(benchmark::State& state) {
  ResetSettingsToDefaults();
  FullBright = state.range(0) != 0;
  const TOBJStates S = Sphere(250, 200);  // 100,000 triangles
  Stage stage(S);
  if (!stage.viewport.HasOpenGL()) {
    state.SkipWithError("no OpenGL 3.3");
    return;
  }
  stage.viewport.repaint();  // uploads the mesh and the texture
  for (auto _ : state) {
    stage.scene.DummyY->RotationAngle.Y += 1;
    stage.scene.DummyX->RotationAngle.X -= 0.5f;
    stage.viewport.repaint();
    QApplication::sync();
  }
  state.counters["triangles"] = S.CS[0].c;
}
BENCHMARK(BM_OrbitFrame100k)->Arg(1)->Arg(0)->ArgName("full_bright")->Unit(benchmark::kMillisecond);

// The same frames rendered into an image (render and read back), as RenderToImage does.
void BM_OrbitRenderToImage100k(benchmark::State& state) {
  ResetSettingsToDefaults();
  const TOBJStates S = Sphere(250, 200);
  Stage stage(S);
  stage.viewport.hide();
  if (stage.viewport.RenderToImage().isNull()) {
    state.SkipWithError("no OpenGL 3.3");
    return;
  }
  for (auto _ : state) {
    stage.scene.DummyY->RotationAngle.Y += 1;
    benchmark::DoNotOptimize(stage.viewport.RenderToImage());
  }
}
BENCHMARK(BM_OrbitRenderToImage100k)->Unit(benchmark::kMillisecond);

void BM_CSToDummyCube400k(benchmark::State& state) {
  ResetSettingsToDefaults();
  const TOBJStates S = Sphere(500, 400);  // 400,000 triangles
  TDummy holder;
  for (auto _ : state) CSToDummyCube(S, holder);
  CSToDummyCube(TOBJStates{}, holder);
  state.counters["triangles"] = S.CS[0].c;
}
BENCHMARK(BM_CSToDummyCube400k)->Unit(benchmark::kMillisecond);

// Seven layers of 2048 x 2048 in use, each with half-transparent content.
void FillAllLayers() {
  for (int layer = 0; layer < 7; ++layer) {
    TTxLayer& L = Textures[0]->Tx[std::size_t(layer)];
    L.b = true;
    BitmapData d = L.bmp.Map(MapAccess::Write);
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        const bool on = ((x >> (4 + layer % 3)) + (y >> 5) + layer) % 3 == 0;
        d.SetPixel(x, y, on ? MakeColor(std::uint8_t(128 + 16 * layer), std::uint8_t(37 * layer), 90,
                                        std::uint8_t(255 - 30 * layer))
                            : 0x00FFFFFFu);
      }
  }
}

// The texture refresh as the idle pass runs it, then the frame that uploads the new texture.
void BM_TextureRefresh2048(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = 2048;
  MeshTexure = state.range(0) != 0;
  const TOBJStates S = Sphere(32, 32);
  Stage stage(S);
  FillAllLayers();
  TUVProfs profs;
  UVProfsSet(S, profs);
  QElapsedTimer timer;
  double merge_tile_ms = 0;
  for (auto _ : state) {
    timer.start();
    TxToDummyCube(profs);
    merge_tile_ms += timer.nsecsElapsed() / 1e6;
    stage.viewport.repaint();
    QApplication::sync();
  }
  state.counters["merge_tile_ms"] = benchmark::Counter(merge_tile_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextureRefresh2048)->Arg(1)->Arg(0)->ArgName("grid")->Unit(benchmark::kMillisecond);

void BM_MergeLayers2048(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = 2048;
  MeshTexure = state.range(0) != 0;
  TxCreate(1);
  FillAllLayers();
  for (auto _ : state) benchmark::DoNotOptimize(Textures[0]->MeargedBitmap32(true));
  TxFree();
}
BENCHMARK(BM_MergeLayers2048)->Arg(1)->Arg(0)->ArgName("grid")->Unit(benchmark::kMillisecond);

// The tiled preview alone, untiled (1, 1, 0, 0) and tiled twice each way (2, 2, 0, 0).
void BM_TilePreview2048(benchmark::State& state) {
  ResetSettingsToDefaults();
  TxWidth = 2048;
  const TOBJStates S = Sphere(8, 8);
  TDummy holder;
  CSToDummyCube(S, holder);
  TxCreate(1);
  FillAllLayers();
  const Bitmap merged = Textures[0]->MeargedBitmap32(true);
  TUVProf prof;
  prof.ScaleX = prof.ScaleY = double(state.range(0));
  for (auto _ : state) TxToMaterialSource(merged, 0, prof);
  CSToDummyCube(TOBJStates{}, holder);
  TxFree();
}
BENCHMARK(BM_TilePreview2048)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

}  // namespace
