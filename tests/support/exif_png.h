#pragma once
// PNG data whose eXIf chunk carries an orientation tag, and the chunk pieces to build PNG data by
// hand, broken data included.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "support/exif_jpeg.h"
#include "support/temp_dir.h"

// The CRC-32 of PNG chunks, worked bit by bit.
inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

inline void PutBE32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// Appends a chunk of the type and data to png: length, type, data, CRC.
inline void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBE32(png, std::uint32_t(data.size()));
  const std::string body = type + data;
  png += body;
  PutBE32(png, Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

// The bytes that PNG data begins with: the signature and the IHDR chunk.
inline constexpr std::size_t kPngHeaderBytes = 8 + 25;

// picture as PNG data with an eXIf chunk of the given data right after IHDR, where writers put it.
inline std::string PngWithExif(const Bitmap& picture, const std::string& exif) {
  const std::string png = EncodeImage(picture, "PNG");
  std::string tagged = png.substr(0, kPngHeaderBytes);
  PutChunk(tagged, "eXIf", exif);
  return tagged + png.substr(kPngHeaderBytes);
}

// Writes picture as PNG data to path, whatever its extension, with an eXIf chunk of the
// orientation. The stored pixels are picture's.
inline void SavePngWithOrientation(const std::string& path, const Bitmap& picture, int orientation) {
  WriteTextFile(path, PngWithExif(picture, ExifOrientation(orientation)));
}
