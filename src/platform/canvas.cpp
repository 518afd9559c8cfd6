#include "platform/canvas.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "platform/premultiply.h"

namespace {

// A straight colour with its alpha scaled by opacity.
QColor ToQColor(TAlphaColor c, double opacity) {
  QColor q(ColorR(c), ColorG(c), ColorB(c));
  q.setAlphaF(float(ColorA(c) / 255.0 * opacity));
  return q;
}

QRectF ToQRect(RectF r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

}  // namespace

struct Canvas::Impl {
  explicit Impl(Bitmap& t) : target(t) {}
  Bitmap& target;
  QImage image;  // wraps the target's memory while a scene is open
  QPainter painter;
  double thickness = 1;
  TAlphaColor stroke = kColorBlack;
  TAlphaColor fill = kColorWhite;
  // The last bitmap drawn in the scene, as the painter takes it: the bitmap itself, or its
  // premultiplied copy. A bitmap drawn again, as a tile, is not looked at twice.
  const std::uint8_t* drawnBits = nullptr;
  int drawnWidth = 0, drawnHeight = 0;
  Bitmap premultiplied;

  const Bitmap& AsPremultiplied(const Bitmap& src) {
    if (src.Bits() != drawnBits || src.Width() != drawnWidth || src.Height() != drawnHeight) {
      premultiplied = SameWhenPremultiplied(src) ? Bitmap() : PremultipliedCopy(src);
      drawnBits = src.Bits();
      drawnWidth = src.Width();
      drawnHeight = src.Height();
    }
    return premultiplied.IsEmpty() ? src : premultiplied;
  }
};

Canvas::Canvas(Bitmap& target) : impl_(std::make_unique<Impl>(target)) {}

Canvas::~Canvas() { EndScene(); }

bool Canvas::BeginScene() {
  if (impl_->painter.isActive()) return true;
  Bitmap& t = impl_->target;
  if (t.IsEmpty()) return false;
  // Painting goes straight into the bitmap's memory: the image does not own nor copy it. The
  // painter works in premultiplied colour, so the bitmap holds that while the scene is open (its
  // opaque and transparent black pixels, all there are in most targets, stay as they are).
  Premultiply(t);
  impl_->image = QImage(t.Bits(), t.Width(), t.Height(), qsizetype(t.Width()) * 4,
                        QImage::Format_RGBA8888_Premultiplied);
  if (!impl_->painter.begin(&impl_->image)) {
    impl_->image = QImage();
    Unpremultiply(t);
    return false;
  }
  impl_->painter.setRenderHint(QPainter::Antialiasing, true);
  return true;
}

void Canvas::EndScene() {
  if (!impl_->painter.isActive()) return;
  impl_->painter.end();
  impl_->image = QImage();
  impl_->drawnBits = nullptr;
  impl_->premultiplied = Bitmap();
  Unpremultiply(impl_->target);
}

void Canvas::SetStrokeThickness(double thickness) { impl_->thickness = thickness; }

void Canvas::SetStrokeColor(TAlphaColor color) { impl_->stroke = color; }

void Canvas::SetFillColor(TAlphaColor color) { impl_->fill = color; }

void Canvas::DrawLine(PointF from, PointF to, double opacity) {
  QPainter& p = impl_->painter;
  if (!p.isActive()) return;
  p.setPen(QPen(ToQColor(impl_->stroke, opacity), impl_->thickness, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(from.X, from.Y), QPointF(to.X, to.Y));
}

void Canvas::DrawBitmap(const Bitmap& src, RectF src_rect, RectF dst_rect, double opacity,
                        bool high_speed) {
  QPainter& p = impl_->painter;
  if (!p.isActive() || src.IsEmpty()) return;
  const Bitmap& drawn = impl_->AsPremultiplied(src);
  const QImage source(drawn.Bits(), drawn.Width(), drawn.Height(), qsizetype(drawn.Width()) * 4,
                      QImage::Format_RGBA8888_Premultiplied);
  p.save();
  p.setOpacity(opacity);
  p.setRenderHint(QPainter::SmoothPixmapTransform, !high_speed);
  // Qt would draw a reversed rectangle unscaled beside it: it is drawn into its normalised
  // rectangle, mirrored across that rectangle's middle.
  const bool mirrorX = dst_rect.Width() < 0, mirrorY = dst_rect.Height() < 0;
  if (mirrorX || mirrorY) {
    p.translate(mirrorX ? dst_rect.Left + dst_rect.Right : 0, mirrorY ? dst_rect.Top + dst_rect.Bottom : 0);
    p.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
  }
  p.drawImage(ToQRect(dst_rect).normalized(), source, ToQRect(src_rect));
  p.restore();
}

void Canvas::FillRect(RectF rect, TAlphaColor color, double opacity) {
  QPainter& p = impl_->painter;
  if (!p.isActive()) return;
  p.fillRect(ToQRect(rect), ToQColor(color, opacity));
}

void Canvas::FillRect(RectF rect, double opacity) { FillRect(rect, impl_->fill, opacity); }

void Canvas::DrawRect(RectF rect, double opacity) {
  QPainter& p = impl_->painter;
  if (!p.isActive()) return;
  // The stroke's area as a filled frame, so its corners are covered exactly once (Qt's own rect
  // outline leaves them partly uncovered with antialiasing).
  const double h = impl_->thickness / 2;
  const QRectF r = ToQRect(rect).normalized();
  QPainterPath frame;
  frame.setFillRule(Qt::OddEvenFill);
  frame.addRect(r.adjusted(-h, -h, h, h));
  if (r.width() > 2 * h && r.height() > 2 * h) frame.addRect(r.adjusted(h, h, -h, -h));
  p.fillPath(frame, ToQColor(impl_->stroke, opacity));
}
