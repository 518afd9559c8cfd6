#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/os_paths.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "platform/ui_hooks.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The text with "." replaced by the locale's decimal separator, as the file holds numbers.
std::string Loc(std::string text) {
  for (char& c : text)
    if (c == '.') c = LocaleFormatSettings().DecimalSeparator;
  return text;
}

// The settings folder lives in a fresh temporary XDG configuration folder.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    ClearWarnings();
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    ClearWarnings();
  }

  std::string Folder() const { return config_.Path() + "/ZAREN PROJECT/" + ExecutableBaseName() + "/"; }
  std::string File() const { return Folder() + "Setup.ini"; }
  void WriteSettings(const std::string& text) const {
    fs::create_directories(Folder());
    WriteTextFile(File(), text);
  }

  TempDir config_;
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path().c_str()};
};

const char* const kFirstRunText =
    "[Setup]\n"
    "TxWidth=512\n"
    "MeshTexure=1\n"
    "FullBright=1\n"
    "RotateX=0\n"
    "RotateY=0\n"
    "RotateZ=0\n"
    "PreViewZoom=1.1\n"
    "VeDir=0\n"
    "File OverWrite=0\n"
    "useDirect2D=0\n"
    "Edit Scale Factor=1.15\n"
    "Edit Scale Max=2040\n"
    "Edit Scale Min=127.5\n"
    "VeObjWidth=128\n"
    "DepthMapWidth=1024\n"
    "isLensLight=0\n"
    "Maximized Window=1\n"
    "\n"
    "[Shading]\n"
    "Ka=0.9\n"
    "Kd=0.3\n"
    "Ks=0.1\n"
    "Kp=0\n"
    "ShadingType=2\n"
    "LightingType=1\n"
    "SelfShadow=100\n"
    "\n"
    "[Bake]\n"
    "Type=0\n"
    "\n"
    "[Sumi]\n"
    "Line=1\n"
    "Area=0.5\n"
    "Strength=0.5\n"
    "Edge=0.75\n"
    "Black=0.800000011920929\n"
    "White=1\n"
    "\n"
    "[AmbientOcclusions]\n"
    "Value=0\n"
    "Width=25\n"
    "Particle=25\n"
    "\n";

TEST_F(SettingsFileTest, PathIsTheUserConfigFolder) {
  EXPECT_EQ(GetApplicationDirectry(), config_.Path());
  EXPECT_EQ(GetApplicationPath(), Folder());
}

TEST_F(SettingsFileTest, FirstRunCreatesAnEmptyFileThenWritesEverySetting) {
  ASSERT_FALSE(fs::exists(Folder()));
  RegLoad();
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(ReadTextFile(File()), "");
  EXPECT_EQ(PreViewZoom, 1.1);
  EXPECT_EQ(TxWidth, 512);
  EXPECT_EQ(SumiBlack, 0.8f);

  // The file keeps what the window reported, not what MaximizedWindow holds.
  MaximizedWindow = false;
  RegSave(true);
  EXPECT_EQ(ReadTextFile(File()), Loc(kFirstRunText));
  EXPECT_TRUE(RecordedWarnings().empty());
}

TEST_F(SettingsFileTest, ValuesRoundTrip) {
  TxWidth = 2048;
  MeshTexure = false;
  RotateY = -37.25;
  VeDir = 4;
  Kp = 12.5;
  SumiArea = 0.3f;
  AOParticle = 7;
  RegSave(false);
  ResetSettingsToDefaults();
  RegLoad();
  EXPECT_EQ(TxWidth, 2048);
  EXPECT_FALSE(MeshTexure);
  EXPECT_EQ(RotateY, -37.25);
  EXPECT_EQ(VeDir, 4);
  EXPECT_EQ(Kp, 12.5);
  EXPECT_EQ(SumiArea, 0.3f);
  EXPECT_EQ(AOParticle, 7);
  EXPECT_FALSE(MaximizedWindow);
}

