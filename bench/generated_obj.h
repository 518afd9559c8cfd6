#pragma once
// The generated 400k-triangle OBJ file of the model-loading benchmarks, written once into the
// system's temporary folder ("velune_bench_model_load"), where compare-model-load.sh times
// another importer on it too.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  const fs::path dir = fs::temp_directory_path() / "velune_bench_model_load";
  fs::create_directories(dir);
  return dir;
}

// A wavy grid of n x n cells, two triangles each, with texture coordinates.
struct Grid {
  int n;
  double X(int i) const { return double(i) / n; }
  double Z(int i, int j) const { return 0.1 * std::sin(i * 0.05) * std::cos(j * 0.07); }
  int Index(int i, int j) const { return j * (n + 1) + i; }
};

std::string GeneratedObj() {
  const Grid g{448};  // 401,408 triangles
  const fs::path path = Folder() / "grid400k.obj";
  if (fs::exists(path)) return path.string();
  std::ofstream out(path);
  char line[160];
  for (int j = 0; j <= g.n; ++j) {
    for (int i = 0; i <= g.n; ++i) {
      std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", g.X(i), g.X(j), g.Z(i, j));
      out << line;
    }
  }
  for (int j = 0; j <= g.n; ++j) {
    for (int i = 0; i <= g.n; ++i) {
      std::snprintf(line, sizeof line, "vt %.6f %.6f\n", g.X(i), g.X(j));
      out << line;
    }
  }
  for (int j = 0; j < g.n; ++j) {
    for (int i = 0; i < g.n; ++i) {
      const int a = g.Index(i, j) + 1, b = g.Index(i + 1, j) + 1, c = g.Index(i + 1, j + 1) + 1,
                d = g.Index(i, j + 1) + 1;
      std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c,
                    c, a, a, c, c, d, d);
      out << line;
    }
  }
  return path.string();
}

}  // namespace
