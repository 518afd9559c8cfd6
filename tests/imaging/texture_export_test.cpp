#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "imaging/image_files.h"
#include "imaging/psd.h"
#include "imaging/texture_layer.h"
#include "platform/image_codec.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "settings/settings.h"

namespace {

class TextureExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    TxWidth = 512;
    MeshTexure = false;
    FileNameNewMsg.clear();
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    FileNameNewMsg.clear();
  }
  std::vector<std::string> Entries() const { return dir.Entries(); }
  TempDir dir;
};

// Layer 0 half covered in red, layer 6 a blue square with soft alpha, both in use.
void PaintLayers(TTxClass& t) {
  {
    const BitmapData m = t.Tx[0].bmp.Map(MapAccess::Write);
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width() / 2; ++x) m.SetPixel(x, y, 0xFFFF0000u);
  }
  {
    const BitmapData m = t.Tx[6].bmp.Map(MapAccess::Write);
    for (int y = 10; y < 40; ++y)
      for (int x = 200; x < 300; ++x) m.SetPixel(x, y, MakeColor(std::uint8_t(x), 0, 0, 255));
  }
  t.Tx[0].b = true;
  t.Tx[6].b = true;
}

// Layer 2 full of noise, in use: its files are far larger than 64 KiB in every format.
void PaintNoise(TTxClass& t) {
  std::mt19937 noise(7);
  const BitmapData m = t.Tx[2].bmp.Map(MapAccess::Write);
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) m.SetPixel(x, y, TAlphaColor(noise()) | 0xFF000000u);
  t.Tx[2].b = true;
}

Bitmap Load(const std::string& name) {
  TFMXBitmapEx b;
  b.LoadFromFileEx(name, 0);
  return std::move(static_cast<Bitmap&>(b));
}

// "name width height" of every layer that ImageMagick sees in a PSD file, bottom first; empty
// when identify is not installed.
std::vector<std::string> IdentifyLayers(const std::string& path) {
  std::vector<std::string> out;
  const std::string cmd = "identify -format '%l %w %h\\n' '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  char line[256];
  while (fgets(line, sizeof line, pipe.get())) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    out.push_back(s);
  }
  return out;
}

bool HaveIdentify() { return std::system("identify -version >/dev/null 2>&1") == 0; }

}  // namespace

TEST_F(TextureExport, LayeredFileListsTheUsedLayers) {
  if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick identify not installed";
  const struct {
    bool layers, grid;
    const char* name;
    std::vector<std::string> expected;  // the merged image first, then the layers bottom to top
  } cases[] = {
      {true,
       true,
       "tex.psd",
       {" 512 512", "Base 512 512", "0 512 512", "Shadow 512 512", "Grid 512 512"}},
      {false, false, "empty.psd", {" 512 512", "Base 512 512"}},
      {true, false, "upper.PSD", {" 512 512", "Base 512 512", "0 512 512", "Shadow 512 512"}},
  };
  for (const auto& c : cases) {
    MeshTexure = c.grid;
    TTxClass t(0xFFFFFFFFu);
    if (c.layers) PaintLayers(t);
    std::string fn = dir.File(c.name);
    EXPECT_TRUE(t.TxToFile(fn));
    EXPECT_EQ(fn, dir.File(c.name));
    EXPECT_EQ(IdentifyLayers(fn), c.expected) << c.name;
  }
}

// The merged image data of a layered file: from after the layer and mask section to the end.
std::string MergedImageData(const std::string& psd) {
  const std::string b = ReadTextFile(psd);
  constexpr std::size_t kLayerSection = 62;
  std::uint32_t length = 0;
  for (std::size_t k = 0; k < 4; ++k) length = length << 8 | std::uint8_t(b.at(kLayerSection + k));
  return b.substr(kLayerSection + 4 + length);
}

