// Sumi drawing: the edge map's lines, the distance sweeps and the layer the stage writes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "bake/shade_support.h"
#include "bake/sumi_draw.h"
#include "bake/texel_walk.h"
#include "platform/random.h"

namespace {

class SumiDrawTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    TxWidth = 16;
  }
};

// A face whose corners lie at the given texel positions (W1 per unit), all in region r.
TObjFace TexelFace(TDbl2D a, TDbl2D b, TDbl2D c) {
  const double W1 = TxWidth - 1;
  return MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {a[0] / W1, a[1] / W1}, {b[0] / W1, b[1] / W1},
                  {c[0] / W1, c[1] / W1});
}

std::set<std::pair<int, int>> ZeroCells(const TTxShadowMap& Map) {
  std::set<std::pair<int, int>> out;
  for (int x = 0; x < int(Map.size()); ++x)
    for (int y = 0; y < int(Map[x].size()); ++y)
      if (Map[x][y] == 0.0) out.insert({x, y});
      else EXPECT_EQ(Map[x][y], ShadowMapEmpty);
  return out;
}

// Edge map of one face with only the edges whose flag is set drawn.
TTxShadowMap EdgeMapOf(const TObjFace& f, std::array<float, 3> e) {
  TOBJState st;
  st.f = {f};
  st.c = 1;
  TSumi s = {{TSumiFace{0, e}}};
  TTxShadowMap map;
  TxShadowMapCreate(map);
  SumiEdgeDraw(0, st, s, map);
  return map;
}

TEST_F(SumiDrawTest, BresenhamLineIncludesBothEnds) {
  using P = std::set<std::pair<int, int>>;
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({0, 0}, {5, 2}, {0, 5}), {1, 0, 0})),
            (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  // Steep and backwards: the roles of x and y swap.
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({2, 5}, {1, 0}, {9, 9}), {1, 0, 0})),
            (P{{2, 5}, {2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}));
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({3, 3}, {3, 3}, {9, 9}), {-0.7f, 0, 0})), (P{{3, 3}}));
  // Weight 0 draws nothing; every weighted edge of the face is drawn.
  EXPECT_TRUE(ZeroCells(EdgeMapOf(TexelFace({0, 0}, {5, 2}, {0, 5}), {0, 0, 0})).empty());
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({0, 0}, {3, 0}, {0, 3}), {1, 1, 1})).size(), 9u);
}

