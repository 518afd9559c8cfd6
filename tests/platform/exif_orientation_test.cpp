#include "platform/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/exif_png.h"

namespace {

// data[0, n) in a buffer of exactly n bytes, so that any read past it is caught.
int OrientationOfPrefix(const std::string& data, std::size_t n) {
  const std::vector<std::uint8_t> exact(data.begin(), data.begin() + std::ptrdiff_t(n));
  return PngExifOrientation(exact.data(), exact.size());
}

}  // namespace

// PNG data cut anywhere reads no byte past its end and gives the orientation only once the whole
// eXIf chunk, CRC included, is there; the rest of the file is not needed.
TEST(PngExifOrientation, CutDataReadsNothingPastItsEnd) {
  for (const bool little_endian : {false, true}) {
    SCOPED_TRACE(little_endian ? "II" : "MM");
    const std::string png = PngWithExif(Bitmap(2, 2), ExifOrientation(6, little_endian));
    const std::size_t chunk_end = kPngHeaderBytes + 12 + ExifOrientation(6).size();
    for (std::size_t n = 0; n <= png.size(); ++n)
      ASSERT_EQ(OrientationOfPrefix(png, n), n < chunk_end ? 1 : 6) << n;
  }
}

// Only PNG data is looked at: the Exif data bare, or behind a signature that is not PNG's, is not.
TEST(PngExifOrientation, OtherDataIsAsStored) {
  const std::string exif = ExifOrientation(6);
  EXPECT_EQ(PngExifOrientation(exif.data(), exif.size()), 1);
  std::string not_png = PngWithExif(Bitmap(2, 2), exif);
  not_png[1] = 'Q';
  EXPECT_EQ(PngExifOrientation(not_png.data(), not_png.size()), 1);
  EXPECT_EQ(PngExifOrientation(nullptr, 0), 1);
}
