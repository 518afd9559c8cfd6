#include "app/texture_save_report.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "imaging/file_names.h"
#include "platform/error_text.h"
#include "platform/path_text.h"

namespace {

// Why the file failed, without its name: what its error's text says after the name ("Cannot write
// file "/d/t.png": File too large" gives "File too large"), or the whole text when it does not name
// the file (no memory), with a capital letter and without a closing full stop.
std::string ReasonOf(const TTxSaveFailure& failure) {
  std::string text = ErrorText(failure.Error);
  if (const std::size_t at = text.find(failure.FileName); at != std::string::npos) {
    const std::size_t start = text.find_first_not_of("\": ", at + failure.FileName.size());
    if (start != std::string::npos) text.erase(0, start);
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string FilesCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

void AddParagraph(std::string& text, const std::string& paragraph) {
  if (!text.empty()) text += "\r\n\r\n";
  text += paragraph;
}

}  // namespace

TTextureSaveReport TextureSaveReport(const std::vector<TTxSaveFailure>& failures, std::size_t fileCount) {
  TTextureSaveReport report;
  report.Text = "The texture could not be saved: ";
  if (failures.size() == 1) {
    report.Text += FileErrorText(failures[0].Error, failures[0].FileName);
  } else {
    std::vector<std::pair<std::string, std::vector<std::string>>> reasons;  // with their files' names
    for (const TTxSaveFailure& failure : failures) {
      const std::string reason = ReasonOf(failure);
      auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.first == reason; });
      if (it == reasons.end()) it = reasons.insert(reasons.end(), {reason, {}});
      it->second.push_back(ExtractFileName(failure.FileName));
    }
    const std::string folder = ExtractFileDir(failures[0].FileName);
    report.Text += std::to_string(failures.size()) + " of its " + std::to_string(fileCount) +
                   " files could not be written to \"" + folder + "\".";
    for (const auto& [reason, names] : reasons) {
      report.Text += "\r\n" + FilesCount(names.size()) + ": " + reason + ".";
      std::string list = reason + ":";
      for (const std::string& name : names) list += "\r\n" + name;
      AddParagraph(report.Details, list);
    }
  }
  if (!FileNameNewMsg.empty()) AddParagraph(report.Details, FileNameNewMsg);
  FileNameNewMsg.clear();
  return report;
}
