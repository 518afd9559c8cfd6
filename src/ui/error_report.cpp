#include "ui/error_report.h"

#include <QApplication>

#include "ui/file_dialogs.h"

void ReportErrors(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowMessageBox(QApplication::activeWindow(), TMessageKind::Error, ErrorText(e));
  }
}
