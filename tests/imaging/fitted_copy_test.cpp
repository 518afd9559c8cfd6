#include "imaging/fitted_copy.h"

#include <gtest/gtest.h>

#include "support/memory_limit.h"
#include "resample_reference.h"

using resample_reference::At;
using resample_reference::RandomImage;

namespace {

struct FitCase {
  int srcW, srcH, maxSide, wantW, wantH;
};

class FittedCopySize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedCopySize, KeepsTheAspectWithTheLongSideAtTheLimit) {
  const FitCase& c = GetParam();
  const Bitmap copy = FittedCopy(RandomImage(c.srcW, c.srcH, 1), c.maxSide);
  EXPECT_EQ(copy.Width(), c.wantW);
  EXPECT_EQ(copy.Height(), c.wantH);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FittedCopySize,
    ::testing::Values(FitCase{600, 300, 64, 64, 32},       // wide
                      FitCase{300, 700, 64, 27, 64},       // tall: 27.4 rounds down
                      FitCase{128, 3, 64, 64, 2},          // 1.5 rounds up
                      FitCase{65, 65, 64, 64, 64},         // just above the limit
                      FitCase{64, 100, 64, 41, 64},        // one side at the limit
                      FitCase{8000, 1, 2048, 2048, 1},     // one pixel thin
                      FitCase{1, 300, 64, 1, 64},
                      FitCase{1000, 3, 64, 64, 1},         // 0.19 still keeps a row
                      FitCase{64, 64, 64, 64, 64},         // within the limit: as it is
                      FitCase{10, 3, 64, 10, 3}));

TEST(FittedCopy, ASourceWithinTheLimitComesBackAsItIs) {
  for (const Bitmap& src : {RandomImage(13, 7, 2), RandomImage(64, 40, 3), Bitmap(), Bitmap(5000, 0)}) {
    EXPECT_TRUE(FittedCopy(src, 64) == src) << src.Width() << " x " << src.Height();
  }
}

TEST(FittedCopy, AveragesTheAreaEachPixelCovers) {
  // A uniform half-transparent (premultiplied) colour at a ratio that splits source pixels.
  Bitmap uniform(1000, 333);
  uniform.Clear(0x80402010u);
  const Bitmap same = FittedCopy(uniform, 64);
  ASSERT_EQ(same.Width(), 64);
  Bitmap want(same.Width(), same.Height());
  want.Clear(0x80402010u);
  EXPECT_TRUE(same == want);

  // Columns 0, 0, 210 over and over, a third the width: every pixel is their mean, 70, where a
  // sample of single pixels would give 0 or 210.
  Bitmap stripes(192, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 192; ++x)
      for (int ch = 0; ch < 4; ++ch) At(stripes, x, y, ch) = x % 3 == 2 ? 210 : 0;
  const Bitmap mean = FittedCopy(stripes, 64);
  ASSERT_EQ(mean.Width(), 64);
  ASSERT_EQ(mean.Height(), 32);
  for (std::size_t i = 0; i < mean.ByteCount(); ++i) ASSERT_EQ(mean.Bits()[i], 70) << i;
}

TEST(FittedCopy, NeedsNoBitmapMemoryBeyondTheCopy) {
  const Bitmap src = RandomImage(1000, 500, 4);
  {
    const MemoryLimit limit(64 * 32 * 4);
    const Bitmap copy = FittedCopy(src, 64);
    EXPECT_EQ(copy.Width(), 64);
  }
  const MemoryLimit limit(64 * 32 * 4 - 1);
  EXPECT_THROW(FittedCopy(src, 64), OutOfMemoryError);
}

}  // namespace
