/*
 * Builds test images and resamples them the slow way, so the production resamplers can be checked
 * byte for byte. Kernel filters run as two separable passes, horizontal then vertical, each built
 * from per-destination tap lists made by Lists and rounded to bytes by Divide. Area walks source
 * and destination pixel boundaries together, summing each overlap piece by its area into an
 * accumulator row that is scaled and written whenever a destination row ends. RawResample calls
 * the production routines directly, and RandomImage and BlockImage make noisy and sharp-edged
 * inputs.
 */
#pragma once
// Plain, unoptimised resamplers written step by step from the definitions, and image makers: the
// production resamplers must give the very same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/resample_fast.h"
#include "imaging/resample_kernel.h"
#include "platform/bitmap.h"
#include "platform/random.h"

namespace resample_reference {

// Pixels are four bytes in row-major order with rows packed end to end; the size_t cast keeps y *
// width from overflowing int on large bitmaps.
inline std::uint8_t& At(Bitmap& b, int x, int y, int c) {
  return b.Bits()[(std::size_t(y) * b.Width() + x) * 4 + c];
}
inline std::uint8_t At(const Bitmap& b, int x, int y, int c) {
  return b.Bits()[(std::size_t(y) * b.Width() + x) * 4 + c];
}

// src resampled to w x h by the filter's own resampler, which treats the four bytes of a pixel
// alike: the arithmetic that FMXResampleTo weighs by alpha when a picture's alpha varies.
inline Bitmap RawResample(const Bitmap& src, int w, int h, int filter) {
  Bitmap dst(w, h);
  if (filter == 0)
    IEBmpStretchEx(src, dst);
  else
    ResampleEx(src, dst, std::uint8_t(filter));
  return dst;
}

inline Bitmap RandomImage(int w, int h, std::uint64_t seed) {
  RandomGenerator rng(seed);
  Bitmap b(w, h);
  // One generator draw per byte, shifted right by 56 and cut to eight bits, so every channel
  // including alpha is noise.
  for (std::size_t i = 0; i < b.ByteCount(); ++i) b.Bits()[i] = std::uint8_t(rng.NextBits() >> 56);
  return b;
}

// Sharp 0/255 blocks: kernels with negative lobes overshoot at their edges.
inline Bitmap BlockImage(int w, int h, int block) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) At(b, x, y, c) = ((x / block + y / block + c) % 2) ? 255 : 0;
  return b;
}

// One contribution to a destination pixel: a source index already reflected into range, and a
// nonzero weight in 1/256 units.
struct Tap {
  int pixel;
  int weight;
};

inline double (*KernelOf(int filter))(double) {
  switch (filter) {
    case 1: return TriangleFilter;
    case 2: return HermiteFilter;
    case 3: return BellFilter;
    case 4: return SplineFilter;
    case 5: return Lanczos3Filter;
    case 6: return MitchellFilter;
    case 7: return NearestFilter;
    default: return LinearFilter;
  }
}
inline double SupportOf(int filter) {
  // Indexed directly by filter, so only filters 0 to 8 are in range.
  static const double s[9] = {0, 1.0, 1.0, 1.5, 2.0, 3.0, 2.0, 1.0, 1.0};
  return s[filter];
}

