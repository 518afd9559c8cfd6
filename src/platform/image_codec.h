#pragma once
// The framework image codecs: PNG, JPEG and BMP (and whatever else Qt's image plugins read).
//
// Loading gives straight (not premultiplied) R, G, B, A bytes, as the files hold them and as every
// bitmap of the program holds them; saving writes them as they stand. Usable from any thread.
#include <stdexcept>
#include <string>

#include "platform/bitmap.h"

class ImageCodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the framework codecs handle this file extension (".png", ".jpg", ".jpeg", ".bmp";
// case-insensitive, with the dot).
bool IsCodecExtension(const std::string& extension);

// Which way up an image loads. Upright: turned and mirrored as its orientation tag says, so that a
// photo taken with the camera held upright comes upright. The tag is taken from JPEG (Exif) and
// TIFF data as Qt's reader reports it, and from PNG data's eXIf chunk (PngExifOrientation); BMP
// and the other kinds load as stored. AsStored: the pixels as the file stores them, for images
// whose pixel positions carry data (sculpt maps).
enum class ImageOrientation { Upright, AsStored };

// Loads an image file into bmp (resized to the image). Raises FileError when the file cannot be
// read, ImageCodecError when it is not a decodable image and std::bad_alloc when the memory for
// the picture cannot be had; bmp is then unchanged.
void LoadImageFile(const std::string& path, Bitmap& bmp,
                   ImageOrientation orientation = ImageOrientation::Upright);
// As LoadImageFile, from bytes in memory.
void LoadImageData(const void* data, std::size_t size, Bitmap& bmp,
                   ImageOrientation orientation = ImageOrientation::Upright);

// Saves bmp in the format its extension names (PNG, JPEG or BMP).
// The file is written through a temporary file and moved into place when complete (an existing
// file is replaced). Raises ImageCodecError, FileError or std::bad_alloc; nothing is left
// half-written.
void SaveImageFile(const std::string& path, const Bitmap& bmp);
