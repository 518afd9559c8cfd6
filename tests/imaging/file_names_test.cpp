/*
 * Tests the naming helpers used when saving. FileNameNew picks a free path, adding or raising a
 * numeric _NNN suffix, and adds a line to FileNameNewMsg for each file whose name changed;
 * FileNameNewDlg shows the collected lines as one warning and clears them. WriteToFreeName has a
 * writer fill a temporary file in the same folder with the same extension, then moves it onto the
 * chosen name. If that name was taken meanwhile it moves on to the next free one, unless
 * FileOverWrite is set. The settings and the report are global, so the fixture resets them around
 * every test.
 */
#include "imaging/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/file_stream.h"
#include "platform/image_codec.h"
#include "support/temp_dir.h"
#include "platform/ui_hooks.h"
#include "settings/settings.h"

namespace {

class FileNames : public ::testing::Test {
 protected:
  // Starts each test from default settings, an empty report and no recorded warnings, whatever an
  // earlier test left behind.
  void SetUp() override {
    ResetSettingsToDefaults();
    FileNameNewMsg.clear();
    ClearWarnings();
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    FileNameNewMsg.clear();
  }
  void Touch(const std::string& name, const std::string& content = "x") const {
    WriteTextFile(dir.File(name), content);
  }
  // Lists the names inside the fixture's temporary folder, used to prove that no temporary files
  // are left over.
  std::vector<std::string> Entries() const { return dir.Entries(); }
  TempDir dir;
};

// The exact wording of one report line for a renamed file.
std::string Line(const std::string& name) { return "File name was renamed to \"" + name + "\"."; }

}  // namespace

TEST_F(FileNames, ChoosesFreeNames) {
  struct Case {
    std::vector<std::string> existing;
    std::string base, ext, expected;
  };
  // A taken name gets _001. A base ending in _ followed by at least three digits above 0 counts on
  // from that number, skipping taken ones: tex_007 becomes tex_009 when tex_008 exists, and 999
  // becomes 1000. Two digits or other characters get _001 appended instead.
  const Case cases[] = {
      {{}, "tex", ".png", "tex.png"},
      {{"tex.png"}, "tex", ".png", "tex_001.png"},
      {{"tex.png", "tex_001.png"}, "tex", ".png", "tex_002.png"},
      {{"tex_005.png"}, "tex_005", ".png", "tex_006.png"},
      {{"tex_007.png", "tex_008.png"}, "tex_007", ".png", "tex_009.png"},
      {{}, "tex_005", ".png", "tex_005.png"},  // a free name stays, suffix and all
      {{"tex_999.png"}, "tex_999", ".png", "tex_1000.png"},
      {{"tex_000.png"}, "tex_000", ".png", "tex_000_001.png"},  // 000 is not above 0
      {{"tex_12.png"}, "tex_12", ".png", "tex_12_001.png"},
      {{"tex_abc.png"}, "tex_abc", ".png", "tex_abc_001.png"},
      {{"tex_-05.png"}, "tex_-05", ".png", "tex_-05_001.png"},  // only plain digits count
      {{"_007.png"}, "_007", ".png", "_008.png"},  // the whole path is looked at, not the name
      {{}, "tex", ".PNG", "tex.PNG"},
      {{"a.b.png"}, "a.b", ".png", "a.b_001.png"},
  };
  for (const Case& c : cases) {
    // Each case uses its own folder, so files from earlier cases cannot take its names.
    TempDir d;
    for (const std::string& e : c.existing) WriteTextFile(d.File(e), "x");
    FileNameNewMsg.clear();
    std::string name;
    FileNameNew(d.File(c.base), c.ext, name);
    EXPECT_EQ(name, d.File(c.expected)) << c.base;
    // A report line is expected only when the chosen name differs from base + ext.
    const bool changed = c.expected != c.base + c.ext;
    EXPECT_EQ(FileNameNewMsg, changed ? Line(c.expected) : "") << c.base;
  }
}

