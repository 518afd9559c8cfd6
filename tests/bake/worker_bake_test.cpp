// Whole bakes on their worker threads: stage order, progress maxima, stops and results.
#include <gtest/gtest.h>

#include <cmath>

#include "bake/ambient_occlusion.h"
#include "bake/bake_memory.h"
#include "bake/depth_map.h"
#include "bake/shade_compositing.h"
#include "bake/shade_support.h"
#include "bake/shade_worker.h"
#include "bake/sources.h"
#include "bake/sumi_draw.h"
#include "platform/random.h"
#include "support/memory_limit.h"

namespace {

class WorkerBakeTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    TxWidth = 32;
  }
};

const TDbl3D kLight{0, 0, -1}, kEye{0.2, -0.3, -1};

// After a stopped bake: every shadow layer as it was before it (cleared to 0x80402010, not in use).
void ExpectShadowLayersUntouched(int groups) {
  for (int g = 0; g < groups; ++g) {
    SCOPED_TRACE(g);
    EXPECT_FALSE(Textures[g]->Tx[6].b);
    EXPECT_TRUE(AllPixels(Textures[g]->Tx[6].bmp, 0x80402010));
  }
}

TEST_F(WorkerBakeTest, ProgressMaxima) {
  struct Case {
    int selfShadow, aoValue, groups, max, shadingType = 0;
  } cases[] = {{0, 0, 3, 300},   {100, 0, 3, 600},      {0, 25, 2, 600},      {100, 50, 3, 900},
               {100, 50, 0, 0},  {100, 50, 3, 300, 3},  {0, 0, 2, 200, 3}};  // Sumi: no map stage
  for (const Case& c : cases) {
    SelfShadow = c.selfShadow, AOValue = c.aoValue, ShadingType = c.shadingType;
    EXPECT_EQ(ShadowBakeMaxStatus(c.groups), c.max);
  }
  BakeType = 1;
  EXPECT_EQ(TextureBakeMaxStatus(1), 100);
  BakeType = 0;
  EXPECT_EQ(TextureBakeMaxStatus(3), 600);
}

TEST_F(WorkerBakeTest, XRayBakeOfOneGroupEndsAtItsMaximum) {
  BakeType = 1;
  TOBJStates m = MakeCube();
  TxCreate(1);
  TVELUNEAeraWorker w(&m, 64);
  EXPECT_EQ(w.MaxStatus, 100);
  RunWorker(w);
  EXPECT_EQ(w.Status(), 100);
  EXPECT_TRUE(Textures[0]->Tx[VeDir].b);
  TextureBakeRun(m, 64);  // the synchronous entry runs the same bake
}

TEST_F(WorkerBakeTest, ShadeStagesReachTheirShareOfTheMaximum) {
  // SelfShadow 100 and AOValue 50 on three groups: 300 after the depth map, 600 after ambient
  // occlusion, 900 after shading.
  SelfShadow = 100, AOValue = 50, AOParticle = 1;
  const TOBJStates m = MakeSphere(3);
  TxCreate(3);
  TestContext tc;
  TDbl3D L = kLight;
  double A, B;
  CSToDepthNormals(m, L);
  DecToRad(L, A, B);
  const int dp = 32, DW = 48;
  TxCSToDepthMap(m, dp, A, B, DW, &tc.ctx);
  EXPECT_FLOAT_EQ(tc.status, 300);
  TTxShadowMaps S, O;
  TxShadowMapsCreate(S, 3);
  TxShadowMapsCreate(O, 3);
  TxShadowMapsInit(S, ShadowMapEmpty);
  TxShadowMapsInit(O, ShadowMapEmpty);
  TxDepthMapToSelfShadow(m, dp, DW, A, B, S);
  EXPECT_FLOAT_EQ(tc.status, 300);
  CSToAmbientOcclusions(m, dp, A, B, DW, O, tc.ctx);
  EXPECT_FLOAT_EQ(tc.status, 600);
  TxDrawShadowPhong(L, kEye, m, NormalPhong, PSBlinnPhong, S, O, tc.ctx);
  EXPECT_FLOAT_EQ(tc.status, 900);

  TOBJStates w = m;
  ShadowBakeRun(w, kLight, kEye, dp);
  TTxCSShadeWorker worker(&w, {0, 0, -2}, {0, 3, 0}, dp);
  EXPECT_EQ(worker.MaxStatus, 900);
  std::vector<float> seen;
  RunWorker(worker, [&](TWorkerThread& t) { seen.push_back(t.Status()); }, 1);
  EXPECT_EQ(worker.Status(), 900);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_EQ(worker.Light, (TDbl3D{0, 0, -1}));  // kept normalised
  EXPECT_EQ(worker.Eye, (TDbl3D{0, 1, 0}));
  EXPECT_TRUE(DepthMap.empty());
}

