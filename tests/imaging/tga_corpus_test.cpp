// Real TGA files written by other programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "imaging/tga.h"
#include "platform/image_codec.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;
namespace fs = std::filesystem;

namespace {

struct Header {
  int type;
  int depth;
};

Header PeekHeader(const std::string& path) {
  const Bytes b = ReadBytes(path);
  if (b.size() < 18) return {-1, -1};
  return {b[2], b[16]};
}

std::vector<std::string> CorpusTgas() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(CorpusDir() + "/tga"))
    if (e.is_regular_file() && e.path().extension() == ".tga") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every file loads when it is 24- or 32-bit true colour, raw or run-length; every other kind
// leaves the bitmap as it was, without an error.
TEST(TgaCorpus, EveryFileLoadsOrIsSkipped) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  int loaded = 0, skipped = 0;
  for (const std::string& path : CorpusTgas()) {
    const Header h = PeekHeader(path);
    const bool accepted = (h.type == 2 || h.type == 10) && (h.depth == 24 || h.depth == 32);
    const Bitmap before(1, 2);
    Bitmap bmp = before;
    std::string author = "x";
    ASSERT_NO_THROW(TGALoadFromFile(path, bmp, author)) << path;
    if (accepted) {
      EXPECT_GT(bmp.Width(), 0) << path;
      ++loaded;
    } else {
      EXPECT_EQ(bmp, before) << path;
      ++skipped;
    }
  }
  EXPECT_GT(loaded, 10);
  EXPECT_GT(skipped, 5);
}

TEST(TgaCorpus, PixelsMatchTheShippedReferences) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  const std::string dir = CorpusDir() + "/tga/";
  std::map<std::string, std::string> pairs = {
      {"truevision/utc24.tga", "truevision/utc24.tga.png"},
      {"truevision/utc32.tga", "truevision/utc32.tga.png"},
      {"truevision/ctc24.tga", "truevision/ctc24.tga.png"},
  };
  for (const char* kind : {"rgb", "rgba"})
    for (const char* origin : {"bl", "tl"})
      for (const char* coding : {"raw", "rle"})
        pairs[std::string("pillow/200x32_") + kind + "_" + origin + "_" + coding + ".tga"] =
            std::string("pillow/200x32_") + kind + ".png";
  for (const auto& [tga, png] : pairs) {
    Bitmap bmp;
    std::string author;
    TGALoadFromFile(dir + tga, bmp, author);
    // Both hold straight colour: translucent pixels compare exactly too.
    Bitmap want;
    LoadImageFile(dir + png, want, ImageOrientation::AsStored);
    ASSERT_GT(want.Width(), 0) << png;
    EXPECT_EQ(bmp, want) << tga;
  }
}

// The same pixel data under the other origin bits loads mirrored.
TEST(TgaCorpus, OriginBitsMirror) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  const std::string dir = CorpusDir() + "/tga/pillow/";
  Bitmap base, top_right, bottom_right;
  std::string author;
  TGALoadFromFile(dir + "rgb32rle.tga", base, author);
  TGALoadFromFile(dir + "rgb32rle_top_right.tga", top_right, author);
  TGALoadFromFile(dir + "rgb32rle_bottom_right.tga", bottom_right, author);
  ASSERT_EQ(base.Width(), 199);
  base.FlipHorizontal();
  EXPECT_EQ(bottom_right, base);
  base.FlipVertical();
  EXPECT_EQ(top_right, base);
}

// Where ImageMagick reads a file we accept, it sees the same colour; alpha is compared where the
// header declares 8 alpha bits (ImageMagick takes the fourth byte as opaque otherwise, while our
// reader copies it as it stands).
TEST(TgaCorpus, AcceptedFilesMatchImageMagick) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  int compared = 0;
  for (const std::string& path : CorpusTgas()) {
    const Bytes head = ReadBytes(path);
    if (head.size() < 18 || (head[2] != 2 && head[2] != 10) || (head[16] != 24 && head[16] != 32)) continue;
    bool ok = false;
    const std::string rgba = RunCommand("convert " + Quote(path) + " -auto-orient -depth 8 rgba:- 2>/dev/null", ok);
    if (!ok) continue;
    Bitmap bmp;
    std::string author;
    TGALoadFromFile(path, bmp, author);
    ASSERT_EQ(rgba.size(), bmp.ByteCount()) << path;
    const bool alpha = (head[17] & 0x0F) == 8;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < rgba.size(); ++k)
      if ((k % 4 != 3 || alpha) && std::uint8_t(rgba[k]) != bmp.Bits()[k]) ++differing;
    EXPECT_EQ(differing, 0u) << path;
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// Our 32-bit file reads back in ImageMagick with the same straight bytes.
TEST(TgaCorpus, OurFileReadsInImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempFolder dir;
  const Bitmap src = MakeBitmap(31, 17, [](int x, int y) {
    return std::array<int, 4>{x * 8, y * 15, (x * y) & 255, (x * 9 + y) & 255};
  });
  const std::string path = dir.File("ours.tga");
  TGASaveToFile(path, src, "ZAREN PROJECT Ver.3.0", true);
  bool ok = false;
  const std::string rgba = RunCommand("convert " + Quote(path) + " -auto-orient -depth 8 rgba:- 2>/dev/null", ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(rgba == PixelString(src)) << "ImageMagick reads other pixels";
  const std::string size = RunCommand("identify -format '%w %h' " + Quote(path) + " 2>/dev/null", ok);
  EXPECT_EQ(size, "31 17");
}

}  // namespace
