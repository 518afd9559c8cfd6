/*
 * Tests drawing through a Canvas onto a Bitmap and then reading its pixels. Each test wraps the
 * bitmap in a Canvas, calls BeginScene, draws, and calls EndScene before mapping the bitmap to
 * read it. The checks cover where antialiased lines and outlines land, how opacity scales alpha,
 * and source-over blending of fills and bitmaps. They also check that bitmaps keep straight colour
 * and that opaque pictures match QPainter byte for byte. An empty bitmap must refuse a scene, and
 * a canvas must work on a worker thread.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <thread>

namespace {

TEST(Canvas, HorizontalLineTouchesOnlyPixelsNearIt) {
  Bitmap b(20, 20);
  Canvas c(b);
  ASSERT_TRUE(c.BeginScene());
  c.SetStrokeThickness(1);
  c.SetStrokeColor(0xFFFF0000u);
  // At y = 10 the line lies on the border between rows 9 and 10, whose pixel centres are 9.5 and
  // 10.5. A one-pixel stroke covers half of each row, so only those rows are touched and their
  // alphas add up to about 255.
  c.DrawLine({2, 10}, {18, 10}, 1.0);
  c.EndScene();
  const BitmapData m = b.Map();
  int touched = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const TAlphaColor p = m.GetPixel(x, y);
      // A zero pixel is one the line never reached, since the bitmap starts transparent.
      if (p == 0) continue;
      ++touched;
      EXPECT_TRUE(y == 9 || y == 10) << x << "," << y;
      EXPECT_TRUE(x >= 1 && x <= 18) << x << "," << y;
      // Red only, in straight colour: full red wherever the line covers a pixel partly.
      EXPECT_EQ(ColorG(p), 0);
      EXPECT_EQ(ColorB(p), 0);
      EXPECT_EQ(ColorR(p), 255);
    }
  EXPECT_GT(touched, 10);
  EXPECT_GT(ColorA(m.GetPixel(10, 9)) + ColorA(m.GetPixel(10, 10)), 200);
}

TEST(Canvas, LineOpacityScalesAlpha) {
  Bitmap full(10, 10), half(10, 10);
  for (auto [bmp, opacity] : {std::pair{&full, 1.0}, std::pair{&half, 0.5}}) {
    Canvas c(*bmp);
    ASSERT_TRUE(c.BeginScene());
    c.SetStrokeThickness(2);
    c.SetStrokeColor(0xFF0000FFu);
    // A two-pixel stroke centred on y = 5 covers row 5 whole, so pixel (5, 5) has alpha 255 x
    // opacity: 255, or about 128 at 0.5.
    c.DrawLine({0, 5}, {10, 5}, opacity);
    c.EndScene();
  }
  EXPECT_EQ(ColorA(full.Map().GetPixel(5, 5)), 255);
  EXPECT_NEAR(ColorA(half.Map().GetPixel(5, 5)), 128, 1);
}

TEST(Canvas, FillRectBlendsSourceOver) {
  Bitmap b(4, 4);
  b.Clear(MakeColor(255, 0, 0, 255));  // opaque blue
  Canvas c(b);
  ASSERT_TRUE(c.BeginScene());
  // The rectangle is Left, Top, Right, Bottom, so columns 0 and 1 are covered. Half red over
  // opaque blue gives R = 255 x 0.5 ≈ 128 and B = 255 x 0.5 ≈ 127, with alpha still 255.
  c.FillRect({0, 0, 2, 4}, 0xFFFF0000u, 0.5);  // red at half opacity over the left half
  c.EndScene();
  const BitmapData m = b.Map();
  const TAlphaColor left = m.GetPixel(0, 0);
  EXPECT_EQ(ColorA(left), 255);
  EXPECT_NEAR(ColorR(left), 128, 1);
  EXPECT_NEAR(ColorB(left), 127, 1);
  EXPECT_EQ(m.GetPixel(3, 3), MakeColor(255, 0, 0, 255));
}

// A rectangle on pixel centres: a one-pixel outline, corners included, around the fill.
TEST(Canvas, RectOutlineAndCurrentFill) {
  Bitmap b(12, 12);
  Canvas c(b);
  ASSERT_TRUE(c.BeginScene());
  c.SetStrokeThickness(1);
  c.SetStrokeColor(0xFF0000FFu);
  c.SetFillColor(0xFFFF0000u);
  const RectF r{2.5, 3.5, 8.5, 9.5};
  // FillRect with no colour argument uses the colour from SetFillColor. The outline is drawn after
  // the fill, so it covers the fill's half-covered border pixels and leaves them pure blue.
  c.FillRect(r, 1);
  c.DrawRect(r, 1);
  c.EndScene();
  const BitmapData m = b.Map();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge = (x == 2 || x == 8) && y >= 3 && y <= 9;
      const bool edge2 = (y == 3 || y == 9) && x >= 2 && x <= 8;
      const bool inside = x > 2 && x < 8 && y > 3 && y < 9;
      const TAlphaColor expected = edge || edge2 ? 0xFF0000FFu : inside ? 0xFFFF0000u : kColorNull;
      EXPECT_EQ(m.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST(Canvas, DegenerateRectOutlineIsALine) {
  Bitmap b(8, 8);
  Canvas c(b);
  ASSERT_TRUE(c.BeginScene());
  c.SetStrokeColor(kColorWhite);
  // A rectangle with no width draws as one vertical stroke on column 4. At opacity 0.5 its middle
  // has alpha near 128, and its two ends match while nothing lies beyond them.
  c.DrawRect({4.5, 1.5, 4.5, 6.5}, 0.5);  // no width
  c.EndScene();
  const BitmapData m = b.Map();
  EXPECT_EQ(m.GetPixel(4, 1), m.GetPixel(4, 6));
  EXPECT_NEAR(ColorA(m.GetPixel(4, 4)), 128, 1);
  EXPECT_EQ(m.GetPixel(3, 4), kColorNull);
  EXPECT_EQ(m.GetPixel(4, 0), kColorNull);
}

TEST(Canvas, DrawBitmapWithOpacityBlendsAndScales) {
  Bitmap src(2, 2);
  src.Clear(MakeColor(255, 255, 255, 255));
  Bitmap dst(8, 8);
  dst.Clear(MakeColor(255, 0, 0, 0));
  Canvas c(dst);
  ASSERT_TRUE(c.BeginScene());
  // The 2 x 2 white source is stretched to 4 x 4 and drawn at half opacity over opaque black,
  // giving grey near 128 at (1, 1).
  c.DrawBitmap(src, {0, 0, 2, 2}, {0, 0, 4, 4}, 0.5);
  // Drawn at full opacity, this copy gives pure white at (6, 6); pixel (6, 1) lies outside both
  // targets and stays black.
  c.DrawBitmap(src, {0, 0, 2, 2}, {4, 4, 8, 8}, 1.0, true);
  c.EndScene();
  const BitmapData m = dst.Map();
  const TAlphaColor blended = m.GetPixel(1, 1);
  EXPECT_EQ(ColorA(blended), 255);
  EXPECT_NEAR(ColorR(blended), 128, 1);
  EXPECT_NEAR(ColorG(blended), 128, 1);
  EXPECT_EQ(m.GetPixel(6, 6), kColorWhite);
  EXPECT_EQ(m.GetPixel(6, 1), kColorBlack);
}

// Bitmaps hold straight colour: a half-transparent red drawn over white, and over nothing.
TEST(Canvas, DrawBitmapTakesAndGivesStraightColour) {
  Bitmap red(2, 2);
  red.Clear(MakeColor(128, 220, 30, 30));
  Bitmap white(2, 2), clear(2, 2);
  white.Clear(kColorWhite);
  for (Bitmap* dst : {&white, &clear}) {
    Canvas c(*dst);
    ASSERT_TRUE(c.BeginScene());
    c.DrawBitmap(red, {0, 0, 2, 2}, {0, 0, 2, 2}, 1.0);
    c.EndScene();
  }
  const TAlphaColor over = white.Map().GetPixel(1, 1);  // 220 x 128/255 + 255 x 127/255 = 237.4
  EXPECT_EQ(ColorA(over), 255);
  EXPECT_NEAR(ColorR(over), 237, 1);
  EXPECT_NEAR(ColorG(over), 142, 1);
  EXPECT_NEAR(ColorB(over), 142, 1);
  // Over a transparent pixel the stored colour stays straight: R remains 220 with alpha 128, not
  // the premultiplied 220 x 128/255 ≈ 110.
  const TAlphaColor alone = clear.Map().GetPixel(1, 1);
  EXPECT_EQ(ColorA(alone), 128);
  EXPECT_NEAR(ColorR(alone), 220, 1);
  EXPECT_NEAR(ColorG(alone), 30, 1);
}

// Opaque pictures are painted as the painter paints premultiplied colour, byte for byte: noise drawn
// scaled and smooth over opaque white.
TEST(Canvas, OpaquePicturesDrawAsThePainterDrawsThem) {
  Bitmap noise(37, 23);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < noise.ByteCount(); ++i) {
    // A fixed-seed linear congruential sequence, so the noise is the same on every run.
    state = state * 1664525u + 1013904223u;
    // Every fourth byte is alpha and is forced to 255. The picture is then opaque, its straight
    // and premultiplied bytes agree, and the same bytes can be handed to QImage as premultiplied.
    noise.Bits()[i] = i % 4 == 3 ? 255 : std::uint8_t(state >> 24);
  }
  Bitmap dst(100, 80);
  dst.Clear(kColorWhite);
  QImage want(100, 80, QImage::Format_RGBA8888_Premultiplied);
  want.fill(Qt::white);
  // The fractional edges make both painters antialias the borders and resample, so those paths are
  // compared too.
  const RectF into{3.25, 2.5, 91.75, 71.5};
  {
    Canvas c(dst);
    ASSERT_TRUE(c.BeginScene());
    c.DrawBitmap(noise, {0, 0, 37, 23}, into, 1.0);
    c.EndScene();
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage source(noise.Bits(), 37, 23, 37 * 4, QImage::Format_RGBA8888_Premultiplied);
    p.drawImage(QRectF(QPointF(into.Left, into.Top), QPointF(into.Right, into.Bottom)), source, QRectF(0, 0, 37, 23));
  }
  for (int y = 0; y < 80; ++y)
    ASSERT_EQ(std::memcmp(dst.Map().Line(y), want.constScanLine(y), 400), 0) << "row " << y;
}

TEST(Canvas, EmptyBitmapRefusesTheScene) {
  Bitmap empty;
  Canvas c(empty);
  EXPECT_FALSE(c.BeginScene());
  // These calls come after BeginScene failed, and the empty bitmap must survive them.
  c.DrawLine({0, 0}, {1, 1}, 1);  // ignored, no crash
  c.EndScene();
}

TEST(Canvas, WorksOnAWorkerThread) {
  Bitmap b(16, 16);
  // The canvas is built, used and destroyed on the worker thread, and the main thread reads the
  // result only after join.
  std::thread worker([&] {
    Canvas c(b);
    ASSERT_TRUE(c.BeginScene());
    c.SetStrokeThickness(3);
    c.SetStrokeColor(kColorWhite);
    // A three-pixel stroke on y = 8 spans 6.5 to 9.5, so row 8 is covered whole and comes out
    // exactly white.
    c.DrawLine({0, 8}, {16, 8}, 1);
    c.EndScene();
  });
  worker.join();
  EXPECT_EQ(b.Map().GetPixel(8, 8), kColorWhite);
}

}  // namespace
