/*
 * Holds a bitmap's R, G, B, A pixels in one checked buffer and changes them in place. Resizing
 * allocates a new buffer before swapping it in, so a thrown std::bad_alloc leaves both size and
 * pixels as they were. SetSize, Assign and Clear spread their writes over the thread pool. Flips
 * and rotations move whole pixels as 32-bit words.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/thread_pool.h"

void Bitmap::SetSize(int width, int height) {
  SetSizeUnwritten(width, height);
  ParallelFill(pixels_.data(), pixels_.size(), std::uint8_t(0));
}

void Bitmap::SetSizeUnwritten(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // The byte count, count * 4, would wrap above this bound, so the method throws before allocating
  // anything.
  if (count > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
  CheckedUninitVector<std::uint8_t> pixels;
  pixels.resize(count * 4);  // allocate first: a failure leaves us intact
  pixels_.swap(pixels);
  width_ = width;
  height_ = height;
}

void Bitmap::Assign(const Bitmap& src) {
  if (this == &src) return;
  // A new buffer is allocated only when the byte counts differ; a buffer of the same byte count is
  // overwritten in place, even when width and height differ.
  if (pixels_.size() != src.pixels_.size()) {
    CheckedUninitVector<std::uint8_t> pixels;
    pixels.resize(src.pixels_.size());  // allocate first: a failure leaves us intact
    pixels_.swap(pixels);
  }
  // Layers of 16 MB are copied as a bake starts: the copy, and the first touch of fresh pages,
  // spread over the pool threads.
  ParallelCopy(src.pixels_.data(), src.pixels_.size(), pixels_.data());
  width_ = src.width_;
  height_ = src.height_;
}

void Bitmap::Clear(TAlphaColor c) {
  std::uint8_t px[4];
  ColorToPixel(c, px);
  std::uint32_t pixel;
  std::memcpy(&pixel, px, 4);
  // Writes one 32-bit word per pixel; the memcpy keeps the R, G, B, A byte order whatever the
  // machine's byte order.
  ParallelFill(reinterpret_cast<std::uint32_t*>(pixels_.data()), pixels_.size() / 4, pixel);
}

BitmapData Bitmap::Map(MapAccess access) {
  return BitmapData(pixels_.empty() ? nullptr : pixels_.data(), width_ * 4, width_, height_, access);
}

BitmapData Bitmap::Map() const {
  auto* data = const_cast<std::uint8_t*>(pixels_.empty() ? nullptr : pixels_.data());
  return BitmapData(data, width_ * 4, width_, height_, MapAccess::Read);
}

void Bitmap::FlipHorizontal() {
  auto* px = reinterpret_cast<std::uint32_t*>(pixels_.data());
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* row = px + std::size_t(y) * width_;
    std::reverse(row, row + width_);
  }
}

void Bitmap::FlipVertical() {
  const std::size_t pitch = std::size_t(width_) * 4;
  // Swaps rows from both ends toward the middle; an odd middle row stays put, and a height of 0 or
  // 1 swaps nothing.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels_.begin() + top * pitch, pixels_.begin() + (top + 1) * pitch,
                     pixels_.begin() + bottom * pitch);
}

void Bitmap::Rotate(double degrees) {
  // Rounds to quarter turns modulo 4, kept non-negative: -90 gives lround -1, and (-1 % 4 + 4) % 4
  // = 3.
  const long quarter = ((std::lround(degrees / 90.0) % 4) + 4) % 4;
  if (quarter == 0 || IsEmpty()) return;
  if (quarter == 2) {
    auto* px = reinterpret_cast<std::uint32_t*>(pixels_.data());
    // A half turn is the whole pixel array reversed, so no extra memory is needed.
    std::reverse(px, px + std::size_t(width_) * height_);
    return;
  }
  // Quarter turns swap the sides: source pixel (x, y) goes to (h-1-y, x) clockwise, (y, w-1-x)
  // anticlockwise.
  CheckedUninitVector<std::uint8_t> out(pixels_.size());
  const auto* src = reinterpret_cast<const std::uint32_t*>(pixels_.data());
  auto* dst = reinterpret_cast<std::uint32_t*>(out.data());
  const int w = width_, h = height_;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int nx = quarter == 1 ? h - 1 - y : y;
      const int ny = quarter == 1 ? x : w - 1 - x;
      // Output rows are h pixels wide. For example, clockwise with w=3 and h=2, source (2,0) goes
      // to (1,2).
      dst[std::size_t(ny) * h + nx] = src[std::size_t(y) * w + x];
    }
  // The rotated copy is complete before the swap, so a failed allocation of out leaves the bitmap
  // unchanged.
  pixels_.swap(out);
  width_ = h;
  height_ = w;
}
