#include "imaging/bitmap_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/resample.h"

namespace {

// trunc(v) held inside the range of int (NaN counts as 0).
long long TruncToInt(double v) {
  if (!(v == v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return static_cast<long long>(std::trunc(std::clamp(v, lo, hi)));
}

// d := trunc((d x (255 - a) + s x a) / 255) per colour byte, with a := source alpha x weight as a
// Single; the destination's alpha byte stays.
void BlendRow(std::uint8_t* d, const std::uint8_t* s, long long count, float weight) {
  for (long long x = 0; x < count; ++x, d += 4, s += 4) {
    const float a = static_cast<float>(s[3]) * weight;
    const float b = 255 - a;
    for (int c = 0; c < 3; ++c) {
      d[c] = static_cast<std::uint8_t>(std::trunc((d[c] * double(b) + s[c] * double(a)) / 255));
    }
  }
}

// BlendRow at weight 1, in integers: a and 255 - a are then whole numbers, the numerator is an
// exact integer of at most 255 x 255, and its quotient by 255 truncates alike in either
// arithmetic. The three colour bytes travel as 16-bit lanes of one word, where no lane can carry
// into the next, and n / 255 = (n + 1 + (n >> 8)) >> 8 for every such n.
void BlendRowOpaque(std::uint8_t* d, const std::uint8_t* s, long long count) {
  constexpr std::uint64_t kLanes = 0x000000FF00FF00FFull;
  constexpr std::uint64_t kOnes = 0x0000000100010001ull;
  auto spread = [](const std::uint8_t* p) {
    return std::uint64_t(p[0]) | std::uint64_t(p[1]) << 16 | std::uint64_t(p[2]) << 32;
  };
  for (long long x = 0; x < count; ++x, d += 4, s += 4) {
    const std::uint64_t a = s[3];
    if (a == 0) continue;  // d x 255 / 255 = d
    if (a == 255) {        // s x 255 / 255 = s
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      continue;
    }
    const std::uint64_t n = spread(d) * (255 - a) + spread(s) * a;
    const std::uint64_t q = ((n + kOnes + ((n >> 8) & kLanes)) >> 8) & kLanes;
    d[0] = std::uint8_t(q);
    d[1] = std::uint8_t(q >> 16);
    d[2] = std::uint8_t(q >> 32);
  }
}

}  // namespace

void FMXBitmapDraw(Bitmap& destination, const Bitmap& source, const RectF& rectangle, float opacity,
                   std::uint8_t filter) {
  const long long w = TruncToInt(rectangle.Right - rectangle.Left);
  const long long h = TruncToInt(rectangle.Bottom - rectangle.Top);
  const long long left = TruncToInt(rectangle.Left);
  const long long top = TruncToInt(rectangle.Top);
  // Only the part of the rectangle inside the destination is drawn.
  const long long x0 = std::max(0LL, -left);
  const long long y0 = std::max(0LL, -top);
  const long long x1 = std::min(w, destination.Width() - left);
  const long long y1 = std::min(h, destination.Height() - top);
  if (w <= 0 || h <= 0 || x0 >= x1 || y0 >= y1) return;
  // An opacity outside 0..1 (NaN as 0) is held inside it, so that every byte stays in range.
  const float weight = opacity >= 0 ? std::min(opacity, 1.0f) : 0.0f;
  // At the source's own size the resampler only copies: blend from the source itself.
  Bitmap temporary;
  const bool same_size = w == source.Width() && h == source.Height() && &source != &destination;
  if (!same_size) {
    FMXResampleTo(source, temporary, static_cast<int>(w), static_cast<int>(h), filter);
    // An empty source resamples to nothing: there is nothing to draw.
    if (temporary.Width() != w || temporary.Height() != h) return;
  }
  const Bitmap& drawn = same_size ? source : temporary;
  const std::size_t dstPitch = std::size_t(destination.Width()) * 4;
  const std::size_t tmpPitch = std::size_t(w) * 4;
  for (long long y = y0; y < y1; ++y) {
    std::uint8_t* d = destination.Bits() + std::size_t(top + y) * dstPitch + std::size_t(left + x0) * 4;
    const std::uint8_t* s = drawn.Bits() + std::size_t(y) * tmpPitch + std::size_t(x0) * 4;
    if (weight == 1.0f)
      BlendRowOpaque(d, s, x1 - x0);
    else
      BlendRow(d, s, x1 - x0, weight);
  }
}
