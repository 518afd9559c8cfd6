/*
 * Vector and matrix arithmetic on the model's types, done component by component with no shared
 * state.
 */
#include "model/dbl3d.h"

#include <cmath>

void Dbl3DAdd(TDbl3D a, TDbl3D b, TDbl3D& r) {
  r[0] = a[0] + b[0];
  r[1] = a[1] + b[1];
  r[2] = a[2] + b[2];
}

void Dbl3DAdd2(TDbl3D& a, TDbl3D b) {
  a[0] += b[0];
  a[1] += b[1];
  a[2] += b[2];
}

void Dbl3DSub(TDbl3D a, TDbl3D b, TDbl3D& r) {
  r[0] = a[0] - b[0];
  r[1] = a[1] - b[1];
  r[2] = a[2] - b[2];
}

void Dbl3DNormalize(TDbl3D a, TDbl3D& r) {
  const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  // A zero length, or a NaN one, fails this test, so the result is Dbl3DZero instead of a division
  // by zero.
  if (len > 0) {
    r[0] = a[0] / len;
    r[1] = a[1] / len;
    r[2] = a[2] / len;
  } else {
    r = Dbl3DZero;
  }
}

void Dbl3DCross(TDbl3D a, TDbl3D b, TDbl3D& r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

double Dbl3DDot(const TDbl3D& a, const TDbl3D& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Dbl4x4Trans(const TDbl4x4& M, TDbl3D p, TDbl3D& r) {
  // Row 3 of M is never read; column 3 adds the translation, so p = (1, 2, 3) under the identity
  // with column 3 set to (5, 0, 0) gives (6, 2, 3).
  for (int i = 0; i < 3; ++i) r[i] = M[i][0] * p[0] + M[i][1] * p[1] + M[i][2] * p[2] + M[i][3];
}

void Dbl4x4(TDbl4x4 A, TDbl4x4 B, TDbl4x4& C) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) C[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j] + A[i][3] * B[3][j];
}
