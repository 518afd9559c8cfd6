// Real PSD files written by other programs, good and broken.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "imaging/psd.h"
#include "tga_psd_test_util.h"

using namespace tgapsd_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> CorpusPsds() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(CorpusDir() + "/psd"))
    if (e.is_regular_file() && (e.path().extension() == ".psd" || e.path().extension() == ".psb"))
      files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Version, depth and colour mode from the header: what the reader accepts.
bool AcceptedKind(const Bytes& b) {
  if (b.size() < 26 || std::string(b.begin(), b.begin() + 4) != "8BPS" || BE16(b, 4) != 1) return false;
  const unsigned depth = BE16(b, 22), mode = BE16(b, 24);
  return (mode == 0 && depth == 1) || ((mode == 1 || mode == 3) && depth == 8);
}

TEST(PsdCorpus, EveryFileLoadsItsMergedImageOrIsRefused) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  int loaded = 0, refused = 0;
  for (const std::string& path : CorpusPsds()) {
    const Bytes b = ReadBytes(path);
    const Bitmap before(1, 1);
    Bitmap bmp = before;
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(ok = PSDLoadFrmoFile(path, bmp)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    if (ok) {
      EXPECT_TRUE(AcceptedKind(b)) << path;
      EXPECT_EQ(bmp.Width(), int(BE32(b, 18))) << path;
      EXPECT_EQ(bmp.Height(), int(BE32(b, 14))) << path;
      ++loaded;
    } else {
      EXPECT_EQ(bmp, before) << path;
      ++refused;
    }
  }
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 5);
}

// False when the version-info resource (1057) says the merged image holds no real data; readers
// such as ImageMagick then composite the layers instead of reading it.
bool HasRealMergedData(const Bytes& b) {
  std::size_t at = 26 + 4 + BE32(b, 26);
  const std::size_t end = at + 4 + BE32(b, at);
  for (at += 4; at + 12 <= end && std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + 4) == "8BIM";) {
    const unsigned id = BE16(b, at + 4);
    std::size_t name = 1 + b[at + 6];
    name += name % 2;
    const std::size_t data = at + 6 + name + 4;
    const std::size_t size = BE32(b, data - 4);
    if (id == 1057 && data + 4 < b.size()) return b[data + 4] != 0;
    at = data + size + size % 2;
  }
  return true;
}

// The merged image of every accepted file equals ImageMagick's (index 0 is the merged image),
// where ImageMagick reads the merged image rather than compositing the layers. ImageMagick
// un-blends the white matte from merged images with transparency by default; that is turned
// off, since our reader keeps the stored bytes. Alpha is compared where ImageMagick gives the
// image one: of a fourth channel it decides by heuristics of its own whether it is transparency,
// while our reader always takes it so.
TEST(PsdCorpus, AcceptedFilesMatchImageMagick) {
  if (!HaveCorpus()) GTEST_SKIP() << "corpus not present";
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  int compared = 0;
  for (const std::string& path : CorpusPsds()) {
    Bitmap bmp;
    if (!PSDLoadFrmoFile(path, bmp) || !HasRealMergedData(ReadBytes(path))) continue;
    bool ok = false;
    const std::string rgba = RunCommand("convert -define psd:alpha-unblend=off " + Quote(path + "[0]") +
                                            " -depth 8 rgba:- 2>/dev/null",
                                        ok);
    if (!ok || rgba.empty()) continue;
    const bool alpha = RunCommand("identify -format '%A' " + Quote(path + "[0]") + " 2>/dev/null", ok) != "False";
    ASSERT_EQ(rgba.size(), bmp.ByteCount()) << path;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < rgba.size(); ++k)
      if ((k % 4 != 3 || alpha) && std::uint8_t(rgba[k]) != bmp.Bits()[k]) ++differing;
    EXPECT_EQ(differing, 0u) << path;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
