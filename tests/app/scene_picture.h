#pragma once
// Reading rendered pictures of the main window's scene: where a scene point shows, and the
// colours things take over the scene's silver background.
#include <QImage>
#include <QVector3D>
#include <QVector4D>
#include <cmath>
#include <cstdlib>

#include "platform/color.h"
#include "ui/render_list.h"
#include "ui/viewport3d.h"

// The pixel of the viewport's picture where the scene point p shows, seen by camera.
inline QPoint ScenePixel(TViewport3D& view, const TCamera* camera, QVector3D p) {
  const int w = view.width(), h = view.height();
  const TRenderList list = BuildRenderList(view.Root(), camera, float(w) / float(h));
  const QVector4D clip = list.Projection * list.View * QVector4D(p, 1);
  const QVector3D ndc = clip.toVector3D() / clip.w();
  return QPoint(int((ndc.x() + 1) / 2 * w), int((1 - ndc.y()) / 2 * h));
}

// Whether a pixel within two of p has colour c, each channel within 6: a one-pixel line drawn
// across p does not hide the surface around it.
inline bool NearColour(const QImage& image, QPoint p, QRgb c) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QRgb v = image.pixel(p.x() + dx, p.y() + dy);
      if (std::abs(qRed(v) - qRed(c)) <= 6 && std::abs(qGreen(v) - qGreen(c)) <= 6 &&
          std::abs(qBlue(v) - qBlue(c)) <= 6)
        return true;
    }
  return false;
}

// Colour c drawn with the opacity over the silver background.
inline QRgb OverSilver(TAlphaColor c, double opacity) {
  auto mix = [opacity](int v) { return int(std::lround(v * opacity + 192 * (1 - opacity))); };
  return qRgb(mix(ColorR(c)), mix(ColorG(c)), mix(ColorB(c)));
}
