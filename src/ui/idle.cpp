/*
 * Keeps one idle handler in a function-local state and runs it on the aboutToBlock signal of the
 * application thread's event dispatcher. That connection is made once, for the first non-null
 * handler, and is then kept. RunIdle returns at once when it is re-entered or has no handler.
 */
#include "ui/idle.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

#include "ui/error_report.h"

namespace {

struct IdleState {
  std::function<void()> handler;
  QMetaObject::Connection connection;
  bool running = false;
};

IdleState& State() {
  static IdleState state;
  return state;
}

void RunIdle() {
  IdleState& s = State();
  if (s.running || !s.handler) return;
  s.running = true;
  // Cleared however the handler ends.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{s.running};
  const std::function<void()> handler = s.handler;  // the handler may replace itself
  ReportErrors(handler);
}

}  // namespace

void SetApplicationIdleHandler(std::function<void()> handler) {
  IdleState& s = State();
  s.handler = std::move(handler);
  // Removing the handler leaves the connection in place, and RunIdle then returns early; a later
  // install reuses that connection.
  if (!s.handler || s.connection) return;
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  if (dispatcher)
    s.connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, RunIdle);
}
