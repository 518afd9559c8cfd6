/*
 * Runs the inner loops of both resampling passes. DividerOf builds a tap list's truncating
 * divider. HorizontalTaps::Add stores each column's weights in a shuffled layout, and Row sums
 * four source pixels per group. VerticalRow weights n source rows byte by byte. With SSE2 the sums
 * use 16-bit pairwise multiply-add and DivideFour; otherwise scalar loops over the same layout
 * apply the same divider and clamp.
 */
#include "imaging/resample_kernel_rows.h"

#include "imaging/resample_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Four 32-bit sums divided and clamped into four bytes (in the low 32 bits).
__m128i DivideFour(__m128i sums, const TruncDivider& divide) {
  // Each half converts two sums to double, multiplies them by the enlarged reciprocal and
  // truncates toward zero, as TruncDivider does for one sum.
  const __m128d r = _mm_set1_pd(divide.reciprocal);
  const __m128i lo = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(sums), r));
  const __m128i hi = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(sums, 8)), r));
  const __m128i q = _mm_unpacklo_epi64(lo, hi);
  // Signed saturation to 16 bits, then unsigned to 8 bits: a clamp to 0..255.
  return _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
}

// Two 16-bit weights in one 32-bit lane, for _mm_madd_epi16.
__m128i WeightPair(int a, int b) {
  // The lane holds a in its low 16 bits and b in its high 16 bits, so madd gives a x first + b x
  // second of each pair; weights fit int16 since |weight| <= 256.
  return _mm_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(b) << 16) |
                                         (static_cast<std::uint32_t>(a) & 0xFFFFu)));
}
#endif

}  // namespace

TruncDivider DividerOf(const int* weights, std::size_t n) {
  int wsum = 0;
  for (std::size_t k = 0; k < n; ++k) wsum += weights[k];
  // Weights summing to 0 divide by 256 instead of by zero.
  return TruncDivider(wsum == 0 ? 256 : wsum);
}

void HorizontalTaps::Add(int first, const std::vector<int>& weights) {
  // The leading 0 goes in only before the first column, so groupStart_ ends with columns + 1
  // entries, and column x's groups run from groupStart_[x] to groupStart_[x + 1].
  if (groupStart_.empty()) groupStart_.push_back(0);
  first_.push_back(first);
  // Example: 5 weights make two groups, the second being w4, 0, 0, 0; its zero-weight taps still
  // read pixels, hence kSlack.
  for (std::size_t k = 0; k < weights.size(); k += 4) {
    const auto w = [&](std::size_t i) {
      return static_cast<std::int16_t>(k + i < weights.size() ? weights[k + i] : 0);
    };
    for (int i = 0; i < 4; ++i) groups_.insert(groups_.end(), {w(0), w(2)});
    for (int i = 0; i < 4; ++i) groups_.insert(groups_.end(), {w(1), w(3)});
  }
  groupStart_.push_back(static_cast<int>(groups_.size() / kGroup));
  divide_.push_back(DividerOf(weights.data(), weights.size()));
}

void HorizontalTaps::Row(const std::uint8_t* ext, std::uint8_t* out) const {
  const std::size_t columns = first_.size();
  for (std::size_t x = 0; x < columns; ++x, out += 4) {
    const std::uint8_t* p = ext + std::size_t(first_[x]) * 4;
    const std::int16_t* g = groups_.data() + std::size_t(groupStart_[x]) * kGroup;
    const std::int16_t* end = groups_.data() + std::size_t(groupStart_[x + 1]) * kGroup;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; g != end; g += kGroup, p += 16) {
      // Loads four pixels; the last group may read up to kSlack pixels past the last tap, at
      // weight 0.
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i p01 = _mm_unpacklo_epi8(px, zero);
      const __m128i p23 = _mm_unpackhi_epi8(px, zero);
      // R0 R2 G0 G2 B0 B2 A0 A2 and R1 R3 G1 G3 B1 B3 A1 A3 against (w0, w2) and (w1, w3).
      const __m128i* w = reinterpret_cast<const __m128i*>(g);
      // Each madd adds two products per channel, so one group adds all four taps into the R, G, B,
      // A sums.
      sums = _mm_add_epi32(sums, _mm_madd_epi16(_mm_unpacklo_epi16(p01, p23), _mm_loadu_si128(w)));
      sums = _mm_add_epi32(sums, _mm_madd_epi16(_mm_unpackhi_epi16(p01, p23), _mm_loadu_si128(w + 1)));
    }
    // Only the low 32 bits are kept, the four clamped bytes.
    const int v = _mm_cvtsi128_si32(DivideFour(sums, divide_[x]));
    __builtin_memcpy(out, &v, 4);
#else
    int s[4] = {0, 0, 0, 0};
    for (; g != end; g += kGroup, p += 16) {
      // In the stored layout g[0], g[1] are w0, w2 and g[8], g[9] are w1, w3, so pixel j meets
      // weight wj.
      for (int c = 0; c < 4; ++c) s[c] += g[0] * p[c] + g[8] * p[4 + c] + g[1] * p[8 + c] + g[9] * p[12 + c];
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(blimit(divide_[x](s[c])));
#endif
  }
}

void VerticalRow(const std::uint8_t* const* rows, const int* weights, int n, std::uint8_t* out,
                 std::size_t bytes) {
  // One divider serves the whole row, since every byte uses the same n weights.
  const TruncDivider divide = DividerOf(weights, std::size_t(n));
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Works on sixteen bytes at a time; s0 to s3 hold the sums of bytes 0-3, 4-7, 8-11 and 12-15.
  for (; i + 16 <= bytes; i += 16) {
    __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    for (int t = 0; t < n; t += 2) {
      // An odd last tap pairs with itself at weight 0.
      const bool pair = t + 1 < n;
      const __m128i w = WeightPair(weights[t], pair ? weights[t + 1] : 0);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + i));
      // For the odd tap rows[t + 1] is never read, so rows needs exactly n entries.
      const __m128i b = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + i)) : zero;
      const __m128i a0 = _mm_unpacklo_epi8(a, zero), a1 = _mm_unpackhi_epi8(a, zero);
      const __m128i b0 = _mm_unpacklo_epi8(b, zero), b1 = _mm_unpackhi_epi8(b, zero);
      s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), w));
      s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), w));
      s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), w));
      s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), w));
    }
    // DivideFour leaves each result in the low lane; interleaving (s0, s2) with (s1, s3) and then
    // the two pairs restores the order s0, s1, s2, s3.
    const __m128i q = _mm_unpacklo_epi32(
        _mm_unpacklo_epi32(DivideFour(s0, divide), DivideFour(s2, divide)),
        _mm_unpacklo_epi32(DivideFour(s1, divide), DivideFour(s3, divide)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), q);
  }
#endif
  // The scalar tail takes the bytes left over from the 16-byte steps, or every byte without SSE2.
  for (; i < bytes; ++i) {
    int s = 0;
    for (int t = 0; t < n; ++t) s += weights[t] * rows[t][i];
    out[i] = static_cast<std::uint8_t>(blimit(divide(s)));
  }
}
