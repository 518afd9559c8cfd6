#pragma once
// The order in which the writing stages pass over a whole texture.
#include <cstddef>

#include "platform/thread_pool.h"

// Calls f(x, y) for every column x and row y below W, in strips of 32 columns with the rows inside
// each strip, so that a map indexed [column][row] and a bitmap stored row by row are both read
// and written in long runs. The strips run on the pool threads: f must only write the texel
// (x, y) of what it writes.
template <class F>
void ForEachTexel(int W, F&& f) {
  constexpr int kStrip = 32;
  if (W <= 0) return;
  const std::size_t strips = std::size_t((W + kStrip - 1) / kStrip);
  ParallelFor(strips, [&](std::size_t strip) {
    const int x0 = int(strip) * kStrip;
    const int x1 = x0 + kStrip < W ? x0 + kStrip : W;
    for (int y = 0; y < W; ++y)
      for (int x = x0; x < x1; ++x) f(x, y);
  });
}
