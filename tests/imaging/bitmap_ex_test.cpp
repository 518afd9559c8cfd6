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

Bitmap Sample() {
  return MakeBitmap(6, 4, [](int x, int y) { return std::array<int, 4>{x * 40, y * 60, 9, 255}; });
}

TEST(BitmapEx, FileKinds) {
  struct Case {
    const char* name;
    int kind;
  };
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
  b.LoadFromFileEx(dir.File("a.gif"), 0);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Author, "ZAREN PROJECT");
  TFMXBitmapEx s(2, 2);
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
  EXPECT_EQ(with_alpha[2], 2);
  EXPECT_EQ(with_alpha[16], 32);

  s.hasAlpha = false;
  s.SaveToFileEx(dir.File("b.TGA"));
  const Bytes rle = ReadBytes(dir.File("b.TGA"));
  EXPECT_EQ(rle[2], 10);
  EXPECT_EQ(rle[16], 24);
}

TEST(BitmapEx, TgaWithoutExtensionAreaEmptiesAuthor) {
  TempFolder dir;
  // 1 x 1, 24-bit, no footer.
  WriteBytes(dir.File("plain.tga"), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 1, 2, 3});
  TFMXBitmapEx b;
  b.LoadFromFileEx(dir.File("plain.tga"), 0);
  EXPECT_EQ(b.Author, "");
  EXPECT_EQ(b.Width(), 1);
  // A colour-mapped file is skipped, and the author is still replaced.
  WriteBytes(dir.File("mapped.tga"), {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0});
  TFMXBitmapEx m;
  m.LoadFromFileEx(dir.File("mapped.tga"), 0);
  EXPECT_EQ(m.Author, "");
  EXPECT_EQ(m.Width(), 0);
}

TEST(BitmapEx, PsdAndCodecLoadsKeepAuthor) {
  TempFolder dir;
  ASSERT_TRUE(PSDSaveToFile(dir.File("a.psd"), Sample()));
  SaveImageFile(dir.File("a.png"), Sample());
  WriteBytes(dir.File("bad.psd"), {'8', 'B', 'P', 'S', 0, 2});
  for (const char* name : {"a.psd", "a.png"}) {
    TFMXBitmapEx b;
    b.LoadFromFileEx(dir.File(name), 0);
    EXPECT_EQ(b.Author, "ZAREN PROJECT") << name;
    EXPECT_EQ(static_cast<const Bitmap&>(b), Sample()) << name;
  }
  TFMXBitmapEx bad;
  bad.LoadFromFileEx(dir.File("bad.psd"), 0);  // refused: stays 0 x 0, nothing raised
  EXPECT_EQ(bad.Width(), 0);
}

TEST(BitmapEx, SaveByKindAndRotateOnLoad) {
  TempFolder dir;
  TFMXBitmapEx s(6, 4);
  s.Assign(Sample());
  s.SaveToFileEx(dir.File("r.psd"));
  TFMXBitmapEx b;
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
  EXPECT_ANY_THROW(b.LoadFromFileEx(dir.File("missing.png"), 0));
  TFMXBitmapEx s(2, 2);
  EXPECT_THROW(s.SaveToFileEx(dir.File("no/such/folder/x.tga")), FileError);
}

}  // namespace
