#include "imaging/pixel_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace {

Bitmap Filled(int w, int h, TAlphaColor c) {
  Bitmap b(w, h);
  b.Clear(c);
  return b;
}

}  // namespace

TEST(PixelHelpers, RGBAToColor32PutsAlphaOnTop) {
  EXPECT_EQ(RGBAToColor32(0x12, 0x34, 0x56, 0x78), 0x78123456u);
  EXPECT_EQ(RGBAToColor32(0, 0, 0, 0xFF), 0xFF000000u);
}

TEST(PixelHelpers, Bitmap32AInitSetsOnlyAlpha) {
  Bitmap b = Filled(3, 2, 0x80102030u);
  Bitmap32AInit(b, 0);
  const BitmapData m = b.Map();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(m.GetPixel(x, y), 0x00102030u);
}

TEST(PixelHelpers, BlurSpreadsOnePixelTwoRingsPerCallWrappingAtEdges) {
  // The single painted pixel sits at the corner, so the padding wraps to the far edges.
  Bitmap b(16, 16);
  b.Map(MapAccess::Write).SetPixel(0, 0, 0xFF336699u);
  auto within = [](int v, int r) { return v <= r || v >= 16 - r; };
  for (int ring : {2, 4}) {
    Bitmap32Blur(b);
    const BitmapData m = b.Map();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TAlphaColor expected = within(x, ring) && within(y, ring) ? 0xFF336699u : 0u;
        ASSERT_EQ(m.GetPixel(x, y), expected) << "ring " << ring << " at " << x << "," << y;
      }
  }
}

// The colours are straight: the padded pixel takes the neighbours' mean colour, whatever their
// alphas, and their mean alpha.
TEST(PixelHelpers, BlurAveragesColourAndAlpha) {
  struct Case {
    std::vector<TAlphaColor> neighbours;  // placed left of the padded pixel
    TAlphaColor expected;
  };
  const Case cases[] = {
      // A half-transparent red alone keeps its colour and alpha.
      {{MakeColor(128, 220, 30, 30)}, MakeColor(128, 220, 30, 30)},
      // Two neighbours: colour (255 + 0) / 2 = 127.5 -> 128, alpha (255 + 1) / 2 = 128.
      {{MakeColor(255, 255, 255, 255), MakeColor(1, 0, 0, 0)}, MakeColor(128, 128, 128, 128)},
      // Alphas apart: (100 + 201) / 2 = 150.5 -> 151, (0 + 7) / 2 -> 4; alpha (200 + 10) / 2 = 105.
      {{MakeColor(200, 100, 0, 9), MakeColor(10, 201, 7, 9)}, MakeColor(105, 151, 4, 9)},
  };
  for (const Case& c : cases) {
    Bitmap b(9, 1);
    {
      const BitmapData m = b.Map(MapAccess::Write);
      for (std::size_t i = 0; i < c.neighbours.size(); ++i)
        m.SetPixel(int(3 - i), 0, c.neighbours[i]);
    }
    Bitmap32Blur(b);
    EXPECT_EQ(b.Map().GetPixel(4, 0), c.expected);
  }
}

TEST(PixelHelpers, BlurLeavesFullyTransparentAndFullyOpaqueBitmaps) {
  Bitmap clear = Filled(7, 5, 0x00FFFFFFu);
  Bitmap32Blur(clear);
  EXPECT_EQ(clear, Bitmap(7, 5));  // every pixel transparent black: nothing contributes

  Bitmap opaque(7, 5);
  {
    const BitmapData m = opaque.Map(MapAccess::Write);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        m.SetPixel(x, y,
                   MakeColor(std::uint8_t(1 + x + y), std::uint8_t(x * 30), 7, std::uint8_t(y)));
  }
  const Bitmap before = opaque;
  Bitmap32Blur(opaque);
  EXPECT_EQ(opaque, before);

  Bitmap empty;
  Bitmap32Blur(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

namespace {

// The padding blur as plainly stated, pixel by pixel from the picture before the call.
Bitmap PlainBlur(const Bitmap& in) {
  const int W = in.Width(), H = in.Height();
  Bitmap out(W, H);
  const BitmapData s = in.Map();
  const BitmapData d = out.Map(MapAccess::Write);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint8_t* p = s.PixelAt(x, y);
      if (p[3] > 0) {
        std::copy(p, p + 4, d.PixelAt(x, y));
        continue;
      }
      double s0 = 0, s1 = 0, s2 = 0, sa = 0;
      int n = 0;
      for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
          const std::uint8_t* q = s.PixelAt(((x + i) % W + W) % W, ((y + j) % H + H) % H);
          const double qa = q[3];
          if (qa > 0) {
            s0 += q[0], s1 += q[1], s2 += q[2], sa += qa;
            ++n;
          }
        }
      if (n == 0) continue;
      auto byte = [n](double v) {
        v /= n;
        return std::uint8_t(std::trunc(v + 0.5));
      };
      std::uint8_t* t = d.PixelAt(x, y);
      t[0] = byte(s0), t[1] = byte(s1), t[2] = byte(s2), t[3] = byte(sa);
    }
  return out;
}

}  // namespace

// Pictures of every height modulo 5 (and under five rows), sparsely painted with any alpha: one
// call and two calls give the plain result byte for byte.
TEST(PixelHelpers, BlurMatchesThePlainRuleOnRandomPictures) {
  RandomGenerator rng(8);
  for (const auto& [W, H] : std::vector<std::pair<int, int>>{
           {1, 1}, {3, 2}, {4, 3}, {7, 4}, {9, 5}, {16, 6}, {5, 12}, {33, 17}, {40, 48}, {70, 512}}) {
    Bitmap b(W, H);
    {
      BitmapData d = b.Map(MapAccess::Write);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (rng.Next() < 0.15)
            d.SetPixel(x, y, MakeColor(std::uint8_t(1 + rng.Next() * 254), std::uint8_t(rng.Next() * 256),
                                       std::uint8_t(rng.Next() * 256), std::uint8_t(rng.Next() * 256)));
    }
    Bitmap once;
    once.Assign(b);
    Bitmap32Blur(once);
    const Bitmap expected = PlainBlur(b);
    EXPECT_TRUE(once == expected) << W << " x " << H;
    Bitmap twice;
    twice.Assign(b);
    std::vector<std::uint8_t> work(b.ByteCount(), 0xAB);
    Bitmap32BlurTwice(twice, work.data());
    EXPECT_TRUE(twice == PlainBlur(expected)) << W << " x " << H;
  }
}
