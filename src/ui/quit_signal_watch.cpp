/*
 * Watches the quit-signal pipe with a notifier that owner deletes; on each wake-up it drains the
 * pipe and then runs the callback inside ReportErrors.
 */
#include "ui/quit_signal_watch.h"

#include <QSocketNotifier>

#include "platform/quit_signals.h"
#include "ui/error_report.h"

void WatchQuitSignals(QObject* owner, std::function<void()> on_signal) {
  const int fd = QuitSignalFd();
  if (fd < 0) return;  // no pipe: the signals were left their default action
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [on_signal = std::move(on_signal)] {
    DrainQuitSignals();
    ReportErrors(on_signal);
  });
}
