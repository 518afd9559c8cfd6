/*
 * Checks the vector and 4x4 matrix helpers that the model code builds on: normalising, tolerant
 * comparison of points, cross and dot products, in-place add and subtract, point transforms, and
 * matrix products that may write into an operand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/dbl3d.h"

namespace {

TEST(Dbl3D, NormalizeDividesByTheLength) {
  TDbl3D r{9, 9, 9};
  // The zero vector gives zero rather than a division by zero, and r's old contents are
  // overwritten.
  Dbl3DNormalize({0, 0, 0}, r);
  EXPECT_EQ(r, Dbl3DZero);
  Dbl3DNormalize({3, 0, 4}, r);
  // The length is 5, so (3, 0, 4) becomes (0.6, 0, 0.8).
  EXPECT_EQ(r, (TDbl3D{0.6, 0, 0.8}));
  // In place, and a length that is not a number counts as zero.
  TDbl3D p{0, -2, 0};
  Dbl3DNormalize(p, p);
  EXPECT_EQ(p, (TDbl3D{0, -1, 0}));
  Dbl3DNormalize({std::numeric_limits<double>::quiet_NaN(), 1, 1}, r);
  EXPECT_EQ(r, Dbl3DZero);
}

TEST(Dbl3D, IsSameIncludesTheToleranceOnEveryAxis) {
  // Each axis is checked against 1e-5 on its own. Here the distance is about 1.41e-5, yet the
  // points still count as the same.
  EXPECT_TRUE(Dbl3DisSame({0, 0, 0}, {1e-5, -1e-5, 0}));
  for (int axis = 0; axis < 3; ++axis) {
    TDbl3D b{0, 0, 0};
    b[axis] = 2e-5;
    EXPECT_FALSE(Dbl3DisSame({0, 0, 0}, b)) << axis;
    b[axis] = -1e-5;
    EXPECT_TRUE(Dbl3DisSame({0, 0, 0}, b)) << axis;
    // The next double above 1e-5 fails, so the bound itself is included.
    b[axis] = std::nextafter(1e-5, 1.0);
    EXPECT_FALSE(Dbl3DisSame({0, 0, 0}, b)) << axis;
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Infinite coordinates never match, since inf - inf is NaN.
  EXPECT_FALSE(Dbl3DisSame({inf, 0, 0}, {inf, 0, 0}));
  EXPECT_FALSE(Dbl3DisSame({0, std::numeric_limits<double>::quiet_NaN(), 0}, {0, 0, 0}));
  EXPECT_TRUE(Dbl3DisSame({-0.0, 0, 0}, {0.0, 0, 0}));
}

TEST(Dbl3D, CrossOrderMatters) {
  TDbl3D r;
  Dbl3DCross({1, 0, 0}, {0, 1, 0}, r);
  EXPECT_EQ(r, (TDbl3D{0, 0, 1}));
  Dbl3DCross({0, 1, 0}, {1, 0, 0}, r);
  EXPECT_EQ(r, (TDbl3D{0, 0, -1}));
}

TEST(Dbl3D, SumsRunInIndexOrder) {
  // (1e16 + 1) - 1e16 is 0 in doubles, 1e16 + (1 - 1e16) is not.
  EXPECT_EQ(Dbl3DDot({1e16, 1, -1e16}, {1, 1, 1}), 0.0);
  TDbl3D r;
  Dbl4x4Trans({{{1e16, 1, -1e16, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, {1, 1, 1}, r);
  EXPECT_EQ(r[0], 0.0);
}

TEST(Dbl3D, AddAndSubWorkInPlace) {
  TDbl3D a{1, 2, 3};
  Dbl3DAdd2(a, {0.5, -2, 1});
  EXPECT_EQ(a, (TDbl3D{1.5, 0, 4}));
  Dbl3DSub(a, {1, 1, 1}, a);
  EXPECT_EQ(a, (TDbl3D{0.5, -1, 3}));
  Dbl3DAdd(a, a, a);
  EXPECT_EQ(a, (TDbl3D{1, -2, 6}));
}

TEST(Dbl4x4, TransformsPoints) {
  TDbl3D r;
  const TDbl3D p{1.5, -2, 7};
  Dbl4x4Trans(Dbl4x4Identity, p, r);
  EXPECT_EQ(r, p);
  TDbl4x4 move = Dbl4x4Identity;
  // The translation sits in column 3 of rows 0 to 2.
  move[0][3] = 1;
  move[1][3] = 2;
  move[2][3] = 3;
  move[3] = {5, 6, 7, 8};  // row 3 takes no part
  Dbl4x4Trans(move, {0, 0, 0}, r);
  EXPECT_EQ(r, (TDbl3D{1, 2, 3}));
}

TEST(Dbl4x4, ProductMayBeWrittenIntoAnOperand) {
  TDbl4x4 A;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) A[i][j] = i * 4 + j + 0.25;
  const TDbl4x4 original = A;
  Dbl4x4(A, Dbl4x4Identity, A);
  EXPECT_EQ(A, original);
  TDbl4x4 C;
  Dbl4x4(A, A, C);
  Dbl4x4(A, A, A);
  EXPECT_EQ(A, C);
  // Row 1 of A is 4.25 to 7.25 and column 2 is 2.25, 6.25, 10.25, 14.25.
  EXPECT_EQ(C[1][2], 4.25 * 2.25 + 5.25 * 6.25 + 6.25 * 10.25 + 7.25 * 14.25);
}

}  // namespace