TEST_F(FileNames, AnythingAtThePathTakesTheName) {
  // A directory and a link to nothing both count as taken, so any entry at the path blocks the
  // name.
  std::filesystem::create_directory(dir.File("tex.png"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("tex_001.png"));
  std::string name;
  FileNameNew(dir.File("tex"), ".png", name);
  EXPECT_EQ(name, dir.File("tex_002.png"));
}

TEST_F(FileNames, OverWriteKeepsTheNameAndReportsNothing) {
  // With overwrite on, an existing name is kept as it is and nothing is reported.
  FileOverWrite = true;
  Touch("tex.png");
  std::string name;
  FileNameNew(dir.File("tex"), ".png", name);
  EXPECT_EQ(name, dir.File("tex.png"));
  EXPECT_EQ(FileNameNewMsg, "");
}

TEST_F(FileNames, ReportJoinsChangedNamesAndIsShownOnce) {
  Touch("a.png");
  Touch("b.tga");
  std::string name;
  FileNameNew(dir.File("a"), ".png", name);
  FileNameNew(dir.File("c"), ".png", name);  // free: no line
  FileNameNew(dir.File("b"), ".tga", name);
  // Lines are joined with CRLF, and a name chosen without change adds no line.
  EXPECT_EQ(FileNameNewMsg, Line("a_001.png") + "\r\n" + Line("b_001.tga"));
  // Shows the joined lines as one warning and empties the report, so the second call below finds
  // nothing to show.
  FileNameNewDlg();
  EXPECT_EQ(RecordedWarnings(),
            std::vector<std::string>{Line("a_001.png") + "\r\n" + Line("b_001.tga")});
  EXPECT_EQ(FileNameNewMsg, "");
  ClearWarnings();
  FileNameNewDlg();  // nothing renamed: no box
  EXPECT_TRUE(RecordedWarnings().empty());
}

TEST_F(FileNames, WriteGoesThroughATemporaryFileWithTheSameExtension) {
  std::string name;
  FileNameNew(dir.File("tex"), ".PNG", name);
  std::string written_to;
  // The writer gets a temporary path, and the final name does not exist until the writer returns
  // true and the file is moved.
  WriteToFreeName(name, ".PNG", [&](const std::string& path) {
    written_to = path;
    EXPECT_EQ(path.substr(path.size() - 4), ".PNG");
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(dir.Path()));
    EXPECT_FALSE(FileExists(name));
    WriteTextFile(path, "new");
    return true;
  });
  // The temporary path differs from the final one and leaves no entry behind: only tex.PNG
  // remains.
  EXPECT_NE(written_to, name);
  EXPECT_EQ(name, dir.File("tex.PNG"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"tex.PNG"});
  EXPECT_EQ(ReadTextFile(name), "new");
}

TEST_F(FileNames, FailedWriteLeavesNothingAndKeepsTheOldFile) {
  FileOverWrite = true;  // the write is meant to replace tex.png
  Touch("tex.png", "old");
  std::string name;
  FileNameNew(dir.File("tex"), ".png", name);
  // The writers' errors name the file they write, the temporary one: they reach the caller
  // naming the file being saved, with their kind and the system's error number kept.
  try {
    // The writer leaves a half-written file, then throws an error naming its temporary path.
    WriteToFreeName(name, ".png", [](const std::string& path) -> bool {
      WriteTextFile(path, "half");
      throw FileError("Cannot write file \"" + path + "\": disk full", ENOSPC);
    });
    FAIL() << "no error";
  } catch (const FileError& e) {
    // The temporary path in the message is replaced by the final name, and the error number is
    // kept.
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + name + "\": disk full");
    EXPECT_EQ(e.Code(), ENOSPC);
  }
  try {
    WriteToFreeName(name, ".png", [](const std::string& path) -> bool {
      throw ImageCodecError(path + ": cannot encode image");
    });
    FAIL() << "no error";
  } catch (const ImageCodecError& e) {
    EXPECT_EQ(std::string(e.what()), name + ": cannot encode image");
  }
  // After both failures the temporary files are gone and the old file is untouched.
  EXPECT_EQ(Entries(), std::vector<std::string>{"tex.png"});
  EXPECT_EQ(ReadTextFile(dir.File("tex.png")), "old");
}

TEST_F(FileNames, FailedMoveLeavesNothing) {
  // A name longer than a folder entry may be: the temporary file is written, the move fails.
  const std::string long_base = dir.File(std::string(300, 'n'));
  // The failed move must clean up in both overwrite modes.
  for (bool overwrite : {false, true}) {
    FileOverWrite = overwrite;
    std::string name;
    FileNameNew(long_base, ".png", name);
    EXPECT_THROW(WriteToFreeName(name, ".png",
                                 [](const std::string& path) {
                                   WriteTextFile(path, "data");
                                   return true;
                                 }),
                 FileError);
    // The temporary file written before the failed move is removed, leaving the folder empty.
    EXPECT_TRUE(Entries().empty());
  }
  // A folder that does not exist: the temporary file cannot even be created. The error names the
  // file being saved, never the temporary one.
  std::string name = dir.File("missing/tex.png");
  bool called = false;
  try {
    WriteToFreeName(name, ".png", [&](const std::string&) { return called = true; });
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + name + "\": No such file or directory");
  }
  // When the temporary file cannot be created, the writer is never called.
  EXPECT_FALSE(called);
}

