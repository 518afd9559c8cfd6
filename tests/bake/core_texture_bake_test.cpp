#include <cmath>
#include <new>
#include <numbers>

#include "bake/texture_bake.h"
#include "bake/texture_set.h"
#include "core_support.h"
#include "support/quadrants.h"

namespace {

using TextureBakeTest = BakeCoreTest;

// Source pixel (x, y): R 10x + 100y, G 50, B 20y, A 255 - x.
Bitmap RampSource() {
  Bitmap b(5, 3);
  BitmapData d = b.Map(MapAccess::Write);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) d.SetPixel(x, y, MakeColor(255 - x, 10 * x + 100 * y, 50, 20 * y));
  return b;
}

TAlphaColor LayerPixel(int g, int layer, int x, int y) { return Textures[g]->Tx[layer].bmp.Map().GetPixel(x, y); }

TEST_F(TextureBakeTest, GetPixelSamplesBilinearWithinThePlacement) {
  const Bitmap src = RampSource();
  const BitmapData d = src.Map();
  const TSourcePlacement P = {0, 0, 4, 2};  // fx = u, fy = v
  struct Case {
    double u, v;
    TAlphaColor expected;
  } cases[] = {
      {0, 0, 0xFF003200u},        {4, 0, 0xFB283200u},       // first and last column
      {4, 2, 0xFBF03228u},        {0.5, 0, 0xFF053200u},     // last row; alpha 254.5 rounds up
      {0, 0.5, 0xFF32320Au},      {1, 0.125, 0xFE173203u},   // red 22.5 and blue 2.5 round up
      // Alphas 255 and 254 apart: the colours weigh by alpha, red 13372.5 / 254.75 = 52.49.
      {0.25, 0.5, 0xFF34320Au},
      {4 + 1e-9, 0, 0},           {-1e-12, 0, 0},
      {0, 2 + 1e-9, 0},           {0, -1e-12, 0},
      {std::nan(""), 0, 0},       {0, std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TxGetPixel(d, P, c.u, c.v), c.expected) << c.u << "," << c.v;
}

TEST_F(TextureBakeTest, GetPixelOfAnEmptySourceOrZeroSizedPlacementIsZero) {
  const Bitmap src = RampSource();
  const BitmapData d = src.Map();
  for (const TSourcePlacement& P : {TSourcePlacement{0, 0, 0, 2}, TSourcePlacement{0, 0, 4, 0}})
    for (double u : {0.0, 1.0, -1.0}) EXPECT_EQ(TxGetPixel(d, P, u, 0), 0u);
  const Bitmap empty;
  EXPECT_EQ(TxGetPixel(empty.Map(), TSourcePlacement{0, 0, 4, 2}, 0, 0), 0u);
}

TEST_F(TextureBakeTest, BufferReachesTheBitmapChannelsUnchanged) {
  TxWidth = 4;
  TVELUNEBmp buf;
  VELUNEBmpCreate(buf);
  ASSERT_EQ(buf.size(), 4u);
  ASSERT_EQ(buf[3].size(), 4u);
  EXPECT_EQ(buf[3][3], 0u);
  buf[1][2] = 0x78123456u;  // row 1, column 2
  Bitmap bmp(4, 4);
  bmp.Clear(0xFFFFFFFFu);
  VELUNEBmpToBitmap(buf, bmp);
  const std::uint8_t* p = bmp.Map().PixelAt(2, 1);
  EXPECT_EQ(p[0], 0x12);
  EXPECT_EQ(p[1], 0x34);
  EXPECT_EQ(p[2], 0x56);
  EXPECT_EQ(p[3], 0x78);
  EXPECT_EQ(bmp.Map().GetPixel(1, 2), 0u);
  VELUNEBmpFree(buf);
  EXPECT_TRUE(buf.empty());
  Bitmap wrong(3, 4);
  VELUNEBmpCreate(buf);
  EXPECT_THROW(VELUNEBmpToBitmap(buf, wrong), std::invalid_argument);
}

// A front-facing square in the plane y = 0 over x in [x0, x1], z in [-0.5, 0.5], textured over
// the whole texture.
std::vector<TObjFace> Square(double x0, double x1) {
  return {MakeFace({x0, 0, 0.5}, {x1, 0, 0.5}, {x0, 0, -0.5}, {0, 0}, {1, 0}, {0, 1}),
          MakeFace({x1, 0, -0.5}, {x0, 0, -0.5}, {x1, 0, 0.5}, {1, 1}, {0, 1}, {1, 0})};
}

class ProjectionTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    TxWidth = 16;
    VeDir = 0;
    RegCheck();
    TxWidth = 16;  // RegCheck only knows the three real sizes
    SourceBitmaps[0].Assign(QuadrantPhoto());
  }
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
};

