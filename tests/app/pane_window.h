#pragma once
// The source pane in the window tests: a placement typed into the four placement boxes, the zoom
// that shows the most, the whole pixel a mouse is at, placements compared exactly, and what the
// pane shows: its picture and which of the two colours of a two-colour source shows where.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/main_frm.h"
#include "bake/sources.h"
#include "platform/bitmap.h"
#include "ui/image_control.h"
#include "window_input.h"

// Types the placement into X Offset, Y Offset, X Size and Y Size, with Return after the last.
inline void TypePlacement(TMainFrm& w, const TSourcePlacement& P) {
  TypeInto(w.SbXOffset, Local(std::to_string(P.XOffset)), false);
  TypeInto(w.SbYOffset, Local(std::to_string(P.YOffset)), false);
  TypeInto(w.SbXSize, Local(std::to_string(P.XSize)), false);
  TypeInto(w.SbYSize, Local(std::to_string(P.YSize)), true);
}

// Ctrl+= on the pane until it shows the most: the zoom is then EditScaleMin.
inline void ZoomPaneOutFully(TMainFrm& w) {
  w.Image1->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(w.Image1, Qt::Key_Equal, Qt::ControlModifier);
}

// The whole pixel a mouse would be at.
inline QPointF MouseAt(QPointF p) { return QPointF(p.toPoint()); }

inline bool SamePlacement(const TSourcePlacement& a, const TSourcePlacement& b) {
  return a.XOffset == b.XOffset && a.YOffset == b.YOffset && a.XSize == b.XSize && a.YSize == b.YSize;
}

// Which of the two source colours a pixel shows, blended over whatever lies below: 'G' green,
// 'M' magenta, '-' neither (white, greys, silver, the axes' and the grid's red and blue).
inline char Tint(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  if (g - std::max(r, b) > 60) return 'G';
  if (std::min(r, b) - g > 60) return 'M';
  return '-';
}

// The tint that most pixels within two of p show, when no pixel there shows the other one.
inline char TintAround(const QImage& image, QPoint p) {
  int green = 0, magenta = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const char t = Tint(image.pixel(p.x() + dx, p.y() + dy));
      green += t == 'G';
      magenta += t == 'M';
    }
  if (green > 12 && magenta == 0) return 'G';
  if (magenta > 12 && green == 0) return 'M';
  return '-';
}

inline QImage PanePicture(TMainFrm& w) {
  const Bitmap& b = w.Image1->Picture();
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  const BitmapData d = b.Map();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* px = d.PixelAt(x, y);
      image.setPixel(x, y, qRgb(px[0], px[1], px[2]));  // opaque: premultiplied is straight
    }
  return image;
}
