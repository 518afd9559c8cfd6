/*
 * Helpers for the fixed-layout dialogs. Each Place function creates a control owned by its parent
 * and sets its pixel geometry. The font helpers work in pixel sizes, and MakeFixedDialog sets the
 * window flags and a fixed size.
 */
#include "app/dialog_controls.h"

#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "ui/spin_box.h"

void SetFontPixelSize(QWidget* w, int size) {
  QFont f = w->font();
  f.setPixelSize(size);
  w->setFont(f);
}

void FitFontToLabels(QWidget* dialog, std::initializer_list<std::pair<QLabel*, int>> labels) {
  constexpr int kSmallestFont = 9;
  QFont font = dialog->font();
  // Starts at the current font's size in pixels; QFontInfo resolves a font given in points. If
  // that size is already below 9, the loop never runs and the font is set back unchanged.
  for (int size = QFontInfo(font).pixelSize(); size >= kSmallestFont; --size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    bool fits = true;
    for (const auto& [label, width] : labels) fits = fits && metrics.horizontalAdvance(label->text()) <= width;
    // At 9 the loop stops even if a label still overflows, so the dialog's font never goes below 9
    // pixels.
    if (fits || size == kSmallestFont) break;
  }
  dialog->setFont(font);
}

QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, int width, int height) {
  auto* label = new QLabel(text, parent);
  if (width > 0) {
    // A height of 0 or less takes the label's preferred height.
    label->setGeometry(x, y, width, height > 0 ? height : label->sizeHint().height());
  } else {
    label->move(x, y);
    label->adjustSize();
  }
  return label;
}

QPushButton* PlaceButton(QWidget* parent, const QString& text, int x, int y, int width, int height) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(x, y, width, height);
  return button;
}

TSpinBox* PlaceSpinBox(QWidget* parent, int x, int y) {
  auto* box = new TSpinBox(parent);
  box->setGeometry(x, y, 100, 22);
  return box;
}

void MakeFixedDialog(QDialog* dialog, int clientWidth, int clientHeight, bool withClose) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (withClose) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  dialog->setWindowFlags(flags);
  dialog->setFixedSize(clientWidth, clientHeight);
}
