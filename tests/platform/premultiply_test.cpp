#include "platform/premultiply.h"

#include <gtest/gtest.h>

namespace {

TEST(Premultiply, TellsWhichPicturesNeedNoConversion) {
  Bitmap b(300, 300);  // large enough to be split over the pool threads
  b.Clear(MakeColor(128, 1, 2, 3));
  EXPECT_EQ(UniformAlpha(b), 128);
  EXPECT_FALSE(SameWhenPremultiplied(b));
  b.Map(MapAccess::Write).SetPixel(299, 299, MakeColor(127, 1, 2, 3));
  EXPECT_FALSE(UniformAlpha(b));
  EXPECT_FALSE(UniformAlpha(Bitmap()));

  // Opaque pixels and transparent black ones are their own premultiplied colour.
  b.Clear(kColorNull);
  b.Map(MapAccess::Write).SetPixel(7, 9, 0xFF102030u);
  EXPECT_TRUE(SameWhenPremultiplied(b));
  b.Map(MapAccess::Write).SetPixel(299, 0, 0x00FFFFFFu);  // transparent, but not black
  EXPECT_FALSE(SameWhenPremultiplied(b));
}

TEST(Premultiply, ConvertsBothWaysRoundingToNearest) {
  const struct {
    TAlphaColor straight, premultiplied, back;
  } cases[] = {
      {MakeColor(255, 220, 30, 0), MakeColor(255, 220, 30, 0), MakeColor(255, 220, 30, 0)},
      // 220 x 128 / 255 = 110.4 and 110 x 255 / 128 = 219.1; 30 x 128 / 255 = 15.06.
      {MakeColor(128, 220, 30, 255), MakeColor(128, 110, 15, 128), MakeColor(128, 219, 30, 255)},
      // 255 x 1 / 255 = 1; back 1 x 255 / 1 = 255. 200 / 255 = 0.78 rounds to 1.
      {MakeColor(1, 255, 200, 100), MakeColor(1, 1, 1, 0), MakeColor(1, 255, 255, 0)},
      // Nothing of a transparent pixel's colour is kept.
      {MakeColor(0, 90, 80, 70), MakeColor(0, 0, 0, 0), MakeColor(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    Bitmap b(1, 1);
    b.Map(MapAccess::Write).SetPixel(0, 0, c.straight);
    Bitmap p = PremultipliedCopy(b);
    EXPECT_EQ(p.Map().GetPixel(0, 0), c.premultiplied) << std::hex << c.straight;
    Unpremultiply(p);
    EXPECT_EQ(p.Map().GetPixel(0, 0), c.back) << std::hex << c.straight;
  }
}

}  // namespace
