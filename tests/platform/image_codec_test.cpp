#include "platform/image_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_stream.h"
#include "support/exif_jpeg.h"
#include "support/quadrants.h"
#include "support/temp_dir.h"

namespace {

// A small picture with opaque, half-transparent and transparent pixels, premultiplied.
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

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void PutBE32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBE32(png, std::uint32_t(data.size()));
  const std::string body = type + data;
  png += body;
  PutBE32(png, Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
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

TEST(ImageCodec, PngRoundTripUnpremultipliesAndPremultiplies) {
  TempDir dir;
  const Bitmap original = TestPicture();
  SaveImageFile(dir.File("a.png"), original);
  Bitmap loaded;
  LoadImageFile(dir.File("a.png"), loaded);
  // Straight colour in the file: one rounding step each way.
  ExpectNear(loaded, original, 1);
}

TEST(ImageCodec, HalfTransparentPixelIsStoredStraight) {
  TempDir dir;
  Bitmap b(1, 1);
  b.Map(MapAccess::Write).SetPixel(0, 0, MakeColor(128, 64, 32, 0));  // premultiplied
  SaveImageFile(dir.File("half.png"), b);
  // The file holds straight colour: 64 / (128 / 255) = 127.5.
  const QImage file(QString::fromStdString(dir.File("half.png")));
  const QRgb straight = file.pixel(0, 0);
  EXPECT_EQ(qAlpha(straight), 128);
  EXPECT_NEAR(qRed(straight), 127.5, 0.5);
  EXPECT_NEAR(qGreen(straight), 63.75, 0.75);
  Bitmap back;
  LoadImageFile(dir.File("half.png"), back);
  const TAlphaColor c = back.Map().GetPixel(0, 0);
  EXPECT_EQ(ColorA(c), 128);
  EXPECT_NEAR(ColorR(c), 64, 1);
  EXPECT_NEAR(ColorG(c), 32, 1);
  EXPECT_EQ(ColorB(c), 0);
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

// Other kinds follow what their reader reports: a PNG's eXIf chunk is not taken (Qt's PNG reader
// does not report it), a TIFF's orientation tag is.
TEST(ImageCodec, OtherKindsTurnAsTheirReadersSay) {
  const Bitmap stored = QuadrantBitmap(64, 32, R, G, B, Y);
  const QImage image(stored.Bits(), 64, 32, 64 * 4, QImage::Format_RGBA8888);
  const auto encode = [&image](const char* format, QImageIOHandler::Transformations turn) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image)) << format;
    return data.toStdString();
  };
  const std::string png = encode("PNG", QImageIOHandler::TransformationNone);
  constexpr std::size_t kAfterHeader = 8 + 25;  // signature, IHDR chunk
  std::string tagged_png = png.substr(0, kAfterHeader);
  PutChunk(tagged_png, "eXIf", ExifOrientation(6));
  tagged_png += png.substr(kAfterHeader);
  const std::string tiff = encode("TIFF", QImageIOHandler::TransformationRotate90);  // orientation 6

  Bitmap loaded;
  LoadImageData(tagged_png.data(), tagged_png.size(), loaded);
  EXPECT_EQ(loaded, stored);
  LoadImageData(tiff.data(), tiff.size(), loaded);
  Bitmap turned = stored;
  turned.Rotate(90);
  EXPECT_EQ(loaded, turned);
  LoadImageData(tiff.data(), tiff.size(), loaded, ImageOrientation::AsStored);
  EXPECT_EQ(loaded, stored);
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
