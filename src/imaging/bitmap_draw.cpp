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
  Bitmap temporary;
  FMXResampleTo(source, temporary, static_cast<int>(w), static_cast<int>(h), filter);
  // An empty source resamples to nothing: there is nothing to draw.
  if (temporary.Width() != w || temporary.Height() != h) return;
  const std::size_t dstPitch = std::size_t(destination.Width()) * 4;
  const std::size_t tmpPitch = std::size_t(w) * 4;
  for (long long y = y0; y < y1; ++y) {
    std::uint8_t* d = destination.Bits() + std::size_t(top + y) * dstPitch + std::size_t(left + x0) * 4;
    const std::uint8_t* s = temporary.Bits() + std::size_t(y) * tmpPitch + std::size_t(x0) * 4;
    for (long long x = x0; x < x1; ++x, d += 4, s += 4) {
      const float a = static_cast<float>(s[3]) * weight;
      const float b = 255 - a;
      for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<std::uint8_t>(std::trunc((d[c] * double(b) + s[c] * double(a)) / 255));
      }
    }
  }
}
