#pragma once
// A 32-bit bitmap in memory: the engine's picture type.
//
// Each pixel is 4 bytes R, G, B, A (see color.h); rows follow each other without padding, so the
// pitch is 4 x width. The colour is straight, never premultiplied by alpha: what PNG, TGA and PSD
// files store, what the codecs load and save and what the bakes blend. Code that hands pixels to a
// library wanting premultiplied colour (the painter, the GPU) converts them there. A bitmap may be
// 0 x 0.
//
// Not thread-safe: one thread at a time may change or map a bitmap for writing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/checked_alloc.h"
#include "platform/color.h"

enum class MapAccess { Read, Write, ReadWrite };

// Direct access to a bitmap's pixel memory for the lifetime of this object (RAII). The mapping
// stays valid until the bitmap is resized or destroyed; it does not copy.
class BitmapData {
 public:
  std::uint8_t* Data() const { return data_; }
  int Pitch() const { return pitch_; }  // bytes per row
  int Width() const { return width_; }
  int Height() const { return height_; }
  MapAccess Access() const { return access_; }

  // Start of row y (0 = top).
  std::uint8_t* Line(int y) const { return data_ + std::ptrdiff_t(y) * pitch_; }
  // Pixel (x, y) as 4 bytes.
  std::uint8_t* PixelAt(int x, int y) const { return Line(y) + std::ptrdiff_t(x) * 4; }
  TAlphaColor GetPixel(int x, int y) const { return PixelToColor(PixelAt(x, y)); }
  void SetPixel(int x, int y, TAlphaColor c) const { ColorToPixel(c, PixelAt(x, y)); }

 private:
  friend class Bitmap;
  BitmapData(std::uint8_t* data, int pitch, int width, int height, MapAccess access)
      : data_(data), pitch_(pitch), width_(width), height_(height), access_(access) {}
  std::uint8_t* data_;
  int pitch_;
  int width_;
  int height_;
  MapAccess access_;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  // Gives the bitmap a new size with every pixel transparent black (0, 0, 0, 0). Negative sizes
  // count as 0. Throws std::bad_alloc (size_t overflow included) when the memory cannot be had;
  // the bitmap is then left as it was.
  void SetSize(int width, int height);
  // SetSize without writing the pixels: they hold whatever the memory held until the caller has
  // written every one. Big pictures whose memory must be had before it is touched start so.
  void SetSizeUnwritten(int width, int height);

  // Makes this bitmap a copy of src (size and pixels). Throws std::bad_alloc, leaving the bitmap
  // as it was, when the memory cannot be had.
  void Assign(const Bitmap& src);

  // Fills every pixel with the bytes R, G, B, A of colour c, as they stand.
  void Clear(TAlphaColor c);

  // Maps the pixel memory; for a 0 x 0 bitmap Data() is null.
  BitmapData Map(MapAccess access);
  BitmapData Map() const;  // read-only

  // Mirrors left-right / top-bottom.
  void FlipHorizontal();
  void FlipVertical();

  // Rotates by a multiple of 90 degrees, clockwise as seen on screen (y down); 90 and 270 swap
  // width and height. Other angles are rounded to the nearest multiple of 90.
  void Rotate(double degrees);

  // Raw pixel memory (width x height x 4 bytes).
  const std::uint8_t* Bits() const { return pixels_.data(); }
  std::uint8_t* Bits() { return pixels_.data(); }
  std::size_t ByteCount() const { return pixels_.size(); }

  friend bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  CheckedUninitVector<std::uint8_t> pixels_;  // written in full by whoever sizes it
};
