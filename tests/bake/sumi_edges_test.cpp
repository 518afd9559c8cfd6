// Sumi edge weights and smooth regions, checked on the cases that decide them and against a plain
// search over every face.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "bake/shade_support.h"
#include "bake/sumi_edges.h"
#include "platform/random.h"

namespace {

class SumiEdgesTest : public BakeCoreTest {};

struct Result {
  TSumi sumi;
  int regions;
};

Result Analyse(const TOBJStates& m) {
  Result r;
  SumiInit(m, r.sumi);
  SumiEdgeGet(m, r.sumi);
  r.regions = SumiGroupGet(m, r.sumi);
  return r;
}

// --- The plain search: every edge scans every face. ---

float ReferenceWeight(const TOBJStates& m, const TDbl3D& P0, const TDbl3D& P1, const TDbl3D& N) {
  int nA = 0, nB = 0, nS = 0;
  double minA = SumiEdge, minB = SumiEdge;
  TDbl3D Dir;
  Dbl3DSub(P1, P0, Dir);
  Dbl3DNormalize(Dir, Dir);
  for (const TOBJState& g : m.CS)
    for (const TObjFace& F : g.f) {
      if (SumiIsDegenerate(F)) continue;
      for (int a = 0; a < 3; ++a) {
        if (!Dbl3DisSame(F.v[a], P1) || !Dbl3DisSame(F.v[NextCorner[a]], P0)) continue;
        const double d = Dbl3DDot(N, F.np);
        if (d >= SumiEdge) {
          ++nS;
          continue;
        }
        TDbl3D C;
        Dbl3DCross(N, F.np, C);
        Dbl3DNormalize(C, C);
        if (Dbl3DisSame(C, Dir)) {
          ++nA;
          if (d < minA) minA = d;
        } else {
          ++nB;
          if (d < minB) minB = d;
        }
      }
    }
  auto mag = [](double v) { return SumiEdge > 0 ? std::min(1.0, 1 - (0.5 / SumiEdge) * v) : 1.0; };
  if (nA + nB + nS == 0) return 1;
  if (nB > 0) return float(-mag(minB));
  if (nA > 0) return float(mag(minA));
  return 0;
}

Result Reference(const TOBJStates& m) {
  Result r;
  SumiInit(m, r.sumi);
  std::vector<TSumiFace*> all;
  std::vector<const TObjFace*> faces;
  for (int g = 0; g < m.Count; ++g)
    for (int k = 0; k < m.CS[g].c; ++k) {
      all.push_back(&r.sumi[g][k]);
      faces.push_back(&m.CS[g].f[k]);
    }
  for (std::size_t k = 0; k < all.size(); ++k) {
    const TObjFace& F = *faces[k];
    if (SumiIsDegenerate(F)) {
      all[k]->g = -2;
      continue;
    }
    all[k]->g = -1;
    for (int i = 0; i < 3; ++i) all[k]->e[i] = ReferenceWeight(m, F.v[i], F.v[NextCorner[i]], F.np);
  }
  auto set2 = [&](int Old, int New) {
    for (TSumiFace* s : all)
      if (s->g == Old) s->g = New;
  };
  int n = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k]->g == -2) continue;
    if (all[k]->g == -1) all[k]->g = n++;
    for (int i = 0; i < 3; ++i) {
      if (all[k]->e[i] != 0) continue;
      const TDbl3D& A = faces[k]->v[i];
      const TDbl3D& B = faces[k]->v[NextCorner[i]];
      for (std::size_t q = 0; q < all.size(); ++q) {
        if (all[q]->g == -2) continue;
        for (int a = 0; a < 3; ++a)
          if (Dbl3DisSame(faces[q]->v[a], B) && Dbl3DisSame(faces[q]->v[NextCorner[a]], A)) {
            if (all[q]->g == -1)
              all[q]->g = all[k]->g;
            else
              set2(all[q]->g, all[k]->g);
          }
      }
    }
  }
  // Numbered in the order of the regions' first faces.
  std::map<int, int> number;
  for (TSumiFace* s : all) {
    auto it = number.try_emplace(s->g, int(number.size())).first;
    s->g = it->second;
  }
  r.regions = int(number.size());
  return r;
}

