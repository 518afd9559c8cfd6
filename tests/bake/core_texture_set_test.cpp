#include "bake/sources.h"
#include "bake/texture_set.h"
#include "core_support.h"

namespace {

using TextureSetTest = BakeCoreTest;

TEST_F(TextureSetTest, CreateGivesOneWhiteBackedTexturePerGroup) {
  TxWidth = 8;
  TxCreate(3);
  ASSERT_EQ(TxCount, 3);
  ASSERT_EQ(Textures.size(), 3u);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(Textures[g]->BkColor, 0xFFFFFFFFu);
    for (const TTxLayer& layer : Textures[g]->Tx) {
      EXPECT_FALSE(layer.b);
      EXPECT_EQ(layer.bmp.Width(), 8);
      EXPECT_EQ(layer.bmp.Height(), 8);
    }
  }
  TxCreate(0);
  EXPECT_EQ(TxCount, 0);
  EXPECT_FALSE(TxVisibleGet());
  TxVisibleSet(true);
  TxResetAll();
}

TEST_F(TextureSetTest, VisibleFollowsTheCurrentLayer) {
  TxWidth = 8;
  EXPECT_FALSE(TxVisibleGet());
  TxCreate(3);
  VeDir = 4;
  EXPECT_FALSE(TxVisibleGet());
  Textures[1]->Tx[4].b = true;
  EXPECT_TRUE(TxVisibleGet());
  TxVisibleSet(true);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(Textures[g]->Tx[4].b);
  ShadowSide = true;
  EXPECT_FALSE(TxVisibleGet());
  TxVisibleSet(true);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(Textures[g]->Tx[6].b);
  TxVisibleSet(false);
  EXPECT_FALSE(TxVisibleGet());
  ShadowSide = false;
  EXPECT_TRUE(TxVisibleGet());
}

TEST_F(TextureSetTest, ResetEmptiesLayersAndKeepsTheTextures) {
  TxWidth = 8;
  TxCreate(2);
  Textures[0]->Tx[2].b = true;
  Textures[0]->Tx[2].bmp.Clear(0xFF123456u);
  TTxClass* kept = Textures[0].get();
  TxResetAll();
  EXPECT_EQ(TxCount, 2);
  EXPECT_EQ(Textures[0].get(), kept);
  EXPECT_FALSE(Textures[0]->Tx[2].b);
  EXPECT_EQ(Textures[0]->Tx[2].bmp.Width(), 8);
  EXPECT_EQ(Textures[0]->Tx[2].bmp.Map().GetPixel(3, 3) >> 24, 0u);
  TxFree();
  EXPECT_EQ(TxCount, 0);
  EXPECT_FALSE(TxVisibleGet());
}

TEST_F(TextureSetTest, DefaultPlacementsFollowTheModelKind) {
  struct Case {
    std::uint8_t kind;
    TSourcePlacement expected[6];
  };
  const TSourcePlacement whole = {-1, -1, 2, 2};
  const TSourcePlacement z = {-1, -1, 1.9921875, 1.9921875};
  const Case cases[] = {
      {2, {whole, whole, whole, whole, whole, whole}},
      {1, {whole, whole, whole, whole, whole, whole}},
      {0, {z, z, {-0.9921875, -0.9921875, 1.9921875, 1.9921875}, z, z, {-0.9921875, -1, 1.9921875, 1.9921875}}},
  };
  for (const Case& c : cases) {
    SourcePlacements.fill({9, 9, 9, 9});
    ObjKind = c.kind;
    TxOfZmInitAll();
    for (int side = 0; side < 6; ++side) {
      const TSourcePlacement& p = SourcePlacements[side];
      const TSourcePlacement& e = c.expected[side];
      EXPECT_EQ(p.XOffset, e.XOffset) << int(c.kind) << " side " << side;
      EXPECT_EQ(p.YOffset, e.YOffset) << int(c.kind) << " side " << side;
      EXPECT_EQ(p.XSize, e.XSize) << int(c.kind) << " side " << side;
      EXPECT_EQ(p.YSize, e.YSize) << int(c.kind) << " side " << side;
    }
  }
  // An unknown kind changes nothing; TxOfZmInit touches only the current side.
  ObjKind = 7;
  TxOfZmInitAll();
  EXPECT_EQ(SourcePlacements[0].XSize, 1.9921875);
  ObjKind = 2;
  VeDir = 3;
  TxOfZmInit();
  EXPECT_EQ(SourcePlacements[3].XSize, 2.0);
  EXPECT_EQ(SourcePlacements[2].XOffset, -0.9921875);
  TxOfZmInitAll();
}

}  // namespace
