#pragma once
// The inner loops of the kernel resampler's two passes, on rows of 4-byte pixels. Each output
// byte is the 32-bit sum of weight x byte over its taps, divided by the weight sum (0 counts as
// 256) truncating toward zero, then clamped to 0..255.
#include <cstddef>
#include <cstdint>
#include <vector>

// sum / divisor truncated toward zero, without a division per byte. Every |weight| <= 256 and a
// list's weights add up (in absolute value) to at most 2 x 256 x (2 x support + 1), so |sum| stays
// below 2^20. The reciprocal is enlarged by 2^-30 (after rounding still > 1 and < 1 + 2^-29
// times 1 / divisor): an exact quotient can then only land on or beyond its integer, away from
// zero, and an inexact one, at least 1/|divisor| short of the next integer, gains less than
// |sum| x 2^-29 / |divisor| and cannot reach it.
struct TruncDivider {
  double reciprocal;
  explicit TruncDivider(int divisor) : reciprocal((1.0 / divisor) * (1.0 + 0x1p-30)) {}
  int operator()(int sum) const { return static_cast<int>(static_cast<double>(sum) * reciprocal); }
};

// The divider of a tap list: by its weight sum, 256 when that is 0.
TruncDivider DividerOf(const int* weights, std::size_t n);

// The columns of the horizontal pass over a row of source pixels extended at both ends (so that
// every column's taps are consecutive pixels of it). Taps are kept in groups of four, the last
// padded with zero weights; a group of weights w0..w3 is stored as sixteen 16-bit values, the pair
// w0, w2 four times and then w1, w3 four times, the layout of the pairwise multiply-add.
class HorizontalTaps {
 public:
  // first[x]: position of column x's first tap in the extended row; weights[x]: its weights.
  void Add(int first, const std::vector<int>& weights);
  // Pixels the extended row must have beyond the last tap position, for the padding.
  static constexpr int kSlack = 3;
  // out[x] for every column added, from the extended row ext.
  void Row(const std::uint8_t* ext, std::uint8_t* out) const;

 private:
  static constexpr std::size_t kGroup = 16;
  std::vector<int> first_;
  std::vector<int> groupStart_;  // per column, then one more: index of its first group
  std::vector<std::int16_t> groups_;
  std::vector<TruncDivider> divide_;
};

// One row of the vertical pass: out[i] from bytes i of the n rows with their weights.
void VerticalRow(const std::uint8_t* const* rows, const int* weights, int n, std::uint8_t* out,
                 std::size_t bytes);