inline std::vector<std::vector<Tap>> Lists(int srcLen, int dstLen, int filter) {
  double (*f)(double) = KernelOf(filter);
  const double S = SupportOf(filter);
  // Maps end pixel to end pixel: srcLen 4 to dstLen 7 gives 6 / 3 = 2, so destination 3 sits at
  // source 1.5; a side of 1 uses the plain size ratio instead of dividing by zero.
  const double scale = (srcLen == 1 || dstLen == 1) ? double(dstLen) / srcLen
                                                    : double(dstLen - 1) / (srcLen - 1);
  std::vector<std::vector<Tap>> lists(dstLen);
  for (int i = 0; i < dstLen; ++i) {
    const double center = i / scale;
    // When shrinking, the kernel is stretched by 1 / scale, widening the window and multiplying
    // each weight by scale so the wider kernel does not add up to more.
    const double width = scale < 1 ? S / scale : S;
    const double fscale = 1 / scale;
    for (long long j = (long long)std::floor(center - width); j <= (long long)std::ceil(center + width); ++j) {
      const double weight = scale < 1 ? std::nearbyint(f((center - j) / fscale) * 256 / fscale)
                                      : std::nearbyint(f(center - j) * 256);
      if (weight == 0) continue;
      // Out-of-range taps reflect about the edge: with srcLen 4, j -1 reads 1, j 4 reads 3 and j 5
      // reads 2; the clamp catches windows wider than the image.
      long long n = j < 0 ? -j : (j >= srcLen ? 2LL * srcLen - 1 - j : j);
      n = std::clamp<long long>(n, 0, srcLen - 1);
      lists[i].push_back({int(n), int(weight)});
    }
  }
  return lists;
}

inline std::uint8_t Divide(int sum, int wsum) {
  // Integer division truncates toward zero, and results from negative lobes or overshoot are
  // clamped to 0..255; a zero weight sum divides by 256 instead.
  return std::uint8_t(std::clamp(sum / (wsum == 0 ? 256 : wsum), 0, 255));
}

// Filters 1..8, source with a side of 2 or more.
inline Bitmap Kernel(const Bitmap& src, int dstW, int dstH, int filter) {
  const auto cols = Lists(src.Width(), dstW, filter);
  const auto rows = Lists(src.Height(), dstH, filter);
  // The horizontal pass is rounded to bytes before the vertical pass reads it, so this
  // intermediate rounding is part of the expected bytes.
  Bitmap work(dstW, src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < dstW; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0, wsum = 0;
        for (const Tap& t : cols[x]) {
          sum += t.weight * At(src, t.pixel, y, c);
          wsum += t.weight;
        }
        At(work, x, y, c) = Divide(sum, wsum);
      }
  Bitmap dst(dstW, dstH);
  for (int y = 0; y < dstH; ++y)
    for (int x = 0; x < dstW; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0, wsum = 0;
        for (const Tap& t : rows[y]) {
          sum += t.weight * At(work, x, t.pixel, c);
          wsum += t.weight;
        }
        At(dst, x, y, c) = Divide(sum, wsum);
      }
  return dst;
}

