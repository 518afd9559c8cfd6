/*
 * Checks the kernel resampler piece by piece: the filter functions, TruncDivider against C++
 * integer division, the rounding and clamping helpers, and the per-pixel contributor lists built
 * from KernelSpans and ContributorLists. The lists hold (source pixel, weight) taps, where a
 * single full tap weighs 256. Whole resamples for filters 1 to 8 are compared with the
 * resample_reference results, and each check goes through the shown entry points: FMXResampleTo,
 * ResampleEx and ResampleHorizontal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/resample.h"
#include "imaging/resample_kernel.h"
#include "imaging/resample_kernel_rows.h"
#include "resample_reference.h"

namespace rr = resample_reference;

namespace {

// A filter function, the point it is evaluated at, and the value expected there.
struct KernelCase {
  double (*f)(double);
  double x;
  double want;
};

TEST(ResampleKernel, KernelValuesAndStrictBounds) {
  const KernelCase cases[] = {
      {TriangleFilter, 0, 1},      {TriangleFilter, -0.25, 0.75}, {TriangleFilter, 1, 0},
      {HermiteFilter, 0.5, 0.5},   {HermiteFilter, -1, 0},        {BellFilter, 0.25, 0.6875},
      {BellFilter, 0.5, 0.5},      {BellFilter, -1, 0.125},       {BellFilter, 1.5, 0},
      {SplineFilter, 0, 2.0 / 3},  {SplineFilter, 1, 1.0 / 6},    {SplineFilter, -2, 0},
      {Lanczos3Filter, 0, 1},      {Lanczos3Filter, 3, 0},        {MitchellFilter, 0, 16.0 / 18},
      {MitchellFilter, 2, 0},      {NearestFilter, 0.5, 1},       {NearestFilter, -0.5, 0},
      {NearestFilter, 0, 1},       {LinearFilter, -1, 0},         {LinearFilter, -0.25, 0.75},
      {LinearFilter, 0.25, 0.75},  {LinearFilter, 1, 0},          {SinC, 0, 1},
  };
  for (const KernelCase& c : cases) EXPECT_NEAR(c.f(c.x), c.want, 1e-12) << c.x;
  EXPECT_NEAR(MitchellFilter(1), 1.0 / 18, 1e-12);
  EXPECT_NEAR(SinC(0.5), 2 / M_PI, 1e-15);
}

// TruncDivider(d)(sum) must round toward zero, as C++ sum / d does, for negative sums and divisors
// too.
TEST(ResampleKernel, ReciprocalDivisionTruncatesLikeIntegerDivision) {
  // Exact multiples and their neighbours are where a reciprocal can fall short.
  constexpr int kLimit = 1 << 20;
  for (int d = -300; d <= 300; ++d) {
    if (d == 0) continue;
    const TruncDivider divide(d);
    const int step = d < 0 ? -d : d;
    // Steps through every multiple of d within plus or minus 2^20 and tries each multiple and the
    // values one either side of it.
    for (int m = -kLimit + step; m < kLimit - step; m += step) {
      for (int sum : {m - 1, m, m + 1}) ASSERT_EQ(divide(sum), sum / d) << sum << " / " << d;
    }
  }
  RandomGenerator rng(5);
  for (int i = 0; i < 200000; ++i) {
    // Random divisors fall in -3584..3583 and sums in -2^20..2^20 - 1; a divisor of zero is
    // skipped.
    const int d = int(rng.NextBits() % 7168) - 3584;
    const int sum = int(rng.NextBits() % (2 * kLimit)) - kLimit;
    if (d != 0) {
      ASSERT_EQ(TruncDivider(d)(sum), sum / d) << sum << " / " << d;
    }
  }
}

// Floor rounds down, IECeil rounds up, and blimit clamps to 0..255.
TEST(ResampleKernel, FloorCeilAndLimit) {
  EXPECT_EQ(Floor(-0.5), -1);
  EXPECT_EQ(Floor(2.0), 2);
  EXPECT_EQ(Floor(2.7), 2);
  EXPECT_EQ(IECeil(-0.5), 0);
  EXPECT_EQ(IECeil(2.0), 2);
  EXPECT_EQ(IECeil(2.1), 3);
  EXPECT_EQ(blimit(-3), 0);
  EXPECT_EQ(blimit(300), 255);
  EXPECT_EQ(blimit(17), 17);
}

// Builds the spans and lists for the whole row every time and returns the taps of output pixel i,
// in list order.
std::vector<std::pair<int, int>> ListOf(int srcLen, int dstLen, int filter, int i) {
  const TCListList lists = ContributorLists(KernelSpans(srcLen, dstLen, std::uint8_t(filter)), srcLen);
  std::vector<std::pair<int, int>> taps;
  for (int k = 0; k < lists[i].n; ++k) taps.emplace_back(lists[i].p[k].pixel, lists[i].p[k].weight);
  return taps;
}

using Taps = std::vector<std::pair<int, int>>;

// With equal lengths, filters 1, 2, 5, 7 and 8 give output 5 one full tap on source 5. Filters 3,
// 4 and 6 also spread weight onto 4 and 6.
TEST(ResampleKernel, EqualLengthListsCentreOnTheSameIndex) {
  struct Case {
    int filter;
    Taps want;
  };
  const Case cases[] = {
      {1, {{5, 256}}}, {2, {{5, 256}}}, {5, {{5, 256}}}, {7, {{5, 256}}}, {8, {{5, 256}}},
      {3, {{4, 32}, {5, 192}, {6, 32}}},
      {4, {{4, 43}, {5, 171}, {6, 43}}},
      {6, {{4, 14}, {5, 228}, {6, 14}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListOf(10, 10, c.filter, 5), c.want) << c.filter;
}

TEST(ResampleKernel, EdgesAreMirrored) {
  // Lanczos3 doubling (scale 2): centre 0.5 draws on j = -2..3 and centre 2.5 on j = 0..5.
  const Taps left = {{2, 6}, {1, -35}, {0, 156}, {1, 156}, {2, -35}, {3, 6}};
  // On the left, j = -2 and -1 map to 2 and 1. On the right, j = 4 and 5 map to 3 and 2 for a
  // length of 4.
  const Taps right = {{0, 6}, {1, -35}, {2, 156}, {3, 156}, {3, -35}, {2, 6}};
  EXPECT_EQ(ListOf(4, 7, 5, 1), left);
  EXPECT_EQ(ListOf(4, 7, 5, 5), right);
  // A two-pixel source: mirrored indices beyond the other edge are clamped.
  EXPECT_EQ(ListOf(2, 3, 5, 1), (Taps{{1, 6}, {1, -35}, {0, 156}, {1, 156}, {1, -35}, {0, 6}}));
}

TEST(ResampleKernel, WeightsRoundTiesToEven) {
  // Triangle, 2 -> 513 pixels: scale 512, centre i / 512.
  EXPECT_EQ(ListOf(2, 513, 1, 1), (Taps{{0, 256}}));           // 255.5 -> 256, 0.5 -> 0
  EXPECT_EQ(ListOf(2, 513, 1, 3), (Taps{{0, 254}, {1, 2}}));   // 254.5 -> 254, 1.5 -> 2
  // Box filter half a pixel away: +0.5 weighs 256, -0.5 nothing (2 -> 3: centre 0.5).
  EXPECT_EQ(ListOf(2, 3, 7, 1), (Taps{{0, 256}}));
}

// Going from 513 to 2 pixels, every list for filters 1 to 8 is empty. So even an all-white source
// gives all-zero pixels.
TEST(ResampleKernel, ReductionByFiveHundredTwelveGivesEmptyListsAndZeroPixels) {
  for (int filter = 1; filter <= 8; ++filter) {
    const TCListList lists = ContributorLists(KernelSpans(513, 2, std::uint8_t(filter)), 513);
    for (const TCList& l : lists) EXPECT_EQ(l.n, 0) << filter;
    Bitmap src(513, 4);
    src.Clear(0xFFFFFFFFu);
    Bitmap dst;
    FMXResampleTo(src, dst, 2, 4, std::uint8_t(filter));
    EXPECT_TRUE(dst == Bitmap(2, 4)) << filter;
  }
}

TEST(ResampleKernel, HandComputedTriangleEnlargement) {
  Bitmap src(2, 1);
  src.Map(MapAccess::Write).SetPixel(0, 0, 0x0A0A0A0Au);
  src.Map(MapAccess::Write).SetPixel(1, 0, 0xC9C9C9C9u);
  const Bitmap dst = rr::RawResample(src, 3, 1, 1);
  // (10 x 128 + 201 x 128) / 256 = 105.5, truncated.
  EXPECT_EQ(dst.Map().GetPixel(0, 0), 0x0A0A0A0Au);
  // 0x69 is the truncated 105.
  EXPECT_EQ(dst.Map().GetPixel(1, 0), 0x69696969u);
  EXPECT_EQ(dst.Map().GetPixel(2, 0), 0xC9C9C9C9u);
}

// A step from 0 to 255 resampled with Lanczos3 from 8 to 22. The weighted sum, divided by the
// weight sum with truncation, must go below 0 and above 255 somewhere, and the output must equal
// that value clamped by blimit.
TEST(ResampleKernel, LanczosOvershootIsClamped) {
  Bitmap src(8, 1);
  for (int x = 4; x < 8; ++x) src.Map(MapAccess::Write).SetPixel(x, 0, 0xFFFFFFFFu);
  const Bitmap dst = rr::RawResample(src, 22, 1, 5);
  bool under = false, over = false;
  for (int x = 0; x < 22; ++x) {
    int sum = 0, wsum = 0;
    for (auto [pixel, weight] : ListOf(8, 22, 5, x)) {
      sum += weight * (pixel >= 4 ? 255 : 0);
      wsum += weight;
    }
    under |= sum / wsum < 0;
    over |= sum / wsum > 255;
    EXPECT_EQ(dst.Map().GetPixel(x, 0) & 0xFF, std::uint32_t(blimit(sum / wsum))) << x;
  }
  EXPECT_TRUE(under);
  EXPECT_TRUE(over);
}

TEST(ResampleKernel, WidthOneSourceDrawsOnColumnZero) {
  const Bitmap src = rr::RandomImage(1, 6, 8);
  const Bitmap dst = rr::RawResample(src, 3, 4, 1);
  for (int i = 0; i < 3; ++i)
    for (auto [pixel, weight] : ListOf(1, 3, 1, i)) EXPECT_EQ(pixel, 0);
  // The middle list's two taps add up to 256, so all three columns come out equal.
  EXPECT_EQ(ListOf(1, 3, 1, 1), (Taps{{0, 171}, {0, 85}}));  // j = 1 mirrors back onto 0
  EXPECT_TRUE(dst == rr::Kernel(src, 3, 4, 1));
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(dst.Map().GetPixel(0, y), dst.Map().GetPixel(1, y));
    EXPECT_EQ(dst.Map().GetPixel(0, y), dst.Map().GetPixel(2, y));
  }
}

TEST(ResampleKernel, ConstantImagesStayConstant) {
  // Every weight sum divides its own multiple exactly: the division must not fall short.
  for (std::uint32_t colour : {0xFFFFFFFFu, 0x01020304u, 0x7F80FE01u}) {
    Bitmap src(37, 29);
    src.Clear(colour);
    for (int filter = 1; filter <= 8; ++filter) {
      for (auto [w, h] : {std::pair{100, 71}, std::pair{19, 13}, std::pair{5, 2}}) {
        Bitmap dst;
        FMXResampleTo(src, dst, w, h, std::uint8_t(filter));
        Bitmap want(w, h);
        want.Clear(colour);
        EXPECT_TRUE(dst == want) << filter << " " << w;
      }
    }
  }
}

// Equal source and target sizes are skipped.
TEST(ResampleKernel, MatchesTheReferenceOnRandomAndBlockImages) {
  const std::pair<int, int> sizes[] = {{2, 2}, {2, 9}, {9, 2}, {17, 11}, {40, 33}, {64, 64}};
  const std::pair<int, int> targets[] = {{1, 1}, {1, 5}, {3, 2}, {8, 21}, {33, 40}, {127, 90}, {16, 16}};
  std::uint64_t seed = 10;
  for (auto [sw, sh] : sizes) {
    for (const Bitmap& src : {rr::RandomImage(sw, sh, ++seed), rr::BlockImage(sw, sh, 3)}) {
      for (auto [dw, dh] : targets) {
        if (dw == sw && dh == sh) continue;
        for (int filter = 1; filter <= 8; ++filter) {
          const Bitmap dst = rr::RawResample(src, dw, dh, filter);
          ASSERT_TRUE(dst == rr::Kernel(src, dw, dh, filter))
              << sw << "x" << sh << " -> " << dw << "x" << dh << " filter " << filter;
        }
      }
    }
  }
}

// With a 1 x 1 source, ResampleEx leaves the destination's size and pixels as they were for each
// filter 1 to 11.
TEST(ResampleKernel, OnePixelSourceLeavesTheDestinationAsItWas) {
  Bitmap src(1, 1);
  src.Clear(0xFFFFFFFFu);
  for (int filter = 1; filter <= 11; ++filter) {
    Bitmap dst(3, 2);
    dst.Clear(0x12345678u);
    ResampleEx(src, dst, std::uint8_t(filter));
    Bitmap want(3, 2);
    want.Clear(0x12345678u);
    EXPECT_TRUE(dst == want) << filter;
  }
}

TEST(ResampleKernel, MatchesTheReferenceOnWiderImages) {
  const Bitmap src = rr::RandomImage(301, 77, 5);
  for (auto [dw, dh] : {std::pair{1024, 33}, std::pair{97, 150}, std::pair{300, 78}}) {
    for (int filter : {1, 3, 5, 6}) {
      const Bitmap dst = rr::RawResample(src, dw, dh, filter);
      EXPECT_TRUE(dst == rr::Kernel(src, dw, dh, filter)) << dw << "x" << dh << " filter " << filter;
    }
  }
}

// Splitting the rows into bands for 2 to 10 threads must give the same pixels as a single band.
TEST(ResampleKernel, BandSplitDoesNotChangeTheResult) {
  const Bitmap src = rr::RandomImage(23, 7, 99);
  const auto spans = KernelSpans(23, 41, 5);
  Bitmap single(41, 7);
  ResampleHorizontal(src, single, spans, 1);
  for (int threads : {2, 3, 6, 7, 10}) {  // 10 > 7 rows: the last band takes them all
    Bitmap banded(41, 7);
    ResampleHorizontal(src, banded, spans, threads);
    EXPECT_TRUE(banded == single) << threads;
  }
}

}  // namespace
