#include "imaging/fitted_copy.h"

#include <algorithm>
#include <cstdint>

#include "imaging/resample_fast.h"

namespace {

// short x maxSide / long, rounded to nearest, in integers: exact for any side an int holds.
int ScaledSide(int shortSide, int longSide, int maxSide) {
  const std::int64_t scaled = (std::int64_t(shortSide) * maxSide * 2 + longSide) / (std::int64_t(longSide) * 2);
  return std::max(1, int(scaled));
}

}  // namespace

Bitmap FittedCopy(const Bitmap& src, int maxSide) {
  Bitmap copy;
  const int w = src.Width(), h = src.Height();
  if (src.IsEmpty() || (w <= maxSide && h <= maxSide)) {
    copy.Assign(src);
    return copy;
  }
  if (w >= h)
    copy.SetSize(maxSide, ScaledSide(h, w, maxSide));
  else
    copy.SetSize(ScaledSide(w, h, maxSide), maxSide);
  // Both sides shrink (or stay), so the area resampler only averages whole and partial pixels.
  IEQResampleBytes(src, copy, 0);
  return copy;
}
