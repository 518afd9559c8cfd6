#include <cmath>
#include <numbers>
#include <stdexcept>

#include "bake/ambient_occlusion.h"
#include "bake/depth_map.h"
#include "core_support.h"

namespace {

using AmbientOcclusionTest = BakeCoreTest;

// An empty depth map of DW 4: cells 0..6.
void EmptyMap() { DepthMap.assign(49, TDepthCell{DepthEmpty, -1}); }

TEST_F(AmbientOcclusionTest, SampleCountIsThreeTimesAOParticle) {
  EmptyMap();
  for (int particle : {1, 25, 100}) {
    AOParticle = particle;
    RandomGenerator rng(42), reference(42);
    FCSAmbientOcclusions({3, 3, 3}, 6, 7, 4, rng);
    for (int n = 0; n < 9 * particle; ++n) reference.Next();  // three draws per sample
    EXPECT_EQ(rng.Next(), reference.Next()) << particle;
  }
}

TEST_F(AmbientOcclusionTest, FreeSurroundingsAreFullyOpen) {
  EmptyMap();
  RandomGenerator rng(7);
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 3}, 6, 7, 4, rng), 1.0);
}

// Scale 0 puts every sample on Q itself, so the bounds of the lookup show directly.
TEST_F(AmbientOcclusionTest, ColumnsAtTheEdgesNeverCountRowsDo) {
  EmptyMap();
  struct Case {
    double x, y;
    double open;
  } cases[] = {{0, 3, 0.0}, {6, 3, 0.0}, {3, 0, 1.0}, {3, 6, 1.0}, {1, 3, 1.0}, {5, 3, 1.0},
               {-1, 3, 0.0}, {3, -1, 0.0}, {3, 7, 0.0}, {7, 3, 0.0}, {0.49, 3, 0.0}, {0.5, 3, 1.0},
               {5.49, 3, 1.0}, {5.5, 3, 0.0}, {3, 6.49, 1.0}, {3, 6.5, 0.0}, {3, -0.49, 1.0}};
  RandomGenerator rng(1);
  for (const Case& c : cases) EXPECT_EQ(FCSAmbientOcclusions({c.x, c.y, 3}, 6, 7, 0, rng), c.open) << c.x << "," << c.y;
}

TEST_F(AmbientOcclusionTest, ZeroRadiusIsOpenOnlyStrictlyAboveTheStoredDepth) {
  EmptyMap();
  RandomGenerator rng(3);
  DepthMap[3 * 7 + 3] = TDepthCell{3.0, 0};
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 3.0}, 6, 7, 0, rng), 0.0);
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 3.001}, 6, 7, 0, rng), 1.0);
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 2.5}, 6, 7, 0, rng), 0.0);
}

TEST_F(AmbientOcclusionTest, CoveredPointsComeOutDarkAndSamplesStayNearTheirPoint) {
  // A wall far above everything: every counting sample is blocked.
  DepthMap.assign(49, TDepthCell{1000.0, 0});
  RandomGenerator rng(5);
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 3}, 6, 7, 4, rng), 0.0);
  // Radius AOWidth 25 -> 0.125 model units -> 0.5 cells at Scale 4: samples stay within a cell.
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y)
      if (std::abs(x - 3) > 1 || std::abs(y - 3) > 1) DepthMap[y * 7 + x] = TDepthCell{1000.0, 0};
  EXPECT_EQ(FCSAmbientOcclusions({3, 3, 3}, 6, 7, 4, rng), 1.0);
}

