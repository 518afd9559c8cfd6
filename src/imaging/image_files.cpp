#include "imaging/image_files.h"

#include <exception>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/resample.h"

namespace {

// The author text of this program's own sculpt maps.
const char kOwnAuthor[] = "ZAREN PROJECT";
// The author text written into TGA files.
const char kSaveAuthor[] = "ZAREN PROJECT Ver.3.0";

}  // namespace

int BitmapFromFile(const std::string& FileName, Bitmap& bmp, std::string* error) {
  try {
    TFMXBitmapEx B;
    // Each pixel's place on the map's grid says which vertex it is.
    B.LoadFromFileEx(FileName, 0, ImageOrientation::AsStored);
    bmp.Assign(B);
    return B.Author == kOwnAuthor ? 1 : 0;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return -1;
  }
}

void VeBmpFromFile(const std::string& FileName, Bitmap& bmp, Bitmap& Preview) {
  TFMXBitmapEx B;
  B.LoadFromFileEx(FileName, 0);
  bmp.Assign(B);
  FMXResampleTo(bmp, Preview, 256, 256, 5);
}

void VeBmpFlip(int Mode, Bitmap& bmp, Bitmap& Preview) {
  switch (Mode) {
    case 0:
      bmp.Rotate(90);
      break;
    case 1:
      bmp.FlipHorizontal();
      break;
    case 2:
      bmp.FlipVertical();
      break;
    default:
      break;
  }
  FMXResampleTo(bmp, Preview, 256, 256, 7);
}

int BitmapToFile(std::string& FileName, const Bitmap& bmp) {
  const std::string ext = ExtractFileExt(FileName);
  const bool png = LowerCaseAscii(ext) == ".png";
  const std::string base = FileName.substr(0, FileName.size() - ext.size());
  TFMXBitmapEx B(bmp.Width(), bmp.Height());
  B.Assign(bmp);
  const std::string new_ext = png ? ".png" : ".tga";
  if (png) {
    B.hasAlpha = true;
  } else {
    B.Author = kSaveAuthor;
  }
  FileNameNew(base, new_ext, FileName);
  WriteToFreeName(FileName, new_ext, [&B](const std::string& path) {
    B.SaveToFileEx(path);
    return true;
  });
  return 0;
}
