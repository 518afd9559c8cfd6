#pragma once
// The resamplers without contributor lists. Each fills a destination that already has its final
// size (differing from the source's) and writes every destination pixel.
#include <array>

#include "platform/bitmap.h"

// Nearest stretch (filter 0): destination (x, y) takes the whole source pixel
// (trunc(x x SrcW / DstW), trunc(y x SrcH / DstH)); no half-pixel offset.
void IEBmpStretchEx(const Bitmap& src, Bitmap& dst);

// Fast two-pass linear (filter 9): enlarging interpolates with 17-bit fractions, rounding toward
// minus infinity; reducing averages runs of source columns (rows), truncated.
void ResampleLinearEx(const Bitmap& src, Bitmap& dst);

// Area-weighted resampling (filters 10 and 11): every destination pixel integrates the source
// pixels it covers; where the destination is the larger, the value inside a source pixel is
// interpolated bilinearly (mode other than 1) or with Cubic (mode 1). Rounds ties to even.
void IEQResampleBytes(const Bitmap& src, Bitmap& dst, int mode);

// The four weights a cubic convolution (a = -1) gives the samples at -1, 0, +1, +2 for a
// position t between 0 and 1.
std::array<double, 4> CubicWeights(double t);
// a W(t + 1) + b W(t) + c W(t - 1) + d W(t - 2), clamped to lo..hi.
double Cubic(int a, int b, int c, double t, int d, double lo, double hi);
