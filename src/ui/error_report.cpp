#include "ui/error_report.h"

#include <QApplication>
#include <new>

#include "ui/file_dialogs.h"

std::string ErrorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Not enough memory for this operation.";
  return e.what();
}

std::string FileErrorText(const std::exception& e, const std::string& path) {
  const std::string text = ErrorText(e);
  if (text.find(path) != std::string::npos) return text;
  return "\"" + path + "\": " + text;
}

void ReportErrors(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowMessageBox(QApplication::activeWindow(), TMessageKind::Error, ErrorText(e));
  }
}