// With the grid on or off, the merged image that viewers show and Texture > Open reads is the
// texture without grid, as the PNG export writes it: the grid is only a layer.
TEST_F(TextureExport, LayeredFileOpensAsTheMergedTexture) {
  TTxClass t(0xFFFFFFFFu);
  PaintLayers(t);
  std::string png = dir.File("tex.png");
  ASSERT_TRUE(t.TxToFile(png));
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid on" : "grid off");
    MeshTexure = grid;
    std::string fn = dir.File(grid ? "grid.psd" : "tex.psd");
    ASSERT_TRUE(t.TxToFile(fn));
    EXPECT_EQ(Load(fn), t.MeargedBitmap32(false));
    EXPECT_EQ(Load(fn), Load(png));
    // And loads back into a layer.
    TTxClass u(0xFFFFFFFFu);
    EXPECT_TRUE(u.TxFromFile(fn, 3));
    EXPECT_TRUE(u.Tx[3].b);
    EXPECT_EQ(u.Tx[3].bmp, t.MeargedBitmap32(false));
  }
  EXPECT_EQ(MergedImageData(dir.File("grid.psd")), MergedImageData(dir.File("tex.psd")));
}

TEST_F(TextureExport, MergedFilesReadBackWithoutGrid) {
  MeshTexure = true;
  TTxClass t(0xFFFFFFFFu);
  PaintLayers(t);
  const Bitmap merged = t.MeargedBitmap32(false);
  const struct {
    const char* given;
    const char* returned;
    const char* written;
  } cases[] = {{"tex.png", "tex.png", "tex.png"},
               {"tex.tga", "tex.tga", "tex.tga"},
               {"other.bmp", "other.bmp", "other.tga"},  // fn keeps the chosen name
               {"tex.png", "tex_001.png", "tex_001.png"}};
  for (const auto& c : cases) {
    std::string fn = dir.File(c.given);
    EXPECT_TRUE(t.TxToFile(fn));
    EXPECT_EQ(fn, dir.File(c.returned));
    EXPECT_EQ(Load(dir.File(c.written)), merged) << c.written;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("other.bmp")));
  EXPECT_EQ(FileNameNewMsg, "File name was renamed to \"tex_001.png\".");
}

// A name whose extension is not its file's kind's (".bmp" is written as TGA): the free name is that
// of the file written, and only a change of that name is reported, naming it.
TEST_F(TextureExport, ATakenNameOfAnotherKindReportsTheFileWritten) {
  TTxClass t(0xFFFFFFFFu);
  const struct {
    std::vector<std::string> taken;
    const char* written;
    std::string report;
  } cases[] = {{{"t.bmp"}, "t.tga", ""},
               {{"t.tga"}, "t_001.tga", "File name was renamed to \"t_001.tga\"."}};
  for (const auto& c : cases) {
    TempDir d;
    for (const std::string& name : c.taken) WriteTextFile(d.File(name), "x");
    FileNameNewMsg.clear();
    std::string fn = d.File("t.bmp");
    EXPECT_TRUE(t.TxToFile(fn));
    EXPECT_EQ(fn, d.File("t.bmp"));  // the name given: the file has another kind
    for (const std::string& name : c.taken) EXPECT_EQ(ReadTextFile(d.File(name)), "x") << name;
    EXPECT_EQ(Load(d.File(c.written)), t.MeargedBitmap32(false)) << c.written;
    EXPECT_EQ(d.Entries().size(), c.taken.size() + 1) << c.written;
    EXPECT_EQ(FileNameNewMsg, c.report) << c.written;
  }
}

TEST_F(TextureExport, SavingUnderTakenNamesCountsOn) {
  TxWidth = 32;
  TTxClass t(0xFF808080u);
  std::vector<std::string> names;
  for (const char* given : {"name.png", "name.png", "name.png", "v_007.psd", "v_007.psd"}) {
    std::string fn = dir.File(given);
    t.TxToFile(fn);
    names.push_back(std::filesystem::path(fn).filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"name.png", "name_001.png", "name_002.png",
                                             "v_007.psd", "v_008.psd"}));
  EXPECT_EQ(FileNameNewMsg,
            "File name was renamed to \"name_001.png\".\r\n"
            "File name was renamed to \"name_002.png\".\r\n"
            "File name was renamed to \"v_008.psd\".");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"name.png", "name_001.png", "name_002.png",
                                                 "v_007.psd", "v_008.psd"}));
}

