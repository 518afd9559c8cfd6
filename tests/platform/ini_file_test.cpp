/*
 * Checks IniFile, which reads a settings file when it is constructed (an absent file reads as
 * empty), serves and edits its keys in memory, and writes the whole text back on UpdateFile or on
 * destruction, whether or not anything changed. The written text uses \n line endings and a blank
 * line after each section. Sections and keys keep the order they first appear in and the spelling
 * they were first seen with, though lookups ignore case. Floats are written with the decimal
 * separator of the FormatSettings the file was opened with, and read with either separator.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_stream.h"
#include "support/temp_dir.h"

namespace {

const FormatSettings kDot{'.'};
const FormatSettings kComma{','};

TEST(IniFile, AbsentFileIsEmptyAndIsCreatedOnRelease) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  {
    IniFile ini(path, kDot);
    EXPECT_FALSE(ini.ValueExists("Setup", "TxWidth"));
    EXPECT_EQ(ini.ReadInteger("Setup", "TxWidth", 512), 512);
    EXPECT_EQ(ini.Text(), "");
  }
  // The destructor wrote the empty text, so the file now exists.
  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(ReadTextFile(path), "");
}

TEST(IniFile, WritesSectionsInOrderOfFirstWrite) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  {
    IniFile ini(path, kDot);
    ini.WriteInteger("Setup", "TxWidth", 512);
    ini.WriteBool("Setup", "MeshTexure", true);
    ini.WriteFloat("Setup", "PreViewZoom", 1.1);
    ini.WriteFloat("Shading", "Ka", 0.9);
    ini.WriteInteger("Bake", "Type", -3);
    // A key added to a section already begun joins that section, not the end of the file.
    ini.WriteBool("Setup", "File OverWrite", false);
    // The float widened to double is written in full as 0.800000011920929, while 1.1 and 0.9 come
    // out short.
    ini.WriteFloat("Sumi", "Black", double(0.8f));
  }
  EXPECT_EQ(ReadTextFile(path),
            "[Setup]\nTxWidth=512\nMeshTexure=1\nPreViewZoom=1.1\nFile OverWrite=0\n\n"
            "[Shading]\nKa=0.9\n\n"
            "[Bake]\nType=-3\n\n"
            "[Sumi]\nBlack=0.800000011920929\n\n");
}

TEST(IniFile, RoundTripOfEveryType) {
  TempDir dir;
  const std::string path = dir.File("a.ini");
  {
    IniFile ini(path, kComma);
    // INT_MIN is written this way because the literal 2147483648 does not fit an int.
    ini.WriteInteger("S", "i", -2147483647 - 1);
    ini.WriteBool("S", "b", true);
    ini.WriteFloat("S", "f", 12.5);
    ini.WriteString("S", "s", "hello world");
  }
  EXPECT_NE(ReadTextFile(path).find("f=12,5\n"), std::string::npos);
  IniFile ini(path, kComma);
  EXPECT_EQ(ini.ReadInteger("S", "i", 0), -2147483647 - 1);
  EXPECT_TRUE(ini.ReadBool("S", "b", false));
  EXPECT_EQ(ini.ReadFloat("S", "f", 0), 12.5);
  EXPECT_EQ(ini.ReadString("S", "s", ""), "hello world");
}

TEST(IniFile, KeepsUnknownContentInPlaceAndAppendsNewKeys) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  WriteTextFile(path,
                "[Setup]\r\nTxWidth=700\r\nCustom=keep me\r\n; a comment\r\n\r\n"
                "[Extra]\r\nfoo = bar\r\n\r\n"
                "[Shading]\r\nKp=12.5\r\n");
  {
    IniFile ini(path, kDot);
    ini.WriteInteger("Setup", "TxWidth", 1024);
    ini.WriteInteger("Setup", "VeDir", 2);
    // Rewriting the value just read gives back the same text, 12.5.
    ini.WriteFloat("Shading", "Kp", ini.ReadFloat("Shading", "Kp", 0));
    ini.WriteInteger("Bake", "Type", 1);
  }
  // Keys and comments that were not written stay in place and spaces around the '=' are dropped. A
  // new key goes to the end of its section and a new section goes to the end of the file.
  EXPECT_EQ(ReadTextFile(path),
            "[Setup]\nTxWidth=1024\nCustom=keep me\n; a comment\nVeDir=2\n\n"
            "[Extra]\nfoo=bar\n\n"
            "[Shading]\nKp=12.5\n\n"
            "[Bake]\nType=1\n\n");
}

TEST(IniFile, WritesBackEvenWhenUnchanged) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  WriteTextFile(path, "[A]\r\nx=1\r\n\r\n\r\n[B]\r\ny=2");
  { IniFile ini(path, kDot); }
  // The run of blank lines collapses to one, and the last line, which had no line break, gets one
  // plus the closing blank line.
  EXPECT_EQ(ReadTextFile(path), "[A]\nx=1\n\n[B]\ny=2\n\n");
  // A second pass changes nothing more: empty lines do not pile up.
  { IniFile ini(path, kDot); }
  EXPECT_EQ(ReadTextFile(path), "[A]\nx=1\n\n[B]\ny=2\n\n");
}

TEST(IniFile, NamesMatchWhateverTheCaseAndKeepTheirSpelling) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  WriteTextFile(path, "[SeTuP]\nTxWidth=700\n");
  {
    IniFile ini(path, kDot);
    EXPECT_TRUE(ini.ValueExists("setup", "TXWIDTH"));
    EXPECT_EQ(ini.ReadInteger("SETUP", "txwidth", 0), 700);
    ini.WriteInteger("setup", "TXWIDTH", 256);
  }
  EXPECT_EQ(ReadTextFile(path), "[SeTuP]\nTxWidth=256\n\n");
}

// A byte-order mark is read as nothing, and a section named twice is read, and written, as one whose
// keys take the later block's values (the block written last).
TEST(IniFile, ByteOrderMarkAndRepeatedSections) {
  struct Case {
    const char* content;
    const char* written;
  };
  // In the second case the later [setup] block is folded into the first: its TxWidth wins, its
  // comment and Other key follow VeDir, and the later block itself disappears.
  const Case cases[] = {
      {"\xEF\xBB\xBF[Setup]\r\nTxWidth=1024\r\n\r\n[Shading]\r\nKa=0.5\r\n",
       "[Setup]\nTxWidth=1024\n\n[Shading]\nKa=0.5\n\n"},
      {"[Setup]\nTxWidth=512\nVeDir=2\n\n[Shading]\nKa=0.5\n\n[setup]\nTxWidth=1024\n; note\nOther=x\n",
       "[Setup]\nTxWidth=1024\nVeDir=2\n; note\nOther=x\n\n[Shading]\nKa=0.5\n\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("Setup.ini");
    WriteTextFile(path, c.content);
    IniFile ini(path, kDot);
    EXPECT_EQ(ini.ReadInteger("Setup", "TxWidth", 0), 1024) << c.content;
    EXPECT_EQ(ini.ReadFloat("Shading", "Ka", 0), 0.5) << c.content;
    ini.WriteInteger("Setup", "TxWidth", 2048);
    // The expected text swaps the first 1024 in the written text for 2048.
    EXPECT_EQ(ini.Text(), std::string(c.written).replace(std::string(c.written).find("1024"), 4, "2048"))
        << c.content;
  }
}

TEST(IniFile, UnparsableValuesCountAsAbsent) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  WriteTextFile(path,
                "[S]\nVeDir=abc\nEmpty=\nHex=0x10\nDollar=$20\nBool2=2\nBoolX=yes\n"
                "Mixed=1.000,9\nWhole=2040\nBig=99999999999\n");
  IniFile ini(path, kDot);
  EXPECT_EQ(ini.ReadInteger("S", "VeDir", 0), 0);
  EXPECT_EQ(ini.ReadInteger("S", "Empty", 7), 7);
  // 0x10 and $20 both read as hexadecimal, giving 16 and 32, while 99999999999 is too big for an
  // int and falls back to the default.
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "Dollar", 0), 32);
  EXPECT_EQ(ini.ReadInteger("S", "Big", 5), 5);
  EXPECT_TRUE(ini.ReadBool("S", "Bool2", false));
  // 2 counts as true, but yes is not understood, so whichever default is passed comes back.
  EXPECT_TRUE(ini.ReadBool("S", "BoolX", true));
  EXPECT_FALSE(ini.ReadBool("S", "BoolX", false));
  EXPECT_FALSE(ini.ReadBool("S", "Hex0", false));
  EXPECT_EQ(ini.ReadFloat("S", "Empty", 1.5), 1.5);
  EXPECT_EQ(ini.ReadFloat("S", "Mixed", 1.5), 1.5);  // no thousands separators
  EXPECT_EQ(ini.ReadFloat("S", "Whole", 1.5), 2040);
  // An empty value exists and reads as an empty string, yet numeric reads of it give their
  // defaults.
  EXPECT_EQ(ini.ReadString("S", "Empty", "d"), "");
  EXPECT_TRUE(ini.ValueExists("S", "Empty"));
}

// A file written under either decimal separator reads the same under both; what is written takes
// the format the file was opened with.
TEST(IniFile, FloatsReadWithEitherSeparatorAndAreWrittenInTheFilesFormat) {
  for (const FormatSettings& fs : {kDot, kComma}) {
    SCOPED_TRACE(std::string("written with '") + fs.DecimalSeparator + "'");
    TempDir dir;
    const std::string path = dir.File("Setup.ini");
    WriteTextFile(path, "[S]\nPoint=0.35\nComma=0,35\nFraction=1,234\nWhole=2040\n");
    {
      IniFile ini(path, fs);
      for (const char* key : {"Point", "Comma"}) {
        EXPECT_EQ(ini.ReadFloat("S", key, 0), 0.35) << key;
        ini.WriteFloat("S", key, ini.ReadFloat("S", key, 0));
      }
      // Under both settings the comma in 1,234 is a decimal separator, not a thousands one.
      EXPECT_EQ(ini.ReadFloat("S", "Fraction", 0), 1.234);
      EXPECT_EQ(ini.ReadFloat("S", "Whole", 0), 2040);
    }
    const std::string point = fs.DecimalSeparator == ',' ? "0,35" : "0.35";
    // Only the rewritten keys take the file's separator, and Fraction and Whole keep their text.
    EXPECT_EQ(ReadTextFile(path), "[S]\nPoint=" + point + "\nComma=" + point + "\nFraction=1,234\nWhole=2040\n\n");
  }
}

TEST(IniFile, UnwritableFolderRaisesFromUpdateFileButNotFromTheDestructor) {
  TempDir dir;
  WriteTextFile(dir.File("plain"), "not a folder");
  const std::string path = dir.File("plain/Setup.ini");  // a folder that cannot exist
  auto ini = std::make_unique<IniFile>(path, kDot);
  ini->WriteInteger("S", "k", 1);
  // The failed write raises FileError when UpdateFile is called, but the same failure raises
  // nothing from the destructor.
  EXPECT_THROW(ini->UpdateFile(), FileError);
  EXPECT_NO_THROW(ini.reset());
}

TEST(IniFile, UpdateFileReplacesTheFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("Setup.ini");
  WriteTextFile(path, "[S]\nk=1\n\n");
  IniFile ini(path, kDot);
  ini.WriteInteger("S", "k", 2);
  ini.UpdateFile();
  EXPECT_EQ(ReadTextFile(path), "[S]\nk=2\n\n");
  // No temporary files are left beside it.
  int files = 0;
  // (void)e only silences the unused loop variable, and a count of one means the file was replaced
  // without a temporary left beside it.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
