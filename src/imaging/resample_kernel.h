#pragma once
// The separable kernel resampler (filters 1 to 8) and the branch to filters 9 to 11.
//
// Each destination column (row) draws on a list of source columns (rows) with integer weights:
// the kernel value x 256, rounded to nearest with ties to even. Indices beyond the edges are
// mirrored (-1 reads 1, SrcLen reads SrcLen - 1) and clamped into the image. The passes add
// weight x byte in 32-bit integers, divide by the weight sum (0 counts as 256) truncating toward
// zero and clamp to 0..255; the four bytes of a pixel are filtered alike.
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

// Kernels: a distance in source pixels in, a weight out.
double SinC(double x);
double TriangleFilter(double x);
double HermiteFilter(double x);
double BellFilter(double x);
double SplineFilter(double x);
double Lanczos3Filter(double x);
double MitchellFilter(double x);
double NearestFilter(double x);
double LinearFilter(double x);

// v clamped to 0..255.
int blimit(int v);
// The greatest integer not above x / the least integer not below x.
std::int64_t Floor(double x);
std::int64_t IECeil(double x);

// One tap: a source column or row (mirrored and clamped) and its weight.
struct TContributor {
  int pixel;
  int weight;
};
using TContributorList = std::vector<TContributor>;
// The taps of one destination column or row, in increasing source position, zero weights dropped.
struct TCList {
  int n = 0;
  TContributorList p;
};
using TCListList = std::vector<TCList>;

// The taps of one destination index before mirroring: source positions first, first + 1, ... with
// their weights. Zero weights are trimmed from both ends; a zero inside stays (it adds nothing).
struct KernelSpan {
  std::int64_t first = 0;
  std::vector<int> weights;
};

// The spans of every destination index 0..dstLen-1 for kernel filter 1..8 (srcLen, dstLen >= 1).
std::vector<KernelSpan> KernelSpans(int srcLen, int dstLen, std::uint8_t filter);
// The contributor lists made from the spans: zero weights dropped, indices mirrored and clamped.
TCListList ContributorLists(const std::vector<KernelSpan>& spans, int srcLen);

// The horizontal pass from src into work (dstWidth x src height, already sized) over the column
// spans, the rows split into threadsCount bands, each on its own worker thread; returns when all
// have finished. The result does not depend on threadsCount (>= 1).
void ResampleHorizontal(const Bitmap& src, Bitmap& work, const std::vector<KernelSpan>& spans,
                        int threadsCount);

// Fills dst (final size, differing from src's) from src with filter 1..11; nothing is drawn for
// a source with a side of 0 or of 1 x 1, nor for a filter number above 11.
void ResampleEx(const Bitmap& src, Bitmap& dst, std::uint8_t filter);
