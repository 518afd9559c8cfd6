#include "imaging/resample.h"

#include <cstdlib>

#include "imaging/resample_fast.h"
#include "imaging/resample_kernel.h"
#include "platform/premultiply.h"

namespace {

// The size rules compute with 32-bit integers that wrap, as the sizes always have.
int Wrap32(long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

int AbsWrap(int v) { return Wrap32(std::llabs(v)); }

}  // namespace

void FMXResampleTo(const Bitmap& src, Bitmap& dst, int width, int height, std::uint8_t filter) {
  const int srcW = src.Width();
  const int srcH = src.Height();
  if (srcW == 0 || srcH == 0 || (width < 0 && height < 0)) return;
  if (&src == &dst) {
    // Sizing the destination would wipe the source: resample from a copy.
    Bitmap copy;
    copy.Assign(src);
    FMXResampleTo(copy, dst, width, height, filter);
    return;
  }
  int w;
  if (width == -1) {
    w = Wrap32(static_cast<long long>(srcW) * height) / srcH;
  } else if (width == 0) {
    w = srcW;
  } else {
    w = AbsWrap(width);
  }
  if (w < 1) w = 1;
  int h;
  if (height == -1) {
    h = Wrap32(static_cast<long long>(srcH) * w) / srcW;
  } else if (height == 0) {
    h = srcH;
  } else {
    h = AbsWrap(height);
  }
  if (h < 1) h = 1;
  dst.SetSize(w, h);
  IEResampleIEBitmap(src, dst, filter);
}

void FMXResample(Bitmap& bmp, int width, int height, std::uint8_t filter) {
  if (bmp.IsEmpty() || (bmp.Width() == width && bmp.Height() == height)) return;
  Bitmap temporary;
  FMXResampleTo(bmp, temporary, width, height, filter);
  // Both sizes negative resample nothing: keep the picture rather than take the empty temporary.
  if (temporary.IsEmpty()) return;
  bmp.Assign(temporary);
}

void IEResampleIEBitmap(const Bitmap& src, Bitmap& dst, std::uint8_t filter) {
  if (dst.Width() == src.Width() && dst.Height() == src.Height()) {
    dst.Assign(src);
  } else if (filter == 0) {
    IEBmpStretchEx(src, dst);
  } else if (filter <= 11) {
    // Mixed weighted by alpha (see the header): a picture whose alpha varies goes premultiplied.
    if (UniformAlpha(src)) {
      ResampleEx(src, dst, filter);
    } else {
      ResampleEx(PremultipliedCopy(src), dst, filter);
      Unpremultiply(dst);
    }
  }
}
