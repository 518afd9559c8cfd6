#pragma once
// Small models for the viewport tests, wound and with normals as the model readers leave them:
// corners counter-clockwise seen from outside, face and corner normals Normalize((v2 - v0) x
// (v1 - v0)), which points inward.
#include <vector>

#include "model/dbl3d.h"
#include "model/model.h"

inline TObjFace MakeFace(TDbl3D v0, TDbl3D v1, TDbl3D v2, TDbl2D t0 = {0, 0}, TDbl2D t1 = {0, 0},
                         TDbl2D t2 = {0, 0}) {
  TObjFace f;
  f.v = {v0, v1, v2};
  f.t = {t0, t1, t2};
  TDbl3D e2, e1, c;
  Dbl3DSub(v2, v0, e2);
  Dbl3DSub(v1, v0, e1);
  Dbl3DNormalize(e2, e2);
  Dbl3DNormalize(e1, e1);
  Dbl3DCross(e2, e1, c);
  Dbl3DNormalize(c, f.np);
  f.n = {f.np, f.np, f.np};
  return f;
}

inline TOBJStates ModelOf(const std::vector<std::vector<TObjFace>>& groups) {
  TOBJStates S;
  for (const auto& faces : groups) {
    TOBJState g;
    g.name = "group";
    g.f = faces;
    g.c = int(faces.size());
    S.CS.push_back(g);
  }
  S.Count = int(S.CS.size());
  return S;
}

// A 2 x 2 square in the model's x-z plane (z up), facing -y: towards the viewport's camera at the
// start. Texture coordinate (0, 0) (the texture's first row and column) at its top left, as seen.
inline TOBJStates FacingSquare() {
  const TDbl3D top_left{-1, 0, 1}, bottom_left{-1, 0, -1}, bottom_right{1, 0, -1}, top_right{1, 0, 1};
  return ModelOf({{MakeFace(top_left, bottom_left, bottom_right, {0, 0}, {0, 1}, {1, 1}),
                   MakeFace(top_left, bottom_right, top_right, {0, 0}, {1, 1}, {1, 0})}});
}
