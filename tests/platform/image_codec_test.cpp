#include "platform/image_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "platform/file_stream.h"
#include "support/exif_jpeg.h"
#include "support/exif_png.h"
#include "support/quadrants.h"
#include "support/temp_dir.h"

namespace {

// A small picture with opaque, half-transparent and transparent pixels.
Bitmap TestPicture() {
  Bitmap b(5, 3);
  BitmapData m = b.Map(MapAccess::Write);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t a = std::uint8_t(x * 63 + y * 2);  // 0 .. 254
      const std::uint8_t r = std::uint8_t(a * (x + 1) / 5);
      const std::uint8_t g = std::uint8_t(a * (y + 1) / 3);
      const std::uint8_t bl = std::uint8_t(a / 2);
      m.SetPixel(x, y, MakeColor(a, r, g, bl));
    }
  return b;
}

void ExpectNear(const Bitmap& a, const Bitmap& b, int tolerance) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (std::size_t i = 0; i < a.ByteCount(); ++i)
    ASSERT_LE(std::abs(int(a.Bits()[i]) - int(b.Bits()[i])), tolerance) << "byte " << i;
}

// A valid-looking PNG that declares width x height but whose pixel data is an empty stream.
std::string PngWithoutPixels(std::uint32_t width, std::uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  PutChunk(png, "IEND", "");
  return png;
}

TEST(ImageCodec, KnowsItsExtensions) {
  for (const char* e : {".png", ".PNG", ".jpg", ".Jpeg", ".bmp"})
    EXPECT_TRUE(IsCodecExtension(e)) << e;
  for (const char* e : {".tga", ".psd", "png", "", ".png.txt"})
    EXPECT_FALSE(IsCodecExtension(e)) << e;
}

// PNG files hold straight colour, as the bitmaps do: every byte comes back, those of half-transparent
// and transparent pixels included, and another program reads the colours the editor wrote.
TEST(ImageCodec, PngKeepsStraightColourByteForByte) {
  TempDir dir;
  const Bitmap original = TestPicture();
  SaveImageFile(dir.File("a.png"), original);
  Bitmap loaded;
  LoadImageFile(dir.File("a.png"), loaded);
  EXPECT_EQ(loaded, original);

  Bitmap b(1, 1);
  b.Map(MapAccess::Write).SetPixel(0, 0, MakeColor(128, 220, 30, 0));
  SaveImageFile(dir.File("half.png"), b);
  const QImage file = QImage(QString::fromStdString(dir.File("half.png"))).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(file.pixel(0, 0), qRgba(220, 30, 0, 128));
  // What another program writes reads as it wrote it.
  QImage other(1, 1, QImage::Format_ARGB32);
  other.setPixel(0, 0, qRgba(220, 30, 30, 128));
  ASSERT_TRUE(other.save(QString::fromStdString(dir.File("other.png"))));
  Bitmap back;
  LoadImageFile(dir.File("other.png"), back);
  EXPECT_EQ(back.Map().GetPixel(0, 0), MakeColor(128, 220, 30, 30));
}

TEST(ImageCodec, BmpAndJpegRoundTrip) {
  TempDir dir;
  Bitmap opaque(8, 8);
  {
    BitmapData m = opaque.Map(MapAccess::Write);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) m.SetPixel(x, y, MakeColor(255, 200, 100, 50));
  }
  Bitmap loaded;
  SaveImageFile(dir.File("a.BMP"), opaque);
  LoadImageFile(dir.File("a.BMP"), loaded);
  EXPECT_EQ(loaded, opaque);
  SaveImageFile(dir.File("a.jpg"), opaque);
  LoadImageFile(dir.File("a.jpg"), loaded);
  ExpectNear(loaded, opaque, 4);  // lossy, but a flat colour stays close
}

constexpr TAlphaColor R = kRed, G = kGreen, B = kBlue, Y = kYellow;