TEST_F(WorkerBakeTest, NoDepthMapWithoutShadowAndOcclusion) {
  SelfShadow = 0, AOValue = 0;
  TOBJStates m = MakeSphere(2);
  TxCreate(2);
  TTxCSShadeWorker w(&m, kLight, kEye, 1 << 30);  // a depth map of this width could not be had
  EXPECT_EQ(w.MaxStatus, 200);
  RunWorker(w);
  EXPECT_EQ(w.Status(), 200);
}

TEST_F(WorkerBakeTest, StopBeforeStartRunsNoStage) {
  SelfShadow = 100, AOValue = 50;
  for (int shading : {2, 3}) {
    ShadingType = shading;
    TOBJStates m = MakeSphere(3);
    TxCreate(3);
    for (int g = 0; g < 3; ++g) Textures[g]->Tx[6].bmp.Clear(0x80402010);
    TTxCSShadeWorker w(&m, kLight, kEye, 32);
    w.Terminate();
    EXPECT_FALSE(RunWorker(w));
    EXPECT_EQ(w.Status(), 0);
    ExpectShadowLayersUntouched(3);
    EXPECT_TRUE(DepthMap.empty());
  }
}

TEST_F(WorkerBakeTest, StopWhileShadingLeavesTheLayersAsTheyWere) {
  SelfShadow = 0, AOValue = 0;
  TxWidth = 128;
  TOBJStates m = MakeSphere(4);
  TxCreate(4);
  for (int g = 0; g < 4; ++g) Textures[g]->Tx[6].bmp.Clear(0x80402010);
  TTxCSShadeWorker w(&m, kLight, kEye, 32);
  EXPECT_FALSE(RunWorker(w, [](TWorkerThread& t) {
    if (t.Status() >= 100) t.Terminate();
  }, 1));
  ExpectShadowLayersUntouched(4);
}

TEST_F(WorkerBakeTest, StopInEachStageLeavesTheLayersAsTheyWere) {
  // Depth map 0..300, ambient occlusion 300..600, shading 600..900. Wherever the stop is seen,
  // also after the end of the last stage (a loaded machine may poll only then), the bake did not
  // run to its end: every layer is put back.
  SelfShadow = 100, AOValue = 50, AOParticle = 4;
  TxWidth = 64;
  for (float at : {0.0f, 350.0f, 650.0f}) {
    SCOPED_TRACE(at);
    TOBJStates m = MakeSphere(3);
    TxCreate(3);
    for (int g = 0; g < 3; ++g) Textures[g]->Tx[6].bmp.Clear(0x80402010);
    TTxCSShadeWorker w(&m, kLight, kEye, 48);
    EXPECT_FALSE(RunWorker(w, [&](TWorkerThread& t) {
      if (t.Status() >= at) t.Terminate();
    }, 1));
    ExpectShadowLayersUntouched(3);
    EXPECT_TRUE(DepthMap.empty());
  }
}

