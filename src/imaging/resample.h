#pragma once
// Resampling with the twelve numbered filters (0 nearest stretch, 1 triangle, 2 Hermite, 3 bell,
// 4 B-spline, 5 Lanczos3, 6 Mitchell, 7 box, 8 linear, 9 fast linear, 10 area bilinear,
// 11 area bicubic).
#include <cstdint>

#include "platform/bitmap.h"

// Sizes dst by the size rules and fills it from src with the given filter.
void FMXResampleTo(const Bitmap& src, Bitmap& dst, int width, int height, std::uint8_t filter);
// The same, in place.
void FMXResample(Bitmap& bmp, int width, int height, std::uint8_t filter);
