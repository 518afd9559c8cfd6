/*
 * Tests FMXBitmapDraw, which resamples a source bitmap to the size of a target rectangle and
 * blends it onto a destination at a given opacity. A table pins the blend for each pixel: the
 * source alpha times the opacity weights the source colour against the destination colour, and the
 * destination keeps its own alpha. Other tests check that the resampled result matches
 * FMXResampleTo, and that the rectangle is truncated to whole pixels and clipped to the
 * destination. They also check that clipped edges still come from the whole resampled image, that
 * a bitmap drawn onto itself reads the original, and that an empty source draws nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/bitmap_draw.h"
#include "imaging/resample.h"
#include "resample_reference.h"

namespace rr = resample_reference;

namespace {

// Builds a w x h bitmap cleared to a single colour.
Bitmap Filled(int w, int h, TAlphaColor c) {
  Bitmap b(w, h);
  b.Clear(c);
  return b;
}

// One blend row: the destination and source colours, the opacity, and the colour expected at pixel
// (1, 1).
struct BlendCase {
  TAlphaColor dst, src;
  float opacity;
  TAlphaColor want;
};

TEST(BitmapDraw, BlendTable) {
  // The colours read as 0xAARRGGBB, and the first byte (alpha) of each result is the
  // destination's. In the 0.5 row, green and blue blend 50 x 155 / 255 = 30.4 with a zero source,
  // which truncates to 0x1E.
  const BlendCase cases[] = {
      {0x40102030u, 0xFFA0B0C0u, 1.0f, 0x40A0B0C0u},  // opaque source: its colour, our alpha
      {0x40102030u, 0x00A0B0C0u, 1.0f, 0x40102030u},  // transparent source: unchanged
      {0x40102030u, 0xFFA0B0C0u, 0.0f, 0x40102030u},  // opacity 0: unchanged
      {0xFF000000u, 0x80FFFFFFu, 1.0f, 0xFF808080u},  // 255 x 128 / 255 = 128
      {0xFFFFFFFFu, 0x80000000u, 1.0f, 0xFF7F7F7Fu},  // 255 x 127 / 255 = 127
      {0x00FFFFFFu, 0xFF000000u, 1.0f, 0x00000000u},  // alpha 0 stays 0
      // a = 200 x 0.5 = 100: trunc((50 x 155 + 250 x 100) / 255) = 128.4..., (0 + 0) = 0
      {0x11323232u, 0xC8FA0000u, 0.5f, 0x11801E1Eu},
      {0x22102030u, 0xFFA0B0C0u, 7.0f, 0x22A0B0C0u},   // opacity held to 1
      {0x22102030u, 0xFFA0B0C0u, -2.0f, 0x22102030u},  // and to 0
  };
  for (const BlendCase& c : cases) {
    Bitmap dst = Filled(3, 2, c.dst);
    // Opacity multiplies the source alpha before the blend; the last two rows show that values
    // outside 0 to 1 are held to that range.
    FMXBitmapDraw(dst, Filled(3, 2, c.src), RectF{0, 0, 3, 2}, c.opacity, 5);
    // Every pixel of the 3 x 2 fill is the same, so pixel (1, 1) stands for all of them.
    EXPECT_EQ(dst.Map().GetPixel(1, 1), c.want) << std::hex << c.dst << " " << c.src;
  }
}

TEST(BitmapDraw, ResamplesToTheRectangleFirst) {
  const Bitmap src = rr::RandomImage(7, 5, 3);
  Bitmap opaque;
  opaque.Assign(src);
  // Sets byte 3 of each 4-byte pixel to 255, so at opacity 1 every source weight is full and the
  // blend yields the resampled colour.
  for (std::size_t i = 3; i < opaque.ByteCount(); i += 4) opaque.Bits()[i] = 255;
  Bitmap want;
  // The reference is the same image resampled directly to 12 x 9.
  FMXResampleTo(opaque, want, 12, 9, 9);
  Bitmap dst = Filled(12, 9, 0x00000000u);
  // The fractional size 12.9 x 9.5 truncates to 12 x 9, the same size the reference was resampled
  // to.
  FMXBitmapDraw(dst, opaque, RectF{0, 0, 12.9, 9.5}, 1.0f, 9);  // sizes truncate to 12 x 9
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(dst.Map().GetPixel(x, y), want.Map().GetPixel(x, y) & 0x00FFFFFFu);
}

TEST(BitmapDraw, ClipsToTheDestination) {
  struct Case {
    RectF rect;
    int x0, y0, x1, y1;  // the drawn part of a 6 x 5 destination
  };
  // Expected areas are x0 and y0 inclusive, x1 and y1 exclusive, after truncating the rectangle
  // and clipping it to 6 x 5. For example, {-2, -1, 3, 2} leaves columns 0 to 2 and rows 0 to 1.
  const Case cases[] = {
      {{-2, -1, 3, 2}, 0, 0, 3, 2},
      {{4, 3, 10, 9}, 4, 3, 6, 5},
      {{-10, -10, 20, 20}, 0, 0, 6, 5},
      {{6, 0, 9, 5}, 0, 0, 0, 0},        // right of it
      {{0, -8, 6, -1}, 0, 0, 0, 0},      // above it
      {{1, 1, 1.9, 4}, 0, 0, 0, 0},      // width truncates to 0
      {{3, 3, 1, 4}, 0, 0, 0, 0},        // negative width
      {{0.7, 1.9, 2.7, 3.9}, 0, 1, 2, 3},  // edges truncate to whole pixels
  };
  for (const Case& c : cases) {
    Bitmap dst = Filled(6, 5, 0xFF000000u);
    // The source is a white, opaque 2 x 2 image, so every drawn pixel turns white whatever the
    // resampling does, and the drawn area shows up against the black.
    FMXBitmapDraw(dst, Filled(2, 2, 0xFFFFFFFFu), c.rect, 1.0f, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        EXPECT_EQ(dst.Map().GetPixel(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u)
            << c.rect.Left << "," << c.rect.Top << " at " << x << "," << y;
      }
  }
}

TEST(BitmapDraw, ClippedPixelsComeFromTheWholeResampledRectangle) {
  // A vertical ramp drawn 4 pixels above the top: row 0 shows row 4 of the resampled image.
  Bitmap src(1, 2);
  src.Map(MapAccess::Write).SetPixel(0, 0, 0xFF000000u);
  src.Map(MapAccess::Write).SetPixel(0, 1, 0xFFFFFFFFu);
  Bitmap full;
  // This is the whole 1 x 2 ramp resampled to the full 2 x 8 rectangle.
  FMXResampleTo(src, full, 2, 8, 1);
  Bitmap dst = Filled(2, 3, 0x80000000u);
  // The rectangle spans y from -4 to 4, which is 8 rows high. The 3-row destination shows rows 4
  // to 6 of the resampled ramp, not a resample of only the visible part.
  FMXBitmapDraw(dst, src, RectF{0, -4, 2, 4}, 1.0f, 1);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(dst.Map().GetPixel(1, y), (full.Map().GetPixel(1, y + 4) & 0x00FFFFFFu) | 0x80000000u);
}

// Every destination byte, source byte and source alpha at opacity 1 against the formula
// trunc((d x (255 - a) + s x a) / 255) in double, which the integer path must match exactly.
TEST(BitmapDraw, OpaqueWeightBlendMatchesTheFormulaForEveryByte) {
  // A 256 x 256 grid pairs every destination byte value (the row) with every source byte value
  // (the column).
  Bitmap dst(256, 256), src(256, 256);
  for (int a = 0; a < 256; ++a) {
    {
      BitmapData d = dst.Map(MapAccess::Write), s = src.Map(MapAccess::Write);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          // Destination alpha 0x5A is kept by the blend; the channels y, 255 - y and y vary by
          // row.
          d.SetPixel(x, y, MakeColor(0x5A, std::uint8_t(y), std::uint8_t(255 - y), std::uint8_t(y)));
          // The source alpha is the pass value a, and the channels x, x and 255 - x vary by
          // column.
          s.SetPixel(x, y, MakeColor(std::uint8_t(a), std::uint8_t(x), std::uint8_t(x), std::uint8_t(255 - x)));
        }
    }
    // Each pass blends one source alpha over all 65536 byte pairs, and the passes cover all 256
    // alphas.
    FMXBitmapDraw(dst, src, RectF{0, 0, 256, 256}, 1.0f, 5);
    const BitmapData d = dst.Map();
    auto want = [a](int dv, int sv) {
      return std::uint8_t(std::trunc((dv * double(255 - a) + sv * double(a)) / 255));
    };
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const TAlphaColor expected = MakeColor(0x5A, want(y, x), want(255 - y, x), want(y, 255 - x));
        // ASSERT stops the pass at the first mismatch, so a wrong blend reports one pixel instead
        // of millions.
        ASSERT_EQ(d.GetPixel(x, y), expected) << "alpha " << a << " at " << x << "," << y;
      }
  }
}

TEST(BitmapDraw, DrawingABitmapOntoItselfReadsTheOriginal) {
  const Bitmap original = rr::RandomImage(9, 7, 11);
  Bitmap copy, self;
  copy.Assign(original);
  self.Assign(original);
  Bitmap want;
  want.Assign(original);
  // The expected result comes from drawing a separate copy of the same pixels.
  FMXBitmapDraw(want, copy, RectF{2, 1, 11, 8}, 1.0f, 5);
  // Source and destination are the same bitmap, and the rectangle overlaps it shifted by (2, 1).
  // Reading pixels that were already overwritten would make the result differ from want.
  FMXBitmapDraw(self, self, RectF{2, 1, 11, 8}, 1.0f, 5);
  EXPECT_TRUE(self == want);
}

TEST(BitmapDraw, EmptySourceDrawsNothing) {
  Bitmap dst = Filled(4, 4, 0xFF102030u);
  // A default-constructed Bitmap is the empty source.
  FMXBitmapDraw(dst, Bitmap(), RectF{0, 0, 4, 4}, 1.0f, 5);
  EXPECT_TRUE(dst == Filled(4, 4, 0xFF102030u));
}

}  // namespace
