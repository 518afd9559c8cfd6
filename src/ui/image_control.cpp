#include "ui/image_control.h"

#include <QImage>
#include <QPainter>

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // hover moves choose the cursor
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (picture_.IsEmpty()) return;
  const QImage image(picture_.Bits(), picture_.Width(), picture_.Height(),
                     qsizetype(picture_.Width()) * 4, QImage::Format_RGBA8888_Premultiplied);
  p.drawImage(QPoint(0, 0), image);
}

void TImageControl::mousePressEvent(QMouseEvent* e) { Events.MousePress(e); }
void TImageControl::mouseMoveEvent(QMouseEvent* e) { Events.MouseMove(e); }
void TImageControl::mouseReleaseEvent(QMouseEvent* e) { Events.MouseRelease(e); }
void TImageControl::wheelEvent(QWheelEvent* e) { Events.Wheel(e); }
void TImageControl::enterEvent(QEnterEvent*) {
  if (Events.OnMouseEnter) Events.OnMouseEnter();
}
void TImageControl::keyReleaseEvent(QKeyEvent* e) { Events.KeyRelease(e); }
void TImageControl::dragEnterEvent(QDragEnterEvent* e) { Events.DragEnter(e); }
void TImageControl::dropEvent(QDropEvent* e) { Events.Drop(e); }
