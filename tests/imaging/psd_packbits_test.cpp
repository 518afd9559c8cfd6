/*
 * Checks that the PackBits encoder produces exact byte strings for typical rows and that unpacking
 * a packed row gives the row back. It also covers how the unpacker treats no-op headers, too
 * little output room and input that stops partway through a code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/packbits.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs one row into a fresh vector, so each case compares the encoder's whole output.
Bytes Pack(const Bytes& row) {
  Bytes out;
  CompressBytes(row.data(), row.size(), out);
  return out;
}

Bytes Counting(int n) {
  Bytes v;
  for (int i = 0; i < n; ++i) v.push_back(std::uint8_t(i));
  return v;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes v;
  for (const Bytes& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(PsdPackBits, RowsPackAsExpected) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes packed;
  };
  const Bytes c130 = Counting(130);
  // A header n below 128 starts n + 1 literal bytes, and a header that is negative when read as
  // signed repeats the next byte 1 - n times. So 200 nines become 0x81 (128 copies) and then 0xB9
  // (72 copies). Three equal bytes stay a literal, while four become a run.
  const std::vector<Case> cases = {
      {"200 equal", Bytes(200, 9), {0x81, 9, 0xB9, 9}},
      {"three equal", {5, 5, 5}, {0x02, 5, 5, 5}},
      {"four equal", {5, 5, 5, 5}, {0xFD, 5}},
      {"130 distinct", c130, Join({{0x7F}, Bytes(c130.begin(), c130.begin() + 128), {0x01, 128, 129}})},
      {"one byte", {7}, {0x00, 7}},
      {"literals then run", {1, 2, 3, 3, 3, 3, 3}, {0x01, 1, 2, 0xFC, 3}},
      {"run then literal", {4, 4, 4, 4, 4, 1}, {0xFC, 4, 0x00, 1}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed) << c.name;
}

TEST(PsdPackBits, UnpackingUndoesPacking) {
  for (const Bytes& row : {Bytes(300, 1), Counting(255), Join({Counting(7), Bytes(3, 2), Bytes(140, 5), Counting(2)})}) {
    const Bytes packed = Pack(row);
    Bytes out(row.size(), 0xEE);
    EXPECT_EQ(UnpackBits(packed.data(), packed.size(), out.data(), out.size()), row.size());
    EXPECT_EQ(out, row);
    EXPECT_GE(packed.size(), PackBitsMinimum(row.size()));
  }
}

TEST(PsdPackBits, UnpackingEdgeCases) {
  struct Case {
    const char* name;
    Bytes packed;
    std::size_t room;
    Bytes out;
  };
  // UnpackBits returns how many bytes it wrote, never more than the room given. In the second case
  // 0xFE writes three 7s, and the literal 8, 9 finds room only for the 8.
  const std::vector<Case> cases = {
      {"0x80 is a no-op", {0x80, 0x01, 1, 2}, 2, {1, 2}},
      {"output beyond the row is dropped", {0xFE, 7, 0x01, 8, 9}, 4, {7, 7, 7, 8}},
      {"literal cut by the end of input", {0x05, 1, 2}, 6, {1, 2}},
      {"run header without its byte", {0x00, 4, 0xF0}, 4, {4}},
      {"nothing", {}, 3, {}},
  };
  for (const Case& c : cases) {
    Bytes out(c.room, 0xEE);
    const std::size_t n = UnpackBits(c.packed.data(), c.packed.size(), out.data(), out.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + std::ptrdiff_t(n)), c.out) << c.name;
  }
}

}  // namespace
