#include "imaging/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "support/exif_jpeg.h"
#include "support/exif_png.h"
#include "support/quadrants.h"
#include "support/temp_dir.h"
#include "settings/settings.h"

namespace {

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    FileNameNewMsg.clear();
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    FileNameNewMsg.clear();
  }
  TempDir dir;
};

// Four distinct opaque pixels in a 2 x 2 square.
Bitmap Sample() {
  Bitmap b(2, 2);
  const BitmapData m = b.Map(MapAccess::Write);
  m.SetPixel(0, 0, 0xFFFF0000u);
  m.SetPixel(1, 0, 0xFF00FF00u);
  m.SetPixel(0, 1, 0xFF0000FFu);
  m.SetPixel(1, 1, 0xFFFFFFFFu);
  return b;
}

// A one-pixel 32-bit TGA without extension area and footer.
std::string BareTga() {
  std::string t(18, '\0');
  t[2] = 2;      // uncompressed true colour
  t[12] = 1;     // width
  t[14] = 1;     // height
  t[16] = 32;    // bits per pixel
  t[17] = 0x28;  // top-left origin, 8 alpha bits
  return t + std::string("\x10\x20\x30\xFF", 4);
}

}  // namespace

TEST_F(ImageFiles, BitmapFromFileTellsTheAuthor) {
  const Bitmap sample = Sample();
  SaveImageFile(dir.File("a.png"), sample);
  SaveImageFile(dir.File("a.bmp"), sample);
  SaveImageFile(dir.File("a.jpg"), sample);
  PSDSaveToFile(dir.File("a.psd"), sample);
  TGASaveToFile(dir.File("own.tga"), sample, "ZAREN PROJECT", true);
  TGASaveToFile(dir.File("v3.tga"), sample, "ZAREN PROJECT Ver.3.0", true);
  TGASaveToFile(dir.File("other.tga"), sample, "someone", true);
  WriteTextFile(dir.File("bare.tga"), BareTga());
  WriteTextFile(dir.File("broken.png"), "not an image");
  WriteTextFile(dir.File("a.gif"), "GIF89a");
  WriteTextFile(dir.File("text.tga"), "These are notes, not a picture.");
  WriteTextFile(dir.File("text.psd"), "These are notes, not a picture.");
  const struct {
    const char* name;
    int result;
    const char* error;  // the start of the error's text after the file's path
  } cases[] = {{"a.png", 1, ""},
               {"a.bmp", 1, ""},
               {"a.jpg", 1, ""},
               {"a.psd", 1, ""},
               {"own.tga", 1, ""},
               {"v3.tga", 0, ""},
               {"other.tga", 0, ""},
               {"bare.tga", 0, ""},
               {"broken.png", -1, ": cannot decode image: "},
               {"text.tga", -1, ": not a TGA file"},
               {"text.psd", -1, ": not a PSD file"},
               {"a.gif", -1, ": not an image file this program reads"}};
  for (const auto& c : cases) {
    Bitmap b(5, 5);
    b.Clear(0xFF123456u);
    const Bitmap before = b;
    std::string error;
    EXPECT_EQ(BitmapFromFile(dir.File(c.name), b, &error), c.result) << c.name;
    if (c.result < 0) {
      EXPECT_EQ(b, before) << c.name;
      EXPECT_EQ(error.rfind(dir.File(c.name) + c.error, 0), 0u) << c.name << ": " << error;
    } else {
      EXPECT_NE(b, before) << c.name;
      EXPECT_EQ(error, "") << c.name;
    }
  }
  // A missing file: the error of opening it, which names it.
  Bitmap b(5, 5);
  std::string error;
  EXPECT_EQ(BitmapFromFile(dir.File("none.png"), b, &error), -1);
  EXPECT_NE(error.find(dir.File("none.png")), std::string::npos) << error;
}

