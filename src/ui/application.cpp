/*
 * Passes each event to the base class; an exception from delivery is reported and the event counts
 * as unhandled.
 */
#include "ui/application.h"

#include <exception>

#include "ui/error_report.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
}
