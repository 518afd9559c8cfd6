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
  // An error that comes while the box for another one is shown (an event that keeps failing for
  // want of memory) does not open a box in the box, and so on without end.
  static bool showing = false;
  if (!showing) {
    showing = true;
    try {
      ShowMessageBox(QApplication::activeWindow(), TMessageKind::Error, ErrorText(e));
      showing = false;
      return;
    } catch (...) {
    }
    showing = false;
  }
  std::array<char, 512> text;
  ErrorTextInto(e, text);
  std::fprintf(stderr, "%s\n", text.data());
}