void ExpectSame(const Result& a, const Result& b) {
  ASSERT_EQ(a.sumi.size(), b.sumi.size());
  EXPECT_EQ(a.regions, b.regions);
  for (std::size_t g = 0; g < a.sumi.size(); ++g)
    for (std::size_t k = 0; k < a.sumi[g].size(); ++k) {
      ASSERT_EQ(a.sumi[g][k].g, b.sumi[g][k].g) << g << " " << k;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(a.sumi[g][k].e[i], b.sumi[g][k].e[i]) << g << " " << k << " " << i;
    }
}

// --- The decisive cases ---

TEST_F(SumiEdgesTest, SingleTriangleIsOneRegionOfBorders) {
  const Result r = Analyse(MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}));
  EXPECT_EQ(r.regions, 1);
  EXPECT_EQ(r.sumi[0][0].g, 0);
  EXPECT_EQ(r.sumi[0][0].e, (std::array<float, 3>{1, 1, 1}));
}

TEST_F(SumiEdgesTest, FlatSquareByWinding) {
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  // Consistent: the diagonal a-c runs c -> a in the second face.
  const Result good = Analyse(MakeModel({{MakeFace(a, b, c), MakeFace(c, d, a)}}));
  EXPECT_EQ(good.regions, 1);
  EXPECT_EQ(good.sumi[0][0].e, (std::array<float, 3>{1, 1, 0}));
  EXPECT_EQ(good.sumi[0][1].e, (std::array<float, 3>{1, 1, 0}));
  EXPECT_EQ(good.sumi[0][1].g, 0);
  // Both faces run the diagonal c -> a: an open border on both sides, two regions.
  const Result bad = Analyse(MakeModel({{MakeFace(a, b, c), MakeFace(c, a, d)}}));
  EXPECT_EQ(bad.regions, 2);
  EXPECT_EQ(bad.sumi[0][0].e, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(bad.sumi[0][1].e, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(bad.sumi[0][1].g, 1);
}

TEST_F(SumiEdgesTest, ClosedCubeHasSixRegionsAndEqualCreases) {
  for (bool outward : {true, false}) {
    const TOBJStates m = MakeCube(outward);
    const Result r = Analyse(m);
    EXPECT_EQ(r.regions, 6);
    int smooth = 0;
    for (int k = 0; k < 12; ++k) {
      EXPECT_EQ(r.sumi[0][k].g, k / 2);
      for (float w : r.sumi[0][k].e) {
        if (w == 0)
          ++smooth;
        else
          EXPECT_EQ(w, outward ? -1.0f : 1.0f);
      }
    }
    EXPECT_EQ(smooth, 12);  // each of the six diagonals seen from both sides
  }
}

// Two triangles sharing the edge (0,0,0)-(1,0,0) with the given face normals set directly.
TOBJStates Hinge(const TDbl3D& n0, const TDbl3D& n1) {
  TOBJStates m = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), MakeFace({1, 0, 0}, {0, 0, 0}, {0, -1, 0.5})}});
  m.CS[0].f[0].np = n0;
  m.CS[0].f[1].np = n1;
  return m;
}

TEST_F(SumiEdgesTest, FoldAtTheThreshold) {
  // cos = 0.75 exactly: smooth.
  const Result at = Analyse(Hinge({0, 0, 1}, {0, std::sqrt(1 - 0.5625), 0.75}));
  EXPECT_EQ(at.sumi[0][0].e[0], 0);
  EXPECT_EQ(at.regions, 1);
  // Just below: magnitude just above 0.5.
  const double d = 0.749;
  const Result below = Analyse(Hinge({0, 0, 1}, {0, std::sqrt(1 - d * d), d}));
  EXPECT_EQ(std::fabs(below.sumi[0][0].e[0]), float(1 - (0.5 / 0.75) * d));
  EXPECT_GT(std::fabs(below.sumi[0][0].e[0]), 0.5f);
  EXPECT_EQ(below.regions, 2);
  // SumiEdge 0: a right angle is smooth, anything sharper a full crease.
  SumiEdge = 0;
  EXPECT_EQ(Analyse(Hinge({0, 0, 1}, {0, 1, 0})).sumi[0][0].e[0], 0);
  EXPECT_EQ(std::fabs(Analyse(Hinge({0, 0, 1}, {0, 0.6, -0.8})).sumi[0][0].e[0]), 1.0f);
  EXPECT_EQ(std::fabs(Analyse(Hinge({0, 0, 1}, {0, 0.99, -0.01})).sumi[0][0].e[0]), 1.0f);
}

