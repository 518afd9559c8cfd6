#include "bake/bake_memory.h"
#include "bake/sources.h"
#include "bake/texture_set.h"
#include "core_support.h"
#include "support/fake_machine.h"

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

// On a machine with 300 MB to give (no swap), two textures fit only at 512; a size that does not fit
// is refused before anything is made, and the work stays. Freed by the change, the old set's memory
// counts: 265 MB, and the 56 MB of two textures at 1024, take two at 512 (274 MB with the room).
TEST_F(TextureSetTest, CreateFittingTakesTheFirstWidthTheMachineCanGive) {
  TxWidth = 1024;
  TxCreate(2);
  Textures[1]->Tx[3].b = true;
  Textures[1]->Tx[3].bmp.Clear(0xFF102030u);
  const Bitmap work = Textures[1]->Tx[3].bmp;
  const int large[] = {2048};
  {
    const FakeMachine machine(300 * kMiB, 0);
    EXPECT_EQ(TxCreateFitting(2, large), 0);
  }
  EXPECT_EQ(TxWidth, 1024);
  ASSERT_EQ(TxCount, 2);
  EXPECT_TRUE(Textures[1]->Tx[3].b);
  EXPECT_TRUE(Textures[1]->Tx[3].bmp == work);

  // At 512 two groups need 0.4 GB with a bake's and the program's room: they fit only because the
  // set at 1024 and its pictures in the 3D view go (72 MB).
  const int all[] = {2048, 1024, 512};
  const FakeMachine machine(360 * kMiB, 0);
  EXPECT_EQ(TxCreateFitting(2, all), 512);
  EXPECT_EQ(TxWidth, 512);
  ASSERT_EQ(TxCount, 2);
  Bitmap empty(512, 512);
  empty.Clear(0x00FFFFFFu);
  for (int g = 0; g < 2; ++g)
    for (const TTxLayer& layer : Textures[g]->Tx) {
      EXPECT_FALSE(layer.b);
      EXPECT_TRUE(layer.bmp == empty);
    }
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

// Whether a set of textures fits is decided from what the machine can give: the textures with
// their pictures in the 3D view and every bake at their size (14 layers per group, two maps of
// doubles and the depth map of the resolution given) and the room for the rest of the program.
// What the set being replaced gives back counts as free, memory and address space alike; what the
// program has mapped since its start has been taken from its room, but not the bake's buffers'.
TEST(TexturesFitMachine, DecidesFromTheMachinesMemoryAndTheSetItReplaces) {
  constexpr std::uint64_t MB = std::uint64_t(1) << 20, GB = std::uint64_t(1) << 30;
  constexpr std::uint64_t kUnbounded = TMachineMemory::kUnbounded;
  // At the resolution 1024 the depth map of a shade bake has 3071 x 3071 cells of 12 bytes.
  const std::uint64_t depthMap = std::uint64_t(3071) * 3071 * 12;
  const std::uint64_t set2048 = 40 * 9 * std::uint64_t(2048 * 2048 * 4);  // what 40 groups at 2048 give back
  const std::uint64_t oneAt512 = 14 * MB + 4 * MB + depthMap + kTexturesProgramRoom;  // 0.4 GB
  const std::uint64_t fortyAt512 = 40 * 14 * MB + 4 * MB + depthMap + kTexturesProgramRoom;  // 0.9 GB
  const std::uint64_t fortyAt512Alone = fortyAt512 - kTexturesProgramRoom;  // and every bake
  struct Case {
    const char* what;
    TMachineMemory machine;
    int count, width;
    std::uint64_t freed;
    bool fits;
    int resolution = 1024;
  };
  const Case cases[] = {
      {"1 GB, no swap: 40 groups at 2048 (9.6 GB)", {1 * GB, kUnbounded}, 40, 2048, 0, false},
      {"1 GB, no swap: 40 groups at 512 (0.9 GB)", {1 * GB, kUnbounded}, 40, 512, 0, true},
      {"3 GB, no swap: 40 groups at 2048", {3 * GB, kUnbounded}, 40, 2048, 0, false},
      {"3 GB, no swap: 40 groups at 1024 (2.7 GB)", {3 * GB, kUnbounded}, 40, 1024, 0, true},
      {"2 GB: 40 groups at 1024 with no room for a bake's maps", {2 * GB, kUnbounded}, 40, 1024, 0, false},
      {"1 GB and 9 GB of swap: 40 groups at 2048", {10 * GB, kUnbounded}, 40, 2048, 0, true},
      {"1 GB, with 40 groups at 2048 going: 1024", {1 * GB, kUnbounded}, 40, 1024, set2048, true},
      {"the room for the program is kept", {kTexturesProgramRoom, kUnbounded}, 1, 512, 0, false},
      {"exactly enough", {oneAt512, kUnbounded}, 1, 512, 0, true},
      {"a byte less", {oneAt512 - 1, kUnbounded}, 1, 512, 0, false},
      {"address space for 40 at 512", {20 * GB, fortyAt512}, 40, 512, 0, true},
      {"not for 40 at 1024", {20 * GB, 2 * GB}, 40, 1024, 0, false},
      {"freed layers give their address space back", {20 * GB, fortyAt512 - 360 * MB}, 40, 512, 360 * MB, true},
      {"room for the stacks of threads still to come", {20 * GB, fortyAt512 + 70 * MB, 70 * MB}, 40, 512, 0, true},
      {"no room for them", {20 * GB, fortyAt512 + 70 * MB, 71 * MB}, 40, 512, 0, false},
      {"what the program mapped since its start came from its room",
       {20 * GB, fortyAt512 - 100 * MB, 0, 600 * MB, 500 * MB}, 40, 512, 0, true},
      {"the same without that growth", {20 * GB, fortyAt512 - 100 * MB, 0, 600 * MB, 600 * MB}, 40, 512, 0, false},
      {"the set being replaced is no growth",
       {20 * GB, fortyAt512 - 461 * MB, 0, 960 * MB, 500 * MB}, 40, 512, 360 * MB, false},
      {"grown far beyond its room: the bake's buffers keep theirs",
       {20 * GB, fortyAt512Alone + kBakeBuffersRoom - 1, 0, 3 * GB, 1 * GB}, 40, 512, 0, false},
      {"with room for them", {20 * GB, fortyAt512Alone + kBakeBuffersRoom, 0, 3 * GB, 1 * GB}, 40, 512, 0, true},
      {"the resolution 2048: its depth map is 0.45 GB", {fortyAt512 + 300 * MB, kUnbounded}, 40, 512, 0, false, 2048},
      {"the resolution 512: 28 MB", {fortyAt512 - 80 * MB, kUnbounded}, 40, 512, 0, true, 512},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TexturesFitMachine(c.machine, c.count, c.width, c.resolution, c.freed), c.fits) << c.what;
}