TEST_F(SumiDrawTest, LinesOutsideTheMapWrapOrAreDropped) {
  using P = std::set<std::pair<int, int>>;
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({-3, 0}, {3, 0}, {0, 9}), {1, 0, 0})),
            (P{{13, 0}, {14, 0}, {15, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(ZeroCells(EdgeMapOf(TexelFace({14, 17}, {17, 17}, {0, 9}), {1, 0, 0})),
            (P{{14, 1}, {15, 1}, {0, 1}, {1, 1}}));
  const double nan = std::nan("");
  for (TDbl2D bad : {TDbl2D{nan, 0}, TDbl2D{0, INFINITY}, TDbl2D{1e12, 0}, TDbl2D{0, -1e300}})
    EXPECT_TRUE(ZeroCells(EdgeMapOf(TexelFace(bad, {3, 3}, {0, 9}), {1, 0, 1})).empty());
}

// The distance sweeps as plainly stated: sweep after sweep over every texel of the region's faces.
void ReferenceFaceDraw(int g, int R, const TOBJState& st, TTxShadowMap& Map, const TSumi& Sumi) {
  const int half = TxWidth / 2;
  for (int r = 0; r < R; ++r) {
    int D = half + 1;
    for (int d = 0; d <= half; ++d) {
      bool changed = false;
      for (int k = 0; k < st.c; ++k) {
        if (Sumi[g][k].g != r) continue;
        TxWalkFace(st.f[k].t, st.UVProf, [&](int tu, int tv, double, double) {
          if (Map[tu][tv] != ShadowMapEmpty) return;
          bool near = false;
          for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
              if ((i || j) && Map[TxWidthI(tu + i)][TxWidthI(tv + j)] == d) near = true;
          if (near) {
            Map[tu][tv] = d + 1;
            changed = true;
          }
        });
      }
      if (!changed) {
        D = d;
        break;
      }
    }
    if (D > 0)
      for (int k = 0; k < st.c; ++k)
        if (Sumi[g][k].g == r)
          TxWalkFace(st.f[k].t, st.UVProf, [&](int tu, int tv, double, double) {
            if (Map[tu][tv] > 0.5) Map[tu][tv] /= 2 * D;
          });
  }
}

void ExpectFaceDrawLikeReference(const TOBJState& st, const TSumi& s, int R) {
  TTxShadowMap a, b;
  TxShadowMapCreate(a);
  SumiEdgeDraw(0, st, s, a);
  b = a;
  SumiFaceDraw(0, R, st, a, s);
  ReferenceFaceDraw(0, R, st, b, s);
  for (int x = 0; x < TxWidth; ++x)
    for (int y = 0; y < TxWidth; ++y) ASSERT_EQ(a[x][y], b[x][y]) << x << " " << y;
}

TEST_F(SumiDrawTest, DistancesMatchThePlainSweeps) {
  RandomGenerator rng(3);
  for (int W : {16, 32, 33}) {
    TxWidth = W;
    for (int round = 0; round < 15; ++round) {
      TOBJState st;
      TSumi s(1);
      const int R = 1 + int(rng.Next() * 4);
      const int n = 1 + int(rng.Next() * 12);
      for (int k = 0; k < n; ++k) {
        auto p = [&] { return TDbl2D{rng.Next() * 1.4 - 0.2, rng.Next() * 1.4 - 0.2}; };
        TObjFace f = MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, p(), p(), p());
        st.f.push_back(f);
        TSumiFace sf;
        sf.g = int(rng.Next() * R);
        for (float& w : sf.e) w = rng.Next() < 0.3 ? 1.0f : 0.0f;
        s[0].push_back(sf);
      }
      st.c = n;
      if (round % 3 == 0) st.UVProf = {1.3, 0.8, 0.1, -0.2};
      ExpectFaceDrawLikeReference(st, s, R);
    }
  }
}

TEST_F(SumiDrawTest, DistanceStopsAfterHalfTheWidth) {
  // A snake of rows 0, 2 and 4 joined at alternating ends, seeded from one end: its far end lies
  // further than TxWidth div 2 + 1 steps away.
  TOBJState st;
  auto row = [&](double y) { st.f.push_back(TexelFace({0, y}, {14, y}, {0, y + 0.4})); };
  auto dot = [&](double x, double y) { st.f.push_back(TexelFace({x, y}, {x + 0.4, y}, {x, y + 0.4})); };
  row(0), dot(14, 1), row(2), dot(0, 3), row(4);
  st.f.push_back(TexelFace({14, 5}, {14.4, 5}, {14, 5.4}));  // the seed's face, region 1
  st.c = int(st.f.size());
  TSumi s(1, std::vector<TSumiFace>(st.f.size()));
  s[0].back().e = {1, 0, 0};  // draws the single cell (14, 5)
  s[0].back().g = 1;
  ExpectFaceDrawLikeReference(st, s, 2);
  TTxShadowMap m;
  TxShadowMapCreate(m);
  SumiEdgeDraw(0, st, s, m);
  SumiFaceDraw(0, 2, st, m, s);
  // (x, 4) lies 14 - x steps from the seed; the last sweep (8) sets 9, so D = 9.
  EXPECT_EQ(m[14][4], 1.0 / 18);
  EXPECT_EQ(m[5][4], 9.0 / 18);
  EXPECT_EQ(m[4][4], ShadowMapEmpty);
  EXPECT_EQ(m[0][0], ShadowMapEmpty);
}

class SumiStageTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    TxWidth = 64;
    SumiLine = 3;
    SumiStrength = 1;
  }
  TestContext tc;
};