TEST_F(SumiEdgesTest, FoldDirectionGivesTheSign) {
  // Edge 0 of face 0 runs along +x; N x N2 = +x folds towards the normals' side.
  EXPECT_EQ(Analyse(Hinge({0, 0, 1}, {0, -1, 0})).sumi[0][0].e[0], 1.0f);
  EXPECT_EQ(Analyse(Hinge({0, 0, 1}, {0, 1, 0})).sumi[0][0].e[0], -1.0f);
  // Folded fully back: the cross product is zero.
  EXPECT_EQ(Analyse(Hinge({0, 0, 1}, {0, 0, -1})).sumi[0][0].e[0], -1.0f);
}

TEST_F(SumiEdgesTest, FullyFoldedNeighbourOnEveryEdge) {
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  const Result r = Analyse(MakeModel({{MakeFace(a, b, c), MakeFace(b, a, c)}}));
  // The same triangle wound the other way: every edge has it as a neighbour with N2 = -N.
  EXPECT_EQ(r.sumi[0][0].e, (std::array<float, 3>{-1, -1, -1}));
  EXPECT_EQ(r.sumi[0][1].e, (std::array<float, 3>{-1, -1, -1}));
  EXPECT_EQ(r.regions, 2);
}

TEST_F(SumiEdgesTest, ThreeFaceEdgeTakesTheNegativeFold) {
  TOBJStates m = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), MakeFace({1, 0, 0}, {0, 0, 0}, {0, -1, 0.5}),
                             MakeFace({1, 0, 0}, {0, 0, 0}, {0, -1, -0.5})}});
  m.CS[0].f[0].np = {0, 0, 1};
  m.CS[0].f[1].np = {0, -1, 0};              // towards: +0.something
  m.CS[0].f[2].np = {0, std::sqrt(0.5), std::sqrt(0.5) - 0.2};  // away
  TDbl3D n2 = m.CS[0].f[2].np;
  Dbl3DNormalize(n2, n2);
  m.CS[0].f[2].np = n2;
  const Result r = Analyse(m);
  EXPECT_EQ(r.sumi[0][0].e[0], float(-std::min(1.0, 1 - (0.5 / 0.75) * n2[2])));
  EXPECT_LT(r.sumi[0][0].e[0], -0.5f);
}

TEST_F(SumiEdgesTest, DegenerateFacesFormOneRegionOfTheirOwn) {
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  const TOBJStates m = MakeModel({{MakeFace(a, a, c), MakeFace(a, b, c)}, {MakeFace(c, d, a), MakeFace(c, {1, 1, 5e-6}, d)}});
  TSumi s;
  SumiInit(m, s);
  SumiEdgeGet(m, s);
  EXPECT_EQ(s[0][0].g, -2);
  EXPECT_EQ(s[1][1].g, -2);
  EXPECT_EQ(s[0][0].e, (std::array<float, 3>{0, 0, 0}));
  // The degenerate faces' edges are nobody's neighbours: the square's diagonal is still smooth.
  EXPECT_EQ(s[0][1].e[2], 0);
  const int R = SumiGroupGet(m, s);
  EXPECT_EQ(R, 2);
  EXPECT_EQ(s[0][0].g, 0);  // numbered by the first degenerate face
  EXPECT_EQ(s[0][1].g, 1);
  EXPECT_EQ(s[1][0].g, 1);
  EXPECT_EQ(s[1][1].g, 0);
}

TEST_F(SumiEdgesTest, RegionsAreNumberedWithoutGaps) {
  // One triangle and two degenerate faces after it: two regions, 0 and 1.
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  const Result r = Analyse(MakeModel({{MakeFace(a, b, c), MakeFace(a, a, b), MakeFace(b, b, c)}}));
  EXPECT_EQ(r.regions, 2);
  EXPECT_EQ(r.sumi[0][0].g, 0);
  EXPECT_EQ(r.sumi[0][1].g, 1);
  EXPECT_EQ(r.sumi[0][2].g, 1);
}

