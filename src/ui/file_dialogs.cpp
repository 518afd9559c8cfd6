/*
 * Runs open and save dialogs and message boxes through the toolkit, unless a responder is
 * installed, in which case the request goes to the responder and nothing is shown. Filters in the
 * pipe-separated pairs notation are split into caption and pattern entries. These entries build
 * the toolkit's name filter strings and also give the save dialog its default extension. The open
 * and save classes copy their fields into one request, run it, and take back the chosen name and
 * the filter index, counted from 1.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "platform/quit_request.h"

namespace {

// Function-local statics, so the responders exist before their first use, whatever the order of
// static initialisation.
std::function<TFileDialogAnswer(const TFileDialogRequest&)>& FileResponder() {
  static std::function<TFileDialogAnswer(const TFileDialogRequest&)> responder;
  return responder;
}

std::function<void(TMessageKind, const std::string&)>& MessageResponder() {
  static std::function<void(TMessageKind, const std::string&)> responder;
  return responder;
}

// One filter of "Caption|*.png;*.x|Caption|...": its caption and its patterns, as written.
struct FilterEntry {
  QString caption, patterns;
};

std::vector<FilterEntry> FilterEntries(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  std::vector<FilterEntry> entries;
  // A trailing caption without patterns is dropped: "A|*.a|B" gives one entry.
  for (int i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

QStringList NameFilterList(const std::string& filter) {
  QStringList filters;
  for (const FilterEntry& entry : FilterEntries(filter))
    filters << entry.caption + " (" + QString(entry.patterns).replace(';', ' ') + ")";
  return filters;
}

TFileDialogAnswer RunFileDialog(QWidget* parent, const TFileDialogRequest& request) {
  if (FileResponder()) return FileResponder()(request);
  const QStringList filters = NameFilterList(request.Filter);
  QFileDialog dialog(parent, QString::fromStdString(request.Title));
  dialog.setNameFilters(filters);
  // An index outside 1 to the number of filters leaves the dialog's own first choice.
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  if (request.Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The toolkit asks before overwriting by default, so the option is set to the inverse of
    // OverwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.FileName.empty()) dialog.selectFile(QString::fromStdString(request.FileName));
  TFileDialogAnswer answer;
  // Cancelling, or accepting without a file, gives the default answer, whose Accepted is false.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
  answer.Accepted = true;
  answer.FileName = dialog.selectedFiles().first().toStdString();
  // indexOf gives -1 for a filter not in the list; that becomes 0 here and is raised to 1 below.
  answer.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (answer.FilterIndex < 1) answer.FilterIndex = 1;
  return answer;
}

}  // namespace

std::string QtNameFilters(const std::string& filter) {
  return NameFilterList(filter).join(";;").toStdString();
}

namespace {

// Runs the dialog for the request and takes over the chosen name and filter.
bool ExecuteRequest(QWidget* parent, const TFileDialogRequest& request, std::string& FileName,
                    int& FilterIndex) {
  const TFileDialogAnswer answer = RunFileDialog(parent, request);
  if (!answer.Accepted) return false;
  FileName = answer.FileName;
  FilterIndex = answer.FilterIndex;
  return true;
}

}  // namespace

bool TOpenDialog::Execute(QWidget* parent) {
  // An open request never asks about overwriting; FileName and FilterIndex change only when the
  // dialog is accepted.
  return ExecuteRequest(parent, {false, Title, Filter, FilterIndex, FileName, false}, FileName, FilterIndex);
}

bool TSaveDialog::Execute(QWidget* parent) {
  if (!ExecuteRequest(parent, {true, Title, Filter, FilterIndex, FileName, OverwritePrompt}, FileName,
                      FilterIndex))
    return false;
  // A lone dot asks for no particular extension either.
  if (ExtractFileExt(FileName).size() <= 1) FileName = ChangeFileExt(FileName, FilterExt());
  return true;
}

std::string TSaveDialog::FilterExt() const {
  const std::vector<FilterEntry> entries = FilterEntries(Filter);
  // Example: with "PNG File|*.png|TGA File|*.tga", FilterIndex 2 takes "*.tga" and gives ".tga";
  // FilterIndex 3 gives an empty string.
  if (FilterIndex < 1 || std::size_t(FilterIndex) > entries.size()) return {};
  const QString pattern = entries[std::size_t(FilterIndex) - 1].patterns.section(';', 0, 0).trimmed();
  // "*." is too short and "*.*" has a second star, so these, like "*", give no extension.
  if (!pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3 || pattern.indexOf('*', 1) >= 0)
    return {};
  return pattern.mid(1).toStdString();
}

void ShowMessageBox(QWidget* parent, TMessageKind kind, const std::string& text, const std::string& details) {
  // A program asked to end (SIGTERM, SIGINT) is not held up by a box, also not by one that comes
  // before the main window is there to end it (a start-up warning).
  if (QuitRequested()) return;
  if (MessageResponder()) {
    // The responder sees the details after a blank line, joined with CR LF pairs.
    MessageResponder()(kind, details.empty() ? text : text + "\r\n\r\n" + details);
    return;
  }
  const QMessageBox::Icon icon = kind == TMessageKind::Error     ? QMessageBox::Critical
                                 : kind == TMessageKind::Warning ? QMessageBox::Warning
                                                                 : QMessageBox::Information;
  QMessageBox box(icon, QStringLiteral("VELUNE4"), QString::fromStdString(text), QMessageBox::Ok,
                  parent);
  if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
  // Polling every 10 ms lets a quit request that arrives while the box is open close it, so the
  // box does not hold up an ending program.
  QTimer quitWatch;
  QObject::connect(&quitWatch, &QTimer::timeout, &box, [&box] {
    if (QuitRequested()) box.done(QMessageBox::Ok);
  });
  quitWatch.start(10);
  box.exec();
}

void SetFileDialogResponder(std::function<TFileDialogAnswer(const TFileDialogRequest&)> responder) {
  // An empty function brings back the real dialogs, because every caller tests the responder
  // before using it.
  FileResponder() = std::move(responder);
}

void SetMessageBoxResponder(std::function<void(TMessageKind, const std::string&)> responder) {
  MessageResponder() = std::move(responder);
}