TEST_F(SumiStageTest, SingleTriangleBordersAreOpaqueWhite) {
  const TOBJStates m = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9})}});
  for (float area : {0.5f, 0.0f}) {
    SumiArea = area;
    TxCreate(1);
    TxDrawShadowSumi(m, tc.ctx);
    EXPECT_TRUE(Textures[0]->Tx[6].b);
    const BitmapData d = Textures[0]->Tx[6].bmp.Map();
    EXPECT_EQ(d.GetPixel(32, 6), 0xFFFFFFFFu);   // on the border v = 0.1 (row 6.3)
    EXPECT_EQ(d.GetPixel(60, 60), 0x00FFFFFFu);  // outside the coverage
    // Inside: darker towards the lines, neutral far from them; no shade at all with SumiArea 0.
    const TAlphaColor inner = d.GetPixel(12, 12), near = d.GetPixel(9, 12);
    if (area == 0) {
      EXPECT_EQ(inner, 0x00FFFFFFu);
      EXPECT_EQ(near, 0x00FFFFFFu);
    } else {
      EXPECT_EQ(ColorR(near), 0);
      EXPECT_GT(ColorA(near), ColorA(inner));
    }
  }
  EXPECT_FLOAT_EQ(tc.status, 200);
}

TEST_F(SumiStageTest, CubeCreasesAreStrokedDark) {
  const TOBJStates m = MakeCube();
  struct Case {
    float strength, black;
    TAlphaColor onCrease;
  } cases[] = {
      {1, 0.8f, 0xCD000000},  // grey Round(127 - 0.8 * 127) = 25, alpha Round(102 / 127 * 255)
      {1, 1, 0xFF000000},     // grey Round(127 - 127) = 0 whatever the weight
      {0, 0.8f, 0x00FFFFFF},  // no shade and neutral dark lines
  };
  for (const Case& c : cases) {
    SumiStrength = c.strength;
    SumiBlack = c.black;
    TxCreate(1);
    tc.status = 0;
    TxDrawShadowSumi(m, tc.ctx);
    const Bitmap& b = Textures[0]->Tx[6].bmp;
    // Side 0 spans u 0.02 .. 0.313, v 0.02 .. 0.48: its lower border runs along row 1.26.
    EXPECT_EQ(b.Map().GetPixel(10, 1), c.onCrease);
    if (c.strength == 0) {
      for (TAlphaColor p : Pixels(b)) ASSERT_TRUE(ColorR(p) == 255 || ColorA(p) == 0) << std::hex << p;
    }
    EXPECT_FLOAT_EQ(tc.status, 100);
  }
}

TEST_F(SumiStageTest, StopInCoverageLeavesGreyImageWithLines) {
  TOBJStates m = MakeCube();
  m.CS.push_back(m.CS[0]);
  m.Count = 2;
  TxCreate(2);
  Textures[1]->Tx[6].bmp.Clear(0x80402010);
  tc.stop = true;
  TxDrawShadowSumi(m, tc.ctx);
  EXPECT_TRUE(Textures[0]->Tx[6].b);
  bool dark = false;
  for (TAlphaColor p : Pixels(Textures[0]->Tx[6].bmp)) {
    ASSERT_EQ(ColorA(p), 255);
    ASSERT_TRUE(ColorR(p) == ColorG(p) && ColorG(p) == ColorB(p));
    dark = dark || ColorR(p) < 60;
  }
  EXPECT_TRUE(dark);  // the crease lines
  EXPECT_FALSE(Textures[1]->Tx[6].b);
  EXPECT_TRUE(AllPixels(Textures[1]->Tx[6].bmp, 0x80402010));
  EXPECT_FLOAT_EQ(tc.status, 0);
}

TEST_F(SumiStageTest, HostileTextureCoordinatesAreSurvived) {
  const double nan = std::nan("");
  const TOBJStates m = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0}, {1e300, 0}, {0, -1e20}),
                                   MakeFace({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 4}, {2.5, -1}, {0.5, 7})}});
  TxCreate(1);
  TxDrawShadowSumi(m, tc.ctx);
  EXPECT_FLOAT_EQ(tc.status, 100);
}

}  // namespace
