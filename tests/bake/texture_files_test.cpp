// Saving the texture set: the names of a save of one file after the other, the files written side
// by side; files that fail leave the others written and nothing of their own; a full disk keeps at
// least what one file after the other writes; a quit request starts no further file.
#include "bake/texture_files.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core_support.h"
#include "imaging/bitmap_ex.h"
#include "imaging/file_names.h"
#include "platform/file_stream.h"
#include "platform/quit_request.h"
#include "platform/thread_pool.h"
#include "support/file_size_limit.h"
#include "support/memory_limit.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

class TextureFiles : public BakeCoreTest {
 protected:
  void SetUp() override {
    BakeCoreTest::SetUp();
    FileNameNewMsg.clear();
  }
  void TearDown() override {
    SetThreadCount(0);
    ResetQuitRequestForTesting();
    FileNameNewMsg.clear();
    BakeCoreTest::TearDown();
  }
};

// count textures whose layer 0 holds noise where noisy says so (files far above 64 KiB) and one
// flat colour per group elsewhere (small files), every texture different.
void MakeTextures(int count, const std::vector<bool>& noisy = {}) {
  TxCreate(count);
  for (int g = 0; g < count; ++g) {
    TTxLayer& layer = Textures[g]->Tx[0];
    std::mt19937 noise{unsigned(g)};
    const bool rough = g < int(noisy.size()) && noisy[std::size_t(g)];
    const BitmapData m = layer.bmp.Map(MapAccess::Write);
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x)
        m.SetPixel(x, y, rough ? TAlphaColor(noise()) | 0xFF000000u : MakeColor(255, std::uint8_t(40 * g), 90, 30));
    layer.b = true;
  }
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> FilesOf(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.Entries()) files[name] = ReadTextFile(dir.File(name));
  return files;
}

std::string Line(const std::string& name) { return "File name was renamed to \"" + name + "\"."; }

// Group g's merged texture as read back from its file.
Bitmap Load(const std::string& path) {
  TFMXBitmapEx b;
  b.LoadFromFileEx(path, 0);
  return std::move(static_cast<Bitmap&>(b));
}

}  // namespace

TEST_F(TextureFiles, FilesSavedSideBySideAreThoseOfOneAfterTheOther) {
  TxWidth = 64;
  MakeTextures(6, {false, true, false, true});
  for (const std::string ext : {".png", ".tga", ".psd", ".bmp"}) {
    SCOPED_TRACE(ext);
    // Taken names for both naming steps: the chosen name's, and the TGA name a ".bmp" becomes.
    const std::vector<std::string> taken = {"t-01" + ext, "t-03.tga", "t-04" + ext, "t-04_001" + ext};
    TempDir serial, parallel;
    for (const TempDir* dir : {&serial, &parallel})
      for (const std::string& name : taken) WriteTextFile(dir->File(name), "x");
    FileNameNewMsg.clear();
    for (int g = 0; g < TxCount; ++g) {
      std::string name = serial.File("t-0" + std::to_string(g) + ext);
      Textures[g]->TxToFile(name);
    }
    const std::string serialReport = FileNameNewMsg;
    ASSERT_FALSE(serialReport.empty());
    FileNameNewMsg.clear();
    SetThreadCount(4);
    std::string chosen = parallel.File("t" + ext);
    EXPECT_TRUE(TxSaveToFile(chosen).empty());
    EXPECT_EQ(chosen, parallel.File("t" + ext));
    EXPECT_EQ(FileNameNewMsg, serialReport);
    EXPECT_TRUE(FilesOf(parallel) == FilesOf(serial));
    EXPECT_EQ(parallel.Entries().size(), taken.size() + 6);
  }
}

TEST_F(TextureFiles, OneGroupIsSavedUnderTheChosenName) {
  TxWidth = 64;
  MakeTextures(1);
  TempDir dir;
  WriteTextFile(dir.File("t.psd"), "x");
  std::string chosen = dir.File("t.psd");
  EXPECT_TRUE(TxSaveToFile(chosen).empty());
  EXPECT_EQ(chosen, dir.File("t_001.psd"));
  EXPECT_EQ(FileNameNewMsg, Line("t_001.psd"));
}

// A disk that fills up: the small files are written and named, the large ones fail, each with its
// own name and why; only the written files are in the rename report.
TEST_F(TextureFiles, FilesThatFailLeaveTheOthersWrittenAndNamed) {
  TxWidth = 256;
  MakeTextures(5, {false, false, true, false, true});
  TempDir dir;
  WriteTextFile(dir.File("t-01.png"), "x");  // written as t-01_001.png
  WriteTextFile(dir.File("t-02.png"), "x");  // t-02_001.png cannot be written
  std::string chosen = dir.File("t.png");
  std::vector<TTxSaveFailure> failures;
  {
    const FileSizeLimit full(64 * 1024);
    failures = TxSaveToFile(chosen);
  }
  ASSERT_EQ(failures.size(), 2u);
  const std::string failed[2] = {dir.File("t-02_001.png"), dir.File("t-04.png")};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(failures[k].FileName, failed[k]);
    try {
      std::rethrow_exception(failures[k].Error);
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + failed[k] + "\": File too large");
    }
  }
  EXPECT_EQ(FileNameNewMsg, Line("t-01_001.png"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"t-00.png", "t-01.png", "t-01_001.png", "t-02.png", "t-03.png"}));
  EXPECT_EQ(Load(dir.File("t-03.png")), Textures[3]->MeargedBitmap32(false));
  // Each written file is whole: the bytes of a save onto a disk with room.
  TempDir unlimited;
  chosen = unlimited.File("t.png");
  ASSERT_TRUE(TxSaveToFile(chosen).empty());
  const std::pair<const char*, const char*> same[] = {
      {"t-00.png", "t-00.png"}, {"t-01_001.png", "t-01.png"}, {"t-03.png", "t-03.png"}};
  for (const auto& [limitedName, unlimitedName] : same)
    EXPECT_EQ(ReadTextFile(dir.File(limitedName)), ReadTextFile(unlimited.File(unlimitedName))) << limitedName;
}

