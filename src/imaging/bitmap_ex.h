#pragma once
// A bitmap that loads and saves by file extension and carries a TGA author text and alpha flag.
#include <string>

#include "platform/bitmap.h"
#include "platform/image_codec.h"

class TFMXBitmapEx : public Bitmap {
 public:
  TFMXBitmapEx(int AWidth = 0, int AHeight = 0) : Bitmap(AWidth, AHeight) {}

  std::string Author = "ZAREN PROJECT";
  bool hasAlpha = true;

  // Loads by kind (FileExt), kind 0 the way up orientation says (ImageOrientation); a non-zero
  // Rotate then rotates by that many degrees. A file that gives no image (a kind no reader
  // handles, a PSD or TGA file its reader refuses, an image without pixels) raises ImageCodecError
  // naming the file and why; a TGA file's author is taken even then. Errors of the codecs and of
  // opening the file propagate.
  void LoadFromFileEx(const std::string& AFileName, float Rotate,
                      ImageOrientation orientation = ImageOrientation::Upright);
  // Saves by kind; kind 3 writes nothing.
  void SaveToFileEx(const std::string& AFileName);
};

// 0 ".jpg" ".jpeg" ".png" ".bmp", 1 ".psd", 2 ".tga", 3 anything else (case-insensitive).
int FileExt(const std::string& FileName);