TEST_F(ProjectionTest, SunraysPassesOnlyAboveNineTenths) {
  TOBJStates S = MakeModel({Square(-0.9, -0.3)});
  for (double value : {0.9, std::nextafter(0.9, 1.0), 1.0, ShadowMapEmpty}) {
    TxCreate(1);
    TTxShadowMaps maps;
    TxShadowMapsCreate(maps, 1);
    TxShadowMapsInit(maps, value);
    BakeContext ctx(stop, status);
    VeSrcToTxBasePBmp(S, maps, ctx);
    EXPECT_TRUE(Textures[0]->Tx[0].b);
    EXPECT_EQ(LayerPixel(0, 0, 8, 4), value > 0.9 ? kRed : 0u) << value;
  }
}

TEST_F(ProjectionTest, GroupsSharingTextureCoordinatesGetOnlyTheirOwnFaces) {
  BakeType = 1;
  TOBJStates S = MakeModel({Square(-0.9, -0.3), Square(0.3, 0.9)});
  TxCreate(2);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 2);
  TxShadowMapsInit(maps, 1.0);
  BakeContext ctx(stop, status);
  VeSrcToTxBasePBmp(S, maps, ctx);
  for (int y : {0, 4, 15})
    for (int x : {0, 7, 15}) {
      EXPECT_EQ(LayerPixel(0, 0, x, y), y < 8 ? kRed : kBlue) << x << "," << y;
      EXPECT_EQ(LayerPixel(1, 0, x, y), y < 8 ? kGreen : kYellow) << x << "," << y;
    }
  EXPECT_EQ(status.load(), 200.0f);
  EXPECT_FALSE(Textures[0]->Tx[1].b);
}

TEST_F(ProjectionTest, TransparentSourceOrNoSourceWritesNothing) {
  BakeType = 1;
  TOBJStates S = MakeModel({Square(-0.9, 0.9)});
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxShadowMapsInit(maps, 1.0);
  const Bitmap clear(8, 8);  // all transparent black
  for (const Bitmap* source : {&clear, static_cast<const Bitmap*>(nullptr)}) {
    if (source) SourceBitmaps[0].Assign(*source); else SourceBitmaps[0].SetSize(0, 0);
    TxCreate(1);
    Textures[0]->Tx[0].bmp.Clear(0xFF808080u);
    BakeContext ctx(stop, status);
    VeSrcToTxBasePBmp(S, maps, ctx);
    EXPECT_TRUE(Textures[0]->Tx[0].b);
    const BitmapData d = Textures[0]->Tx[0].bmp.Map();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(d.GetPixel(x, y), 0u);
  }
}

TEST_F(ProjectionTest, ZeroSizedPlacementProjectsNothing) {
  BakeType = 1;
  TOBJStates S = MakeModel({Square(-0.9, 0.9)});
  TxCreate(1);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxShadowMapsInit(maps, 1.0);
  SourcePlacements[0].XSize = 0;
  BakeContext ctx(stop, status);
  VeSrcToTxBasePBmp(S, maps, ctx);
  EXPECT_EQ(LayerPixel(0, 0, 8, 8) >> 24, 0u);
}

TEST_F(ProjectionTest, EdgeOnFaceStillProjectsUnderXRay) {
  BakeType = 1;
  // In the plane x = 0.25: seen from the front it is a line, in texture space a triangle.
  TOBJStates S = MakeModel({{MakeFace({0.25, -0.5, 0.5}, {0.25, 0.5, 0.5}, {0.25, 0, -0.5})}});
  TxCreate(1);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxShadowMapsInit(maps, 1.0);
  BakeContext ctx(stop, status);
  VeSrcToTxBasePBmp(S, maps, ctx);
  EXPECT_EQ(LayerPixel(0, 0, 2, 2), kGreen);  // top half of the source at x = 0.25
}

TEST_F(ProjectionTest, StopFinishesEarlierGroupsClearsTheCurrentOneAndSparesLaterOnes) {
  BakeType = 1;
  TOBJStates S = MakeModel({{Square(-0.9, -0.3)[0]}, Square(-0.9, -0.3), Square(-0.9, -0.3)});
  TxCreate(3);
  for (int g = 0; g < 3; ++g) Textures[g]->Tx[0].bmp.Clear(0xFF808080u);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 3);
  TxShadowMapsInit(maps, 1.0);
  // The stop arrives once group 0 is complete: it is seen before group 1's faces.
  BakeContext ctx([this] { return status.load() >= 100; }, status);
  VeSrcToTxBasePBmp(S, maps, ctx);
  EXPECT_EQ(LayerPixel(0, 0, 2, 2), kRed);
  EXPECT_TRUE(Textures[1]->Tx[0].b);
  EXPECT_EQ(LayerPixel(1, 0, 2, 2), 0x00808080u);
  EXPECT_EQ(LayerPixel(1, 0, 14, 14), 0x00808080u);
  EXPECT_FALSE(Textures[2]->Tx[0].b);
  EXPECT_EQ(LayerPixel(2, 0, 2, 2), 0xFF808080u);
  EXPECT_EQ(status.load(), 100.0f);
}

