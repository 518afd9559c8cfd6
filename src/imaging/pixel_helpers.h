#pragma once
// Pixel routines of the bakes on texture layers (4 bytes R, G, B, A per pixel).
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/color.h"

// Writes a into the alpha byte of every pixel; the colour bytes stay. Runs on the pool threads, as
// does Bitmap32Blur.
void Bitmap32AInit(Bitmap& Bmp, std::uint8_t a);

// The colour $AARRGGBB of the four bytes.
constexpr TAlphaColor RGBAToColor32(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    std::uint8_t a) {
  return (TAlphaColor(a) << 24) | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}

// Pads transparent pixels so texture seams do not show: every pixel with alpha 0 that has
// neighbours with alpha above 0 within two pixels (5 x 5 window, wrapping at the edges as the
// texture repeats) gets their mean colour and their mean alpha, rounded half up. Pixels with alpha
// above 0 stay; all neighbours are read as before the call.
void Bitmap32Blur(Bitmap& Bmp);
// Bitmap32Blur twice in a row, the first pass into Work and the second back into Bmp. Work is
// memory of the caller's of Bmp's byte count, whose content is overwritten: a stage padding many
// layers, or holding a buffer of the layer's size anyway, allocates nothing here.
void Bitmap32BlurTwice(Bitmap& Bmp, std::uint8_t* Work);