TEST_F(SettingsFileTest, BadValuesAreAbsentOrClamped) {
  WriteSettings("[Setup]\nTxWidth=700\nVeDir=abc\nMeshTexure=no\nFullBright=0x0\n\n"
                "[Shading]\nKa=2\nKd=\nShadingType=$3\n\n[Sumi]\nLine=1e300\nWhite=-1e300\n");
  RegLoad();
  EXPECT_EQ(TxWidth, 512);
  EXPECT_EQ(VeDir, 0);
  EXPECT_EQ(Ka, 1.0);
  EXPECT_EQ(Kd, 0.3);
  EXPECT_TRUE(MeshTexure);
  EXPECT_FALSE(FullBright);
  EXPECT_EQ(ShadingType, 3);
  EXPECT_EQ(SumiLine, 10.0f);
  EXPECT_EQ(SumiWhite, 0.0f);
  EXPECT_TRUE(RecordedWarnings().empty());
}

TEST_F(SettingsFileTest, KpIsWrittenBackUnchanged) {
  WriteSettings(Loc("[Shading]\nKp=12.5\n"));
  RegLoad();
  EXPECT_EQ(Kp, 12.5);
  RegSave(false);
  const std::string text = ReadTextFile(File());
  EXPECT_NE(text.find(Loc("[Shading]\nKp=12.5\nKa=0.9\n")), std::string::npos) << text;
}

// A file from a session under the other decimal separator, or edited by hand, reads as written:
// "." and "," alike, whatever the locale. Saving writes the locale's form.
TEST_F(SettingsFileTest, EitherDecimalSeparatorIsReadAndTheLocalesIsWritten) {
  WriteSettings("[Setup]\nRotateX=12,5\nRotateY=-7.25\nEdit Scale Factor=1,25\nEdit Scale Max=2100\n\n"
                "[Shading]\nKa=0,35\nKd=0.45\n\n[Sumi]\nArea=0,25\n");
  RegLoad();
  EXPECT_EQ(RotateX, 12.5);
  EXPECT_EQ(RotateY, -7.25);
  EXPECT_EQ(EditScaleFactor, 1.25);
  EXPECT_EQ(EditScaleMax, 2100.0);
  EXPECT_EQ(Ka, 0.35);
  EXPECT_EQ(Kd, 0.45);
  EXPECT_EQ(SumiArea, 0.25f);
  RegSave(false);
  const std::string text = ReadTextFile(File());
  for (const char* line : {"RotateX=12.5", "RotateY=-7.25", "Edit Scale Factor=1.25", "Edit Scale Max=2100",
                           "Ka=0.35", "Kd=0.45", "Area=0.25"})
    EXPECT_NE(text.find("\n" + Loc(line) + "\n"), std::string::npos) << line << " in\n" << text;
}

TEST_F(SettingsFileTest, UnknownSectionsAndKeysStay) {
  WriteSettings("; a comment\n[Extra]\nFoo=bar\n\n[Setup]\nMine=keep me\nVeDir=3\n");
  RegLoad();
  EXPECT_EQ(VeDir, 3);
  RegSave(false);
  const std::string text = ReadTextFile(File());
  EXPECT_EQ(text.rfind("; a comment\n[Extra]\nFoo=bar\n\n[Setup]\nMine=keep me\nVeDir=3\nTxWidth=512\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("Maximized Window=0\n\n[Shading]\nKa="), std::string::npos) << text;
}

TEST_F(SettingsFileTest, FolderThatCannotBeCreatedLeavesSettingsClamped) {
  // A file where the configuration folder should be: nothing can be created below it.
  const std::string blocker = config_.File("not-a-folder");
  WriteTextFile(blocker, "x");
  ScopedEnv xdg("XDG_CONFIG_HOME", blocker.c_str());
  TxWidth = 700;
  Ka = 5;
  RegLoad();
  EXPECT_EQ(TxWidth, 512);
  EXPECT_EQ(Ka, 1.0);
  EXPECT_EQ(PreViewZoom, 1.1);
  ASSERT_EQ(RecordedWarnings().size(), 1u);
  EXPECT_NE(RecordedWarnings()[0].find(blocker + "/ZAREN PROJECT/"), std::string::npos)
      << RecordedWarnings()[0];

  ClearWarnings();
  Kp = 70;
  RegSave(false);
  EXPECT_EQ(Kp, 50.0);
  EXPECT_EQ(RecordedWarnings().size(), 1u);
}

TEST_F(SettingsFileTest, FileThatCannotBeWrittenIsReported) {
  // A folder in the place of the file.
  fs::create_directories(File());
  VeDir = 8;
  RegSave(false);
  EXPECT_EQ(VeDir, 5);
  ASSERT_EQ(RecordedWarnings().size(), 1u);
  EXPECT_NE(RecordedWarnings()[0].find(File()), std::string::npos) << RecordedWarnings()[0];
  EXPECT_TRUE(fs::is_directory(File()));
}

// A first run (no Setup.ini yet) where none can be made has read nothing: start-up says that the
// settings could not be written, naming the file and why. Two settings folders that refuse it to
// root as well, which permission bits would not: one below a regular file, one holding a folder
// named Setup.ini.
TEST_F(SettingsFileTest, AFirstRunThatCannotCreateTheFileSaysTheSettingsCouldNotBeWritten) {
  const std::string blocker = config_.File("not-a-folder");
  WriteTextFile(blocker, "x");
  const std::string below = blocker + "/ZAREN PROJECT/" + ExecutableBaseName() + "/";
  struct Case {
    const char* config;
    std::string file, why;
  } cases[] = {
      {blocker.c_str(), below + "Setup.ini", "Cannot create folder \"" + below + "\": Not a directory"},
      {config_.Path().c_str(), File(), "Cannot write file \"" + File() + "\": Is a directory"},
  };
  fs::create_directories(File());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.config);
    ClearWarnings();
    TxWidth = 700;
    RegLoad();
    EXPECT_EQ(TxWidth, 512);
    EXPECT_EQ(RecordedWarnings(),
              std::vector<std::string>{"The settings could not be written to " + c.file + ": " + c.why});
  }
}