// The estimate as plainly stated: one sample after another, each drawn, bounded and looked up.
double PlainAmbientOcclusion(const TDbl3D& Q, int M, int N, int Scale, RandomGenerator& Rng) {
  const double count = std::round(AOParticle * 300 / 100.0);
  const double R = AOWidth * 0.5 / 100;
  double open = 0;
  for (int i = 0; i < int(count); ++i) {
    const double a = Rng.Next();
    const double c = 2 * Rng.Next() - 1;
    const double r = Rng.Next();
    const double rad = std::sqrt(1 - c * c) * r * R * Scale;
    const double px = Q[0] + std::cos(2 * std::numbers::pi * a) * rad;
    const double py = Q[1] + std::sin(2 * std::numbers::pi * a) * rad;
    const double pz = Q[2] + std::fabs(rad * c);
    const double ix = std::round(px), iy = std::round(py);
    if (!(0 < ix && ix < M && 0 <= iy && iy <= M)) continue;
    const TDepthCell cell = DepthMap[std::size_t(iy * N + ix)];
    if (pz - cell.Dp > 0) open += 1;
  }
  return open / count;
}

TEST_F(AmbientOcclusionTest, SameAsThePlainSampleBySampleEstimate) {
  // DW 8: cells 0..14, a rough random surface with holes, sampled around points near the border.
  const int M = 14, N = 15;
  RandomGenerator fill(23);
  DepthMap.resize(std::size_t(N) * N);
  for (TDepthCell& c : DepthMap) c = fill.Next() < 0.2 ? TDepthCell{DepthEmpty, -1} : TDepthCell{fill.Next() * 14, 0};
  AOWidth = 100;
  for (int particle : {1, 7, 11, 25}) {
    AOParticle = particle;
    RandomGenerator points(particle), rng(99), reference(99);
    for (int n = 0; n < 200; ++n) {
      const TDbl3D Q = {points.Next() * 16 - 1, points.Next() * 16 - 1, points.Next() * 14};
      ASSERT_EQ(FCSAmbientOcclusions(Q, M, N, 8, rng), PlainAmbientOcclusion(Q, M, N, 8, reference)) << n;
    }
  }
}

// Two groups of one face each, over an empty map: each group's map ends at 1.0 everywhere.
TEST_F(AmbientOcclusionTest, StageFillsAndBlursEachGroupWithProgress) {
  TxWidth = 16;
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0})},
                            {MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0})}});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 2);
  TxShadowMapsInit(maps, ShadowMapEmpty);
  std::atomic<bool> stop{false};
  std::atomic<float> status{100};
  BakeContext ctx(stop, status);
  CSToAmbientOcclusions(S, 4, 0, 0, 4, maps, ctx);
  EXPECT_EQ(status.load(), 300.0f);
  for (const TTxShadowMap& m : maps)
    for (const auto& col : m)
      for (double v : col) ASSERT_EQ(v, 1.0);
}

TEST_F(AmbientOcclusionTest, StopBetweenGroupsLeavesFinishedGroupsBlurredAndTheRestUntouched) {
  TxWidth = 16;
  DepthMap.assign(49, TDepthCell{DepthEmpty, -1});
  const TObjFace half = MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0});
  const TObjFace quarter = MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}, {0, 0}, {0.5, 0}, {0, 0.5});
  TOBJStates S = MakeModel({{half}, {quarter, half}, {half}});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 3);
  TxShadowMapsInit(maps, ShadowMapEmpty);
  std::atomic<float> status{0};
  // The stop arrives once group 0 is complete: it is seen before group 1's faces.
  BakeContext ctx([&status] { return status.load() >= 100; }, status);
  CSToAmbientOcclusions(S, 4, 0, 0, 4, maps, ctx);
  EXPECT_EQ(status.load(), 100.0f);
  EXPECT_EQ(maps[0][15][15], 1.0);             // blurred: the uncovered corner filled
  EXPECT_EQ(maps[1][2][2], ShadowMapEmpty);    // current group: not walked, not blurred
  EXPECT_EQ(maps[2][2][2], ShadowMapEmpty);    // later group untouched
}

TEST_F(AmbientOcclusionTest, StageRefusesAMapOfAnotherWidth) {
  TxWidth = 16;
  DepthMap.assign(48, TDepthCell{DepthEmpty, -1});
  TOBJStates S = MakeModel({{MakeFace({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0})}});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
  BakeContext ctx(stop, status);
  EXPECT_THROW(CSToAmbientOcclusions(S, 4, 0, 0, 4, maps, ctx), std::invalid_argument);
}

}  // namespace
