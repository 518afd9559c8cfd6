#include "bake/texel_walk.h"

#include <algorithm>
#include <cmath>

double UVTrans(double x, double Scale, double Offset) { return (x - 0.5) * Scale + 0.5 - Offset; }

namespace {

// Box bounds of one axis from the three corner coordinates; false when they are not finite or lie
// far outside any texture.
bool BoxAxis(double a, double b, double c, int& lo, int& hi) {
  constexpr double limit = double(1 << 30);
  const double from = std::trunc(std::min({a, b, c})) - 1;
  const double to = std::trunc(std::max({a, b, c})) + 1;
  if (!(from >= -limit && to <= limit)) return false;
  lo = int(from);
  hi = int(to);
  return true;
}

}  // namespace

double UVProc(const T3Dbl2D& t, const TUVProf& Prof, TUVSetup& S) {
  double U[3], V[3];
  for (int k = 0; k < 3; ++k) {
    U[k] = UVTrans(t[k][0], Prof.ScaleX, Prof.OffsetX) * (TxWidth - 1);
    V[k] = UVTrans(t[k][1], Prof.ScaleY, Prof.OffsetY) * (TxWidth - 1);
  }
  S.U0 = U[0];
  S.V0 = V[0];
  S.e1u = U[1] - U[0];
  S.e1v = V[1] - V[0];
  S.e2u = U[2] - U[0];
  S.e2v = V[2] - V[0];
  // The bound is on the box's area, not its sides: a long thin face (a strip tiled along its
  // texture) is walked, while no face costs more than a wide square one.
  constexpr double maxTexels = (TxWalkMaxSpan + 1.0) * (TxWalkMaxSpan + 1.0);
  if (!BoxAxis(U[0], U[1], U[2], S.x0, S.x1) || !BoxAxis(V[0], V[1], V[2], S.y0, S.y1) ||
      (double(S.x1) - S.x0 + 1) * (double(S.y1) - S.y0 + 1) > maxTexels) {
    S.x0 = S.y0 = 0;
    S.x1 = S.y1 = -1;
  }
  return S.e1u * S.e2v - S.e2u * S.e1v;
}

int TxWidthI(int i) {
  const int r = i % TxWidth;
  return r < 0 ? r + TxWidth : r;
}
