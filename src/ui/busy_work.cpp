#include "ui/busy_work.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

int waiting = 0;  // RunBusy calls waiting for their work, nested ones included

}  // namespace

void RunBusy(const std::function<void()>& work, const std::function<void()>& tick, int tick_ms) {
  QEventLoop loop;
  QTimer ticker;
  if (tick) {
    ticker.setInterval(tick_ms);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&tick] { tick(); });
    ticker.start();
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++waiting;
  struct Waited {
    ~Waited() {
      --waiting;
      QApplication::restoreOverrideCursor();
    }
  } waited;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // Posted, so it also ends a loop that has not started yet.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The work has returned, unless the program is ending and left every event loop early: then it
  // is waited for here, as nothing it uses may go before it.
  worker.join();
  if (error) std::rethrow_exception(error);
}

bool BusyWorkRunning() { return waiting > 0; }

double TSharedProgress::Fraction() const {
  const double max = max_.load();
  return max > 0 ? std::clamp(value_.load() / max, 0.0, 1.0) : 0.0;
}
