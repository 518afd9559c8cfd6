/*
 * Loads single images through TFMXBitmapEx and writes them as PNG or TGA. BitmapToFile chains
 * three steps, each also callable alone: pick a free name (BitmapFileName), write a temporary file
 * (BitmapWriteTemporary), then move it onto that name (MoveToFreeName).
 */
#include "imaging/image_files.h"

#include <exception>
#include <new>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/resample.h"
#include "platform/checked_alloc.h"
#include "platform/error_text.h"

namespace {

// The author text of this program's own sculpt maps.
const char kOwnAuthor[] = "ZAREN PROJECT";
// The author text written into TGA files.
const char kSaveAuthor[] = "ZAREN PROJECT Ver.3.0";

}  // namespace

std::string BitmapFileExt(const std::string& FileName) {
  // For example, "a.PNG" gives ".png", while "a.jpg" and "a" both give ".tga".
  return LowerCaseAscii(ExtractFileExt(FileName)) == ".png" ? ".png" : ".tga";
}

int BitmapFromFile(const std::string& FileName, Bitmap& bmp, std::string* error) {
  try {
    TFMXBitmapEx B;
    // Each pixel's place on the map's grid says which vertex it is.
    B.LoadFromFileEx(FileName, 0, ImageOrientation::AsStored);
    // bmp is assigned only after the load succeeded, so a throw leaves it untouched.
    bmp.Assign(B);
    return B.Author == kOwnAuthor ? 1 : 0;
  } catch (const std::bad_alloc&) {
    throw;  // no fault of the file's
  } catch (const std::exception& e) {
    if (error) *error = ErrorText(e);
    return -1;
  }
}

void VeBmpFromFile(const std::string& FileName, Bitmap& bmp, Bitmap& Preview) {
  NamedAllocation("the source image", [&] {
    TFMXBitmapEx B;
    B.LoadFromFileEx(FileName, 0);
    bmp.Assign(B);
    FMXResampleTo(bmp, Preview, 256, 256, 5);
  });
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
  // The preview is rebuilt for every Mode, including those that change nothing.
  FMXResampleTo(bmp, Preview, 256, 256, 7);
}

int BitmapToFile(std::string& FileName, const Bitmap& bmp) {
  std::string report;
  BitmapFileName(FileName, report);
  // The rename line stays in the local report until the move succeeds, so a failed write never
  // adds it to FileNameNewMsg.
  MoveToFreeName(BitmapWriteTemporary(FileName, bmp), FileName, report);
  RenameReportAdd(FileNameNewMsg, report);
  return 0;
}

void BitmapFileName(std::string& FileName, std::string& Report) {
  // The extension is stripped first, so "map.jpg" becomes base "map" with ".tga".
  FileNameNew(ChangeFileExt(FileName, ""), BitmapFileExt(FileName), FileName, Report);
}

TTemporaryFile BitmapWriteTemporary(const std::string& FileName, const Bitmap& bmp) {
  const bool png = BitmapFileExt(FileName) == ".png";
  TFMXBitmapEx B(bmp.Width(), bmp.Height());
  B.Assign(bmp);
  if (png) {
    B.hasAlpha = true;
  } else {
    B.Author = kSaveAuthor;
  }
  // The writer always returns true, so the temporary file is never empty.
  return WriteTemporaryFile(FileName, png ? ".png" : ".tga", [&B](const std::string& path) {
    B.SaveToFileEx(path);
    return true;
  });
}
