#include "ui/error_report.h"

#include <QApplication>
#include <array>
#include <cstdio>

#include "ui/file_dialogs.h"

void ReportErrors(const std::function<void()>& f) noexcept {
  try {
    f();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ReportError(const std::exception_ptr& e) noexcept {
  try {
    ShowMessageBox(QApplication::activeWindow(), TMessageKind::Error, ErrorText(e));
  } catch (...) {
    std::array<char, 512> text;
    ErrorTextInto(e, text);
    std::fprintf(stderr, "%s\n", text.data());
  }
}
