/*
 * Tests the texel walk that maps each face's texture triangle onto texture pixels. UVTrans scales
 * a coordinate about 0.5 and then subtracts the offset. UVProc turns the corners into texel space
 * with scale TxWidth - 1 and works out the edge vectors, the determinant and a box one texel wider
 * on each side. TxWalkFace calls back for each texel in that box whose weights lie inside the
 * triangle, and it wraps the indices with TxWidthI. PlainWalk restates all of this, and the walk
 * must match it visit for visit, in the same order.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "bake/texel_walk.h"
#include "platform/random.h"
#include "core_support.h"

namespace {

using TexelWalkTest = BakeCoreTest;

// One callback of the walk: wrapped texel indices, plus the weights s and t of corners 1 and 2
// relative to corner 0.
struct Visit {
  int tu, tv;
  double s, t;
};

// Keeps the visits in callback order, so that two walks can be compared as sequences.
std::vector<Visit> Walk(const T3Dbl2D& t, const TUVProf& prof = {}) {
  std::vector<Visit> visits;
  TxWalkFace(t, prof, [&](int tu, int tv, double s, double w) { visits.push_back({tu, tv, s, w}); });
  return visits;
}

TEST_F(TexelWalkTest, UVTransScalesAboutTheCentreThenOffsets) {
  EXPECT_EQ(UVTrans(0.25, 1, 0), 0.25);
  EXPECT_EQ(UVTrans(0.25, 2, 0), 0.0);
  EXPECT_EQ(UVTrans(1, 3, 0.25), 1.75);
}

// With TxWidth 512 the texel scale is 511, so u = 1 lands on texel 511 and det = 511 * 511; the
// box runs from -1 to 512.
TEST_F(TexelWalkTest, CornersLandOnTheFirstAndLastTexel) {
  TxWidth = 512;
  TUVSetup S;
  const double det = UVProc({{{0, 0}, {1, 0}, {1, 1}}}, TUVProf{}, S);
  EXPECT_EQ(S.U0, 0);
  EXPECT_EQ(S.V0, 0);
  EXPECT_EQ(S.e1u, 511);
  EXPECT_EQ(S.e1v, 0);
  EXPECT_EQ(S.e2u, 511);
  EXPECT_EQ(S.e2v, 511);
  EXPECT_EQ(det, 511.0 * 511.0);
  EXPECT_EQ(S.x0, -1);
  EXPECT_EQ(S.x1, 512);
  EXPECT_EQ(S.y0, -1);
  EXPECT_EQ(S.y1, 512);
  bool first = false, last = false;
  for (const Visit& v : Walk({{{0, 0}, {1, 0}, {1, 1}}})) {
    first |= v.tu == 0 && v.tv == 0;
    last |= v.tu == 511 && v.tv == 511;
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(last);
}

// -513 wraps to 511 and 1537 = 3 * 512 + 1 wraps to 1; INT_MIN is a multiple of 512, so it wraps
// to 0, and the wrap must not overflow at either limit.
TEST_F(TexelWalkTest, TxWidthIWrapsAnyInteger) {
  TxWidth = 512;
  const std::pair<int, int> cases[] = {{-1, 511},       {0, 0},       {511, 511}, {512, 0},
                                       {1024, 0},       {-512, 0},    {-513, 511}, {1537, 1},
                                       {INT_MIN, 0},    {INT_MAX, 511}};
  for (const auto& [i, expected] : cases) EXPECT_EQ(TxWidthI(i), expected) << i;
}

// TxWidth 9: texel scale 8, so texture coordinates in eighths land on whole texels.
TEST_F(TexelWalkTest, FacesCrossingTheEdgeAreWrittenWrapped) {
  // Traced for the first case: the corners are at u = 5, 10 and 5 with e1 = (5, 0), e2 = (0, 5)
  // and det 25; texel u = 9 has du = 4, so s = 4 * 5 / 25 = 0.8, and 9 wraps to 0.
  TxWidth = 9;
  struct Case {
    T3Dbl2D t;
    int tu, tv;  // a wrapped texel the face must reach
    double s, w;
  } cases[] = {
      {{{{5 / 8.0, 0}, {10 / 8.0, 0}, {5 / 8.0, 5 / 8.0}}}, 0, 0, 0.8, 0},  // u = 9
      {{{{5 / 8.0, 0}, {10 / 8.0, 0}, {5 / 8.0, 5 / 8.0}}}, 1, 0, 1, 0},    // u = 10
      {{{{-3 / 8.0, 0}, {2 / 8.0, 0}, {-3 / 8.0, 5 / 8.0}}}, 6, 0, 0, 0},   // u = -3
      {{{{-3 / 8.0, 0}, {2 / 8.0, 0}, {-3 / 8.0, 5 / 8.0}}}, 8, 1, 0.4, 0.2},  // u = -1
  };
  for (const Case& c : cases) {
    bool found = false;
    for (const Visit& v : Walk(c.t)) {
      ASSERT_GE(v.tu, 0);
      ASSERT_LT(v.tu, 9);
      ASSERT_GE(v.tv, 0);
      ASSERT_LT(v.tv, 9);
      if (v.tu == c.tu && v.tv == c.tv) {
        found = true;
        EXPECT_DOUBLE_EQ(v.s, c.s);
        EXPECT_DOUBLE_EQ(v.t, c.w);
      }
    }
    EXPECT_TRUE(found) << c.tu << "," << c.tv;
  }
}

TEST_F(TexelWalkTest, OffsetShiftsTheFaceAcrossTheEdge) {
  TxWidth = 9;
  TUVProf prof;
  // U = (u + 0.5) * 8, so the face spans texels 8 to 12 and only reaches columns below 4 by
  // wrapping.
  prof.OffsetX = -0.5;  // corner u = 1 moves to texel 12, that is column 3 again
  bool wrapped = false;
  for (const Visit& v : Walk({{{0.5, 0}, {1, 0}, {0.5, 0.5}}}, prof)) wrapped |= v.tu < 4;
  EXPECT_TRUE(wrapped);
}

TEST_F(TexelWalkTest, FaceLargerThanTheTextureVisitsTexelsSeveralTimes) {
  TxWidth = 9;
  TUVProf prof;
  prof.ScaleX = prof.ScaleY = 3;
  int visits = 0;
  // U = (3u - 1) * 8 puts the corners at -8 and 16; (8, 8) fails s + w <= 1 (16/24 + 16/24), so
  // only three points wrap onto texel (8, 8).
  for (const Visit& v : Walk({{{0, 0}, {1, 0}, {0, 1}}}, prof)) visits += v.tu == 8 && v.tv == 8;  // at (-1, -1), (8, -1) and (-1, 8)
  EXPECT_EQ(visits, 3);
}

TEST_F(TexelWalkTest, CollinearOrHostileCoordinatesVisitNothing) {
  TxWidth = 512;
  const double nan = std::nan("");
  const T3Dbl2D cases[] = {
      {{{0, 0}, {0.5, 0.5}, {1, 1}}},        // det = 0
      {{{0, 0}, {0, 0}, {0, 0}}},            // one point
      {{{nan, 0}, {1, 0}, {0, 1}}},          // not a number
      {{{1e300, 0}, {-1e300, 0}, {0, 1}}},   // beyond any box
      {{{0, 0}, {1e5, 0}, {0, 1}}},          // a box too large to walk
  };
  for (const T3Dbl2D& t : cases) EXPECT_TRUE(Walk(t).empty()) << t[0][0] << " " << t[1][0];
  TxWidth = 0;  // a texture without texels
  EXPECT_TRUE(Walk({{{0, 0}, {1, 0}, {0, 1}}}).empty());
}

// A strip tiled far along one axis is long but thin: its box is walked like any other.
TEST_F(TexelWalkTest, LongThinFaceIsWalked) {
  TxWidth = 16;
  std::vector<int> perColumn(16, 0);
  // With scale 15 the box is 75000 texels wide and 15 high, so each of the 16 wrapped columns
  // gathers thousands of visits.
  for (const Visit& v : Walk({{{0, 0}, {5000, 0}, {0, 1}}})) perColumn[v.tu] += 1;
  for (int n : perColumn) EXPECT_GT(n, 1000);
}

// The walk as plainly stated: UVTrans per corner, the box, the weights per texel and the wrap by
// repeated adding or subtracting.
std::vector<Visit> PlainWalk(const T3Dbl2D& t, const TUVProf& prof) {
  const int W = TxWidth;
  double U[3], V[3];
  for (int k = 0; k < 3; ++k) {
    U[k] = ((t[k][0] - 0.5) * prof.ScaleX + 0.5 - prof.OffsetX) * (W - 1);
    V[k] = ((t[k][1] - 0.5) * prof.ScaleY + 0.5 - prof.OffsetY) * (W - 1);
  }
  const double e1u = U[1] - U[0], e1v = V[1] - V[0], e2u = U[2] - U[0], e2v = V[2] - V[0];
  const double det = e1u * e2v - e2u * e1v;
  // trunc rounds toward zero, so a negative minimum such as -2.5 gives -2 - 1 = -3, and the box
  // still covers the corner.
  const int x0 = int(std::trunc(std::min({U[0], U[1], U[2]}))) - 1;
  const int x1 = int(std::trunc(std::max({U[0], U[1], U[2]}))) + 1;
  const int y0 = int(std::trunc(std::min({V[0], V[1], V[2]}))) - 1;
  const int y1 = int(std::trunc(std::max({V[0], V[1], V[2]}))) + 1;
  auto wrap = [W](int i) {
    while (i < 0) i += W;
    while (i >= W) i -= W;
    return i;
  };
  std::vector<Visit> out;
  // Zero area or an empty box yields no visits.
  if (det == 0 || x0 > x1 || y0 > y1) return out;
  // Rows outer, columns inner: this is the order the real walk must follow.
  for (int v = y0; v <= y1; ++v)
    for (int u = x0; u <= x1; ++u) {
      const double du = u - U[0], dv = v - V[0];
      const double s = (du * e2v - dv * e2u) / det;
      const double w = (dv * e1u - du * e1v) / det;
      // The test is inclusive, so texels on an edge belong to the face.
      if (s >= 0 && w >= 0 && s + w <= 1) out.push_back({wrap(u), wrap(v), s, w});
    }
  return out;
}

TEST_F(TexelWalkTest, SameVisitsAsThePlainWalk) {
  RandomGenerator rng(19);
  for (int W : {9, 16, 31}) {
    TxWidth = W;
    for (int round = 0; round < 200; ++round) {
      auto c = [&] { return rng.Next() * 3 - 1; };
      const T3Dbl2D t = {{{c(), c()}, {c(), c()}, {c(), c()}}};
      TUVProf prof;
      // Odd rounds use a random scale and offset; even rounds use the default profile.
      if (round % 2) prof = {0.1 + rng.Next() * 3, 0.1 + rng.Next() * 3, rng.Next() * 2 - 1, rng.Next() * 2 - 1};
      const std::vector<Visit> a = Walk(t, prof), b = PlainWalk(t, prof);
      ASSERT_EQ(a.size(), b.size()) << W << " " << round;
      for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].tu, b[i].tu);
        ASSERT_EQ(a[i].tv, b[i].tv);
        // Exact double equality: the walk's weights must come out bit for bit like these formulas.
        ASSERT_EQ(a[i].s, b[i].s);
        ASSERT_EQ(a[i].t, b[i].t);
      }
    }
  }
}

// Two faces sharing the edge u = v: texels on it pass both inside tests; the later face runs last.
TEST_F(TexelWalkTest, SharedEdgeTexelsAreVisitedByBothFacesInOrder) {
  TxWidth = 9;
  // In texel space face 0 is (0,0), (8,0), (8,8) and face 1 is (0,0), (8,8), (0,8); the diagonal
  // texels have s + w = 1 or w = 0 in both faces.
  const T3Dbl2D faces[] = {{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 1}, {0, 1}}}};
  std::map<std::pair<int, int>, std::vector<int>> writers;
  for (int k = 0; k < 2; ++k)
    TxWalkFace(faces[k], TUVProf{}, [&](int tu, int tv, double, double) { writers[{tu, tv}].push_back(k); });
  for (int i = 0; i < 9; ++i) EXPECT_EQ((writers[{i, i}]), (std::vector<int>{0, 1})) << i;
  // (5, 2) lies below the diagonal, so it belongs to face 0 only; (2, 5) belongs to face 1 only.
  EXPECT_EQ((writers[{5, 2}]), (std::vector<int>{0}));
  EXPECT_EQ((writers[{2, 5}]), (std::vector<int>{1}));
}

}  // namespace
