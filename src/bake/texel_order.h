#pragma once
// The order in which the writing stages pass over a whole texture.

// Calls f(x, y) for every column x and row y below W, in strips of 32 columns with the rows inside
// each strip, so that a map indexed [column][row] and a bitmap stored row by row are both read
// and written in long runs.
template <class F>
void ForEachTexel(int W, F&& f) {
  constexpr int kStrip = 32;
  for (int x0 = 0; x0 < W; x0 += kStrip) {
    const int x1 = x0 + kStrip < W ? x0 + kStrip : W;
    for (int y = 0; y < W; ++y)
      for (int x = x0; x < x1; ++x) f(x, y);
  }
}
