#include "imaging/pixel_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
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

std::uint8_t MeanByte(double sum, int n) {
  double v = sum / n;
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return std::uint8_t(std::trunc(v + 0.5));
}

}  // namespace

namespace {

// One blur pass from Src into Dst, which has Src's size.
// Rows of 4 W bytes, one after another.
struct Rows {
  std::uint8_t* base;
  int W;
  std::uint8_t* Line(int y) const { return base + std::size_t(y) * std::size_t(W) * 4; }
};

// One blur pass from the W x H pixels at src into those at dst.
void BlurInto(const std::uint8_t* src_pixels, std::uint8_t* dst_pixels, int W, int H) {
  const Rows src{const_cast<std::uint8_t*>(src_pixels), W};
  const Rows dst{dst_pixels, W};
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
  // Blocks of rows on the pool threads. Each keeps, for the five source rows around its current
  // row, every pixel's colour divided by its alpha (c / a * 255), worked out once per pixel
  // instead of once per neighbour that reads it.
  constexpr int kRows = 16;
  ParallelFor(std::size_t((H + kRows - 1) / kRows), [&](std::size_t block) {
    const int y0 = int(block) * kRows, y1 = std::min(H, y0 + kRows);
    std::vector<double> scaled(std::size_t(5) * std::size_t(W) * 3);
    std::vector<std::uint8_t> opaque(std::size_t(5) * std::size_t(W));  // per pixel: alpha above 0
    std::array<int, 5> held{-1, -1, -1, -1, -1};  // the source row in each slot
    auto load = [&](int slot, int row) {
      held[std::size_t(slot)] = row;
      const std::uint8_t* line = src.Line(row);
      double* sc = &scaled[std::size_t(slot) * std::size_t(W) * 3];
      std::uint8_t* op = &opaque[std::size_t(slot) * std::size_t(W)];
      for (int x = 0; x < W; ++x) {
        const std::uint8_t* q = line + std::size_t(x) * 4;
        const double qa = q[3];
        op[x] = std::uint8_t(q[3] != 0);
        if (qa > 0) {
          sc[3 * x] = q[0] / qa * 255;
          sc[3 * x + 1] = q[1] / qa * 255;
          sc[3 * x + 2] = q[2] / qa * 255;
        }
      }
    };
    // The slots of the five rows around row y: rows held already stay where they are, the others
    // go into slots no row of the window needs.
    auto slots_for = [&](int y, int (&slots)[5]) {
      const int* need = &rows[std::size_t(y) * 5];
      bool kept[5] = {false, false, false, false, false};
      for (int j = 0; j < 5; ++j) {
        slots[j] = -1;
        for (int k = 0; k < 5; ++k)
          if (held[std::size_t(k)] == need[j]) slots[j] = k, kept[k] = true;
      }
      for (int j = 0; j < 5; ++j) {
        if (slots[j] >= 0) continue;
        for (int jj = 0; jj < j && slots[j] < 0; ++jj)
          if (need[jj] == need[j]) slots[j] = slots[jj];  // the same row twice (a picture under 5 rows)
        if (slots[j] >= 0) continue;
        int free = 0;
        while (kept[free]) ++free;
        load(free, need[j]);
        kept[free] = true;
        slots[j] = free;
      }
    };
    std::vector<std::uint8_t> painted(static_cast<std::size_t>(W));  // per column: any of the five rows painted
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* line = src.Line(y);
      std::uint8_t* out = dst.Line(y);
      int slots[5];
      slots_for(y, slots);
      {
        const std::uint8_t* op[5];
        for (int j = 0; j < 5; ++j) op[j] = &opaque[std::size_t(slots[j]) * std::size_t(W)];
        std::uint8_t* any = painted.data();
        for (int x = 0; x < W; ++x) any[x] = op[0][x] | op[1][x] | op[2][x] | op[3][x] | op[4][x];
      }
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
        double s0 = 0, s1 = 0, s2 = 0, sa = 0;
        int n = 0;
        for (int j = 0; j < 5; ++j) {
          const int row = rows[std::size_t(y) * 5 + std::size_t(j)];
          const std::uint8_t* qline = src.Line(row);
          const double* sc = &scaled[std::size_t(slots[j]) * std::size_t(W) * 3];
          for (int i = 0; i < 5; ++i) {
            const std::size_t col = std::size_t(cols[std::size_t(x) * 5 + std::size_t(i)]);
            const double qa = qline[col * 4 + 3];
            if (qa > 0) {
              s0 += sc[3 * col];
              s1 += sc[3 * col + 1];
              s2 += sc[3 * col + 2];
              sa += qa;
              ++n;
            }
          }
        }
        if (n == 0) {
          // No painted neighbour: fully transparent, as a new bitmap is.
          t[0] = t[1] = t[2] = t[3] = 0;
          continue;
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
