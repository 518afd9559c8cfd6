#pragma once
// The texel walk: how every per-texel bake stage visits the texels a face covers in its group's
// texture.
//
// Texel space has columns and rows 0 to TxWidth - 1; under the profile (1, 1, 0, 0) texture
// coordinate 0 lands on texel 0 and 1 on texel TxWidth - 1. Texels are tested at their integer
// coordinates. The walk runs over the face's unwrapped bounding box and hands each inside texel to
// the stage wrapped into the texture, so faces that cross the texture's edge repeat around it.
#include "model/model.h"
#include "settings/settings.h"

// (x - 0.5) * Scale + 0.5 - Offset.
double UVTrans(double x, double Scale, double Offset);

// A face in texel space: first corner, the two edges from it, and the unwrapped bounding box.
struct TUVSetup {
  double U0, V0;
  double e1u, e1v;  // second corner - first
  double e2u, e2v;  // third corner - first
  int x0, x1, y0, y1;  // trunc(min) - 1 .. trunc(max) + 1 per axis, not clamped
};

// Sets S for texture coordinates t under Prof and returns det = e1u e2v - e2u e1v. A face whose
// texel coordinates are not finite or whose box holds more texels than a square of side
// TxWalkMaxSpan + 1 gets an empty box (x0 > x1): hostile texture coordinates must not stall a
// bake, and a long thin face is still walked.
double UVProc(const T3Dbl2D& t, const TUVProf& Prof, TUVSetup& S);
inline constexpr int TxWalkMaxSpan = 1 << 16;

// i wrapped into 0 .. TxWidth - 1 (TxWidth must be above 0).
int TxWidthI(int i);

// Visits the face's texels: for each row of the box (outer loop), each column (inner loop), the
// texel is inside when its weights s (second corner) and t (third corner) satisfy s >= 0, t >= 0,
// s + t <= 1, edges included; then action(tu, tv, s, t) runs with the wrapped column tu and row
// tv. A point of the face at the texel is (1 - s - t) * corner0 + s * corner1 + t * corner2.
// Faces with det = 0 or an empty box visit nothing, and so does every face while TxWidth is not
// above 0 (a texture without texels).
template <class Action>
void TxWalkFace(const T3Dbl2D& t, const TUVProf& Prof, Action&& action) {
  if (TxWidth <= 0) return;
  TUVSetup S;
  const double det = UVProc(t, Prof, S);
  if (det == 0 || S.x0 > S.x1 || S.y0 > S.y1) return;
  const int tuStart = TxWidthI(S.x0);
  for (int v = S.y0; v <= S.y1; ++v) {
    const int tv = TxWidthI(v);
    const double dv = v - S.V0;
    int tu = tuStart;
    for (int u = S.x0; u <= S.x1; ++u) {
      const double du = u - S.U0;
      const double s = (du * S.e2v - dv * S.e2u) / det;
      const double w = (dv * S.e1u - du * S.e1v) / det;
      if (s >= 0 && w >= 0 && s + w <= 1) action(tu, tv, s, w);
      if (++tu == TxWidth) tu = 0;
    }
  }
}
