#include "platform/ini_file.h"

#include <cstddef>
#include <string_view>

#include "platform/file_stream.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Section and key names match whatever their letter case, as in the usual INI objects.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The first section / key line of that name (const or not, hence the templates).
template <class Sections>
auto FindSection(Sections& sections, std::string_view name) -> decltype(&sections[0]) {
  for (auto& s : sections)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

template <class Lines>
auto FindKey(Lines& lines, std::string_view key) -> decltype(&lines[0]) {
  for (auto& l : lines)
    if (!l.key.empty() && SameName(l.key, key)) return &l;
  return nullptr;
}

}  // namespace

IniFile::IniFile(std::string path, const FormatSettings& fs) : path_(std::move(path)), fs_(fs) {
  if (!FileExists(path_)) return;
  const std::string content = ReadWholeFile(path_);
  // Many editors save UTF-8 with a byte-order mark; it is no part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::size_t pos = std::string_view(content).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  Section* current = nullptr;  // into sections_, renewed after every section added
  // Whether current was named again further down: its keys then take the later values.
  bool repeated = false;
  while (pos < content.size()) {
    std::size_t eol = content.find('\n', pos);
    if (eol == std::string::npos) eol = content.size();
    std::string_view raw(content.data() + pos, eol - pos);
    pos = eol + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    // Empty lines are dropped: the writer puts its own after each section.
    if (line.empty()) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A section named twice is read as one, so it is never written twice; the later block is
      // the one written last, so its values win.
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      current = FindSection(sections_, name);
      repeated = current != nullptr;
      if (!current) current = &sections_.emplace_back(Section{std::string(name), {}});
      continue;
    }
    if (!current) {
      preamble_.emplace_back(line);
      continue;
    }
    Line entry;
    const std::size_t eq = line.find('=');
    const std::string_view key =
        eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
    if (key.empty()) {
      entry.text = std::string(line);  // comments and other lines are kept as they are
    } else {
      entry.key = std::string(key);
      entry.value = std::string(Trim(line.substr(eq + 1)));
      if (Line* earlier = repeated ? FindKey(current->lines, key) : nullptr) {
        earlier->value = std::move(entry.value);
        continue;
      }
    }
    current->lines.push_back(std::move(entry));
  }
}

IniFile::~IniFile() {
  // An UpdateFile with no change after it has already written this very content.
  if (written_since_change_) return;
  try {
    UpdateFile();
  } catch (...) {
    // Destructors must not throw; callers that need to know call UpdateFile first.
  }
}

std::string IniFile::Text() const {
  std::string out;
  for (const std::string& line : preamble_) {
    out += line;
    out += '\n';
  }
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    for (const Line& l : s.lines) {
      if (l.key.empty()) {
        out += l.text;
      } else {
        out += l.key;
        out += '=';
        out += l.value;
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

void IniFile::UpdateFile() {
  const std::string text = Text();
  AtomicFileWriter writer(path_);
  writer.Stream().Write(text.data(), std::int64_t(text.size()));
  writer.Commit(true);
  written_since_change_ = true;
}

const IniFile::Line* IniFile::Find(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(sections_, section);
  return s ? FindKey(s->lines, key) : nullptr;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  const Line* l = Find(section, key);
  return l ? l->value : default_value;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  Section* s = FindSection(sections_, section);
  if (!s) {
    sections_.push_back(Section{section, {}});
    s = &sections_.back();
  }
  if (Line* l = FindKey(s->lines, key)) {
    l->value = value;  // the key keeps its place and its spelling
  } else {
    s->lines.push_back(Line{{}, key, value});
  }
  written_since_change_ = false;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key,
                         int default_value) const {
  const Line* l = Find(section, key);
  return l ? StrToIntDef(l->value, default_value) : default_value;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool default_value) const {
  const Line* l = Find(section, key);
  int v = 0;
  if (!l || !TryStrToInt(l->value, v)) return default_value;
  return v != 0;
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

double IniFile::ReadFloat(const std::string& section, const std::string& key,
                          double default_value) const {
  const Line* l = Find(section, key);
  double v = default_value;
  if (l) TryEitherSeparatorToFloat(l->value, v);
  return v;
}

void IniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value, fs_));
}
