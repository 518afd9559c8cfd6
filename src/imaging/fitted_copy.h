#pragma once
// A display copy of a picture that may be far larger than any view shows it.
#include "platform/bitmap.h"

// A copy of src to show at most maxSide pixels a side (maxSide >= 1).
// - An empty src, or one with both sides <= maxSide, comes back byte for byte as it is.
// - Otherwise the copy keeps src's aspect ratio: its long side is maxSide and its short side
//   short x maxSide / long rounded to nearest (halves up), at least 1. Every pixel is the area
//   average of the source pixels it covers, read straight from src: no full-size intermediate is
//   made, only the copy and a few rows of bookkeeping. The four bytes of a pixel are averaged
//   alike, not weighted by alpha as the resampling entry does (resample.h), which would take a
//   premultiplied copy of the whole picture: at a soft edge between opaque and transparent pixels
//   the copy is a shade darker where the transparent ones hold black, a pixel or so wide at the
//   size it shows.
// Throws OutOfMemoryError (a std::bad_alloc) when the copy's memory cannot be had.
Bitmap FittedCopy(const Bitmap& src, int maxSide);
