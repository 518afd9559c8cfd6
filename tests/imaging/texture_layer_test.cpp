/*
 * Checks the texture layer stack: each new texture sizes its layers from TxWidth at construction,
 * LayerInit and LayerInitAll clear layers in place, and MeargedBitmap32 stacks the used layers in
 * index order over the background and draws the grid while MeshTexure is on and it is asked to.
 * The fixture resets the global settings before and after each test, since the classes read
 * TxWidth and MeshTexure as globals. The grid is checked both against listed colours at side 512
 * and against canvas lines at several sides.
 */
#include "imaging/texture_layer.h"

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "settings/settings.h"

namespace {

class TextureLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    TxWidth = 64;  // the classes read the setting; a small side keeps the tests quick
    MeshTexure = false;
  }
  void TearDown() override { ResetSettingsToDefaults(); }
};

// Stops at the first pixel that differs.
bool AllPixels(const Bitmap& b, TAlphaColor c) {
  const BitmapData m = b.Map();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (m.GetPixel(x, y) != c) return false;
  return true;
}

void Paint(Bitmap& b, int x, int y, TAlphaColor c) { b.Map(MapAccess::Write).SetPixel(x, y, c); }

}  // namespace

TEST_F(TextureLayers, NewTextureHasSevenEmptyLayers) {
  TTxClass t(0xFFFFFFFFu);
  EXPECT_EQ(t.BkColor, 0xFFFFFFFFu);
  for (const TTxLayer& l : t.Tx) {
    EXPECT_FALSE(l.b);
    EXPECT_EQ(l.bmp.Width(), 64);
    EXPECT_EQ(l.bmp.Height(), 64);
    EXPECT_TRUE(AllPixels(l.bmp, 0x00FFFFFFu));
  }
}

TEST_F(TextureLayers, LayerInitEmptiesOneLayer) {
  TTxClass t(0xFFFFFFFFu);
  for (int i : {3, 6}) {
    t.Tx[i].bmp.Clear(0xFF112233u);
    t.Tx[i].b = true;
  }
  t.LayerInit(3);
  EXPECT_FALSE(t.Tx[3].b);
  EXPECT_TRUE(AllPixels(t.Tx[3].bmp, 0x00FFFFFFu));
  EXPECT_TRUE(t.Tx[6].b);
  EXPECT_TRUE(AllPixels(t.Tx[6].bmp, 0xFF112233u));
}

// LayerInitAll must clear the existing layer bitmaps rather than replace them, so references and
// pixel memory held elsewhere stay valid.
TEST_F(TextureLayers, LayerInitAllKeepsTheBitmapObjects) {
  TTxClass t(0xFFFFFFFFu);
  Bitmap& layer2 = t.Tx[2].bmp;
  const std::uint8_t* memory = layer2.Bits();
  layer2.Clear(0xFF000000u);
  t.Tx[2].b = true;
  t.LayerInitAll();
  EXPECT_EQ(&layer2, &t.Tx[2].bmp);
  EXPECT_EQ(layer2.Bits(), memory);
  EXPECT_TRUE(AllPixels(layer2, 0x00FFFFFFu));
  EXPECT_FALSE(t.Tx[2].b);
}

// Layers made at 64 keep that width after TxWidth changes; only a new texture picks up 128.
TEST_F(TextureLayers, LayerSizeIsFixedAtCreation) {
  TTxClass t(0xFFFFFFFFu);
  TxWidth = 128;
  t.LayerInitAll();
  EXPECT_EQ(t.Tx[0].bmp.Width(), 64);
  EXPECT_EQ(TTxClass(0xFFFFFFFFu).Tx[0].bmp.Width(), 128);
}

TEST_F(TextureLayers, NewTextureMergesToTheBackground) {
  TTxClass t(0x80102030u);
  const Bitmap base = t.LayerBaseBitmap();
  EXPECT_EQ(base.Width(), 64);
  EXPECT_TRUE(AllPixels(base, 0x80102030u));
  EXPECT_EQ(t.MeargedBitmap32(false), base);
}

