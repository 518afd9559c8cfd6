#pragma once
// The two per-face rules of the face normal, shared by the whole-model passes (CSFNSet0, CSFNSet2)
// and the smoothed corner normals, which apply them inside their own passes over the faces.
#include "model/model.h"

// face.np := Normalize(Normalize(v2 - v0) x Normalize(v1 - v0)).
inline void SetFaceNormal(TObjFace& face) {
  TDbl3D e1, e2;
  Dbl3DSub(face.v[2], face.v[0], e1);
  Dbl3DNormalize(e1, e1);
  Dbl3DSub(face.v[1], face.v[0], e2);
  Dbl3DNormalize(e2, e2);
  Dbl3DCross(e1, e2, face.np);
  Dbl3DNormalize(face.np, face.np);
}

// A degenerate face (two or three corners at the same place) takes its face normal from its corner
// normals: all three the same place, corner 0's; corners 0 and 1 or 1 and 2, the mean of corners 0
// and 2; corners 2 and 0, the mean of corners 0 and 1 (not normalised again).
inline void SetDegenerateFaceNormal(TObjFace& face) {
  const auto half = [](const TDbl3D& a, const TDbl3D& b) {
    TDbl3D r;
    Dbl3DAdd(a, b, r);
    return TDbl3D{r[0] / 2, r[1] / 2, r[2] / 2};
  };
  const bool s01 = Dbl3DisSame(face.v[0], face.v[1]);
  const bool s12 = Dbl3DisSame(face.v[1], face.v[2]);
  const bool s20 = Dbl3DisSame(face.v[2], face.v[0]);
  if (s01 && s12) {
    face.np = face.n[0];
  } else if (s01 || s12) {
    face.np = half(face.n[0], face.n[2]);
  } else if (s20) {
    face.np = half(face.n[0], face.n[1]);
  }
}
