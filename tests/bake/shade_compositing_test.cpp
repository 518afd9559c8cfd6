// The shade compositing stage: grey and opacity of the shadow layer.
#include <gtest/gtest.h>

#include "bake/shade_compositing.h"
#include "bake/shade_support.h"

namespace {

class ShadeCompositingTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    TxWidth = 16;
  }
  // Runs the stage on model with every map cell at shadow / ao.
  void Run(const TOBJStates& model, TLightingFunc f, double shadow = 1, double ao = 1) {
    TxShadowMapsCreate(shadowMaps, model.Count);
    TxShadowMapsCreate(aoMaps, model.Count);
    TxShadowMapsInit(shadowMaps, shadow);
    TxShadowMapsInit(aoMaps, ao);
    TxDrawShadowPhong({0, 0, -1}, {0, 0, -1}, model, NormalFlat, f, shadowMaps, aoMaps, tc.ctx);
  }
  TTxShadowMaps shadowMaps, aoMaps;
  TestContext tc;
};

// Two triangles covering the whole texture, facing the light and eye (0, 0, -1): np = (0, 0, -1)
// is lit since the light travels along -z... np . L must be positive, so np is (0, 0, -1).
TOBJStates FullSquare(int groups = 1) {
  std::vector<TObjFace> f = {MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {1, 0}, {0, 1}),
                             MakeFace({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0}, {1, 1}, {0, 1})};
  return MakeModel(std::vector<std::vector<TObjFace>>(groups, f));
}

TEST_F(ShadeCompositingTest, FaceNormalOfTheFixtureFacesTheLight) {
  const TOBJStates m = FullSquare();
  EXPECT_EQ(m.CS[0].f[0].np, (TDbl3D{0, 0, -1}));
  EXPECT_EQ(m.CS[0].f[1].np, (TDbl3D{0, 0, -1}));
}

TEST_F(ShadeCompositingTest, PixelTable) {
  struct Case {
    const char* name;
    double Ka, Kd, Ks, Kp;
    TLightingFunc f;
    double shadow, ao;
    int selfShadow, aoValue;
    TAlphaColor pixel;
  } cases[] = {
      {"fully lit: transparent black", 1, 1, 0, 0, PSLanbert, 1, 1, 0, 0, 0x00000000},
      {"dark: opaque black", 0, 0, 0, 0, PSLanbert, 1, 1, 0, 0, 0xFF000000},
      // S = min(0.5, 0.8) = 0.5: Diff 0.5, d 0.5, alpha 128 (the product 0.4 would give 153).
      {"S is the minimum", 0, 1, 0, 0, PSLanbert, 0.5, 0.8, 100, 100, 0x80000000},
      // Half weights: sh = 50 * 0 / 100 + 0.5 = 0.5.
      {"weighted shadow", 0, 1, 0, 0, PSLanbert, 0, 1, 50, 0, 0x80000000},
      {"weights 0 ignore the maps", 0, 1, 0, 0, PSLanbert, 0, 0, 0, 0, 0x00000000},
      // Spec = Ks = 1 with Kp 0: sp = 1, grey 1 / (d + 1) = 0.5, alpha 1.
      {"full highlight", 0, 0, 1, 0, PSBlinnPhong, 1, 1, 0, 0, 0xFF808080},
      {"full highlight on lit area", 1, 0, 1, 0, PSBlinnPhong, 1, 1, 0, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ka = c.Ka, Kd = c.Kd, Ks = c.Ks, Kp = c.Kp;
    SelfShadow = c.selfShadow, AOValue = c.aoValue;
    const TOBJStates m = FullSquare();
    TxCreate(1);
    tc.status = 0;
    Run(m, c.f, c.shadow, c.ao);
    EXPECT_TRUE(Textures[0]->Tx[6].b);
    EXPECT_TRUE(AllPixels(Textures[0]->Tx[6].bmp, c.pixel)) << std::hex << Pixels(Textures[0]->Tx[6].bmp)[0];
    EXPECT_FLOAT_EQ(tc.status, 100);
  }
}

TEST_F(ShadeCompositingTest, UncoveredTexelsBecomeOpaqueWhite) {
  Ka = 0, Kd = 0;
  // One small face in the corner: texels more than one step from it stay empty until the blur.
  const TOBJStates m = MakeModel({{MakeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {0.2, 0}, {0, 0.2})}});
  TxCreate(1);
  Run(m, PSLanbert);
  const BitmapData d = Textures[0]->Tx[6].bmp.Map();
  EXPECT_EQ(d.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(d.GetPixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(d.GetPixel(15, 8), 0xFFFFFFFFu);
}

TEST_F(ShadeCompositingTest, GroupWithoutFacesBecomesOpaqueWhite) {
  TOBJStates m = FullSquare(2);
  m.CS[1].f.clear();
  m.CS[1].c = 0;
  TxCreate(2);
  Run(m, PSLanbert);
  EXPECT_TRUE(AllPixels(Textures[1]->Tx[6].bmp, 0xFFFFFFFF));
  EXPECT_TRUE(Textures[1]->Tx[6].b);
  // Every group adds its 100, a group without faces too: the counter ends at the maximum.
  EXPECT_FLOAT_EQ(tc.status, 200);
}

TEST_F(ShadeCompositingTest, ModelWithoutGroupsChangesNothing) {
  TOBJStates m;
  TxCreate(1);
  Textures[0]->Tx[6].bmp.Clear(0x12345678);
  Run(m, PSLanbert);
  EXPECT_TRUE(AllPixels(Textures[0]->Tx[6].bmp, 0x12345678));
  EXPECT_FALSE(Textures[0]->Tx[6].b);
  EXPECT_FLOAT_EQ(tc.status, 0);
}

TEST_F(ShadeCompositingTest, StopBeforeFirstFaceLeavesFirstLayerEmptyAndInUse) {
  const TOBJStates m = FullSquare(2);
  TxCreate(2);
  for (int g = 0; g < 2; ++g) Textures[g]->Tx[6].bmp.Clear(0xFF102030);
  tc.stop = true;
  tc.status = 50;
  Run(m, PSLanbert);
  EXPECT_TRUE(AllPixels(Textures[0]->Tx[6].bmp, 0x00FFFFFF));
  EXPECT_TRUE(Textures[0]->Tx[6].b);
  EXPECT_TRUE(AllPixels(Textures[1]->Tx[6].bmp, 0xFF102030));
  EXPECT_FALSE(Textures[1]->Tx[6].b);
  EXPECT_FLOAT_EQ(tc.status, 50);
}

TEST_F(ShadeCompositingTest, ProgressCountsEveryFaceFromTheStartValue) {
  TOBJStates m = FullSquare(3);
  // A face without area in texture space still advances the progress.
  m.CS[1].f[0].t = {TDbl2D{0, 0}, TDbl2D{0.5, 0.5}, TDbl2D{1, 1}};
  TxCreate(3);
  tc.status = 300;
  Run(m, PSLanbert);
  EXPECT_FLOAT_EQ(tc.status, 600);
}

TEST_F(ShadeCompositingTest, RejectsTexturesThatDoNotFit) {
  const TOBJStates m = FullSquare(2);
  TxCreate(1);
  EXPECT_THROW(Run(m, PSLanbert), std::invalid_argument);
  TxCreate(2);
  TxWidth = 32;
  EXPECT_THROW(Run(m, PSLanbert), std::invalid_argument);
}

}  // namespace