// The area-weighted resampler with its four rotating row buffers, literally.
inline Bitmap Area(const Bitmap& src, int dstW, int dstH, int mode) {
  const int srcW = src.Width(), srcH = src.Height();
  const double xr = double(srcW) / dstW, yr = double(srcH) / dstH;
  std::vector<double> seg;
  {
    int sx = 0;
    double pos = 0, prev = 0;
    for (int i = 0; i < dstW + srcW; ++i) {
      double len;
      if ((sx + 1) + 0.0001 < pos + xr) {
        ++sx;
        len = sx - prev;
      } else {
        pos += xr;
        len = pos - prev;
      }
      prev += len;
      seg.push_back(len);
    }
  }
  auto row = [&](int y) {
    std::vector<int> r(std::size_t(srcW) * 4);
    for (int x = 0; x < srcW; ++x)
      for (int c = 0; c < 4; ++c) r[x * 4 + c] = At(src, x, y, c);
    return r;
  };
  // Buffers for rows sy - 1, sy, sy + 1, sy + 2 as the edge rules replace them.
  auto fill = [&](int sy, std::vector<int> (&b)[4]) {
    // Rows outside the image repeat the edge row: with srcH 3 and sy 2 the four buffers hold rows
    // 1, 2, 2, 2.
    const int n = sy + 1 <= srcH - 1 ? sy + 1 : sy;
    b[0] = row(sy > 0 ? sy - 1 : sy);
    b[1] = row(sy);
    b[2] = row(n);
    b[3] = row(sy + 1 < srcH - 1 ? sy + 2 : n);
  };
  auto colIdx = [&](int sx, int k) {
    if (k == -1) return sx > 0 ? sx - 1 : sx;
    const int n = sx + 1 <= srcW - 1 ? sx + 1 : sx;
    if (k == 1) return n;
    if (k == 2) return sx + 1 < srcW - 1 ? sx + 2 : n;
    return sx;
  };
  std::vector<int> buf[4];
  fill(0, buf);
  Bitmap dst(dstW, dstH);
  std::vector<double> acc(std::size_t(dstW) * 4, 0.0);
  int sy = 0, dy = 0;
  double posy = 0, prevy = 0;
  while (dy < dstH) {
    double fy, ty;
    bool rowEnds;
    // Same boundary walk as the columns: fy is the height of this piece of row sy and ty its end
    // within that row; rowEnds when a destination row's lower edge falls inside it.
    if ((sy + 1) + 0.0001 < posy + yr) {
      fy = (sy + 1) - prevy;
      ty = 1.0;
      rowEnds = false;
    } else {
      posy += yr;
      ty = posy - sy;
      fy = posy - prevy;
      rowEnds = true;
    }
    prevy += fy;
    // The column walk repeats the decisions that built seg, so k stays in step with the piece
    // being visited.
    int sx = 0, k = 0, dx = 0;
    double pos = 0;
    while (dx < dstW) {
      double tx;
      bool colEnds;
      if ((sx + 1) + 0.0001 < pos + xr) {
        tx = 1.0;
        colEnds = false;
      } else {
        pos += xr;
        tx = pos - sx;
        colEnds = true;
      }
      const double w = seg[k++] * fy;
      for (int c = 0; c < 4; ++c) {
        auto v_ = [&](int r, int kk) { return buf[r][colIdx(sx, kk) * 4 + c]; };
        double v;
        // When enlarging along an axis the piece's value is interpolated at its end position,
        // cubic for mode 1 and linear otherwise; when shrinking along both it is the plain source
        // pixel, giving a box average.
        if (xr < 1 && yr < 1) {
          if (mode == 1) {
            int h[4];
            for (int r = 0; r < 4; ++r)
              h[r] = int(std::nearbyint(Cubic(v_(r, -1), v_(r, 0), v_(r, 1), tx, v_(r, 2), 0, 255)));
            v = Cubic(h[0], h[1], h[2], ty, h[3], 0, 255);
          } else {
            v = (v_(1, 0) * (1 - tx) + v_(1, 1) * tx) * (1 - ty) + (v_(2, 0) * (1 - tx) + v_(2, 1) * tx) * ty;
          }
        } else if (xr < 1) {
          v = mode == 1 ? Cubic(v_(1, -1), v_(1, 0), v_(1, 1), tx, v_(1, 2), 0, 255)
                        : v_(1, 0) * (1 - tx) + v_(1, 1) * tx;
        } else if (yr < 1) {
          v = mode == 1 ? Cubic(v_(0, 0), v_(1, 0), v_(2, 0), ty, v_(3, 0), 0, 255)
                        : v_(1, 0) * (1 - ty) + v_(2, 0) * ty;
        } else {
          v = v_(1, 0);
        }
        acc[dx * 4 + c] += v * w;
      }
      if (colEnds) ++dx; else ++sx;
    }
    if (rowEnds) {
      for (int x = 0; x < dstW; ++x)
        for (int c = 0; c < 4; ++c)
          At(dst, x, dy, c) = std::uint8_t(std::clamp(std::nearbyint(acc[x * 4 + c] * (1 / (xr * yr))), 0.0, 255.0));
      std::fill(acc.begin(), acc.end(), 0.0);
      ++dy;
    } else {
      // Buffers are refilled only when the walk moves to the next source row, not when a
      // destination row ends inside the same source row.
      ++sy;
      fill(sy, buf);
    }
  }
  return dst;
}

}  // namespace resample_reference
