#pragma once
// Photos as cameras write them: JPEG data whose Exif block carries an orientation tag. (The Exif
// data itself also makes the eXIf chunk of PNG data: exif_png.h.)
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/bitmap.h"
#include "support/temp_dir.h"

// The Exif data (a TIFF structure, big-endian unless little_endian) of one directory with one
// entry: the orientation tag (0x0112), a SHORT of the value given.
inline std::string ExifOrientation(int orientation, bool little_endian = false) {
  std::string t;
  const auto word = [&t, little_endian](unsigned v) {
    const char high = char(v >> 8 & 0xFF), low = char(v & 0xFF);
    t += little_endian ? low : high;
    t += little_endian ? high : low;
  };
  const auto dword = [&word, little_endian](std::uint32_t v) {
    word(little_endian ? v & 0xFFFF : v >> 16);
    word(little_endian ? v >> 16 : v & 0xFFFF);
  };
  t += little_endian ? "II" : "MM";
  word(42);
  dword(8);  // the first directory follows the header
  word(1);   // one entry
  word(0x0112);
  word(3);  // SHORT
  dword(1);
  word(unsigned(orientation));
  word(0);   // the value's unused half
  dword(0);  // no next directory
  return t;
}

// picture's bytes, as they stand, encoded by Qt's writer of the format (at the quality given, or
// the writer's default).
inline std::string EncodeImage(const Bitmap& picture, const char* format, int quality = -1) {
  const QImage image(picture.Bits(), picture.Width(), picture.Height(), qsizetype(picture.Width()) * 4,
                     QImage::Format_RGBA8888);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) throw std::runtime_error(std::string("cannot encode the test picture as ") + format);
  return encoded.toStdString();
}

// Writes picture (opaque) as JPEG data to path, whatever its extension, with an APP1 Exif segment
// of the orientation right after the start-of-image marker, where cameras put it. The stored
// pixels are picture's; the orientation says how they are to be turned for showing.
inline void SaveJpegWithOrientation(const std::string& path, const Bitmap& picture, int orientation) {
  const std::string jpeg = EncodeImage(picture, "JPEG", 95);
  const std::string body = std::string("Exif\0\0", 6) + ExifOrientation(orientation);
  const std::size_t length = body.size() + 2;  // the length field counts itself
  std::string app1 = "\xFF\xE1";
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  WriteTextFile(path, jpeg.substr(0, 2) + app1 + body + jpeg.substr(2));
}
