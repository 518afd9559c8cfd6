/*
 * Resizes by nearest neighbour: destination pixel (x, y) copies source pixel (trunc(x x srcW /
 * dstW), trunc(y x srcH / dstH)), both bitmaps read as unpadded rows of 4-byte pixels.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/resample_fast.h"

void IEBmpStretchEx(const Bitmap& src, Bitmap& dst) {
  if (src.IsEmpty()) return;
  const int dstW = dst.Width();
  const int dstH = dst.Height();
  const double xr = double(src.Width()) / dstW;
  const double yr = double(src.Height()) / dstH;
  std::vector<int> column(dstW);
  // Example: a source 3 wide and a destination 2 wide give xr = 1.5, so columns 0 and 1.
  for (int x = 0; x < dstW; ++x) column[x] = static_cast<int>(std::trunc(x * xr));
  const std::size_t srcPitch = std::size_t(src.Width()) * 4;
  for (int y = 0; y < dstH; ++y) {
    const std::uint8_t* in = src.Bits() + std::size_t(std::trunc(y * yr)) * srcPitch;
    std::uint8_t* out = dst.Bits() + std::size_t(y) * std::size_t(dstW) * 4;
    for (int x = 0; x < dstW; ++x) std::memcpy(out + std::size_t(x) * 4, in + std::size_t(column[x]) * 4, 4);
  }
}