// Stopped during the depth map: the visibility stage still runs (and returns at its first test),
// the projection is not entered, so no layer is touched.
TEST_F(ProjectionTest, StopBeforeTheProjectionTouchesNoLayer) {
  TOBJStates S = MakeModel({Square(-0.9, -0.3), Square(-0.9, -0.3)});
  TxCreate(2);
  for (int g = 0; g < 2; ++g) Textures[g]->Tx[0].bmp.Clear(0xFF808080u);
  stop = true;
  BakeContext ctx(stop, status);
  VELUNEAeraBake(S, 16, ctx);
  EXPECT_TRUE(DepthMap.empty());
  EXPECT_FALSE(Textures[0]->Tx[0].b);
  EXPECT_EQ(LayerPixel(0, 0, 2, 2), 0xFF808080u);
  EXPECT_FALSE(Textures[1]->Tx[0].b);
  EXPECT_EQ(LayerPixel(1, 0, 2, 2), 0xFF808080u);
  EXPECT_EQ(status.load(), 0.0f);
}

TEST_F(ProjectionTest, TexturesOfAnotherSizeAreRefusedBeforeAnyChange) {
  BakeType = 1;
  TOBJStates S = MakeModel({Square(-0.9, -0.3)});
  TxCreate(1);
  Textures[0]->Tx[0].bmp.Clear(0xFF808080u);
  TTxShadowMaps maps;
  TxShadowMapsCreate(maps, 1);
  TxWidth = 32;  // changed without recreating the textures
  BakeContext ctx(stop, status);
  EXPECT_THROW(VeSrcToTxBasePBmp(S, maps, ctx), std::invalid_argument);
  EXPECT_FALSE(Textures[0]->Tx[0].b);
  EXPECT_EQ(LayerPixel(0, 0, 2, 2), 0xFF808080u);
  TxCreate(0);
  EXPECT_THROW(VeSrcToTxBasePBmp(S, maps, ctx), std::invalid_argument);
}

TEST_F(ProjectionTest, DepthMapTooLargeEndsTheBakeWithNothingChanged) {
  TOBJStates S = MakeModel({Square(-0.9, -0.3)});
  TxCreate(1);
  BakeContext ctx(stop, status);
  EXPECT_THROW(VELUNEAeraBake(S, 1 << 29, ctx), std::bad_alloc);
  EXPECT_TRUE(DepthMap.empty());
  EXPECT_FALSE(Textures[0]->Tx[0].b);
}

// The default sphere baked from the front (viewer at -y) with the quadrant source.
class SphereBakeTest : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    VeDir = 0;
    TxWidth = 512;
    RegCheck();
    CSReset(sphere, nullptr);
    TxCreate(1);
    SourceBitmaps[0].Assign(QuadrantPhoto());
  }
  // The texel of the sphere point at longitude phi and polar angle theta.
  static TAlphaColor At(double phi, double theta) {
    const int tu = int(std::lround(phi / (2 * std::numbers::pi) * 511));
    const int tv = int(std::lround(theta / std::numbers::pi * 511));
    return LayerPixel(0, 0, tu, tv);
  }
  TOBJStates sphere;
  std::atomic<bool> stop{false};
  std::atomic<float> status{0};
};

constexpr double kPi = std::numbers::pi;

TEST_F(SphereBakeTest, SunraysColoursTheFacingSideOnly) {
  BakeType = 0;
  BakeContext ctx(stop, status);
  VELUNEAeraBake(sphere, 512, ctx);
  EXPECT_TRUE(DepthMap.empty());
  EXPECT_EQ(status.load(), 200.0f);
  EXPECT_TRUE(Textures[0]->Tx[0].b);
  // Facing the viewer (y < 0): x < 0 is the source's left, z > 0 its top.
  EXPECT_EQ(At(1.5 * kPi - 0.6, 0.5 * kPi - 0.6), kRed);
  EXPECT_EQ(At(1.5 * kPi + 0.6, 0.5 * kPi - 0.6), kGreen);
  EXPECT_EQ(At(1.5 * kPi - 0.6, 0.5 * kPi + 0.6), kBlue);
  EXPECT_EQ(At(1.5 * kPi + 0.6, 0.5 * kPi + 0.6), kYellow);
  // The far side (y > 0) stays transparent.
  EXPECT_EQ(At(0.5 * kPi - 0.6, 0.5 * kPi - 0.6) >> 24, 0u);
  EXPECT_EQ(At(0.5 * kPi + 0.6, 0.5 * kPi + 0.6) >> 24, 0u);
  EXPECT_EQ(At(0.5 * kPi, 0.5 * kPi) >> 24, 0u);
}

TEST_F(SphereBakeTest, XRayColoursBothSides) {
  BakeType = 1;
  BakeContext ctx(stop, status);
  VELUNEAeraBake(sphere, 512, ctx);
  EXPECT_EQ(status.load(), 100.0f);
  EXPECT_EQ(At(1.5 * kPi - 0.6, 0.5 * kPi - 0.6), kRed);
  EXPECT_EQ(At(1.5 * kPi + 0.6, 0.5 * kPi + 0.6), kYellow);
  // The far side sees the source through the model: x > 0 is still the right.
  EXPECT_EQ(At(0.5 * kPi - 0.6, 0.5 * kPi - 0.6), kGreen);
  EXPECT_EQ(At(0.5 * kPi + 0.6, 0.5 * kPi + 0.6), kBlue);
}

}  // namespace
