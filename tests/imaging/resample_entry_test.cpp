#include <gtest/gtest.h>

#include <climits>
#include <new>

#include "imaging/resample.h"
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
