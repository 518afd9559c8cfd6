#pragma once
// Loading and saving single images: sculpt maps, source images with their previews, templates.
#include <string>

#include "imaging/file_names.h"
#include "platform/bitmap.h"

// Loads the sculpt map FileName into bmp, its pixels as stored (an orientation tag does not move
// them). 1 when its author text is exactly "ZAREN PROJECT" (every non-TGA image), 0 for other TGA
// files, -1 when loading failed, also when the file gave no image (bmp is then left as it was, and
// error, when given, receives the error's text, which names the file). Memory that cannot be had
// is no fault of the file: std::bad_alloc propagates, bmp as it was.
int BitmapFromFile(const std::string& FileName, Bitmap& bmp, std::string* error = nullptr);
// Loads a source image, upright, into bmp and its 256 x 256 preview (filter 5). Errors propagate,
// a file that gives no image included (TFMXBitmapEx::LoadFromFileEx), and memory that cannot be
// had as an OutOfMemoryError named "the source image"; bmp and Preview are then unchanged.
void VeBmpFromFile(const std::string& FileName, Bitmap& bmp, Bitmap& Preview);
// Mode 0 rotates, 1 flips horizontally, 2 vertically; the preview is made again (filter 7).
void VeBmpFlip(int Mode, Bitmap& bmp, Bitmap& Preview);
// Writes bmp as PNG or 32-bit TGA under a free name; FileName returns the name written. A changed
// name joins the rename report only once the file is written. Result 0; errors raise, FileName
// then naming the file that could not be written.
int BitmapToFile(std::string& FileName, const Bitmap& bmp);
// The extension of the kind a single image named FileName is written as: ".png" for ".png" in any
// letter case, ".tga" for anything else (none included).
std::string BitmapFileExt(const std::string& FileName);
// BitmapToFile in steps, for files chosen first and written later on another thread:
// BitmapFileName makes FileName the free name to write under its kind's extension (BitmapFileExt),
// a changed name's line going to Report; BitmapWriteTemporary writes bmp as that kind into a
// temporary file beside it, which MoveToFreeName then puts in place.
void BitmapFileName(std::string& FileName, std::string& Report);
TTemporaryFile BitmapWriteTemporary(const std::string& FileName, const Bitmap& bmp);
