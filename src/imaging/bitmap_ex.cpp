// Loading and saving by file extension.
#include "imaging/bitmap_ex.h"

#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "platform/path_text.h"

int FileExt(const std::string& FileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(FileName));
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp") return 0;
  if (ext == ".psd") return 1;
  if (ext == ".tga") return 2;
  return 3;
}

void TFMXBitmapEx::LoadFromFileEx(const std::string& AFileName, float Rotate, ImageOrientation orientation) {
  // Why no image came of the file; the codecs raise their own errors.
  std::string refusal;
  switch (FileExt(AFileName)) {
    case 0:
      LoadImageFile(AFileName, *this, orientation);
      break;
    case 1:
      PSDLoadFrmoFile(AFileName, *this, &refusal);
      break;
    case 2:
      TGALoadFromFile(AFileName, *this, Author, &refusal);
      break;
    default:
      refusal = "not an image file this program reads (PNG, JPEG, BMP, TGA or PSD)";
      break;
  }
  // An image without pixels would leave a caller with nothing to show, stretch or bake.
  if (refusal.empty() && IsEmpty()) refusal = "the image has no pixels";
  if (!refusal.empty()) throw ImageCodecError(AFileName + ": " + refusal);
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