TEST_F(FileNames, WriterThatWritesNothingMovesNothing) {
  Touch("tex.psd", "old");
  FileOverWrite = true;
  std::string name;
  FileNameNew(dir.File("tex"), ".psd", name);
  // A writer that returns false means nothing was written: WriteToFreeName returns false, moves
  // nothing and leaves the old file as it was.
  EXPECT_FALSE(WriteToFreeName(name, ".psd", [](const std::string&) { return false; }));
  EXPECT_EQ(Entries(), std::vector<std::string>{"tex.psd"});
  EXPECT_EQ(ReadTextFile(dir.File("tex.psd")), "old");
}

TEST_F(FileNames, NameTakenMeanwhileMovesOnToTheNextFreeOne) {
  Touch("tex.png", "first");
  std::string name;
  FileNameNew(dir.File("tex"), ".png", name);
  ASSERT_EQ(name, dir.File("tex_001.png"));
  // Another program saves tex_001.png and tex_002.png while this file is being written.
  WriteToFreeName(name, ".png", [&](const std::string& path) {
    Touch("tex_001.png", "other");
    Touch("tex_002.png", "other");
    WriteTextFile(path, "mine");
    return true;
  });
  // tex_001 and tex_002 appeared during the write, so the move lands on tex_003, and the caller's
  // name is updated to match.
  EXPECT_EQ(name, dir.File("tex_003.png"));
  EXPECT_EQ(ReadTextFile(name), "mine");
  EXPECT_EQ(ReadTextFile(dir.File("tex_001.png")), "other");
  EXPECT_EQ(ReadTextFile(dir.File("tex.png")), "first");
  // The report names only the file actually written.
  EXPECT_EQ(FileNameNewMsg, Line("tex_003.png"));
  // tex.png, the two files of the other program and the moved tex_003.png, with no temporary file
  // left over.
  EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(FileNames, NameTakenMeanwhileReplacesNoEarlierReportLine) {
  Touch("a.png");
  std::string first;
  FileNameNew(dir.File("a"), ".png", first);  // an earlier file of the same save
  std::string name;
  FileNameNew(dir.File("tex"), ".png", name);  // free, not reported
  WriteToFreeName(name, ".png", [&](const std::string& path) {
    Touch("tex.png", "other");
    WriteTextFile(path, "mine");
    return true;
  });
  EXPECT_EQ(name, dir.File("tex_001.png"));
  // The line for the late rename is added after the earlier a_001 line, not in place of it.
  EXPECT_EQ(FileNameNewMsg, Line("a_001.png") + "\r\n" + Line("tex_001.png"));
}

TEST_F(FileNames, OverWriteReplacesAFileTakenMeanwhile) {
  FileOverWrite = true;
  std::string name;
  FileNameNew(dir.File("tex"), ".tga", name);
  WriteToFreeName(name, ".tga", [&](const std::string& path) {
    // With overwrite on, a file that appears at tex.tga during the write is replaced by the moved
    // one.
    Touch("tex.tga", "other");
    WriteTextFile(path, "mine");
    return true;
  });
  EXPECT_EQ(name, dir.File("tex.tga"));
  EXPECT_EQ(ReadTextFile(name), "mine");
  EXPECT_EQ(Entries(), std::vector<std::string>{"tex.tga"});
}

// ExtractFileDir gives "/" for a file at the root and "." for a bare name. ExtractFileExt takes
// the last dot of the final component only, so "/d.x/tex" has no extension.
TEST(FileNameParts, ExtensionNameFolderAndLowerCase) {
  EXPECT_EQ(ExtractFileName("/d/x/tex.png"), "tex.png");
  EXPECT_EQ(ExtractFileName("tex.png"), "tex.png");
  EXPECT_EQ(ExtractFileDir("/d/x/tex.png"), "/d/x");
  EXPECT_EQ(ExtractFileDir("/tex.png"), "/");
  EXPECT_EQ(ExtractFileDir("tex.png"), ".");
  EXPECT_EQ(ExtractFileExt("/d/tex.Png"), ".Png");
  EXPECT_EQ(ExtractFileExt("/d/a.b.psd"), ".psd");
  EXPECT_EQ(ExtractFileExt("/d.x/tex"), "");
  EXPECT_EQ(ExtractFileExt("tex"), "");
  EXPECT_EQ(LowerCaseAscii("TeX.PSD"), "tex.psd");
}
