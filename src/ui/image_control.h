#pragma once
// An image control: shows its bitmap at its top left corner, pixel for pixel, and passes mouse,
// wheel, key and drop events to its handlers. The source pane draws into it.
#include <QWidget>

#include "platform/bitmap.h"
#include "ui/control_events.h"

class TImageControl : public TEventWidget<QWidget> {
 public:
  explicit TImageControl(QWidget* parent = nullptr);

  // The picture (straight R, G, B, A). Change it, then call Repaint.
  Bitmap& Picture() { return picture_; }
  const Bitmap& Picture() const { return picture_; }
  void Repaint() { update(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Bitmap picture_;
};
