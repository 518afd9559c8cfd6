// Loading and saving by file extension.
#include "imaging/bitmap_ex.h"

#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"

namespace {

// The extension from the last dot of the file name (none when the dot lies in a folder name),
// lower-cased.
std::string LowerExtension(const std::string& FileName) {
  const std::size_t dot = FileName.find_last_of('.');
  const std::size_t slash = FileName.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = FileName.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

}  // namespace

int FileExt(const std::string& FileName) {
  const std::string ext = LowerExtension(FileName);
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp") return 0;
  if (ext == ".psd") return 1;
  if (ext == ".tga") return 2;
  return 3;
}

void TFMXBitmapEx::LoadFromFileEx(const std::string& AFileName, float Rotate) {
  switch (FileExt(AFileName)) {
    case 0:
      LoadImageFile(AFileName, *this);
      break;
    case 1:
      PSDLoadFrmoFile(AFileName, *this);  // a refused file leaves the bitmap as it was
      break;
    case 2:
      TGALoadFromFile(AFileName, *this, Author);
      break;
    default:
      break;
  }
  if (Rotate != 0) Bitmap::Rotate(Rotate);
}

void TFMXBitmapEx::SaveToFileEx(const std::string& AFileName) {
  switch (FileExt(AFileName)) {
    case 0:
      SaveImageFile(AFileName, *this);
      break;
    case 1:
      PSDSaveToFile(AFileName, *this);
      break;
    case 2:
      TGASaveToFile(AFileName, *this, Author, hasAlpha);
      break;
    default:
      break;
  }
}
