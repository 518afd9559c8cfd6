#pragma once
// An INI file held in memory as a whole and written back whole.
//
// The file is read when the object is created (an absent file is empty content) and written back
// by UpdateFile and on destruction, also when nothing was changed. Sections and keys keep their
// places; unknown ones are kept; a new key is appended to its section, a new section to the file.
// A leading UTF-8 byte-order mark is read as nothing; a section named again further down is read as
// part of the first one, its keys taking the later values, so no section is ever written twice.
// Layout written: "[Section]" lines, "key=value" lines, one empty line after each section.
// Booleans are "1"/"0"; floats are written with FloatToStr in the given format (the locale's by
// default) and read with "." or "," as the decimal separator, so a file written under another
// locale reads the same.
#include <string>
#include <vector>

#include "platform/number_text.h"

class IniFile {
 public:
  // Reads path; raises FileError when the file exists but cannot be read.
  explicit IniFile(std::string path, const FormatSettings& fs = LocaleFormatSettings());
  // Writes the content back; errors are swallowed here, so callers that must know call
  // UpdateFile first.
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Writes the whole content to the file (through a temporary file, so the old file survives a
  // failed write); raises FileError.
  void UpdateFile();

  bool ValueExists(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

  // A value that does not parse counts as absent and gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int default_value) const;
  void WriteInteger(const std::string& section, const std::string& key, int value);
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;
  void WriteBool(const std::string& section, const std::string& key, bool value);
  double ReadFloat(const std::string& section, const std::string& key, double default_value) const;
  void WriteFloat(const std::string& section, const std::string& key, double value);

  const std::string& Path() const { return path_; }
  // The content as it would be written.
  std::string Text() const;

 private:
  struct Line {
    std::string text;  // the raw line, for lines that are not key=value pairs
    std::string key;   // empty for raw lines
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  const Line* Find(const std::string& section, const std::string& key) const;

  std::string path_;
  FormatSettings fs_;
  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  bool written_since_change_ = false;
};
