#pragma once
// What the window benchmarks share: the editor's surroundings as the program sets them up, and
// waiting with the event loop running.
#include <QDir>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <cstdlib>

#include "app/source_pane.h"
#include "ui/os_helpers.h"

// The editor as the program starts it, with settings of the bench's own, never the user's.
struct Editor {
  QString config = QDir::tempPath() + "/velune-bench-config";
  Editor() {
    setenv("XDG_CONFIG_HOME", config.toUtf8().constData(), 1);
    VeBmpCreate();
    InstallKeyStateTracker();
  }
  ~Editor() {
    VeBmpFree();
    QDir(config).removeRecursively();
  }
};

// Lets the event loop run (and wait, so the idle pass runs) for ms milliseconds.
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
