#include <gtest/gtest.h>

#include <climits>
#include <new>

#include "imaging/resample.h"
#include "platform/premultiply.h"
#include "resample_reference.h"

using resample_reference::At;
using resample_reference::RandomImage;

namespace {

struct SizeCase {
  int srcW, srcH, width, height, wantW, wantH;
};

class ResampleSizeRules : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResampleSizeRules, GiveTheDestinationSize) {
  const SizeCase& c = GetParam();
  const Bitmap src = RandomImage(c.srcW, c.srcH, 1);
  for (std::uint8_t filter = 0; filter <= 11; ++filter) {
    Bitmap dst(3, 3);
    FMXResampleTo(src, dst, c.width, c.height, filter);
    EXPECT_EQ(dst.Width(), c.wantW) << int(filter);
    EXPECT_EQ(dst.Height(), c.wantH) << int(filter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResampleSizeRules,
    ::testing::Values(SizeCase{400, 200, -1, 100, 200, 100},   // width from the height
                      SizeCase{400, 200, 100, -1, 100, 50},    // height from the width
                      SizeCase{400, 200, 0, -1, 400, 200},     // both from the source
                      SizeCase{400, 200, 0, 0, 400, 200},
                      SizeCase{40, 20, -300, 50, 300, 50},     // other negatives: absolute value
                      SizeCase{40, 20, 30, -7, 30, 7},
                      SizeCase{400, 200, -1, 0, 1, 200},       // width rule uses the height as passed
                      SizeCase{400, 2, 1, -1, 1, 1},           // below 1 becomes 1
                      SizeCase{3, 1000, -1, 10, 1, 10},
                      SizeCase{7, 5, -1, 13, 18, 13},          // 7 x 13 / 5 truncates
                      SizeCase{40, 20, INT_MIN, 5, 1, 5}));     // |INT_MIN| wraps: below 1

TEST(ResampleEntry, EmptySourceOrBothSizesNegativeLeaveTheDestination) {
  const Bitmap filled = RandomImage(5, 4, 2);
  for (const auto& [src, w, h] : {std::tuple{Bitmap(0, 5), 10, 10}, std::tuple{Bitmap(5, 0), 10, 10},
                                  std::tuple{RandomImage(8, 8, 3), -1, -1},
                                  std::tuple{RandomImage(8, 8, 3), -5, -2}}) {
    Bitmap dst;
    dst.Assign(filled);
    FMXResampleTo(src, dst, w, h, 5);
    EXPECT_TRUE(dst == filled);
  }
}

TEST(ResampleEntry, EqualSizesCopyWithEveryFilter) {
  const Bitmap src = RandomImage(13, 7, 4);
  for (int filter = 0; filter <= 11; ++filter) {
    Bitmap dst;
    FMXResampleTo(src, dst, 13, 7, std::uint8_t(filter));
    EXPECT_TRUE(dst == src) << filter;
  }
}

TEST(ResampleEntry, OnePixelSourceIsStretchedOnlyByFilterZero) {
  Bitmap src(1, 1);
  src.Clear(0x80402010u);
  Bitmap dst;
  FMXResampleTo(src, dst, 4, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Map().GetPixel(x, y), 0x80402010u);
  for (int filter = 1; filter <= 11; ++filter) {
    Bitmap other;
    FMXResampleTo(src, other, 4, 3, std::uint8_t(filter));
    EXPECT_EQ(other.Width(), 4);
    EXPECT_EQ(other.Height(), 3);
    EXPECT_TRUE(other == Bitmap(4, 3)) << "not drawn, filter " << filter;
  }
}

// A cut-out: opaque orange inside, transparent black around, soft at the edge. The filters that mix
// pixels keep the orange wherever it shows (within the rounding of premultiplied bytes), where
// mixing the bytes alike would darken the rim to black. (The kernels with negative lobes, Lanczos,
// Mitchell and the area bicubic, ring at such an edge whichever way they mix.)
TEST(ResampleEntry, MixingFiltersWeighColoursByAlpha) {
  Bitmap cutOut(24, 16);
  {
    const BitmapData m = cutOut.Map(MapAccess::Write);
    for (int y = 4; y < 12; ++y)
      for (int x = 6; x < 18; ++x) {
        const bool rim = y == 4 || y == 11 || x == 6 || x == 17;
        m.SetPixel(x, y, MakeColor(rim ? 96 : 255, 240, 120, 20));
      }
  }
  for (int filter : {1, 2, 3, 4, 7, 8, 9, 10}) {
    for (auto [w, h] : {std::pair{61, 37}, std::pair{9, 7}}) {
      Bitmap dst;
      FMXResampleTo(cutOut, dst, w, h, std::uint8_t(filter));
      int shown = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TAlphaColor c = dst.Map().GetPixel(x, y);
          if (ColorA(c) < 64) continue;  // premultiplied bytes keep little colour below
          ++shown;
          EXPECT_NEAR(ColorR(c), 240, 6) << filter << " at " << x << "," << y << " alpha " << int(ColorA(c));
          EXPECT_NEAR(ColorG(c), 120, 6) << filter << " at " << x << "," << y;
          EXPECT_NEAR(ColorB(c), 20, 6) << filter << " at " << x << "," << y;
        }
      EXPECT_GT(shown, 0) << filter;
    }
  }
  // Exactly: the filter's own resampler over the premultiplied picture, turned back to straight.
  for (int filter = 1; filter <= 11; ++filter) {
    Bitmap dst;
    FMXResampleTo(cutOut, dst, 61, 37, std::uint8_t(filter));
    Bitmap want = resample_reference::RawResample(PremultipliedCopy(cutOut), 61, 37, filter);
    Unpremultiply(want);
    EXPECT_TRUE(dst == want) << filter;
  }
  // One alpha throughout, half-transparent: the bytes are resampled as they stand.
  Bitmap veil = RandomImage(24, 16, 9);
  for (std::size_t i = 3; i < veil.ByteCount(); i += 4) veil.Bits()[i] = 128;
  for (int filter = 0; filter <= 11; ++filter) {
    Bitmap dst;
    FMXResampleTo(veil, dst, 61, 37, std::uint8_t(filter));
    EXPECT_TRUE(dst == resample_reference::RawResample(veil, 61, 37, filter)) << filter;
  }
}

TEST(ResampleEntry, ImpossibleSizeRaisesAndKeepsTheDestination) {
  const Bitmap filled = RandomImage(5, 4, 2);
  Bitmap dst;
  dst.Assign(filled);
  EXPECT_THROW(FMXResampleTo(RandomImage(4, 4, 3), dst, 1 << 30, 1 << 30, 5), std::bad_alloc);
  EXPECT_TRUE(dst == filled);
}

TEST(ResampleEntry, FilterAboveElevenDrawsNothing) {
  Bitmap dst;
  FMXResampleTo(RandomImage(6, 6, 5), dst, 3, 3, 12);
  EXPECT_TRUE(dst == Bitmap(3, 3));
}

TEST(ResampleEntry, InPlaceResample) {
  const Bitmap original = RandomImage(9, 6, 6);
  Bitmap bmp;
  bmp.Assign(original);
  FMXResample(bmp, 9, 6, 5);  // own size: nothing to do
  EXPECT_TRUE(bmp == original);
  FMXResample(bmp, 0, 6, 5);  // width 0 means the source width: a copy
  EXPECT_TRUE(bmp == original);
  FMXResample(bmp, -1, -1, 5);  // nothing resampled: the picture stays
  EXPECT_TRUE(bmp == original);

  Bitmap expected;
  FMXResampleTo(original, expected, 4, 3, 5);
  FMXResample(bmp, 4, 3, 5);
  EXPECT_TRUE(bmp == expected);

  Bitmap empty;
  FMXResample(empty, 4, 4, 5);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace

namespace {

TEST(ResampleEntry, SourceAsDestinationResamplesFromACopy) {
  const Bitmap original = RandomImage(9, 6, 7);
  Bitmap expected;
  FMXResampleTo(original, expected, 5, 4, 5);
  Bitmap bmp;
  bmp.Assign(original);
  FMXResampleTo(bmp, bmp, 5, 4, 5);
  EXPECT_TRUE(bmp == expected);
}

}  // namespace
