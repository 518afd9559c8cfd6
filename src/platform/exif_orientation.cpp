#include "platform/exif_orientation.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kAsStored = 1;

// The CRC-32 that PNG chunks carry (ISO 3309, reflected polynomial 0xEDB88320).
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The orientation in a TIFF structure (the body of an eXIf chunk): the header, IFD0, its
// Orientation entry.
int TiffOrientation(const std::uint8_t* tiff, std::size_t size) {
  if (size < 8) return kAsStored;
  bool little_endian;
  if (std::memcmp(tiff, "II", 2) == 0)
    little_endian = true;
  else if (std::memcmp(tiff, "MM", 2) == 0)
    little_endian = false;
  else
    return kAsStored;
  const auto u16 = [&](std::size_t at) {
    return little_endian ? unsigned(tiff[at]) | unsigned(tiff[at + 1]) << 8
                         : unsigned(tiff[at]) << 8 | unsigned(tiff[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return little_endian ? std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16
                         : std::uint32_t(u16(at)) << 16 | std::uint32_t(u16(at + 2));
  };
  if (u16(2) != 42) return kAsStored;
  const std::size_t directory = u32(4);
  if (directory > size || size - directory < 2) return kAsStored;
  const std::size_t entries = u16(directory);
  constexpr std::size_t kEntryBytes = 12;  // tag, type, count, value or its offset
  if ((size - directory - 2) / kEntryBytes < entries) return kAsStored;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + i * kEntryBytes;
    if (u16(entry) != 0x0112) continue;
    constexpr unsigned kShort = 3;
    if (u16(entry + 2) != kShort || u32(entry + 4) != 1) return kAsStored;
    // A single SHORT sits in the first two bytes of the value field, in either byte order.
    const int value = int(u16(entry + 8));
    return value >= 1 && value <= 8 ? value : kAsStored;
  }
  return kAsStored;
}

}  // namespace

int PngExifOrientation(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return kAsStored;
  std::size_t at = sizeof kSignature;
  constexpr std::size_t kLengthAndType = 8, kCrcBytes = 4;
  while (size - at >= kLengthAndType) {
    const std::size_t length = BigEndian32(bytes + at);
    const std::uint8_t* type = bytes + at + 4;
    if (length > size - at - kLengthAndType || size - at - kLengthAndType - length < kCrcBytes)
      return kAsStored;
    if (std::memcmp(type, "IDAT", 4) == 0) return kAsStored;
    if (std::memcmp(type, "eXIf", 4) == 0) {
      const std::uint8_t* body = type + 4;
      // The CRC covers the type and the data.
      if (Crc32(type, 4 + length) != BigEndian32(body + length)) return kAsStored;
      return TiffOrientation(body, length);
    }
    at += kLengthAndType + length + kCrcBytes;
  }
  return kAsStored;
}

void TurnUpright(Bitmap& bmp, int orientation) {
  // For 1 to 8: the clockwise turn, then whether to mirror left to right. The turn comes first:
  // a quarter turn may fail for memory, before anything changed.
  static constexpr struct {
    int degrees;
    bool mirror;
  } kTurns[] = {{0, false}, {0, true}, {180, false}, {180, true},
                {90, true}, {90, false}, {270, true}, {270, false}};
  if (orientation < 1 || orientation > 8) return;
  const auto& turn = kTurns[orientation - 1];
  bmp.Rotate(turn.degrees);
  if (turn.mirror) bmp.FlipHorizontal();
}