TEST_F(ImageFiles, BitmapToFileChoosesKindAndFreeName) {
  const Bitmap sample = Sample();
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"x.Png", "x.png"},
               {"y.jpg", "y.tga"},
               {"z", "z.tga"},
               {"w.bmp", "w.tga"},
               {"x.png", "x_001.png"}};
  for (const auto& c : cases) {
    std::string name = dir.File(c.given);
    EXPECT_EQ(BitmapToFile(name, sample), 0);
    EXPECT_EQ(name, dir.File(c.written));
    TFMXBitmapEx back;
    back.LoadFromFileEx(name, 0);
    EXPECT_EQ(static_cast<const Bitmap&>(back), sample) << c.given;
    if (FileExt(name) == 2) {
      EXPECT_EQ(back.Author, "ZAREN PROJECT Ver.3.0");
    }
  }
  EXPECT_EQ(FileNameNewMsg, "File name was renamed to \"x_001.png\".");
  EXPECT_FALSE(std::filesystem::exists(dir.File("y.jpg")));
}

TEST_F(ImageFiles, VeBmpFlipTurnsAndRenewsThePreview) {
  // Sample: red, green on top; blue, white below.
  const struct {
    int mode;
    TAlphaColor top_left, top_right;
  } cases[] = {{0, 0xFF0000FFu, 0xFFFF0000u},  // a quarter turn clockwise
               {1, 0xFF00FF00u, 0xFFFF0000u},
               {2, 0xFF0000FFu, 0xFFFFFFFFu},
               {3, 0xFFFF0000u, 0xFF00FF00u}};  // unchanged
  for (const auto& c : cases) {
    Bitmap b = Sample();
    Bitmap preview(1, 1);
    VeBmpFlip(c.mode, b, preview);
    const BitmapData m = b.Map();
    EXPECT_EQ(m.GetPixel(0, 0), c.top_left) << c.mode;
    EXPECT_EQ(m.GetPixel(1, 0), c.top_right) << c.mode;
    EXPECT_EQ(preview.Width(), 256) << c.mode;
    EXPECT_EQ(preview.Height(), 256) << c.mode;
  }
}

TEST_F(ImageFiles, VeBmpFromFileLoadsImageAndPreview) {
  const Bitmap sample = Sample();
  SaveImageFile(dir.File("s.png"), sample);
  Bitmap b, preview;
  VeBmpFromFile(dir.File("s.png"), b, preview);
  EXPECT_EQ(b, sample);
  EXPECT_EQ(preview.Width(), 256);
  EXPECT_EQ(preview.Height(), 256);
  // A file that gives no image raises and changes neither the image nor its preview.
  WriteTextFile(dir.File("s.gif"), "GIF89a");
  WriteTextFile(dir.File("s.psd"), "8BPS");
  WriteTextFile(dir.File("s.tga"), std::string("\0\0\3\0\0\0\0\0\0\0\0\0\1\0\1\0\x08\x20\x80", 19));
  const Bitmap old_preview = preview;
  for (const char* name : {"s.gif", "s.psd", "s.tga", "missing.png"}) {
    EXPECT_ANY_THROW(VeBmpFromFile(dir.File(name), b, preview)) << name;
    EXPECT_EQ(b, sample) << name;
    EXPECT_EQ(preview, old_preview) << name;
  }
}

// A phone photo held upright (stored lying, tagged with a quarter turn clockwise) loads upright as
// a source; as a sculpt map its pixels stay where they are stored, since their places are the
// map's grid. As JPEG data and as PNG data with an eXIf chunk (either in a .jpg or a .png file:
// the codec goes by the content).
TEST_F(ImageFiles, PhotosLoadUprightSculptMapsAsStored) {
  const Bitmap stored = QuadrantBitmap(64, 32, kRed, kGreen, kBlue, kYellow);
  for (const auto save : {SaveJpegWithOrientation, SavePngWithOrientation}) {
    for (const char* name : {"photo.jpg", "photo.png"}) save(dir.File(name), stored, 6);
    Bitmap source, preview;
    VeBmpFromFile(dir.File("photo.jpg"), source, preview);
    EXPECT_EQ(source.Width(), 32);
    EXPECT_EQ(source.Height(), 64);
    Bitmap asStored;
    LoadImageFile(dir.File("photo.jpg"), asStored, ImageOrientation::AsStored);
    Bitmap turned = asStored;
    turned.Rotate(90);
    EXPECT_EQ(source, turned);

    Bitmap sculpt;
    EXPECT_EQ(BitmapFromFile(dir.File("photo.png"), sculpt), 1);
    EXPECT_EQ(sculpt, asStored);
  }
}
