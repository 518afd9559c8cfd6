#pragma once
// Models and state for the shade-bake, Sumi and worker tests.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "bake/bake_context.h"
#include "bake/core_support.h"
#include "bake/shadow_maps.h"
#include "bake/texture_set.h"
#include "platform/bitmap.h"

// A stop request and a progress counter for running a stage without a worker.
struct TestContext {
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx{stop, status};
};

// The twelve triangles of the cube from -1 to 1, each side a square of its own in a 3 x 2 atlas
// (with a margin). With outward true the face normals point out of the cube.
inline TOBJStates MakeCube(bool outward = true) {
  const TDbl3D c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Each side's corners counter-clockwise seen from outside.
  const int sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  std::vector<TObjFace> faces;
  for (int s = 0; s < 6; ++s) {
    const double u0 = (s % 3) / 3.0 + 0.02, v0 = (s / 3) / 2.0 + 0.02;
    const double du = 1 / 3.0 - 0.04, dv = 0.5 - 0.04;
    const TDbl2D uv[4] = {{u0, v0}, {u0 + du, v0}, {u0 + du, v0 + dv}, {u0, v0 + dv}};
    const int* q = sides[s];
    // np = Normalize(v2 - v0) x (v1 - v0): outward needs the corners clockwise seen from outside.
    int tri[2][3] = {{0, 2, 1}, {0, 3, 2}};
    if (!outward) tri[0][1] = 1, tri[0][2] = 2, tri[1][1] = 2, tri[1][2] = 3;
    for (auto& t : tri) faces.push_back(MakeFace(c[q[t[0]]], c[q[t[1]]], c[q[t[2]]], uv[t[0]], uv[t[1]], uv[t[2]]));
  }
  return MakeModel({faces});
}

// The default sphere in Count groups (each a full copy), with smoothed corner normals.
inline TOBJStates MakeSphere(int Count = 1) {
  TOBJStates S;
  CSReset(S, nullptr);
  for (int g = 1; g < Count; ++g) S.CS.push_back(S.CS[0]);
  S.Count = Count;
  return S;
}

// Every pixel of the bitmap.
inline std::vector<TAlphaColor> Pixels(const Bitmap& b) {
  std::vector<TAlphaColor> out;
  const BitmapData d = b.Map();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(d.GetPixel(x, y));
  return out;
}

inline bool AllPixels(const Bitmap& b, TAlphaColor c) {
  for (TAlphaColor p : Pixels(b))
    if (p != c) return false;
  return true;
}
