#pragma once
// Answering modal dialogs from inside their own event loop, and clean program state for the
// dialog tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "bake/core_support.h"

// Polls the event loop until a modal dialog is shown, then runs act on it once. A dialog that act
// leaves open is closed after 10 s with a test failure, so a broken test fails instead of hanging.
// Keep the returned timer alive until the dialog has been answered.
inline std::unique_ptr<QTimer> WhenModal(std::function<void(QDialog&)> act) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(2);
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, t, [t, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    t->stop();
    QTimer::singleShot(10000, dialog, [dialog] {
      if (!dialog->isVisible()) return;
      ADD_FAILURE() << "the modal dialog was left open";
      dialog->done(QDialog::Rejected);
    });
    act(*dialog);
  });
  timer->start();
  return timer;
}

// A picture of the widget for looking at the layout (written only when VELUNE_SCREENSHOT_DIR is
// set).
inline void SaveScreenshot(QWidget& w, const char* name) {
  const QByteArray dir = qgetenv("VELUNE_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Default settings, no textures, no depth map, before and after each test.
class DialogTest : public BakeCoreTest {};
