#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/resample_fast.h"

namespace {

constexpr int kFracBits = 17;
constexpr double kFracOne = 131072.0;

// p + floor((q - p) x frac / 2^17): the arithmetic shift rounds toward minus infinity.
std::uint8_t Lerp17(int p, int q, int frac) {
  return static_cast<std::uint8_t>(p + (((q - p) * frac) >> kFracBits));
}

// Sums of bytes: 64 bits, as a run may be longer than 2^31 / 255 pixels.
using Sum = std::uint64_t;

// Division of a sum by a run length, truncated, as a multiplication: with l = ceil(log2(count))
// and m = ceil(2^(63 + l) / count), sum x m / 2^(63 + l) is exactly sum / count for every
// sum < 2^63, since m x count exceeds 2^(63 + l) by less than 2^l; m < 2^64.
class RunDivider {
 public:
  explicit RunDivider(int count) {
    while ((std::int64_t(1) << l_) < count) ++l_;
    const unsigned __int128 one = 1;
    multiplier_ = static_cast<std::uint64_t>(((one << (63 + l_)) + unsigned(count) - 1) / unsigned(count));
  }
  // Shifted by 63 and then by l: a constant shift of the 128-bit product is cheaper.
  std::uint8_t operator()(Sum sum) const {
    const unsigned __int128 product = static_cast<unsigned __int128>(sum) * multiplier_;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(product >> 63) >> l_);
  }

 private:
  int l_ = 0;
  std::uint64_t multiplier_ = 0;
};

void Horizontal(const Bitmap& src, Bitmap& work, double xs) {
  const int srcW = src.Width();
  const int dstW = work.Width();
  std::vector<int> x0(dstW), frac(dstW), x1(dstW);
  for (int x = 0; x < dstW; ++x) {
    const double fx = x / xs;
    x0[x] = static_cast<int>(std::trunc(fx));
    frac[x] = static_cast<int>(std::trunc((fx - x0[x]) * kFracOne));
    // Rounding of the division is held inside the image.
    x0[x] = std::min(x0[x], srcW - 1);
    x1[x] = std::min(static_cast<int>(std::trunc(std::min(x + 1, dstW - 1) / xs + 0.0000000001)), srcW - 1);
  }
  std::vector<RunDivider> divide;
  if (xs <= 1) {
    for (int x = 0; x < dstW; ++x) divide.emplace_back(x1[x] - x0[x] + 1);
  }
  for (int y = 0; y < src.Height(); ++y) {
    const std::uint8_t* in = src.Bits() + std::size_t(y) * std::size_t(srcW) * 4;
    std::uint8_t* out = work.Bits() + std::size_t(y) * std::size_t(dstW) * 4;
    for (int x = 0; x < dstW; ++x, out += 4) {
      if (xs > 1) {
        const std::uint8_t* p = in + std::size_t(x0[x]) * 4;
        const std::uint8_t* q = in + std::size_t(std::min(x0[x] + 1, srcW - 1)) * 4;
        for (int c = 0; c < 4; ++c) out[c] = Lerp17(p[c], q[c], frac[x]);
      } else {
        // The average of source columns x0 .. x1.
        Sum sum[4] = {0, 0, 0, 0};
        for (const std::uint8_t* p = in + std::size_t(x0[x]) * 4; p <= in + std::size_t(x1[x]) * 4; p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int c = 0; c < 4; ++c) out[c] = divide[x](sum[c]);
      }
    }
  }
}

void Vertical(const Bitmap& work, Bitmap& dst, double ys) {
  const int srcH = work.Height();
  const int dstH = dst.Height();
  const std::size_t rowBytes = std::size_t(dst.Width()) * 4;
  std::vector<Sum> sum(rowBytes);
  for (int y = 0; y < dstH; ++y) {
    std::uint8_t* out = dst.Bits() + std::size_t(y) * rowBytes;
    if (ys > 1) {
      const double fy = y / ys;
      const int y0 = std::min(static_cast<int>(std::trunc(fy)), srcH - 1);
      const int frac = static_cast<int>(std::trunc((fy - std::trunc(fy)) * kFracOne));
      const std::uint8_t* p = work.Bits() + std::size_t(y0) * rowBytes;
      const std::uint8_t* q = work.Bits() + std::size_t(std::min(y0 + 1, srcH - 1)) * rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i) out[i] = Lerp17(p[i], q[i], frac);
    } else {
      // The average of rows y0 .. y1.
      const int y0 = std::min(static_cast<int>(std::trunc(y / ys)), srcH - 1);
      const int y1 = std::min(static_cast<int>(std::trunc(std::min(y + 1, dstH - 1) / ys)), srcH - 1);
      std::fill(sum.begin(), sum.end(), 0);
      for (int r = y0; r <= y1; ++r) {
        const std::uint8_t* in = work.Bits() + std::size_t(r) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) sum[i] += in[i];
      }
      const RunDivider divide(y1 - y0 + 1);
      for (std::size_t i = 0; i < rowBytes; ++i) out[i] = divide(sum[i]);
    }
  }
}

}  // namespace

void ResampleLinearEx(const Bitmap& src, Bitmap& dst) {
  if (src.IsEmpty() || dst.IsEmpty()) return;
  const double xs = double(dst.Width()) / src.Width();
  const double ys = double(dst.Height()) / src.Height();
  if (xs == 1.0 && ys == 1.0) {
    dst.Assign(src);
    return;
  }
  Bitmap work(dst.Width(), src.Height());
  Horizontal(src, work, xs);
  Vertical(work, dst, ys);
}
