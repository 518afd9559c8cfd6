// Loading models: the whole CSLoad (read, fit, smoothed corner normals) of a generated
// 400k-triangle OBJ and of the corpus's ogre.obj, the OBJ reader alone, and a generated
// 100k-triangle Collada file. The generated files stay in the system's temporary folder
// ("velune_bench_model_load"), where compare-model-load.sh times another importer on them.
#include "model/model_load.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "generated_obj.h"
#include "model/dae_reader.h"
#include "model/obj_reader.h"
#include "platform/ui_hooks.h"

namespace {

// Writes the Collada counterpart of the generated OBJ grid, 224 x 224 cells, and returns its path;
// an existing file is returned as it stands, so it is written only once per temporary folder.
std::string GeneratedDae() {
  const Grid g{224};  // 100,352 triangles
  const fs::path path = Folder() / "grid100k.dae";
  if (fs::exists(path)) return path.string();
  // Grid corners: (224 + 1)^2 = 50,625, so the position array holds 151,875 numbers and the
  // texture array 101,250.
  const int points = (g.n + 1) * (g.n + 1);
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<COLLADA><library_geometries><geometry id=\"g\"><mesh>\n"
      << "<source id=\"p\"><float_array count=\"" << 3 * points << "\">";
  char num[64];
  for (int j = 0; j <= g.n; ++j) {
    for (int i = 0; i <= g.n; ++i) {
      std::snprintf(num, sizeof num, "%.6f %.6f %.6f ", g.X(i), g.X(j), g.Z(i, j));
      out << num;
    }
  }
  // A single normal (0, 0, 1) serves every corner, since the triangle indices always give 0 at the
  // normal's offset.
  out << "</float_array></source>\n<source id=\"n\"><float_array count=\"3\">0 0 1</float_array>"
      << "</source>\n<source id=\"t\"><float_array count=\"" << 2 * points << "\">";
  for (int j = 0; j <= g.n; ++j) {
    for (int i = 0; i <= g.n; ++i) {
      std::snprintf(num, sizeof num, "%.6f %.6f ", g.X(i), g.X(j));
      out << num;
    }
  }
  out << "</float_array></source>\n<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/>"
      << "</vertices>\n<triangles count=\"" << 2 * g.n * g.n << "\">"
      << "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
      << "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/>"
      << "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"2\"/><p>";
  for (int j = 0; j < g.n; ++j) {
    for (int i = 0; i < g.n; ++i) {
      // Corners a, b, c, d go round cell (i, j), and the two triangles a-b-c and a-c-d share the
      // diagonal a-c; these indices are zero-based, unlike the OBJ file's.
      const int a = g.Index(i, j), b = g.Index(i + 1, j), c = g.Index(i + 1, j + 1),
                d = g.Index(i, j + 1);
      // Each corner gives position, normal and texture index in the order of the offsets 0, 1, 2,
      // so a cell adds 18 numbers.
      out << a << " 0 " << a << ' ' << b << " 0 " << b << ' ' << c << " 0 " << c << ' ' << a
          << " 0 " << a << ' ' << c << " 0 " << c << ' ' << d << " 0 " << d << ' ';
    }
  }
  out << "</p></triangles>\n</mesh></geometry></library_geometries><library_visual_scenes>"
      << "<visual_scene id=\"s\"><node><instance_geometry url=\"#g\"/></node></visual_scene>"
      << "</library_visual_scenes></COLLADA>\n";
  return path.string();
}

// Sums the triangle counts of all groups.
int Faces(const TOBJStates& S) {
  int n = 0;
  for (int g = 0; g < S.Count; ++g) n += S.CS[std::size_t(g)].c;
  return n;
}

// A missing file, such as an absent corpus, is reported as a skip instead of a time. The model is
// built and destroyed inside each iteration, so its release is timed too; faces keeps the last
// iteration's count.
void Load(benchmark::State& state, const std::string& path) {
  if (!fs::exists(path)) {
    state.SkipWithError("file absent");
    return;
  }
  int faces = 0;
  for (auto _ : state) {
    TOBJStates S;
    CSLoad(S, path, nullptr);
    faces = Faces(S);
  }
  state.counters["faces"] = faces;
}

// The generated file is written before Load starts timing, so only reading is measured.
void BM_CSLoad_Obj400k(benchmark::State& state) { Load(state, GeneratedObj()); }
void BM_CSLoad_Ogre(benchmark::State& state) {
  Load(state, std::string(VELUNE_CORPUS_DIR) + "/obj/common3d/ogre.obj");
}
void BM_CSLoad_Dae100k(benchmark::State& state) { Load(state, GeneratedDae()); }

// The OBJ reader alone (no fitting, no normals).
void BM_CSLoadObj_Obj400k(benchmark::State& state) {
  const std::string path = GeneratedObj();
  for (auto _ : state) {
    TOBJStates S;
    benchmark::DoNotOptimize(CSLoadObj(S, path));
  }
}

// Real time, since the loads are dominated by file reading.
BENCHMARK(BM_CSLoad_Obj400k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CSLoad_Ogre)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CSLoad_Dae100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CSLoadObj_Obj400k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
