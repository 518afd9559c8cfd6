#include "imaging/pixel_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/thread_pool.h"

namespace {

// f(y) for every row y below H, in blocks of rows on the pool threads.
template <class F>
void ForEachRow(int H, F&& f) {
  constexpr int kRows = 16;
  if (H <= 0) return;
  ParallelFor(std::size_t((H + kRows - 1) / kRows), [&](std::size_t block) {
    const int y1 = std::min(H, int(block + 1) * kRows);
    for (int y = int(block) * kRows; y < y1; ++y) f(y);
  });
}

}  // namespace

void Bitmap32AInit(Bitmap& Bmp, std::uint8_t a) {
  const BitmapData d = Bmp.Map(MapAccess::Write);
  ForEachRow(d.Height(), [&](int y) {
    std::uint8_t* p = d.Line(y);
    for (int x = 0; x < d.Width(); ++x) p[std::size_t(x) * 4 + 3] = a;
  });
}

namespace {

// The mean of n bytes, rounded half up.
std::uint8_t MeanByte(double sum, int n) { return std::uint8_t(std::trunc(sum / n + 0.5)); }

}  // namespace

namespace {

// One blur pass from the W x H pixels at src into those at dst (rows of 4 W bytes, one after
// another).
void BlurInto(const std::uint8_t* src, std::uint8_t* dst, int W, int H) {
  const std::size_t pitch = std::size_t(W) * 4;
  // Wrapped neighbour columns and rows, five per position, as the texture repeats.
  auto wrap_table = [](int size) {
    std::vector<int> t(std::size_t(size) * 5);
    for (int v = 0; v < size; ++v)
      for (int o = -2; o <= 2; ++o)
        t[std::size_t(v) * 5 + std::size_t(o + 2)] = ((v + o) % size + size) % size;
    return t;
  };
  const std::vector<int> cols = wrap_table(W);
  const std::vector<int> rows = wrap_table(H);
  // Blocks of rows on the pool threads.
  constexpr int kRows = 16;
  ParallelFor(std::size_t((H + kRows - 1) / kRows), [&](std::size_t block) {
    const int y0 = int(block) * kRows, y1 = std::min(H, y0 + kRows);
    std::vector<std::uint8_t> painted(static_cast<std::size_t>(W));  // per column: any of the five rows painted
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* near_rows[5];
      for (int j = 0; j < 5; ++j) near_rows[j] = src + std::size_t(rows[std::size_t(y) * 5 + std::size_t(j)]) * pitch;
      for (int x = 0; x < W; ++x) {
        const std::size_t a = std::size_t(x) * 4 + 3;
        painted[std::size_t(x)] = std::uint8_t((near_rows[0][a] | near_rows[1][a] | near_rows[2][a] |
                                                near_rows[3][a] | near_rows[4][a]) != 0);
      }
      const std::uint8_t* line = src + std::size_t(y) * pitch;
      std::uint8_t* out = dst + std::size_t(y) * pitch;
      for (int x = 0; x < W; ++x) {
        const std::uint8_t* p = line + std::size_t(x) * 4;
        std::uint8_t* t = out + std::size_t(x) * 4;
        if (p[3] > 0) {
          t[0] = p[0];
          t[1] = p[1];
          t[2] = p[2];
          t[3] = p[3];
          continue;
        }
        const int* near = &cols[std::size_t(x) * 5];
        if (!(painted[std::size_t(near[0])] | painted[std::size_t(near[1])] | painted[std::size_t(near[2])] |
              painted[std::size_t(near[3])] | painted[std::size_t(near[4])])) {
          // No painted neighbour: fully transparent, as a new bitmap is.
          t[0] = t[1] = t[2] = t[3] = 0;
          continue;
        }
        // The colours are straight: the mean colour of the painted neighbours, and their mean alpha.
        double s0 = 0, s1 = 0, s2 = 0, sa = 0;
        int n = 0;
        for (const std::uint8_t* qline : near_rows) {
          for (int i = 0; i < 5; ++i) {
            const std::uint8_t* q = qline + std::size_t(near[i]) * 4;
            if (q[3] > 0) {
              s0 += q[0];
              s1 += q[1];
              s2 += q[2];
              sa += q[3];
              ++n;
            }
          }
        }
        t[0] = MeanByte(s0, n);
        t[1] = MeanByte(s1, n);
        t[2] = MeanByte(s2, n);
        t[3] = MeanByte(sa, n);
      }
    }
  });
}

}  // namespace

void Bitmap32Blur(Bitmap& Bmp) {
  if (Bmp.IsEmpty()) return;
  CheckedUninitVector<std::uint8_t> work(Bmp.ByteCount());
  BlurInto(Bmp.Bits(), work.data(), Bmp.Width(), Bmp.Height());
  const std::size_t pitch = std::size_t(Bmp.Width()) * 4;
  std::uint8_t* const out = Bmp.Bits();
  ForEachRow(Bmp.Height(), [&](int y) {
    std::copy(work.data() + std::size_t(y) * pitch, work.data() + std::size_t(y + 1) * pitch, out + std::size_t(y) * pitch);
  });
}

void Bitmap32BlurTwice(Bitmap& Bmp, std::uint8_t* Work) {
  if (Bmp.IsEmpty()) return;
  BlurInto(Bmp.Bits(), Work, Bmp.Width(), Bmp.Height());
  BlurInto(Work, Bmp.Bits(), Bmp.Width(), Bmp.Height());
}
