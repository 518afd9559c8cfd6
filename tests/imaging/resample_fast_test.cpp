#include <gtest/gtest.h>

#include <vector>

#include "imaging/resample.h"
#include "imaging/resample_fast.h"
#include "resample_reference.h"

namespace rr = resample_reference;

namespace {

// A w x h image whose pixel (x, y) has all four bytes equal to values[y * w + x].
Bitmap Grey(int w, int h, const std::vector<int>& values) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) rr::At(b, x, y, c) = std::uint8_t(values[y * w + x]);
  return b;
}

// Byte 0 of every pixel, row by row.
std::vector<int> Bytes(const Bitmap& b, int channel = 0) {
  std::vector<int> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(rr::At(b, x, y, channel));
  return v;
}

Bitmap Resampled(const Bitmap& src, int w, int h, int filter) { return rr::RawResample(src, w, h, filter); }

TEST(ResampleStretch, RepeatsOrSkipsWholePixels) {
  EXPECT_EQ(Bytes(Resampled(Grey(4, 1, {1, 2, 3, 4}), 2, 1, 0)), (std::vector<int>{1, 3}));
  EXPECT_EQ(Bytes(Resampled(Grey(2, 1, {1, 2}), 4, 1, 0)), (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(Bytes(Resampled(Grey(3, 2, {1, 2, 3, 4, 5, 6}), 2, 3, 0)),
            (std::vector<int>{1, 2, 1, 2, 4, 5}));  // rows 0, 0, 1 (trunc of 0, 2/3, 4/3)
  // The whole pixel moves, bytes unchanged.
  Bitmap src(2, 2);
  src.Map(MapAccess::Write).SetPixel(1, 1, 0x12345678u);
  EXPECT_EQ(Resampled(src, 4, 4, 0).Map().GetPixel(3, 3), 0x12345678u);
}

struct LinearCase {
  const char* what;
  int srcW, srcH;
  std::vector<int> src;
  int dstW, dstH;
  std::vector<int> want;
};

TEST(ResampleFastLinear, Table) {
  const LinearCase cases[] = {
      // x0 0, 0, 1, 1 and frac 0, 1/2, 0, 1/2: the half step floors (-3.5 -> -4); the last
      // column has no right neighbour.
      {"enlarge 2 to 4", 2, 1, {10, 3}, 4, 1, {10, 6, 3, 3}},
      {"enlarge rising", 2, 1, {3, 10}, 4, 1, {3, 6, 10, 10}},
      // Columns 0-2, 2-4, 4-6 and 6 alone, truncated averages.
      {"reduce 8 to 4", 8, 1, {0, 1, 1, 5, 0, 7, 9, 8}, 4, 1, {0, 2, 5, 9}},
      // Equal widths average columns x and x + 1; the last is copied. Rows doubled by the lerp
      // against a clamped row (the same one).
      {"equal widths", 3, 1, {10, 21, 40}, 3, 2, {15, 30, 40, 15, 30, 40}},
      // Equal heights likewise average rows y and y + 1.
      {"equal heights", 1, 3, {10, 21, 40}, 2, 3, {15, 15, 30, 30, 40, 40}},
      // Rows 0-2, then row 2 alone: the last row's end is trunc(1 / 0.5), row 3 is never read.
      {"reduce rows", 1, 4, {9, 0, 4, 255}, 2, 2, {4, 4, 4, 4}},
  };
  for (const LinearCase& c : cases) {
    EXPECT_EQ(Bytes(Resampled(Grey(c.srcW, c.srcH, c.src), c.dstW, c.dstH, 9)), c.want) << c.what;
  }
}

TEST(ResampleFastLinear, LongRunsAverageExactly) {
  // 5000 columns to 3: runs of about 1667 columns, truncated averages.
  const Bitmap src = rr::RandomImage(5000, 1, 31);
  const Bitmap dst = Resampled(src, 3, 1, 9);
  const double xs = 3.0 / 5000;
  for (int x = 0; x < 3; ++x) {
    const int x0 = int(x / xs);
    const int x1 = int(std::min(x + 1, 2) / xs + 0.0000000001);
    for (int c = 0; c < 4; ++c) {
      int sum = 0;
      for (int i = x0; i <= x1; ++i) sum += rr::At(src, i, 0, c);
      EXPECT_EQ(rr::At(dst, x, 0, c), sum / (x1 - x0 + 1)) << x << " " << c;
    }
  }
  Bitmap white(5000, 1);
  white.Clear(0xFFFFFFFFu);
  EXPECT_TRUE(Resampled(white, 3, 1, 9) == [] {
    Bitmap b(3, 1);
    b.Clear(0xFFFFFFFFu);
    return b;
  }());
}

TEST(ResampleFastLinear, EnlargingStaysBetweenNeighbours) {
  // One row: an unchanged height would average neighbouring rows.
  const Bitmap src = rr::RandomImage(7, 1, 21);
  const Bitmap dst = Resampled(src, 29, 1, 9);
  for (int y = 0; y < 1; ++y)
    for (int x = 0; x < 29; ++x)
      for (int c = 0; c < 4; ++c) {
        const int x0 = x * 7 / 29;
        const int p = rr::At(src, x0, y, c), q = rr::At(src, std::min(x0 + 1, 6), y, c);
        const int v = rr::At(dst, x, y, c);
        EXPECT_GE(v, std::min(p, q));
        EXPECT_LE(v, std::max(p, q));
      }
}

TEST(ResampleArea, HalvingGivesRoundedBlockAveragesInBothModes) {
  // Each 2 x 2 block of channel c: sums 7, 6, 5, 2 and 10 -> 1.75, 1.5, 1.25, 0.5, 2.5.
  const std::vector<int> top = {1, 2, 1, 2, 1, 1, 0, 1, 2, 3};
  const std::vector<int> bottom = {2, 2, 1, 2, 1, 2, 0, 1, 2, 3};
  const Bitmap src = Grey(10, 2, [&] {
    std::vector<int> v(top);
    v.insert(v.end(), bottom.begin(), bottom.end());
    return v;
  }());
  for (int filter : {10, 11}) {
    EXPECT_EQ(Bytes(Resampled(src, 5, 1, filter)), (std::vector<int>{2, 2, 1, 0, 2})) << filter;
  }
}

TEST(ResampleArea, DoublingTheWidthInterpolatesInsideEachSourcePixel) {
  // (1 + 2) / 2 and (2 + 5) / 2 are ties: 2 and 4.
  EXPECT_EQ(Bytes(Resampled(Grey(3, 1, {1, 2, 5}), 6, 1, 10)), (std::vector<int>{2, 2, 4, 5, 5, 5}));
}

TEST(ResampleArea, CubicEndsAndMiddle) {
  EXPECT_DOUBLE_EQ(Cubic(10, 20, 30, 0.0, 40, -1000, 1000), 20);
  EXPECT_DOUBLE_EQ(Cubic(10, 20, 30, 1.0, 40, -1000, 1000), 30);
  // Weights at t = 0.5: -0.125, 0.625, 0.625, -0.125.
  EXPECT_DOUBLE_EQ(Cubic(0, 100, 200, 0.5, 255, 0, 255), 155.625);
  EXPECT_DOUBLE_EQ(Cubic(255, 0, 0, 0.5, 255, 0, 255), 0);
  EXPECT_DOUBLE_EQ(Cubic(0, 255, 255, 0.5, 0, 0, 255), 255);
}

TEST(ResampleArea, MatchesTheReference) {
  const std::pair<int, int> sizes[] = {{1, 5}, {5, 1}, {2, 2}, {7, 4}, {16, 13}, {30, 30}};
  const std::pair<int, int> targets[] = {{1, 1}, {3, 9}, {9, 3}, {11, 17}, {40, 40}, {6, 5}, {64, 31}};
  std::uint64_t seed = 40;
  for (auto [sw, sh] : sizes) {
    for (const Bitmap& src : {rr::RandomImage(sw, sh, ++seed), rr::BlockImage(sw, sh, 2)}) {
      for (auto [dw, dh] : targets) {
        if ((dw == sw && dh == sh) || (sw == 1 && sh == 1)) continue;
        for (int mode : {0, 1}) {
          ASSERT_TRUE(Resampled(src, dw, dh, 10 + mode) == rr::Area(src, dw, dh, mode))
              << sw << "x" << sh << " -> " << dw << "x" << dh << " mode " << mode;
        }
      }
    }
  }
}

}  // namespace
