#include "platform/premultiply.h"

#include <algorithm>
#include <atomic>

#include "platform/thread_pool.h"

namespace {

constexpr std::size_t kBlockPixels = std::size_t(1) << 16;

// f(pixels, count) over bmp's pixels in blocks on the pool threads, each pixel exactly once (the
// conversions in place must not run twice over a pixel).
template <class F>
void InBlocks(Bitmap& bmp, F&& f) {
  const std::size_t n = bmp.ByteCount() / 4;
  std::uint8_t* pixels = bmp.Bits();
  ParallelFor((n + kBlockPixels - 1) / kBlockPixels, [&](std::size_t b) {
    const std::size_t begin = b * kBlockPixels;
    f(pixels + begin * 4, std::min(n - begin, kBlockPixels));
  });
}

// Whether pred(p) holds for every pixel p of bmp.
template <class Pred>
bool EveryPixel(const Bitmap& bmp, Pred&& pred) {
  std::atomic<bool> every{true};
  const std::uint8_t* pixels = bmp.Bits();
  ParallelBlocks(bmp.ByteCount() / 4, [&](std::size_t begin, std::size_t end) {
    if (!every.load(std::memory_order_relaxed)) return;
    for (std::size_t i = begin; i < end; ++i)
      if (!pred(pixels + i * 4)) {
        every.store(false, std::memory_order_relaxed);
        return;
      }
  });
  return every.load();
}

}  // namespace

std::optional<std::uint8_t> UniformAlpha(const Bitmap& bmp) {
  if (bmp.IsEmpty()) return std::nullopt;
  const std::uint8_t first = bmp.Bits()[3];
  if (!EveryPixel(bmp, [first](const std::uint8_t* p) { return p[3] == first; })) return std::nullopt;
  return first;
}

bool SameWhenPremultiplied(const Bitmap& bmp) {
  return EveryPixel(bmp, [](const std::uint8_t* p) { return p[3] == 255 || (p[0] | p[1] | p[2] | p[3]) == 0; });
}

namespace {

// Each colour byte c of a pixel of alpha a, 0 < a < 255, := convert(c, a); a pixel of alpha 0
// becomes transparent black and an opaque one stays: those, most of any picture, take no arithmetic.
template <class Convert>
void ConvertPixels(std::uint8_t* pixels, std::size_t count, Convert&& convert) {
  for (std::uint8_t* p = pixels; p != pixels + count * 4; p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      if ((p[0] | p[1] | p[2]) != 0) p[0] = p[1] = p[2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(convert(p[c], a));
  }
}

}  // namespace

void PremultiplyPixels(std::uint8_t* pixels, std::size_t count) {
  // c x a / 255 is never a whole number and a half (255 is odd): adding 127 rounds to nearest.
  ConvertPixels(pixels, count, [](unsigned c, unsigned a) { return (c * a + 127) / 255; });
}

void UnpremultiplyPixels(std::uint8_t* pixels, std::size_t count) {
  ConvertPixels(pixels, count, [](unsigned c, unsigned a) { return std::min(255u, (c * 255 + a / 2) / a); });
}

void Premultiply(Bitmap& bmp) { InBlocks(bmp, PremultiplyPixels); }

void Unpremultiply(Bitmap& bmp) { InBlocks(bmp, UnpremultiplyPixels); }

Bitmap PremultipliedCopy(const Bitmap& bmp) {
  Bitmap copy;
  copy.Assign(bmp);
  Premultiply(copy);
  return copy;
}