TEST_F(WorkerBakeTest, FailureEndsTheWorkerAndFreesTheDepthMap) {
  SelfShadow = 100;
  TOBJStates m = MakeSphere(2);
  TxCreate(1);  // too few textures: the writing stage refuses
  TTxCSShadeWorker w(&m, kLight, kEye, 32);
  EXPECT_THROW(RunWorker(w), std::invalid_argument);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_TRUE(DepthMap.empty());
}

// A map of doubles per group is twice a layer: a bake makes only the maps whose factor it weighs.
// With room for its copy of the shadow layers, the writing stage's two maps, a megabyte for its
// walks and, where cast shadows or ambient occlusion are on, their maps and the depth map, it runs,
// and writes what a bake with room for every map writes.
TEST_F(WorkerBakeTest, OnlyTheMapsTheSettingsUseAreMade) {
  constexpr int kGroups = 4, kDepthMapWidth = 32;
  TxWidth = 256;
  AOParticle = 2;
  const std::size_t layer = 256 * 256 * 4, map = 256 * 256 * 8, slack = 1 << 20;
  const std::size_t depthMap = std::size_t(DepthMapBytes(int(ShadeDepthMapWidth(kDepthMapWidth))));
  struct Case {
    int selfShadow, aoValue;
    std::size_t room;
  } const cases[] = {
      {0, 0, kGroups * layer + 2 * map + slack},
      {100, 0, kGroups * (layer + map) + 2 * map + depthMap + slack},
      {0, 50, kGroups * (layer + map) + 2 * map + depthMap + slack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Shadow " << c.selfShadow << ", AO Rate " << c.aoValue);
    SelfShadow = c.selfShadow, AOValue = c.aoValue;
    TOBJStates m = MakeSphere(kGroups);
    TxCreate(kGroups);
    RandomSeed(5);
    ShadowBakeRun(m, kLight, kEye, kDepthMapWidth);
    std::vector<Bitmap> roomy;
    for (int g = 0; g < kGroups; ++g) roomy.push_back(Textures[g]->Tx[6].bmp);
    TxCreate(kGroups);
    RandomSeed(5);
    {
      const MemoryLimit limit(c.room);
      EXPECT_NO_THROW(ShadowBakeRun(m, kLight, kEye, kDepthMapWidth));
    }
    for (int g = 0; g < kGroups; ++g) EXPECT_TRUE(Textures[g]->Tx[6].bmp == roomy[g]) << "group " << g;
  }
}

// The Sumi style draws from the model alone: with cast shadows and ambient occlusion on, a Sumi
// bake makes no map and no depth map (it runs with room for its copy of the shadow layers and its
// two maps only) and writes what its stage draws. It still makes the ambient stage's draw, so the
// bake after it is the one that follows a single draw.
TEST_F(WorkerBakeTest, ASumiBakeMakesNoMapsAndTheNextBakeDrawsAsBefore) {
  constexpr int kGroups = 3;
  TxWidth = 512;
  SelfShadow = 100, AOValue = 50, AOParticle = 1;
  ShadingType = 3;
  SumiLine = 3, SumiStrength = 1;
  const TOBJStates m = MakeSphere(kGroups);
  TxCreate(kGroups);
  TestContext tc;
  TxDrawShadowSumi(m, tc.ctx);
  std::vector<Bitmap> drawn;
  for (int g = 0; g < kGroups; ++g) drawn.push_back(Textures[g]->Tx[6].bmp);

  TOBJStates w = m;
  TxCreate(kGroups);
  RandomSeed(5);
  {
    // A megabyte for its walks: less than the maps of one kind (a map per group, 6 MB).
    const std::size_t layer = 512 * 512 * 4, map = 512 * 512 * 8, slack = 1 << 20;
    const MemoryLimit limit(kGroups * layer + 2 * map + slack);
    EXPECT_NO_THROW(ShadowBakeRun(w, kLight, kEye, 64));
  }
  for (int g = 0; g < kGroups; ++g) EXPECT_TRUE(Textures[g]->Tx[6].bmp == drawn[g]) << "group " << g;
  ShadingType = 0;
  ShadowBakeRun(w, kLight, kEye, 64);
  std::vector<Bitmap> after;
  for (int g = 0; g < kGroups; ++g) after.push_back(Textures[g]->Tx[6].bmp);

  TxCreate(kGroups);
  RandomSeed(5);
  RandomDouble();
  ShadowBakeRun(w, kLight, kEye, 64);
  for (int g = 0; g < kGroups; ++g) EXPECT_TRUE(Textures[g]->Tx[6].bmp == after[g]) << "group " << g;
}

// The texel of the centroid of the face whose normal is closest to direction D.
std::pair<int, int> TexelFacing(const TOBJStates& m, const TDbl3D& D) {
  const TObjFace* best = nullptr;
  for (const TObjFace& f : m.CS[0].f)
    if (!best || Dbl3DDot(f.np, D) > Dbl3DDot(best->np, D)) best = &f;
  const double u = (best->t[0][0] + best->t[1][0] + best->t[2][0]) / 3;
  const double v = (best->t[0][1] + best->t[1][1] + best->t[2][1]) / 3;
  return {int(std::lround(u * (TxWidth - 1))), int(std::lround(v * (TxWidth - 1)))};
}

TEST_F(WorkerBakeTest, SphereWithEveryNormalAndLightingFunction) {
  TxWidth = 64;
  SelfShadow = 100, AOValue = 25, AOParticle = 2;
  const TOBJStates base = MakeSphere();
  // Lit where Light . np > 0.
  const auto lit = TexelFacing(base, kLight);
  const auto dark = TexelFacing(base, {0, 0, 1});
  std::vector<std::vector<TAlphaColor>> results;
  for (int shading : {0, 1, 2})
    for (int lighting : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << shading << " " << lighting);
      ShadingType = shading, LightingType = lighting;
      TOBJStates m = base;
      TxCreate(1);
      float last = -1;
      ShadowBakeRun(m, kLight, kEye, 64, [&](TWorkerThread& t) { last = t.GetProgress(); });
      EXPECT_EQ(last, 1.0f);
      const Bitmap& b = Textures[0]->Tx[6].bmp;
      EXPECT_TRUE(Textures[0]->Tx[6].b);
      for (TAlphaColor p : Pixels(b)) ASSERT_TRUE(ColorR(p) == ColorG(p) && ColorG(p) == ColorB(p));
      const BitmapData d = b.Map();
      const TAlphaColor pl = d.GetPixel(lit.first, lit.second), pd = d.GetPixel(dark.first, dark.second);
      if (lighting == 3)
        EXPECT_GT(ColorR(pl), ColorR(pd));  // the highlight turns the lit side white
      else
        EXPECT_GT(ColorA(pd), ColorA(pl));  // the side away from the light is darker
      results.push_back(Pixels(b));
    }
  // The normal functions differ (flat facets against smooth normals).
  EXPECT_NE(results[0 * 4 + 1], results[2 * 4 + 1]);
  EXPECT_NE(results[0 * 4 + 1], results[1 * 4 + 1]);
}

TEST_F(WorkerBakeTest, SumiBakeOfACube) {
  TxWidth = 64;
  ShadingType = 3;
  SumiLine = 3, SumiStrength = 1;
  TOBJStates m = MakeCube();
  TxCreate(1);
  TTxCSShadeWorker w(&m, kLight, kEye, 32);
  EXPECT_EQ(w.MaxStatus, 100);  // the Sumi stage alone: it needs no depth map (SelfShadow 100)
  RunWorker(w);
  EXPECT_EQ(w.Status(), 100);
  EXPECT_EQ(Textures[0]->Tx[6].bmp.Map().GetPixel(10, 1), 0xCD000000u);
}

}  // namespace
