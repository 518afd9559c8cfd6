#pragma once
// What a person does to the main window in the tests: typing into a number box (numbers as under
// the user's locale), choosing a menu item, dragging in the source pane, dropping files, and the
// two-colour pictures they open as sources.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "app/source_pane.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "platform/number_text.h"
#include "support/temp_dir.h"
#include "ui/image_control.h"
#include "ui/spin_box.h"

// A number as a person types it under the user's locale: "." becomes its decimal separator.
inline QString Local(std::string text) {
  for (char& c : text)
    if (c == '.') c = LocaleFormatSettings().DecimalSeparator;
  return QString::fromStdString(text);
}

inline void TypeInto(TSpinBox* box, const QString& text, bool pressReturn) {
  box->Edit()->setFocus();
  box->Edit()->selectAll();
  QTest::keyClicks(box->Edit(), text);
  if (pressReturn) QTest::keyClick(box->Edit(), Qt::Key_Return);
}

// Clicks the item of the menu titled title in the menu bar, as a person does.
inline void ClickMenuItem(QMenuBar* bar, const QString& title, QAction* item) {
  QAction* menuAction = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == title) menuAction = a;
  ASSERT_NE(menuAction, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
  QMenu* menu = menuAction->menu();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// A 64 x 64 image, its left half one colour and its right half another (with across = false its
// top half and its bottom half).
inline std::string SaveSplitImage(const TempDir& dir, const std::string& name, TAlphaColor left,
                                  TAlphaColor right, bool across = true) {
  Bitmap img(64, 64);
  const BitmapData d = img.Map(MapAccess::Write);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) d.SetPixel(x, y, (across ? x : y) < 32 ? left : right);
  const std::string path = dir.File(name);
  SaveImageFile(path, img);
  return path;
}

// A drop of files on the middle of w (on the widget there), as a file manager sends it.
inline void Drop(QWidget* w, const std::vector<std::string>& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  data.setUrls(urls);
  const QPoint p = w->rect().center();
  QWidget* target = w->childAt(p) ? w->childAt(p) : w;
  const QPoint at = target->mapFrom(w, p);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QEventLoop loop;  // the drop's handlers and the idle pass
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

// Press on a pane pixel, move in steps to another, release: a person's drag.
inline void DragInPane(TImageControl* pane, QPointF from, QPointF to) {
  auto send = [pane](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
    QMouseEvent e(type, p, pane->mapToGlobal(p), b, bs, Qt::NoModifier);
    QApplication::sendEvent(pane, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The pane pixel of a view-plane point.
inline QPointF PanePixel(double u, double v) {
  TPointF f;
  D2ToF2({u, v}, f);
  return {f.X - 0.5, f.Y - 0.5};
}
