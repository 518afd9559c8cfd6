#include "ui/cursors.h"

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace {

constexpr int kCursorCount = 18;
// The dynamic property in which a control keeps its cursor number.
constexpr char kCursorTagProperty[] = "veluneCursorTag";

bool IsCursorNumber(int n) { return n >= 1 && n <= kCursorCount; }

}  // namespace

QPoint CursorHotSpot(int n) {
  // The two arrows point with their top left corner; every other cursor acts at its centre.
  if (IsCursorNumber(n) && n > 2) return {8, 8};
  return {0, 0};
}

QCursor CursorOf(int n) {
  if (!IsCursorNumber(n)) return QCursor(Qt::ArrowCursor);
  const QPixmap image(QString::asprintf(":/cursors/cursor_%02d.png", n));
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  const QPoint hot = CursorHotSpot(n);
  return QCursor(image, hot.x(), hot.y());
}

void FMXCursorFormCreate(QWidget*, const std::vector<QWidget*>& controls) {
  for (QWidget* control : controls)
    if (control) control->setProperty(kCursorTagProperty, 1);
}

void FMXCursorSet(QWidget* control, int n) {
  if (!control) return;
  if (IsCursorNumber(n)) control->setCursor(CursorOf(n));
  control->setProperty(kCursorTagProperty, n);
}

void FMXCursorEnter(QWidget* control) { FMXCursorSet(control, FMXCursorTag(control)); }

int FMXCursorTag(const QWidget* control) {
  if (!control) return 0;
  const QVariant tag = control->property(kCursorTagProperty);
  return tag.isValid() ? tag.toInt() : 0;
}
