/*
 * Builds the default sphere on a 33 x 33 grid of points over 32 x 32 cells, two triangles per
 * cell, 2048 faces; CSReset then adds the normals.
 */
#include <cmath>
#include <numbers>

#include "model/model.h"
#include "settings/settings.h"

void CSvt(int i, int j, TDbl3D& p, TDbl2D& uv) {
  // Row j sets the polar angle (j = 16 gives pi / 2, the equator); column 32 lands on column 0's
  // position but with u = 1, so the texture seam stays.
  const double theta = j * std::numbers::pi / 32;
  const double phi = i * 2 * std::numbers::pi / 32;
  p = {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
  uv = {i / 32.0, j / 32.0};
}

void CSInitOne(TOBJState& O) {
  O.name = "Sphere";
  O.c = 2048;
  O.f.assign(2048, TObjFace{});
  O.UVProf = TUVProf{};
  // The corner grid points of the two triangles of a cell, as column / row offsets.
  static constexpr int kCorners[2][3][2] = {{{0, 0}, {0, 1}, {1, 0}}, {{1, 1}, {1, 0}, {0, 1}}};
  int n = 0;
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i)
      for (const auto& tri : kCorners) {
        TObjFace& face = O.f[n++];
        for (int k = 0; k < 3; ++k) CSvt(i + tri[k][0], j + tri[k][1], face.v[k], face.t[k]);
      }
}

void CSResetBare(TOBJStates& S) {
  if (S.Count > 0) CSFree(S);
  S.CS.resize(1);
  S.Count = 1;
  CSInitOne(S.CS[0]);
}

void CSReset(TOBJStates& S, ProgressBar* PB) {
  ObjKind = 2;
  CSResetBare(S);
  CSFNSetAll(S, PB);
}