// A file saved by an editor that puts a byte-order mark first, and one that an older version
// spoilt by appending a second [Setup] section after the marked one.
TEST_F(SettingsFileTest, ByteOrderMarkIsReadAsNothingAndOneSetupSectionIsWritten) {
  const std::string marked = "\xEF\xBB\xBF[Setup]\nTxWidth=1024\nVeDir=3\nFullBright=0\n\n[Shading]\nKa=0.5\n";
  for (const std::string& content : {marked, marked + "\n[Setup]\nTxWidth=2048\nVeDir=3\n"}) {
    WriteSettings(content);
    ResetSettingsToDefaults();
    RegLoad();
    EXPECT_EQ(TxWidth, content == marked ? 1024 : 2048);
    EXPECT_EQ(VeDir, 3);
    EXPECT_FALSE(FullBright);
    EXPECT_EQ(Ka, 0.5);
    RegSave(false);
    const std::string text = ReadTextFile(File());
    EXPECT_EQ(text.rfind("[Setup]\nTxWidth=" + std::to_string(TxWidth) + "\nVeDir=3\nFullBright=0\n", 0), 0u)
        << text;
    EXPECT_EQ(text.find("[Setup]", 1), std::string::npos) << text;
  }
  EXPECT_TRUE(RecordedWarnings().empty());
}

// A file that can be read but not written (here: a file-size limit the whole file exceeds).
TEST_F(SettingsFileTest, AFileReadButNotWrittenBackSaysSo) {
  const std::string content = "[Setup]\nTxWidth=1024\nVeDir=3\n\n";
  WriteSettings(content);
  {
    const FileSizeLimit full(8);
    RegLoad();
  }
  EXPECT_EQ(TxWidth, 1024);
  EXPECT_EQ(VeDir, 3);
  ASSERT_EQ(RecordedWarnings().size(), 1u);
  EXPECT_EQ(RecordedWarnings()[0].rfind("The settings were read from " + File() + " but could not be written back: ", 0), 0u)
      << RecordedWarnings()[0];
  EXPECT_EQ(ReadTextFile(File()), content);
}

TEST_F(SettingsFileTest, UnknownUserFolderWritesNothing) {
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  ASSERT_EQ(GetApplicationDirectry(), "");
  const bool existed = fs::exists("/ZAREN PROJECT");
  SumiLine = 0;
  RegLoad();
  RegSave(false);
  EXPECT_EQ(SumiLine, 1.0f);
  EXPECT_EQ(RecordedWarnings().size(), 2u);
  EXPECT_EQ(fs::exists("/ZAREN PROJECT"), existed);
}

}  // namespace
