/*
 * Tests TFMXBitmapEx, a Bitmap with an Author string and a hasAlpha flag, whose LoadFromFileEx and
 * SaveToFileEx pick a format from FileExt. Kind 0 covers the codec formats PNG, JPEG and BMP, 1 is
 * PSD, 2 is TGA and 3 is anything else. TGA saves and loads carry the author, and hasAlpha
 * switches between 32-bit uncompressed and 24-bit run-length output. PSD and codec loads leave the
 * author as it was. Unreadable files raise errors naming the path and the reason and leave the
 * bitmap empty; loads can also rotate the image, and file errors propagate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "imaging/bitmap_ex.h"
#include "imaging/psd.h"
#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;

namespace {

// The values vary by column and by row, and the fourth value is 255 throughout.
Bitmap Sample() {
  return MakeBitmap(6, 4, [](int x, int y) { return std::array<int, 4>{x * 40, y * 60, 9, 255}; });
}

TEST(BitmapEx, FileKinds) {
  struct Case {
    const char* name;
    int kind;
  };
  // The extension is matched without regard to case and only on the final name: "folder.png/file"
  // and a trailing dot give kind 3, and so does ".jpe".
  for (const Case& c : std::vector<Case>{{"IMAGE.PNG", 0},
                                         {"image.png", 0},
                                         {"a.JPG", 0},
                                         {"a.jpeg", 0},
                                         {"a.Bmp", 0},
                                         {"x.PSD", 1},
                                         {"a.tar.tga", 2},
                                         {"dir/a.TGA", 2},
                                         {"a.jpe", 3},
                                         {"a.gif", 3},
                                         {"noextension", 3},
                                         {"folder.png/file", 3},
                                         {"a.png.", 3},
                                         {"", 3}})
    EXPECT_EQ(FileExt(c.name), c.kind) << c.name;
}

TEST(BitmapEx, CreatedWithDefaults) {
  const TFMXBitmapEx b(3, 2);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Author, "ZAREN PROJECT");
  EXPECT_TRUE(b.hasAlpha);
}

TEST(BitmapEx, OtherKindsLoadAndSaveNothing) {
  TempFolder dir;
  WriteBytes(dir.File("a.gif"), {'G', 'I', 'F', '8', '9', 'a'});
  TFMXBitmapEx b;
  // A GIF is refused with ImageCodecError, leaving the bitmap 0 x 0 and the default author in
  // place.
  EXPECT_THROW(b.LoadFromFileEx(dir.File("a.gif"), 0), ImageCodecError);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Author, "ZAREN PROJECT");
  TFMXBitmapEx s(2, 2);
  // Kind 3 saves, whether for ".gif" or a name with no extension, write nothing and raise no
  // error.
  s.SaveToFileEx(dir.File("out.gif"));
  s.SaveToFileEx(dir.File("out"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

TEST(BitmapEx, TgaCarriesAuthorAndAlphaFlag) {
  TempFolder dir;
  TFMXBitmapEx s(6, 4);
  s.Assign(Sample());
  s.Author = "ZAREN PROJECT Ver.3.0";
  s.SaveToFileEx(dir.File("a.tga"));
  TFMXBitmapEx b;
  b.LoadFromFileEx(dir.File("a.tga"), 0);
  EXPECT_EQ(b.Author, "ZAREN PROJECT Ver.3.0");
  EXPECT_EQ(static_cast<const Bitmap&>(b), Sample());
  const Bytes with_alpha = ReadBytes(dir.File("a.tga"));
  // In the TGA header, byte 2 is the image type (2 is uncompressed true-colour) and byte 16 is the
  // bits per pixel.
  EXPECT_EQ(with_alpha[2], 2);
  EXPECT_EQ(with_alpha[16], 32);

  s.hasAlpha = false;
  s.SaveToFileEx(dir.File("b.TGA"));
  const Bytes rle = ReadBytes(dir.File("b.TGA"));
  // With hasAlpha false, the save uses type 10 (run-length true-colour) at 24 bits.
  EXPECT_EQ(rle[2], 10);
  EXPECT_EQ(rle[16], 24);
}

TEST(BitmapEx, TgaWithoutExtensionAreaEmptiesAuthor) {
  TempFolder dir;
  // 1 x 1, 24-bit, no footer.
  WriteBytes(dir.File("plain.tga"), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 1, 2, 3});
  TFMXBitmapEx b;
  b.LoadFromFileEx(dir.File("plain.tga"), 0);
  // A TGA without an extension area sets the author to empty rather than keeping the default.
  EXPECT_EQ(b.Author, "");
  EXPECT_EQ(b.Width(), 1);
  // A colour-mapped file is refused, and the author is still replaced.
  WriteBytes(dir.File("mapped.tga"), {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0});
  TFMXBitmapEx m;
  EXPECT_THROW(m.LoadFromFileEx(dir.File("mapped.tga"), 0), ImageCodecError);
  EXPECT_EQ(m.Author, "");
  EXPECT_EQ(m.Width(), 0);
}

TEST(BitmapEx, PsdAndCodecLoadsKeepAuthor) {
  TempFolder dir;
  ASSERT_TRUE(PSDSaveToFile(dir.File("a.psd"), Sample()));
  SaveImageFile(dir.File("a.png"), Sample());
  // The PSD signature followed by only two more bytes.
  WriteBytes(dir.File("bad.psd"), {'8', 'B', 'P', 'S', 0, 2});
  for (const char* name : {"a.psd", "a.png"}) {
    TFMXBitmapEx b;
    b.LoadFromFileEx(dir.File(name), 0);
    // PSD and codec loads keep the default author, unlike TGA loads.
    EXPECT_EQ(b.Author, "ZAREN PROJECT") << name;
    EXPECT_EQ(static_cast<const Bitmap&>(b), Sample()) << name;
  }
  TFMXBitmapEx bad;
  EXPECT_THROW(bad.LoadFromFileEx(dir.File("bad.psd"), 0), ImageCodecError);  // refused: stays 0 x 0
  EXPECT_EQ(bad.Width(), 0);
  EXPECT_EQ(bad.Author, "ZAREN PROJECT");
}

// Every file that gives no image raises, naming the file and why, and leaves the bitmap empty.
TEST(BitmapEx, FilesThatGiveNoImageRaiseWithTheFileAndWhy) {
  TempFolder dir;
  ASSERT_TRUE(PSDSaveToFile(dir.File("whole.psd"), Sample()));
  const Bytes psd = ReadBytes(dir.File("whole.psd"));
  // The first half of a valid PSD: the header is intact but the data runs out.
  WriteBytes(dir.File("cut.psd"), Bytes(psd.begin(), psd.begin() + std::ptrdiff_t(psd.size() / 2)));
  SaveImageFile(dir.File("whole.png"), Sample());
  const Bytes png = ReadBytes(dir.File("whole.png"));
  WriteBytes(dir.File("cut.png"), Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)));
  const std::string text = "These are notes, not a picture.\n";
  for (const char* name : {"notes.psd", "notes.tga", "notes.gif", "notes"})
    WriteBytes(dir.File(name), Bytes(text.begin(), text.end()));
  WriteBytes(dir.File("short.tga"), {'h', 'i', '\n'});
  // An 8-bit greyscale TGA of 1 x 1.
  WriteBytes(dir.File("grey.tga"), {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 128});
  // An RGB PSD of 0 x 2 pixels.
  Bytes empty = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 8, 0, 3};
  // The 14 zero bytes complete the file after the 26-byte header, so the load reaches the zero
  // width rather than running out of data.
  empty.insert(empty.end(), 14, 0);
  WriteBytes(dir.File("empty.psd"), empty);
  const std::string readers = "not an image file this program reads (PNG, JPEG, BMP, TGA or PSD)";
  const struct {
    const char* name;
    std::string message;  // after the file's path; empty: the codec's own
  } cases[] = {
      {"cut.psd", ": the file ends before its image data"},
      {"notes.psd", ": not a PSD file"},
      {"empty.psd", ": the image has no pixels"},
      {"notes.tga", ": not a TGA file"},
      {"grey.tga", ": greyscale TGA images are not supported"},
      {"notes.gif", ": " + readers},
      {"notes", ": " + readers},
      {"cut.png", ": cannot decode image: "},
  };
  for (const auto& c : cases) {
    TFMXBitmapEx b;
    try {
      b.LoadFromFileEx(dir.File(c.name), 0);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const ImageCodecError& e) {
      // Only a prefix is compared, the path plus the message, so the codec may append its own
      // detail after "cannot decode image: ".
      EXPECT_EQ(std::string(e.what()).substr(0, dir.File(c.name).size() + c.message.size()),
                dir.File(c.name) + c.message);
    }
    // Every refusal leaves the bitmap empty, whichever reader raised it.
    EXPECT_TRUE(b.IsEmpty()) << c.name;
  }
  // Too short for a TGA header: the data runs out, as for any cut TGA file.
  TFMXBitmapEx b;
  // Here the error is FileError from reading past the end, not ImageCodecError.
  EXPECT_THROW(b.LoadFromFileEx(dir.File("short.tga"), 0), FileError);
}

TEST(BitmapEx, SaveByKindAndRotateOnLoad) {
  TempFolder dir;
  TFMXBitmapEx s(6, 4);
  s.Assign(Sample());
  s.SaveToFileEx(dir.File("r.psd"));
  TFMXBitmapEx b;
  // A 90 rotation is applied after loading: 6 x 4 becomes 4 x 6, the same as Bitmap::Rotate(90).
  b.LoadFromFileEx(dir.File("r.psd"), 90);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 6);
  Bitmap want = Sample();
  want.Rotate(90);
  EXPECT_EQ(static_cast<const Bitmap&>(b), want);
}

TEST(BitmapEx, ErrorsPropagate) {
  TempFolder dir;
  TFMXBitmapEx b;
  EXPECT_THROW(b.LoadFromFileEx(dir.File("missing.tga"), 0), FileError);
  EXPECT_THROW(b.LoadFromFileEx(dir.File("missing.psd"), 0), FileError);
  // Only some exception is required here; the codec path's error type is not fixed.
  EXPECT_ANY_THROW(b.LoadFromFileEx(dir.File("missing.png"), 0));
  TFMXBitmapEx s(2, 2);
  // Saving into a folder that does not exist raises FileError.
  EXPECT_THROW(s.SaveToFileEx(dir.File("no/such/folder/x.tga")), FileError);
}

}  // namespace
