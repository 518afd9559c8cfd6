// PackBits packing and unpacking.
#include "imaging/packbits.h"

#include <algorithm>
#include <cstring>

namespace {

// Flushes the pending literal bytes [from, from + count) as one literal packet.
void SavB(const std::uint8_t* from, std::size_t& count, std::vector<std::uint8_t>& out) {
  if (count == 0) return;
  out.push_back(std::uint8_t(count - 1));
  out.insert(out.end(), from, from + count);
  count = 0;
}

}  // namespace

// Each pass measures the run of bytes equal to src[i], capped at 128. Runs of 4 or more are
// written as run packets. Shorter runs add only src[i] to the pending literals, and the next pass
// measures again from i + 1.
void CompressBytes(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out) {
  std::size_t literal_count = 0;  // pending literals end at i
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    if (run >= 4) {
      // The pending literals lie directly before i and come before the run in the output, so they
      // are flushed first.
      SavB(src + i - literal_count, literal_count, out);
      // For example, a run of 4 gives 253, which unpacks as 257 - 253 = 4 bytes.
      out.push_back(std::uint8_t(257 - run));  // 1 - run as a signed byte
      out.push_back(src[i]);
      i += run;
    } else {
      // A literal packet holds at most 128 bytes, so a 129th pending byte first flushes the 128.
      if (literal_count == 128) SavB(src + i - literal_count, literal_count, out);
      ++literal_count;
      ++i;
    }
  }
  SavB(src + i - literal_count, literal_count, out);
}

std::size_t UnpackBits(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t dst_size) {
  std::size_t in = 0, outp = 0;
  while (in < n) {
    const std::uint8_t h = src[in++];
    if (h < 0x80) {
      const std::size_t count = std::min<std::size_t>(h + 1u, n - in);
      // Since outp never passes dst_size, this subtraction cannot wrap.
      const std::size_t keep = std::min(count, dst_size - outp);
      if (keep > 0) std::memcpy(dst + outp, src + in, keep);
      outp += keep;
      in += count;
    } else if (h > 0x80) {
      // A repeat header with no byte after it ends the unpacking.
      if (in == n) break;
      const std::size_t keep = std::min<std::size_t>(257u - h, dst_size - outp);
      if (keep > 0) std::memset(dst + outp, src[in], keep);
      ++in;
      outp += keep;
    }
  }
  return outp;
}
