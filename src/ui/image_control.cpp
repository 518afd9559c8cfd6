/*
 * Paints the bitmap unscaled at the top left corner over a white fill.
 */
#include "ui/image_control.h"

#include <QImage>
#include <QPainter>

TImageControl::TImageControl(QWidget* parent) : TEventWidget<QWidget>(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // hover moves choose the cursor
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (picture_.IsEmpty()) return;
  // Wraps the bitmap's bytes without copying them, with rows packed at four bytes per pixel: a
  // 10-pixel-wide bitmap gives 40-byte rows.
  const QImage image(picture_.Bits(), picture_.Width(), picture_.Height(),
                     qsizetype(picture_.Width()) * 4, QImage::Format_RGBA8888);
  p.drawImage(QPoint(0, 0), image);
}