TEST_F(TextureExport, FailedWriteKeepsTheReplacedFile) {
  // Writes beyond a file-size limit fail (EFBIG) as on a full disk.
  TTxClass t(0xFFFFFFFFu);
  PaintNoise(t);
  FileOverWrite = true;
  for (const char* name : {"tex.png", "tex.tga", "tex.psd"}) {
    WriteTextFile(dir.File(name), "old");
    std::string fn = dir.File(name);
    std::string error;
    try {
      const FileSizeLimit full(64 * 1024);
      t.TxToFile(fn);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The error names the file being saved, not a temporary one (a hidden file of the folder).
    EXPECT_NE(error.find("\"" + fn + "\""), std::string::npos) << error;
    EXPECT_EQ(error.find(dir.Path() + "/."), std::string::npos) << error;
    EXPECT_EQ(ReadTextFile(dir.File(name)), "old") << name;
    std::filesystem::remove(dir.File(name));
    EXPECT_TRUE(Entries().empty()) << name;
  }
}

// The rename report speaks of files that were written: a file that could not be written under a
// changed name adds no line, whichever writer failed.
TEST_F(TextureExport, AFileNotWrittenIsNotReportedAsRenamed) {
  TTxClass t(0xFFFFFFFFu);
  PaintNoise(t);
  const Bitmap merged = t.MeargedBitmap32(false);
  for (const char* name : {"tex.png", "tex.tga", "tex.psd"}) {
    TempDir d;
    WriteTextFile(d.File(name), "old");
    std::string fn = d.File(name);
    {
      const FileSizeLimit full(64 * 1024);
      EXPECT_ANY_THROW(t.TxToFile(fn)) << name;
    }
    std::string picture = d.File(name);
    {
      const FileSizeLimit full(64 * 1024);
      EXPECT_ANY_THROW(BitmapToFile(picture, merged)) << name;
    }
    EXPECT_EQ(FileNameNewMsg, "") << name;
    EXPECT_EQ(d.Entries(), std::vector<std::string>{name});
  }
}

TEST_F(TextureExport, FromFileStretchesIntoTheLayer) {
  Bitmap image(300, 200);
  image.Clear(0xFF336699u);
  SaveImageFile(dir.File("wide.png"), image);
  Bitmap clear(300, 200);
  SaveImageFile(dir.File("clear.png"), clear);
  WriteTextFile(dir.File("odd.gif"), "GIF89a");
  WriteTextFile(dir.File("broken.png"), "not an image");
  WriteTextFile(dir.File("notes.psd"), "These are notes, not a picture.");
  WriteTextFile(dir.File("notes.tga"), "These are notes, not a picture.");
  ASSERT_TRUE(PSDSaveToFile(dir.File("whole.psd"), image));
  const std::string psd = ReadTextFile(dir.File("whole.psd"));
  WriteTextFile(dir.File("cut.psd"), psd.substr(0, psd.size() - 100));

  TTxClass t(0xFFFFFFFFu);
  EXPECT_TRUE(t.TxFromFile(dir.File("wide.png"), 5));
  EXPECT_TRUE(t.Tx[5].b);
  EXPECT_EQ(t.Tx[5].bmp.Width(), 512);
  EXPECT_EQ(t.Tx[5].bmp.Height(), 512);
  EXPECT_EQ(t.Tx[5].bmp.Map().GetPixel(400, 300), 0xFF336699u);

  EXPECT_TRUE(t.TxFromFile(dir.File("clear.png"), 6));
  EXPECT_TRUE(t.Tx[6].b);
  EXPECT_EQ(ColorA(t.Tx[6].bmp.Map().GetPixel(100, 100)), 0);

  // Failures leave the layer as it was, pixels and flag.
  const Bitmap before = t.Tx[5].bmp;
  for (int i : {-1, 7}) EXPECT_FALSE(t.TxFromFile(dir.File("wide.png"), i));
  const struct {
    const char* name;
    const char* why;  // in the error's text
  } failures[] = {{"missing.png", ""},
                  {"broken.png", ": cannot decode image"},
                  {"odd.gif", ": not an image file this program reads"},
                  {"notes.psd", ": not a PSD file"},
                  {"cut.psd", ": the file ends before its image data"},
                  {"notes.tga", ": not a TGA file"}};
  for (const auto& f : failures) {
    std::string error;
    EXPECT_FALSE(t.TxFromFile(dir.File(f.name), 5, &error)) << f.name;
    EXPECT_EQ(t.Tx[5].bmp, before) << f.name;
    EXPECT_TRUE(t.Tx[5].b);
    EXPECT_NE(error.find(dir.File(f.name) + f.why), std::string::npos) << error;
    EXPECT_FALSE(t.TxFromFile(dir.File(f.name), 1)) << f.name;
    EXPECT_FALSE(t.Tx[1].b);
  }
}
