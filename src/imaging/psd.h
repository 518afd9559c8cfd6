#pragma once
// Adobe Photoshop documents (PSD, version 1, 8 bits per channel).
//
// The writer writes RGB files with a merged image, PackBits compression everywhere and one
// resolution resource (300 pixels per inch): a layered file, each layer with its own transparency
// channel, or a single image. The reader loads only the merged image of bitmap (1-bit),
// greyscale and RGB files (8-bit). Pixel bytes are copied as they stand: no premultiplication
// either way.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

struct TPSDChannel {
  std::int16_t ID = 0;   // -1 transparency, 0 red, 1 green, 2 blue
  std::uint32_t LG = 0;  // unused room for the data length; the writer computes lengths itself
};

using TPSDChar4 = std::array<char, 4>;

struct TPSDLayer {
  std::string Name;  // 8-bit text, at most 255 bytes are written
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Top = 0;
  std::uint32_t Left = 0;
  std::uint16_t Channels = 0;
  std::vector<TPSDChannel> Channel;
  TPSDChar4 BlendMode = {};
  std::uint8_t Opacity = 0;  // 255 = opaque
  ::Bitmap Bitmap;           // the layer's pixels, owned by the layer
};

struct TPSDFile {
  std::uint16_t ColorMode = 0;
  std::uint16_t Depth = 0;
  std::uint16_t Channels = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t LayerCount = 0;
  std::vector<TPSDLayer> Layer;  // LayerCount entries, the first is the bottom layer
};

// The largest width and height a PSD file may have.
constexpr int kPSDMaxSide = 30000;

// Bytes of one channel row: (width x bits + 7) div 8.
constexpr std::int64_t PSDLineLength(std::int64_t width, int bits) { return (width * bits + 7) / 8; }

// Completes a file for writing: every layer at (0, 0) with its bitmap's size, four channels
// (-1, 0, 1, 2), blend mode "norm", opacity 255 and, when its name is empty, the name "Layer" + its
// index; the file takes the largest layer width and height, 4 channels, depth 8, RGB. False, with
// nothing changed, when LayerCount is 0 or Layer holds fewer than LayerCount entries.
bool PSDFillPrm(TPSDFile& PSD);

// Writes the layered file with its merged image (the layers drawn over white). False, and no
// file touched, when PSDFillPrm fails. The file is written under a temporary name and replaces
// any file of that name only when complete. Raises FileError when a layer is larger than
// kPSDMaxSide or the file cannot be written.
bool PSDLayerSave(const std::string& fileName, TPSDFile& PSD);
// As above, but with merged as the file's merged image instead of the layers drawn over white:
// for layer lists that hold more than the picture they stand for (a texture's grid layer, which
// editors show as a layer but which is no part of the texture). merged's alpha is not written.
// Also false, and no file touched, when merged is not the file's size (the largest layer width
// and height).
bool PSDLayerSave(const std::string& fileName, TPSDFile& PSD, const Bitmap& merged);

// Writes a single-image file from the bitmap's R, G and B bytes (alpha dropped), with a layer
// section that holds no layers. Same file handling and errors as PSDLayerSave; true when written.
bool PSDSaveToFile(const std::string& fileName, const Bitmap& bitmap);

// Empties every layer's channels and bitmap, then the layer list; LayerCount becomes 0.
void PSDFree(TPSDFile& PSD);

// A bitmap of width x height cleared to opaque white.
void VCLBitmapSet(Bitmap& bitmap, int width, int height);

// The layers drawn in order over opaque white (FMXBitmapDraw, filter 9, opacity Opacity / 255)
// on a PSD.Width x PSD.Height bitmap. Its alpha stays 255.
Bitmap VCLPSDMargedImage(const TPSDFile& PSD);

// Loads the merged image of a PSD file into bitmap. True when it was read; false when the file
// is not accepted, and bitmap is then untouched while refusal (when given) receives why ("not a
// PSD file", "the file ends before its image data", "unsupported PSD image (CMYK, 8 bits per
// channel)", ...). Refused are: a wrong signature, a version other than 1, a depth and colour
// mode other than 1-bit bitmap, 8-bit greyscale or 8-bit RGB, colour mode data, sizes beyond
// kPSDMaxSide, no channel or more than 56, and raw or PackBits data that ends before the image
// does (packed data shorter than the shortest PackBits coding of its rows counts so). Compression
// codes other than raw and PackBits (the zip codes) give an opaque white image of the header's
// size and true, whatever data follows. Errors of opening the file propagate, and std::bad_alloc
// when the memory for the image cannot be had.
bool PSDLoadFrmoFile(const std::string& fileName, Bitmap& bitmap, std::string* refusal = nullptr);
