#pragma once
// An image control: shows its bitmap at its top left corner, pixel for pixel, and passes mouse,
// wheel, key and drop events to its handlers. The source pane draws into it.
#include <QWidget>

#include "platform/bitmap.h"
#include "ui/control_events.h"

class TImageControl : public QWidget {
 public:
  explicit TImageControl(QWidget* parent = nullptr);

  // The picture (premultiplied R, G, B, A). Change it, then call Repaint.
  Bitmap& Picture() { return picture_; }
  const Bitmap& Picture() const { return picture_; }
  void Repaint() { update(); }

  TControlEvents Events;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  Bitmap picture_;
};
