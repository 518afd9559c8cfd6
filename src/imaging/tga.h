#pragma once
// Truevision TGA files (version 2.0 with extension area and footer).
//
// The reader accepts true-colour images of 24 or 32 bits per pixel, uncompressed (image type 2)
// or run-length encoded (type 10); other kinds are skipped without error. The writer writes an
// uncompressed 32-bit image with alpha or a run-length encoded 24-bit one, then the extension area
// with the author name and the footer. Pixel bytes are copied as they stand (file B, G, R, A to
// bitmap R, G, B, A and back): no premultiplication either way.
//
// Texts inside the file are 8-bit strings; they are copied byte for byte.
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/file_stream.h"

// A colour as a TGA file stores it: bytes b, g, r.
struct TRGB {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
};

constexpr TRGB CreateRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return TRGB{b, g, r}; }
constexpr bool EqualRGB(const TRGB& a, const TRGB& b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

// The parameters of one read or one write. A new object has every number 0, every flag false,
// every text empty and TGA_Date 0.0.
class TTGAParamsVals {
 public:
  int Width = 0;            // image size, from the header after a read
  int Height = 0;
  int OriginalWidth = 0;    // the same as Width and Height after a read
  int OriginalHeight = 0;
  int BitsPerSample = 0;    // 8 after a read
  int SamplesPerPixel = 0;  // 3 after reading a 24-bit file, 4 after a 32-bit one
  bool AlphaUsed = false;   // write: 32 bits per pixel with alpha (never compressed)
  bool TGA_Compressed = false;  // write: run-length rows (24-bit only); read: the image type was 10
  std::string TGA_Descriptor;   // the image ID field (at most 254 bytes are written)
  std::string TGA_Author;       // the extension area's author name (at most 40 bytes are written)
  // Date and time of the extension area as days since 30 December 1899 00:00, the fraction
  // being the time of day.
  double TGA_Date = 0.0;
  std::string TGA_ImageName;  // the extension area's job name/ID (at most 40 bytes are written)
  TRGB TGA_Background;        // the extension area's key colour
  double TGA_AspectRatio = 0.0;
  double TGA_Gamma = 0.0;

  // Empties the descriptor, the author and the image name; the other fields stay.
  void ResetInfo() {
    TGA_Descriptor.clear();
    TGA_Author.clear();
    TGA_ImageName.clear();
  }
};

// Reads one TGA image whose data begins at the stream's position and whose footer is the last 26
// bytes of the stream. Fills the extension-area fields of parameters (defaults: empty author and
// image name, today's date, black key colour, aspect ratio 1.0, gamma 2.2). An accepted image
// (type 2 or 10, 24 or 32 bits) resizes bitmap and fills it, and sets the descriptor, the
// compression flag and the size fields; true. Any other kind is refused without error: false,
// bitmap as it was, and refusal (when given) receives why ("greyscale TGA images are not
// supported", "not a TGA file", ...). When the image data ends before the image is complete,
// FileError is raised and bitmap is left as it was.
bool ReadTGAStream(FileStream& stream, Bitmap& bitmap, TTGAParamsVals& parameters,
                   std::string* refusal = nullptr);

// Writes header, image ID, pixel rows, extension area and footer at the stream's position.
// AlphaUsed selects 32 bits with alpha (and clears TGA_Compressed); otherwise 24 bits, run-length
// packets when TGA_Compressed. Raises FileError when bitmap is wider or taller than the 65535
// pixels a header can hold (before anything is written) or when the stream fails.
void WriteTGAStream(FileStream& stream, const Bitmap& bitmap, TTGAParamsVals& parameters);

// Loads a TGA file into bitmap; author receives the extension area's author name, or "" when the
// file has none, also when the image kind is not accepted. The result and refusal are those of
// ReadTGAStream. Errors of opening the file and of truncated image data (FileError) propagate;
// author and bitmap are then unchanged.
bool TGALoadFromFile(const std::string& fileName, Bitmap& bitmap, std::string& author,
                     std::string* refusal = nullptr);

// Writes bitmap as a TGA file with the author name: 32 bits uncompressed with alpha when alpha,
// else 24 bits run-length encoded. The file is written completely under a temporary name and then
// replaces any file of that name; a failure leaves no partial file. Errors propagate.
void TGASaveToFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author,
                   bool alpha);