// A photo stored 64 x 32, red, green, blue and yellow by quadrant (quadrants that fill whole JPEG
// blocks keep their colours), with each of the Exif orientations.
TEST(ImageCodec, JpegLoadsTheWayUpItsOrientationTagSays) {
  TempDir dir;
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  const struct {
    int orientation;
    int width, height;
    std::array<TAlphaColor, 4> quadrants;
  } cases[] = {
      {1, 64, 32, {R, G, B, Y}},  // as stored
      {2, 64, 32, {G, R, Y, B}},  // mirrored left to right
      {3, 64, 32, {Y, B, G, R}},  // turned half round
      {4, 64, 32, {B, Y, R, G}},  // mirrored top to bottom
      {5, 32, 64, {R, B, G, Y}},  // mirrored across the diagonal from the top left
      {6, 32, 64, {B, R, Y, G}},  // a quarter turn clockwise: a phone held upright
      {7, 32, 64, {Y, G, B, R}},  // mirrored across the other diagonal
      {8, 32, 64, {G, Y, R, B}},  // a quarter turn anticlockwise
      {0, 64, 32, {R, G, B, Y}},  // not an orientation: as stored
      {9, 64, 32, {R, G, B, Y}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string path = dir.File("photo" + std::to_string(c.orientation) + ".jpg");
    SaveJpegWithOrientation(path, stored, c.orientation);
    Bitmap loaded;
    LoadImageFile(path, loaded);
    ASSERT_EQ(loaded.Width(), c.width);
    ASSERT_EQ(loaded.Height(), c.height);
    const std::array<TAlphaColor, 4> got = QuadrantMiddles(loaded);
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(ColourNear(got[q], c.quadrants[q], 8)) << q << ": " << std::hex << got[q];
    // Asked for the pixels as stored, the tag changes nothing.
    Bitmap asStored;
    LoadImageFile(path, asStored, ImageOrientation::AsStored);
    ASSERT_EQ(asStored.Width(), 64);
    const std::array<TAlphaColor, 4> raw = QuadrantMiddles(asStored);
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(ColourNear(raw[q], QuadrantMiddles(stored)[q], 8)) << q;
  }
}

// PNG data with an eXIf chunk and TIFF data with an orientation tag turn as it says, like JPEG.
TEST(ImageCodec, PngAndTiffLoadTheWayUpTheirOrientationTagsSay) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  const std::string tagged_png = PngWithExif(stored, ExifOrientation(6));
  const QImage image(stored.Bits(), 64, 32, 64 * 4, QImage::Format_RGBA8888);
  QByteArray tiff_data;
  QBuffer buffer(&tiff_data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "TIFF");
  writer.setTransformation(QImageIOHandler::TransformationRotate90);  // orientation 6
  ASSERT_TRUE(writer.write(image));
  const std::string tiff = tiff_data.toStdString();
  Bitmap turned = stored;
  turned.Rotate(90);

  Bitmap loaded;
  LoadImageData(tagged_png.data(), tagged_png.size(), loaded);
  EXPECT_EQ(loaded, turned);
  LoadImageData(tagged_png.data(), tagged_png.size(), loaded, ImageOrientation::AsStored);
  EXPECT_EQ(loaded, stored);
  LoadImageData(tiff.data(), tiff.size(), loaded);
  EXPECT_EQ(loaded, turned);
  LoadImageData(tiff.data(), tiff.size(), loaded, ImageOrientation::AsStored);
  EXPECT_EQ(loaded, stored);
}

// The eXIf chunk turns PNG data the way JPEG's Exif block turns a photo, with the TIFF data in
// either byte order; the pixels as stored stay reachable.
TEST(ImageCodec, PngLoadsTheWayUpItsExifChunkSays) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  const struct {
    int orientation;
    Bitmap upright;
  } cases[] = {
      {1, QuadrantBitmap(64, 32, R, G, B, Y)}, {2, QuadrantBitmap(64, 32, G, R, Y, B)},
      {3, QuadrantBitmap(64, 32, Y, B, G, R)}, {4, QuadrantBitmap(64, 32, B, Y, R, G)},
      {5, QuadrantBitmap(32, 64, R, B, G, Y)}, {6, QuadrantBitmap(32, 64, B, R, Y, G)},
      {7, QuadrantBitmap(32, 64, Y, G, B, R)}, {8, QuadrantBitmap(32, 64, G, Y, R, B)},
  };
  for (const auto& c : cases)
    for (const bool little_endian : {false, true}) {
      SCOPED_TRACE(std::to_string(c.orientation) + (little_endian ? " II" : " MM"));
      const std::string png = PngWithExif(stored, ExifOrientation(c.orientation, little_endian));
      Bitmap loaded;
      LoadImageData(png.data(), png.size(), loaded);
      EXPECT_EQ(loaded, c.upright);
      LoadImageData(png.data(), png.size(), loaded, ImageOrientation::AsStored);
      EXPECT_EQ(loaded, stored);
    }
}

// An eXIf chunk that is broken anywhere, or says no orientation, leaves the pixels as stored.
TEST(ImageCodec, PngWithABrokenExifChunkLoadsAsStored) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  // ExifOrientation(6), big-endian: "MM", 42, directory offset (4), entry count (8), then the
  // entry: tag (10), type (12), count (14), value (18); the next directory's offset (22).
  const std::string exif = ExifOrientation(6);
  const auto patched = [&exif](std::size_t at, const std::string& bytes) {
    return exif.substr(0, at) + bytes + exif.substr(at + bytes.size());
  };
  const auto tagged = [&stored](const std::string& body) { return PngWithExif(stored, body); };
  std::string bad_crc = tagged(exif);
  bad_crc[kPngHeaderBytes + 8 + exif.size()] ^= 1;
  const std::string plain = EncodeImage(stored, "PNG");
  std::string after_pixels = plain.substr(0, plain.size() - 12);  // up to IEND
  PutChunk(after_pixels, "eXIf", exif);
  after_pixels += plain.substr(plain.size() - 12);
  const struct {
    const char* what;
    std::string png;
  } cases[] = {
      {"value 0", tagged(ExifOrientation(0))},
      {"value 9", tagged(ExifOrientation(9))},
      {"value 262", tagged(patched(18, std::string("\x01\x06", 2)))},
      {"empty", tagged("")},
      {"header cut", tagged(exif.substr(0, 6))},
      {"directory cut", tagged(exif.substr(0, 9))},
      {"entry cut", tagged(exif.substr(0, 19))},
      {"byte order", tagged(patched(0, "MI"))},
      {"magic number", tagged(patched(2, std::string("\0\x2B", 2)))},
      {"JPEG's Exif prefix", tagged(std::string("Exif\0\0", 6) + exif)},
      {"directory past the end", tagged(patched(4, std::string("\0\0\0\x1A", 4)))},
      {"directory far past", tagged(patched(4, "\xFF\xFF\xFF\xF8"))},
      {"more entries than data", tagged(patched(8, std::string("\0\x02", 2)))},
      {"type LONG", tagged(patched(12, std::string("\0\x04", 2)))},
      {"two values", tagged(patched(14, std::string("\0\0\0\x02", 4)))},
      {"chunk CRC", bad_crc},
      {"after the pixels", after_pixels},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap loaded;
    LoadImageData(c.png.data(), c.png.size(), loaded);
    EXPECT_EQ(loaded, stored);
  }
}