// A disk with room for one 2048 TGA. Side by side the four files share the room, and any of them
// may be the one that fits; one file after the other writes the first. So does the save, every time.
TEST_F(TextureFiles, OntoADiskWithRoomForOneFileTheFirstIsWrittenEveryTime) {
  std::string disk;
  if (!OnSmallDisk(24 << 20, disk)) return;
  TxWidth = 2048;
  MakeTextures(4, std::vector<bool>(4, true));
  SetThreadCount(4);
  TempDir unlimited;
  std::string chosen = unlimited.File("t.tga");
  ASSERT_TRUE(TxSaveToFile(chosen).empty());
  const std::string first = ReadTextFile(unlimited.File("t-00.tga"));
  for (int attempt = 0; attempt < 6; ++attempt) {
    SCOPED_TRACE(attempt);
    chosen = disk + "/t.tga";
    const std::vector<TTxSaveFailure> failures = TxSaveToFile(chosen);
    ASSERT_EQ(failures.size(), 3u);
    for (int g = 1; g <= 3; ++g) {
      const TTxSaveFailure& failure = failures[std::size_t(g - 1)];
      EXPECT_EQ(failure.FileName, disk + "/t-0" + std::to_string(g) + ".tga");
      try {
        std::rethrow_exception(failure.Error);
      } catch (const FileError& e) {
        EXPECT_EQ(e.Code(), ENOSPC) << e.what();
      } catch (...) {
        ADD_FAILURE() << "not a file error";
      }
    }
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(disk)) entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"t-00.tga"});
    EXPECT_TRUE(ReadTextFile(disk + "/t-00.tga") == first);
    std::filesystem::remove(disk + "/t-00.tga");
  }
}

// Side by side, every file being written holds its picture at once: with room for one picture at a
// time the save still writes every file, as one file after the other did.
TEST_F(TextureFiles, FilesThatFindNoMemorySideBySideAreWrittenOnTheirOwn) {
  TxWidth = 512;
  MakeTextures(4, std::vector<bool>(4, true));
  SetThreadCount(4);
  TempDir unlimited, limited;
  std::string chosen = unlimited.File("t.png");
  ASSERT_TRUE(TxSaveToFile(chosen).empty());
  chosen = limited.File("t.png");
  std::vector<TTxSaveFailure> failures;
  {
    // A file takes two bitmaps while it is written: room for two and a half.
    const MemoryLimit onePicture(std::size_t(TxWidth) * TxWidth * 4 * 5 / 2);
    failures = TxSaveToFile(chosen);
  }
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(FilesOf(limited) == FilesOf(unlimited));
}

TEST_F(TextureFiles, ProgressCountsTheFiles) {
  TxWidth = 64;
  MakeTextures(3);
  struct Recorder : ProgressBar {
    std::vector<double> values;
    void SetValue(double value) override {
      ProgressBar::SetValue(value);
      values.push_back(value);
    }
  } progress;
  TempDir dir;
  std::string chosen = dir.File("t.tga");
  TxSaveToFile(chosen, &progress);
  EXPECT_EQ(progress.Max(), 3);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(progress.values.front(), 0);
  EXPECT_EQ(progress.values.back(), 3);
}

// After a quit request no file is started; the files being written are finished, each whole, and
// no temporary file stays.
TEST_F(TextureFiles, AQuitRequestStartsNoFurtherFile) {
  TxWidth = 512;
  MakeTextures(12, std::vector<bool>(12, true));
  TempDir before;
  RequestQuit();
  std::string chosen = before.File("t.png");
  EXPECT_TRUE(TxSaveToFile(chosen).empty());
  EXPECT_TRUE(before.Entries().empty());
  EXPECT_EQ(FileNameNewMsg, "");

  // Asked while the files are written, one at a time in group order: the save ends early.
  ResetQuitRequestForTesting();
  SetThreadCount(1);
  struct QuitAfterTheFirstFile : ProgressBar {
    void SetValue(double value) override {
      if (value >= 1) RequestQuit();
    }
  } progress;
  TempDir during;
  chosen = during.File("t.png");
  EXPECT_TRUE(TxSaveToFile(chosen, &progress).empty());
  const std::vector<std::string> written = during.Entries();
  ASSERT_FALSE(written.empty());
  EXPECT_LT(written.size(), 12u);
  for (std::size_t g = 0; g < written.size(); ++g) {
    EXPECT_EQ(written[g], "t-" + std::string(g < 10 ? "0" : "") + std::to_string(g) + ".png");
    EXPECT_EQ(Load(during.File(written[g])), Textures[int(g)]->MeargedBitmap32(false)) << g;
  }
}
