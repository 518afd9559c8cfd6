#pragma once
// A layer / view-direction button: a small icon (or a text) with a highlight rectangle that shows
// while the button is the selected one (fill $446495ED, a 2-pixel cornflower-blue outline with
// round joins). Takes no keyboard focus.
#include <QAbstractButton>
#include <QImage>
#include <QString>

class TSideButton : public QAbstractButton {
 public:
  // An icon button (the 15 x 10 side icons at 4, 6) or, with an empty icon, a text button (font
  // size 10).
  TSideButton(QWidget* parent, int tag, const QImage& icon, const QString& text = QString());

  int Tag;
  void SetHighlighted(bool on);
  bool Highlighted() const { return highlighted_; }
  // 22 x 22 for an icon button; a text button fits its text.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage icon_;
  bool highlighted_ = false;
};

// The 15 x 10 icon of view direction i (0..5): the two axis letters of its view plane.
QImage SideIcon(int i);