TEST_F(SumiEdgesTest, EdgesAndRegionsConnectAcrossGroups) {
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  const Result r = Analyse(MakeModel({{MakeFace(a, b, c)}, {MakeFace(c, d, a)}}));
  EXPECT_EQ(r.regions, 1);
  EXPECT_EQ(r.sumi[1][0].g, 0);
  EXPECT_EQ(r.sumi[0][0].e[2], 0);
}

TEST_F(SumiEdgesTest, NonFiniteCornersMatchNothing) {
  const double nan = std::nan("");
  const TDbl3D a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, x{nan, 0, 0}, y{1e308, -1e308, 0}, z{1e300, 1e300, 1e300};
  const TOBJStates m = MakeModel({{MakeFace(a, b, x), MakeFace(x, b, a), MakeFace(y, z, a), MakeFace(z, y, a), MakeFace(a, b, c)}});
  ExpectSame(Analyse(m), Reference(m));
}

// --- Identity with the plain search ---

// Corners drawn from a few base points, each moved by up to twice the tolerance on some axes, so
// that "the same" is not transitive and many corners lie near each other.
TOBJStates RandomModel(RandomGenerator& rng, int faces, int groups, double spread, const std::vector<double>& offsets) {
  std::vector<TDbl3D> base;
  for (int i = 0; i < faces / 4 + 3; ++i) base.push_back({std::floor(rng.Next() * spread) * 1e-4,
                                                           std::floor(rng.Next() * spread) * 1e-4,
                                                           std::floor(rng.Next() * 3) * 1e-4});
  auto corner = [&] {
    TDbl3D p = base[std::size_t(rng.Next() * base.size())];
    for (double& v : p)
      if (rng.Next() < 0.5) v += offsets[std::size_t(rng.Next() * offsets.size())];
    return p;
  };
  std::vector<std::vector<TObjFace>> g(groups);
  for (int k = 0; k < faces; ++k) {
    std::vector<TObjFace>& row = g[std::size_t(rng.Next() * groups)];
    // Often the reverse of an earlier face's edge, so neighbours are common.
    if (!row.empty() && rng.Next() < 0.6) {
      const TObjFace& o = row[std::size_t(rng.Next() * row.size())];
      const int a = int(rng.Next() * 3);
      row.push_back(MakeFace(o.v[NextCorner[a]], o.v[a], corner()));
    } else {
      row.push_back(MakeFace(corner(), corner(), corner()));
    }
  }
  return MakeModel(g);
}

TEST_F(SumiEdgesTest, SameAsPlainSearchOnRandomModels) {
  RandomGenerator rng(7);
  const std::vector<double> offsets = {0, 1e-5, -1e-5, 5e-6, -5e-6, 1.0000001e-5, -2e-5, 9.99e-6};
  for (int round = 0; round < 20; ++round) {
    SumiEdge = float(rng.Next());
    const TOBJStates m = RandomModel(rng, 300, 3, 6, offsets);
    ExpectSame(Analyse(m), Reference(m));
  }
}

TEST_F(SumiEdgesTest, SameAsPlainSearchOnCellBorders) {
  // Base points sit on the index's cell borders (multiples of 1e-4), their copies 1e-5 and a hair
  // more or less to either side.
  RandomGenerator rng(11);
  const std::vector<double> offsets = {1e-5, -1e-5, std::nextafter(1e-5, 1.0), std::nextafter(-1e-5, 0.0),
                                       2e-5, -2e-5, 3e-5, -3e-5, 1e-4, -1e-4};
  for (int round = 0; round < 10; ++round) {
    const TOBJStates m = RandomModel(rng, 400, 2, 3, offsets);
    ExpectSame(Analyse(m), Reference(m));
  }
  // Far from the origin the cells are wide in units of the coordinates' precision.
  TOBJStates big = RandomModel(rng, 200, 1, 4, offsets);
  for (TObjFace& f : big.CS[0].f)
    for (TDbl3D& v : f.v) v[0] += 6.8e10;
  CSFNSet0(big);
  ExpectSame(Analyse(big), Reference(big));
}

TEST_F(SumiEdgesTest, SameAsPlainSearchOnTheSphereAndCube) {
  for (const TOBJStates& m : {MakeSphere(2), MakeCube()}) ExpectSame(Analyse(m), Reference(m));
}

}  // namespace
