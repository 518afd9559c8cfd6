#pragma once
// Conversions between the program's straight colour and premultiplied colour, for the places that
// hand pixels to code mixing them in premultiplied colour (the painter, the GPU) or that mix
// neighbouring pixels themselves (resampling): there a pixel must weigh by its alpha, so that the
// colour a transparent pixel happens to hold never shows.
//
// Premultiplying makes each colour byte c of a pixel of alpha a into c x a / 255, rounded to
// nearest; turning back makes it c x 255 / a, rounded to nearest and held at 255, and the colour of
// a pixel of alpha 0 becomes 0. Opaque pixels, and transparent black ones, are the same either way.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bitmap.h"

// The alpha every pixel of bmp has, or nothing when the pixels differ in alpha (or bmp is empty).
// A picture of one alpha throughout mixes alike in straight and in premultiplied colour.
std::optional<std::uint8_t> UniformAlpha(const Bitmap& bmp);

// Whether every pixel of bmp is opaque or transparent black (0, 0, 0, 0): its bytes are then its
// premultiplied colour as well.
bool SameWhenPremultiplied(const Bitmap& bmp);

// The count pixels (4 bytes each) at pixels, in place.
void PremultiplyPixels(std::uint8_t* pixels, std::size_t count);
void UnpremultiplyPixels(std::uint8_t* pixels, std::size_t count);

// The whole bitmap in place, large ones spread over the pool threads.
void Premultiply(Bitmap& bmp);
void Unpremultiply(Bitmap& bmp);

// A premultiplied copy of bmp.
Bitmap PremultipliedCopy(const Bitmap& bmp);
