#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A w x h bitmap whose pixel (x, y) holds the colour 0xFF0000 | y << 8 | x.
Bitmap Numbered(int w, int h) {
  Bitmap b(w, h);
  BitmapData d = b.Map(MapAccess::Write);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.SetPixel(x, y, 0xFF000000u | (y << 8) | x);
  return b;
}

TAlphaColor At(const Bitmap& b, int x, int y) { return b.Map().GetPixel(x, y); }

}  // namespace

TEST(Bitmap, StartsTransparentAndMapsRGBABytes) {
  Bitmap b(3, 2);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Map().Pitch(), 12);
  EXPECT_EQ(At(b, 2, 1), 0u);
  b.Clear(0x80102030u);
  const std::uint8_t* p = b.Map().PixelAt(1, 1);
  EXPECT_EQ(p[0], 0x10);  // R
  EXPECT_EQ(p[1], 0x20);  // G
  EXPECT_EQ(p[2], 0x30);  // B
  EXPECT_EQ(p[3], 0x80);  // A, colour bytes not premultiplied
}

TEST(Bitmap, EmptySizesAndAssign) {
  Bitmap b(0, 0);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Map().Data(), nullptr);
  b.SetSize(-5, 4);
  EXPECT_EQ(b.Width(), 0);
  b.Clear(kColorWhite);  // nothing to fill, no crash
  b.FlipHorizontal();
  b.Rotate(90);

  Bitmap src = Numbered(4, 3);
  b.Assign(src);
  EXPECT_EQ(b, src);
  b.Assign(b);
  EXPECT_EQ(b, src);
}

TEST(Bitmap, AssignCopiesALargeBitmapOverAnyOther) {
  const Bitmap src = Numbered(300, 250);  // large enough for the copy to be shared out
  Bitmap other = Numbered(7, 5), same = Numbered(300, 250);
  same.Clear(kColorWhite);
  other.Assign(src);
  same.Assign(src);
  EXPECT_EQ(other, src);
  EXPECT_EQ(same, src);
}

TEST(Bitmap, FailedResizeKeepsContent) {
  Bitmap b = Numbered(2, 2);
  EXPECT_THROW(b.SetSize(1 << 30, 1 << 30), std::bad_alloc);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(At(b, 1, 1), 0xFF000101u);
}

TEST(Bitmap, Flips) {
  Bitmap h = Numbered(3, 2);
  h.FlipHorizontal();
  EXPECT_EQ(At(h, 0, 0), 0xFF000002u);
  EXPECT_EQ(At(h, 2, 1), 0xFF000100u);
  Bitmap v = Numbered(3, 3);
  v.FlipVertical();
  EXPECT_EQ(At(v, 1, 0), 0xFF000201u);
  EXPECT_EQ(At(v, 1, 1), 0xFF000101u);
  EXPECT_EQ(At(v, 1, 2), 0xFF000001u);
}

TEST(Bitmap, RotatesByQuarterTurnsClockwise) {
  struct Case {
    double degrees;
    int width, height;
    int x, y;  // where source pixel (0, 0) of the 3 x 2 image ends up
  };
  const Case cases[] = {{0, 3, 2, 0, 0},     {90, 2, 3, 1, 0},    {180, 3, 2, 2, 1},
                        {270, 2, 3, 0, 2},   {-90, 2, 3, 0, 2},   {450, 2, 3, 1, 0},
                        {89.6, 2, 3, 1, 0},  {360, 3, 2, 0, 0}};
  for (const Case& c : cases) {
    Bitmap b = Numbered(3, 2);
    b.Rotate(c.degrees);
    ASSERT_EQ(b.Width(), c.width) << c.degrees;
    ASSERT_EQ(b.Height(), c.height) << c.degrees;
    EXPECT_EQ(At(b, c.x, c.y), 0xFF000000u) << c.degrees;
  }
  // Clockwise: the top-right pixel of the source becomes the bottom-right one.
  Bitmap b = Numbered(3, 2);
  b.Rotate(90);
  EXPECT_EQ(At(b, 1, 2), 0xFF000002u);
  b.Rotate(-90);
  EXPECT_EQ(b, Numbered(3, 2));
}
