#pragma once
// Resampling with the twelve numbered filters (0 nearest stretch, 1 triangle, 2 Hermite, 3 bell,
// 4 B-spline, 5 Lanczos3, 6 Mitchell, 7 box, 8 linear, 9 fast linear, 10 area bilinear,
// 11 area bicubic).
//
// Filters that mix neighbouring pixels (1 to 11) weigh each pixel's colour by its alpha: a picture
// whose alpha varies is resampled from a premultiplied copy and turned back to straight colour
// (premultiply.h), so the colour that a transparent pixel holds never bleeds into the visible ones.
// A picture of one alpha throughout, every opaque one included, is resampled byte for byte as it
// stands, without a copy.
#include <cstdint>

#include "platform/bitmap.h"

// Sizes dst by the size rules and fills it from src with the given filter. Nothing is done for an
// empty source or when width and height are both negative. Width -1 follows the aspect from the
// height as passed, 0 keeps the source's, others count by their absolute value; height -1 then
// follows from that width; a result below 1 becomes 1. dst may be src itself.
void FMXResampleTo(const Bitmap& src, Bitmap& dst, int width, int height, std::uint8_t filter);
// The same, in place; nothing is done for an empty bitmap, for its own width and height as
// passed, or when nothing was resampled (both sizes negative).
void FMXResample(Bitmap& bmp, int width, int height, std::uint8_t filter);

// Fills dst, which already has its final size, from src: a plain copy when the sizes are equal,
// otherwise the resampler of the filter number. A filter number above 11 draws nothing.
void IEResampleIEBitmap(const Bitmap& src, Bitmap& dst, std::uint8_t filter);

