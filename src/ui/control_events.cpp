/*
 * Translates the toolkit's mouse, wheel, key and drop events into calls to the handlers held in
 * TControlEvents. Each handler runs through ReportErrors, so its exception ends in a message box
 * instead of the event loop. Positions become floats, buttons and modifiers become the program's
 * own types, and wheel deltas are gathered into whole notches through a remainder kept between
 * events.
 */
#include "ui/control_events.h"

#include <QMimeData>
#include <QUrl>

#include <cstdlib>

#include "ui/error_report.h"
#include "ui/key_codes.h"

// Only Shift, Control and Alt are kept; any other modifier bit is dropped.
TShiftState ShiftStateOf(int qt_modifiers) {
  const auto m = Qt::KeyboardModifiers(qt_modifiers);
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

namespace {

// Any button other than these three, such as a side button, maps to Other.
TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return TMouseButton::Left;
    case Qt::RightButton: return TMouseButton::Right;
    case Qt::MiddleButton: return TMouseButton::Middle;
    default: return TMouseButton::Other;
  }
}

// Keeps only URLs that name local files, in the order the drop lists them; a null payload or one
// without URLs gives an empty list.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

void TControlEvents::MousePress(QMouseEvent* e) const {
  if (OnMouseDown)
    ReportErrors([&] {
      OnMouseDown(ButtonOf(e->button()), ShiftStateOf(e->modifiers()), float(e->position().x()),
                  float(e->position().y()));
    });
}

void TControlEvents::MouseMove(QMouseEvent* e) const {
  if (OnMouseMove)
    ReportErrors([&] {
      OnMouseMove(ShiftStateOf(e->modifiers()), float(e->position().x()), float(e->position().y()));
    });
}

void TControlEvents::MouseRelease(QMouseEvent* e) const {
  if (OnMouseUp)
    ReportErrors([&] {
      OnMouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers()), float(e->position().x()),
                float(e->position().y()));
    });
}

void TControlEvents::Wheel(QWheelEvent* e) {
  e->accept();
  // One wheel event per notch (120 eighths of a degree): a mouse wheel sends whole notches, a
  // touchpad many small parts of one, which count together. Sideways scrolling is no wheel turn.
  wheel_remainder_ += e->angleDelta().y();
  // Example: touchpad parts of 50, 50 and 50 leave 150, so one call with 120 follows and 30 is
  // kept; a later -120 then leaves -90 and makes no call.
  while (std::abs(wheel_remainder_) >= 120) {
    const int notch = wheel_remainder_ > 0 ? 120 : -120;
    wheel_remainder_ -= notch;
    if (OnMouseWheel) ReportErrors([&] { OnMouseWheel(ShiftStateOf(e->modifiers()), notch); });
  }
}

void TControlEvents::KeyRelease(QKeyEvent* e) const {
  // Auto-repeated releases are skipped, so a key held down gives one OnKeyUp, when it is really
  // released.
  if (e->isAutoRepeat() || !OnKeyUp) return;
  ReportErrors([&] { OnKeyUp(MacVirtualKeyCode(e->key(), e->modifiers()), ShiftStateOf(e->modifiers())); });
}

void TControlEvents::MouseEnter() const {
  if (OnMouseEnter) ReportErrors(OnMouseEnter);
}

void TControlEvents::DragEnter(QDragEnterEvent* e) const {
  // Without acceptance here the toolkit delivers no drop, so drags without local files, or with no
  // handler set, are refused at the start.
  if (OnDragDrop && !LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
}

void TControlEvents::Drop(QDropEvent* e) const {
  if (!OnDragDrop) return;
  e->acceptProposedAction();
  ReportErrors([&] { OnDragDrop(LocalFiles(e->mimeData())); });
}
