#pragma once
// The test picture whose four quadrants show where each part of it ends up.
#include <array>
#include <cstdlib>

#include "platform/bitmap.h"

// width x height pixels (both even): topLeft, topRight, bottomLeft and bottomRight in the four
// quadrants.
inline Bitmap QuadrantBitmap(int width, int height, TAlphaColor topLeft, TAlphaColor topRight,
                             TAlphaColor bottomLeft, TAlphaColor bottomRight) {
  Bitmap b(width, height);
  const BitmapData d = b.Map(MapAccess::Write);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      d.SetPixel(x, y,
                 y < height / 2 ? (x < width / 2 ? topLeft : topRight) : (x < width / 2 ? bottomLeft : bottomRight));
  return b;
}
inline Bitmap QuadrantBitmap(int side, TAlphaColor topLeft, TAlphaColor topRight, TAlphaColor bottomLeft,
                             TAlphaColor bottomRight) {
  return QuadrantBitmap(side, side, topLeft, topRight, bottomLeft, bottomRight);
}

// The four-colour photo the bake tests project: 64 x 64, red top left, green top right, blue
// bottom left, yellow bottom right.
inline constexpr TAlphaColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
inline Bitmap QuadrantPhoto() { return QuadrantBitmap(64, kRed, kGreen, kBlue, kYellow); }

// The colours at the middles of b's quadrants: top left, top right, bottom left, bottom right.
inline std::array<TAlphaColor, 4> QuadrantMiddles(const Bitmap& b) {
  const BitmapData m = b.Map();
  const int x0 = b.Width() / 4, x1 = 3 * b.Width() / 4, y0 = b.Height() / 4, y1 = 3 * b.Height() / 4;
  return {m.GetPixel(x0, y0), m.GetPixel(x1, y0), m.GetPixel(x0, y1), m.GetPixel(x1, y1)};
}

// Whether every channel of a lies within tolerance of b's: a photo's colour after lossy coding.
inline bool ColourNear(TAlphaColor a, TAlphaColor b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}
