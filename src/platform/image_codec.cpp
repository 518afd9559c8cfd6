#include "platform/image_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/checked_alloc.h"
#include "platform/exif_orientation.h"
#include "platform/file_stream.h"
#include "platform/path_text.h"

namespace {

// Larger images are refused rather than risking the memory of the whole process.
constexpr qint64 kMaxPixels = qint64(16384) * 16384;
constexpr int kAllocationLimitMB = int(kMaxPixels * 4 / (1024 * 1024));

// The Qt writer format for an extension, or null when the framework codecs do not write it.
const char* WriterFormat(const std::string& lower_ext) {
  if (lower_ext == ".png") return "PNG";
  if (lower_ext == ".jpg" || lower_ext == ".jpeg") return "JPEG";
  if (lower_ext == ".bmp") return "BMP";
  return nullptr;
}

}  // namespace

bool IsCodecExtension(const std::string& extension) {
  return WriterFormat(LowerCaseAscii(ExtractFileExt(extension))) != nullptr;
}

void LoadImageFile(const std::string& path, Bitmap& bmp, ImageOrientation orientation) {
  const std::string data = ReadWholeFile(path);
  try {
    LoadImageData(data.data(), data.size(), bmp, orientation);
  } catch (const ImageCodecError& e) {
    throw ImageCodecError(path + ": " + e.what());
  }
}

void LoadImageData(const void* data, std::size_t size, Bitmap& bmp, ImageOrientation orientation) {
  if (size > std::size_t(std::numeric_limits<int>::max()))
    throw ImageCodecError("image data too large");
  // The bytes are only read, never changed: wrapping them avoids a copy.
  QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // The limit is process-wide in Qt; set it once (thread-safe static initialisation).
  static const bool limit_set = (QImageReader::setAllocationLimit(kAllocationLimitMB), true);
  (void)limit_set;
  QImageReader reader(&buffer);
  const bool upright = orientation == ImageOrientation::Upright;
  // Qt's PNG reader passes over the eXIf chunk, so PNG data is turned here, the others by Qt.
  const bool png = reader.format() == "png";
  reader.setAutoTransform(upright && !png);
  const QSize declared = reader.size();
  if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPixels)
    throw ImageCodecError("image too large");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw ImageCodecError("cannot decode image: " + reader.errorString().toStdString());
  if (qint64(image.width()) * image.height() > kMaxPixels) throw ImageCodecError("image too large");
  const std::uint64_t picture_bytes = std::uint64_t(image.width()) * image.height() * 4;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  // A decoded image converts to this format whenever the memory for the copy can be had.
  if (image.isNull()) throw OutOfMemoryError(picture_bytes);
  Bitmap result(image.width(), image.height());
  {
    const std::size_t row_bytes = std::size_t(image.width()) * 4;
    const BitmapData map = result.Map(MapAccess::Write);
    for (int y = 0; y < image.height(); ++y)
      std::memcpy(map.Line(y), image.constScanLine(y), row_bytes);
  }
  image = QImage();  // its memory serves the turn
  if (upright && png) TurnUpright(result, PngExifOrientation(data, size));
  bmp = std::move(result);
}

void SaveImageFile(const std::string& path, const Bitmap& bmp) {
  const char* format = WriterFormat(LowerCaseAscii(ExtractFileExt(path)));
  if (!format) throw ImageCodecError(path + ": no image codec for this file extension");
  if (bmp.IsEmpty()) throw ImageCodecError(path + ": cannot save an empty image");
  const QImage straight(bmp.Bits(), bmp.Width(), bmp.Height(), qsizetype(bmp.Width()) * 4,
                        QImage::Format_RGBA8888);
  QByteArray encoded;
  {
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(straight))
      throw ImageCodecError(path + ": cannot encode image: " + writer.errorString().toStdString());
  }
  AtomicFileWriter file(path);
  file.Stream().Write(encoded.constData(), encoded.size());
  file.Commit(true);
}
