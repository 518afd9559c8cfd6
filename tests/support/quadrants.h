#pragma once
// The test picture whose four quadrants show where each part of it ends up.
#include "platform/bitmap.h"

// side x side pixels (side even): topLeft, topRight, bottomLeft and bottomRight in the four
// quadrants.
inline Bitmap QuadrantBitmap(int side, TAlphaColor topLeft, TAlphaColor topRight, TAlphaColor bottomLeft,
                             TAlphaColor bottomRight) {
  Bitmap b(side, side);
  const BitmapData d = b.Map(MapAccess::Write);
  const int half = side / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      d.SetPixel(x, y, y < half ? (x < half ? topLeft : topRight) : (x < half ? bottomLeft : bottomRight));
  return b;
}

// The four-colour photo the bake tests project: 64 x 64, red top left, green top right, blue
// bottom left, yellow bottom right.
inline constexpr TAlphaColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
inline Bitmap QuadrantPhoto() { return QuadrantBitmap(64, kRed, kGreen, kBlue, kYellow); }
