#pragma once
// Points, vectors, texture coordinates and 4 x 4 matrices of doubles, with the small pure routines
// that the model, the readers, the bakes and the source pane share.
//
// Inputs are taken by value, so a result may be written into one of its inputs
// (Dbl3DNormalize(p, p)). Sums are formed in index order (0 first), as written; normalising
// divides each component by the length (no reciprocal).
#include <array>
#include <cmath>
#include <vector>

using TDbl3D = std::array<double, 3>;                  // x, y, z
using TDbl2D = std::array<double, 2>;                  // u, v
using TDbl4x4 = std::array<std::array<double, 4>, 4>;  // [row][column]; translation in column 3
using TDbl4x4s = std::vector<TDbl4x4>;

inline constexpr TDbl3D Dbl3DZero = {0, 0, 0};
// Tolerance of Dbl3DisSame, compared in double so that a difference of exactly 1e-5 counts as equal.
inline constexpr double Dbl3DEpsilon = 1e-5;
inline constexpr TDbl4x4 Dbl4x4Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// True when |a[i] - b[i]| <= 1e-5 on every axis (the bound counts as equal), tested x, y, z.
// Inline: the corner-normal and face-normal passes call it millions of times.
inline bool Dbl3DisSame(const TDbl3D& a, const TDbl3D& b) {
  return std::fabs(a[0] - b[0]) <= Dbl3DEpsilon && std::fabs(a[1] - b[1]) <= Dbl3DEpsilon &&
         std::fabs(a[2] - b[2]) <= Dbl3DEpsilon;
}
void Dbl3DAdd(TDbl3D a, TDbl3D b, TDbl3D& r);   // r := a + b
void Dbl3DAdd2(TDbl3D& a, TDbl3D b);            // a := a + b
void Dbl3DSub(TDbl3D a, TDbl3D b, TDbl3D& r);   // r := a - b
void Dbl3DNormalize(TDbl3D a, TDbl3D& r);       // r := a / |a|; a zero vector stays zero
void Dbl3DCross(TDbl3D a, TDbl3D b, TDbl3D& r); // r := a x b
double Dbl3DDot(const TDbl3D& a, const TDbl3D& b);
// r := M * (p, 1) over rows 0..2 (no perspective division).
void Dbl4x4Trans(const TDbl4x4& M, TDbl3D p, TDbl3D& r);
// C := A * B.
void Dbl4x4(TDbl4x4 A, TDbl4x4 B, TDbl4x4& C);