// The tag is found among the other entries of a camera's directory.
TEST(ImageCodec, PngExifOrientationAfterOtherEntriesIsTaken) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  std::string exif = ExifOrientation(8);
  exif[9] = 2;  // two entries: ImageWidth (0x0100, SHORT, 1, 64) before the orientation
  exif.insert(10, std::string("\x01\x00\0\x03\0\0\0\x01\0\x40\0\0", 12));
  const std::string png = PngWithExif(stored, exif);
  Bitmap loaded;
  LoadImageData(png.data(), png.size(), loaded);
  EXPECT_EQ(loaded, QuadrantBitmap(32, 64, G, Y, R, B));
}

// A turn that cannot have its memory fails the load cleanly, the bitmap as it was.
TEST(ImageCodec, PngTurnWithoutMemoryRaises) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  const std::string png = PngWithExif(stored, ExifOrientation(6));
  Bitmap target = TestPicture();
  SetCheckedBytesLimit(CheckedBytesHeld() + stored.ByteCount());  // the image, not its turn
  EXPECT_THROW(LoadImageData(png.data(), png.size(), target), std::bad_alloc);
  SetCheckedBytesLimit(std::size_t(-1));
  EXPECT_EQ(target, TestPicture());
  LoadImageData(png.data(), png.size(), target);
  EXPECT_EQ(target.Width(), 32);
}

TEST(ImageCodec, SaveReplacesAnExistingFile) {
  TempDir dir;
  WriteTextFile(dir.File("a.png"), "old");
  SaveImageFile(dir.File("a.png"), TestPicture());
  Bitmap loaded;
  LoadImageFile(dir.File("a.png"), loaded);
  EXPECT_EQ(loaded.Width(), 5);
}

TEST(ImageCodec, FailuresRaiseAndLeaveTheBitmapAlone) {
  TempDir dir;
  const Bitmap original = TestPicture();
  Bitmap b = original;
  WriteTextFile(dir.File("text.png"), "this is not an image at all");
  EXPECT_THROW(LoadImageFile(dir.File("text.png"), b), ImageCodecError);
  EXPECT_THROW(LoadImageFile(dir.File("missing.png"), b), FileError);
  EXPECT_THROW(LoadImageData("", 0, b), ImageCodecError);
  const std::string truncated = PngWithoutPixels(4, 4);
  EXPECT_THROW(LoadImageData(truncated.data(), truncated.size(), b), ImageCodecError);
  EXPECT_EQ(b, original);

  EXPECT_THROW(SaveImageFile(dir.File("a.tga"), original), ImageCodecError);
  EXPECT_THROW(SaveImageFile(dir.File("noext"), original), ImageCodecError);
  EXPECT_THROW(SaveImageFile(dir.File("nofolder/a.png"), original), FileError);
  EXPECT_FALSE(FileExists(dir.File("a.tga")));
}

TEST(ImageCodec, HugeDeclaredSizesAreRefused) {
  Bitmap b = TestPicture();
  for (std::uint32_t side : {20000u, 100000u, 0x7FFFFFFFu}) {
    const std::string png = PngWithoutPixels(side, side);
    EXPECT_THROW(LoadImageData(png.data(), png.size(), b), ImageCodecError) << side;
  }
  EXPECT_EQ(b, TestPicture());
}

TEST(ImageCodec, WorksOnAWorkerThread) {
  TempDir dir;
  const Bitmap original = TestPicture();
  Bitmap loaded;
  std::thread worker([&] {
    SaveImageFile(dir.File("t.png"), original);
    LoadImageFile(dir.File("t.png"), loaded);
  });
  worker.join();
  ExpectNear(loaded, original, 1);
}

TEST(ImageCodec, PngSuiteCorpusLoadsOrFailsCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(VELUNE_CORPUS_DIR) / "png" / "pngsuite";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".png") continue;
    Bitmap b;
    try {
      LoadImageFile(entry.path().string(), b);
      EXPECT_FALSE(b.IsEmpty()) << entry.path();
      ++loaded;
    } catch (const ImageCodecError&) {
      // Deliberately broken files of the suite are refused, which is all that is asked.
    }
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
