#pragma once
// 32-bit colours and the byte order of bitmap memory.
//
// A colour is written $AARRGGBB (alpha in the high byte). Bitmap memory holds each pixel as the
// four bytes R, G, B, A in that order, whatever the machine's byte order; these helpers convert
// between the two without touching the values (no premultiplication either way).
#include <cstdint>

using TAlphaColor = std::uint32_t;

constexpr TAlphaColor kColorBlack = 0xFF000000u;
constexpr TAlphaColor kColorWhite = 0xFFFFFFFFu;
constexpr TAlphaColor kColorNull = 0x00000000u;

constexpr std::uint8_t ColorA(TAlphaColor c) { return std::uint8_t(c >> 24); }
constexpr std::uint8_t ColorR(TAlphaColor c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t ColorG(TAlphaColor c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t ColorB(TAlphaColor c) { return std::uint8_t(c); }
constexpr TAlphaColor MakeColor(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (TAlphaColor(a) << 24) | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}

// Reads the pixel at p (bytes R, G, B, A) as a colour.
inline TAlphaColor PixelToColor(const std::uint8_t* p) { return MakeColor(p[3], p[0], p[1], p[2]); }

// Writes colour c into the pixel at p as the bytes R, G, B, A.
inline void ColorToPixel(TAlphaColor c, std::uint8_t* p) {
  p[0] = ColorR(c);
  p[1] = ColorG(c);
  p[2] = ColorB(c);
  p[3] = ColorA(c);
}
