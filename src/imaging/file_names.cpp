#include "imaging/file_names.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "platform/file_stream.h"
#include "platform/image_codec.h"
#include "platform/ui_hooks.h"
#include "settings/settings.h"

std::string FileNameNewMsg;

namespace {

namespace fs = std::filesystem;

// A name is taken when anything is at the path, a folder or a dangling link included: writing
// there could not create a file of that name.
bool PathTaken(const std::string& path) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(path, ec).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

std::string ReportLine(const std::string& name) {
  return "File name was renamed to \"" + ExtractFileName(name) + "\".";
}

// The counter of a base ending in "_" and three decimal digits, or -1.
int ContinuedCounter(const std::string& base) {
  const std::size_t n = base.size();
  if (n <= 4 || base[n - 4] != '_') return -1;
  int value = 0;
  for (std::size_t i = n - 3; i < n; ++i) {
    if (base[i] < '0' || base[i] > '9') return -1;
    value = value * 10 + (base[i] - '0');
  }
  return value;
}

// Removes the report's last line when it names name: that name was given up.
void RetractReportLine(std::string& report, const std::string& name) {
  const std::string line = ReportLine(name);
  const std::size_t n = report.size();
  if (n < line.size() || report.compare(n - line.size(), line.size(), line) != 0) return;
  const std::size_t start = n - line.size();
  if (start == 0) {
    report.clear();
  } else if (start >= 2 && report.compare(start - 2, 2, "\r\n") == 0) {
    report.erase(start - 2);
  }
}

[[noreturn]] void FailWrite(const std::string& path, const std::error_code& ec) {
  throw FileError("Cannot write file \"" + path + "\": " + ec.message(), ec.value());
}

// Moves temp onto name only when nothing is there; false when the name is taken. A hard link
// refuses an existing target atomically; on file systems without hard links the name is
// reserved by an exclusive create and then replaced by the finished file.
bool MoveNoReplace(const std::string& temp, const std::string& name) {
  std::error_code ec;
  fs::create_hard_link(temp, name, ec);
  if (!ec) {
    fs::remove(temp, ec);
    return true;
  }
  if (ec == std::errc::file_exists) return false;
  if (ec != std::errc::operation_not_permitted && ec != std::errc::operation_not_supported &&
      ec != std::errc::too_many_links && ec != std::errc::function_not_supported)
    FailWrite(name, ec);
  try {
    FileStream::Create(name, true).Close();
  } catch (const FileError&) {
    if (PathTaken(name)) return false;
    throw;
  }
  fs::rename(temp, name, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(name, ignored);
    FailWrite(name, ec);
  }
  return true;
}

// The error's message with every mention of the temporary file replaced by the name being saved:
// the person chose that name and has never seen the other.
std::string NamedAs(const std::exception& e, const std::string& temp, const std::string& name) {
  std::string text = e.what();
  for (std::size_t at = text.find(temp); at != std::string::npos; at = text.find(temp, at + name.size()))
    text.replace(at, temp.size(), name);
  return text;
}

std::string TempNameFor(const std::string& name, const std::string& ext) {
  std::random_device rd;
  const std::uint64_t tag = (std::uint64_t(rd()) << 32) ^ rd();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(tag));
  return ExtractFileDir(name) + "/." + hex + ".tmp" + ext;
}

}  // namespace

void FileNameNew(const std::string& Base, const std::string& Ext, std::string& Name, std::string& Report) {
  std::string candidate = Base + Ext;
  if (FileOverWrite) {
    Name = candidate;
    return;
  }
  std::string base = Base;
  const int continued = ContinuedCounter(base);
  bool go_on = continued > 0;
  long long counter = go_on ? continued : 0;
  bool changed = false;
  while (PathTaken(candidate)) {
    if (go_on) {
      base.erase(base.size() - 4);
      go_on = false;
    }
    ++counter;
    changed = true;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03lld", counter);
    candidate = base + "_" + digits + Ext;
  }
  if (changed) RenameReportAdd(Report, ReportLine(candidate));
  Name = candidate;
}

void RenameReportAdd(std::string& Report, const std::string& Lines) {
  if (Lines.empty()) return;
  if (!Report.empty()) Report += "\r\n";
  Report += Lines;
}

std::string WrittenFileReport(const std::string& Lines, const std::string& Asked, const std::string& Written) {
  if (!Lines.empty() || ExtractFileExt(Written) == ExtractFileExt(Asked)) return Lines;
  return "File was saved as \"" + ExtractFileName(Written) + "\".";
}

void FileNameNewDlg() {
  if (!FileNameNewMsg.empty()) ShowWarning(FileNameNewMsg);
  FileNameNewMsg.clear();
}

TTemporaryFile::TTemporaryFile(TTemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), ext_(std::move(other.ext_)) {}

TTemporaryFile& TTemporaryFile::operator=(TTemporaryFile&& other) noexcept {
  if (this != &other) {
    TTemporaryFile dropped(std::move(*this));
    path_ = std::exchange(other.path_, {});
    ext_ = std::move(other.ext_);
  }
  return *this;
}

TTemporaryFile::~TTemporaryFile() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

namespace {

// Runs step; its errors leave with every mention of the temporary file replaced by Name.
template <class Step>
auto NamingTheSavedFile(const std::string& temp, const std::string& Name, Step&& step) {
  try {
    return step();
  } catch (const FileError& e) {
    throw FileError(NamedAs(e, temp, Name), e.Code());
  } catch (const ImageCodecError& e) {
    throw ImageCodecError(NamedAs(e, temp, Name));
  }
}

}  // namespace

TTemporaryFile WriteTemporaryFile(const std::string& Name, const std::string& Ext,
                                  const std::function<bool(const std::string& path)>& write) {
  const std::string temp = TempNameFor(Name, Ext);
  return NamingTheSavedFile(temp, Name, [&] {
    FileStream reserved = FileStream::Create(temp, true);  // exclusive: the temporary name is ours alone
    TTemporaryFile file(temp, Ext);
    reserved.Close();
    if (!write(temp)) return TTemporaryFile();
    return file;
  });
}

void MoveToFreeName(TTemporaryFile&& File, std::string& Name, std::string& Report) {
  TTemporaryFile file(std::move(File));  // removed if it cannot be moved
  NamingTheSavedFile(file.Path(), Name, [&] {
    if (FileOverWrite) {
      std::error_code ec;
      fs::rename(file.Path(), Name, ec);
      if (ec) FailWrite(Name, ec);
    } else {
      while (!MoveNoReplace(file.Path(), Name)) {
        // Someone took the name since it was chosen: go on to the next free one.
        RetractReportLine(Report, Name);
        FileNameNew(Name.substr(0, Name.size() - file.Ext().size()), file.Ext(), Name, Report);
      }
    }
  });
  file.Release();
}

bool WriteToFreeName(std::string& Name, const std::string& Ext,
                     const std::function<bool(const std::string& path)>& write, std::string& Report) {
  TTemporaryFile file = WriteTemporaryFile(Name, Ext, write);
  if (!file) return false;
  MoveToFreeName(std::move(file), Name, Report);
  return true;
}