TEST_F(TextureLayers, MergeStacksUsedLayersInIndexOrder) {
  TTxClass t(0xFFFFFFFFu);
  Paint(t.Tx[0].bmp, 1, 1, 0xFFFF0000u);
  Paint(t.Tx[6].bmp, 1, 1, 0xFF0000FFu);
  Paint(t.Tx[0].bmp, 2, 1, 0xFF00FF00u);
  t.Tx[0].b = true;
  t.Tx[6].b = true;
  t.Tx[4].b = true;  // in use but fully transparent: changes nothing
  Bitmap m = t.MeargedBitmap32(false);
  {
    const BitmapData d = m.Map();
    EXPECT_EQ(d.GetPixel(1, 1), 0xFF0000FFu);  // the shadow layer lies on top
    EXPECT_EQ(d.GetPixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(d.GetPixel(3, 1), 0xFFFFFFFFu);
  }
  // Switched off, a layer keeps its pixels but is left out; switched on it is back.
  t.Tx[6].b = false;
  EXPECT_EQ(t.MeargedBitmap32(false).Map().GetPixel(1, 1), 0xFFFF0000u);
  t.Tx[6].b = true;
  EXPECT_EQ(t.MeargedBitmap32(false), m);
}

TEST_F(TextureLayers, MergeKeepsTheBackgroundAlpha) {
  // A transparent background: the layer's white colour shows, but the result keeps the
  // background's zero alpha.
  TTxClass t(0x00000000u);
  Paint(t.Tx[1].bmp, 0, 0, 0xFFFFFFFFu);
  t.Tx[1].b = true;
  EXPECT_EQ(t.MeargedBitmap32(false).Map().GetPixel(0, 0), 0x00FFFFFFu);
}

TEST_F(TextureLayers, GridOnlyWhileMeshTexureIsOn) {
  TTxClass t(0xFFFFFFFFu);
  // With MeshTexure off, asking for the grid changes nothing.
  EXPECT_EQ(t.MeargedBitmap32(true), t.MeargedBitmap32(false));
  MeshTexure = true;
  EXPECT_NE(t.MeargedBitmap32(true), t.MeargedBitmap32(false));
}

TEST(TextureGrid, LineColours) {
  const struct {
    int k;
    TAlphaColor colour;
  } cases[] = {{0, 0xFFFF0000u},  {8, 0xFFFF0000u},  {32, 0xFFFF0000u},
               {4, 0xFF0000FFu},  {28, 0xFF0000FFu}, {2, 0xFF000000u},
               {30, 0xFF000000u}, {1, 0xFF808080u},  {31, 0xFF808080u}};
  for (const auto& c : cases) EXPECT_EQ(SetCPPenColor32(c.k), c.colour) << c.k;
}

TEST_F(TextureLayers, GridLinesCoverWholeTexelsAt512) {
  TxWidth = 512;
  MeshTexure = true;
  TTxClass t(0xFFFFFFFFu);
  const Bitmap g = t.MeargedBitmap32(true);
  const BitmapData m = g.Map();
  // At side 512 the step is (512 / 16) / 2 = 16, so line k lies on texels k*16 - 1 and k*16; (v +
  // 1) / 16 recovers k for both, e.g. v 47 gives k 3, odd, so grey. Red lines are at 127 and 128
  // for k 8, blue at 63 and 64 for k 4.
  auto expected_at = [](int v) -> TAlphaColor {
    for (int red : {0, 127, 128, 255, 256, 383, 384, 511})
      if (v == red) return 0xFFFF0000u;
    for (int blue : {63, 64, 191, 192, 319, 320, 447, 448})
      if (v == blue) return 0xFF0000FFu;
    if (v % 16 == 15 || v % 16 == 0) return ((v + 1) / 16) % 2 == 0 ? 0xFF000000u : 0xFF808080u;
    return 0xFFFFFFFFu;
  };
  // Along a row and a column that cross no grid line.
  for (int v = 0; v < 512; ++v) {
    ASSERT_EQ(m.GetPixel(v, 5), expected_at(v)) << "column " << v;
    ASSERT_EQ(m.GetPixel(5, v), expected_at(v)) << "row " << v;
  }
  // Crossings: the line drawn later covers the earlier one.
  EXPECT_EQ(m.GetPixel(16, 63), 0xFF808080u);  // horizontal 63 (blue) before vertical 16 (grey)
  EXPECT_EQ(m.GetPixel(64, 15), 0xFF0000FFu);  // horizontal 15 (grey) before vertical 64 (blue)
  EXPECT_EQ(m.GetPixel(31, 15), 0xFF000000u);  // horizontal 15 (k 1) before vertical 31 (k 2)
  // The corner is line k 32, red in both directions.
  EXPECT_EQ(m.GetPixel(511, 511), 0xFFFF0000u);
}

namespace {

// The grid as one-texel canvas lines through the middle of the texels, over the whole side, in
// the order the texture draws them: the texels it writes directly must be exactly these.
Bitmap GridByCanvasLines(const Bitmap& under) {
  Bitmap b;
  b.Assign(under);
  // At side 64 the step is 2, so the lines cover every texel row and column; at 2048 it is 64.
  const int step = (TxWidth / 16) / 2;
  const double side = TxWidth;
  Canvas c(b);
  EXPECT_TRUE(c.BeginScene());
  c.SetStrokeThickness(1.0);
  auto lines = [&](int t, int k) {
    c.SetStrokeColor(SetCPPenColor32(k));
    // A line through t + 0.5 with thickness 1 fills exactly texel column or row t.
    c.DrawLine(PointF{t + 0.5, 0}, PointF{t + 0.5, side}, 1.0);
    c.DrawLine(PointF{0, t + 0.5}, PointF{side, t + 0.5}, 1.0);
  };
  // Each call draws the vertical line before the horizontal one, so where the two lines of the
  // same t cross, the horizontal one ends up on top.
  for (int k = 1; k <= 32; ++k) lines(k * step - 1, k);
  for (int k = 0; k <= 31; ++k) lines(k * step, k);
  c.EndScene();
  return b;
}

}  // namespace

TEST_F(TextureLayers, GridIsWhatCanvasLinesDrawAtEverySize) {
  for (int side : {64, 512, 1024, 2048}) {
    TxWidth = side;
    TTxClass t(0xFFFFFFFFu);
    // A painted texel makes the picture under the grid uneven, and the comparison uses the merge
    // without grid of the same layers.
    Paint(t.Tx[0].bmp, 3, 5, 0x80102030u);
    t.Tx[0].b = true;
    MeshTexure = true;
    const Bitmap grid = t.MeargedBitmap32(true);
    MeshTexure = false;
    EXPECT_TRUE(grid == GridByCanvasLines(t.MeargedBitmap32(false))) << side;
  }
}
