// The source pane's view: zoom, scroll offset and the mappings between model, view plane and pane
// pixels.
#include <cmath>

#include "app/source_pane.h"
#include "settings/settings.h"

double PaneCenterX = 0, PaneCenterY = 0;
double PaneZoomX = 0, PaneZoomY = 0;
double PaneScaleX = 0, PaneScaleY = 0;
float PaneScrollX = 0, PaneScrollY = 0;
int PaneWheelCount = 0;

void VeBmpZoomSet() {
  PaneScaleX = 1.0;
  PaneScaleY = 1.0;
}

void VeBmpDefaultPos() {
  PaneScrollX = 0;
  PaneScrollY = 0;
}

void VeBmpDefaultZoom() {
  PaneWheelCount = 0;
  PaneZoomX = 2 * EditScaleMin;
  PaneZoomY = 2 * EditScaleMin;
}

namespace {

// The scroll offset after the zoom changed by the factor k, so that the point c pixels from the
// pane centre keeps its pixel (whole pixels, ties to even). A zoom from the unset zero zoom has no
// factor: the offset stays.
void KeepPointOnZoom(float& scroll, double k, int c) {
  const double s = std::nearbyint(scroll * k + c - c * k);
  if (std::isfinite(s)) scroll = float(s);
}

}  // namespace

void VeBmpZoom(int Dir, int cx, int cy) {
  const double Zx = PaneZoomX;
  const double Zy = PaneZoomY;
  if (Dir > 0) {
    PaneZoomX = PaneZoomX * EditScaleFactor;
    if (PaneZoomX > EditScaleMax) PaneZoomX = EditScaleMax;
    PaneZoomY = PaneZoomY * EditScaleFactor;
    if (PaneZoomY > EditScaleMax) PaneZoomY = EditScaleMax;
  } else {
    PaneZoomX = PaneZoomX / EditScaleFactor;
    if (PaneZoomX < EditScaleMin) PaneZoomX = EditScaleMin;
    PaneZoomY = PaneZoomY / EditScaleFactor;
    if (PaneZoomY < EditScaleMin) PaneZoomY = EditScaleMin;
  }
  KeepPointOnZoom(PaneScrollX, PaneZoomX / Zx, cx);
  KeepPointOnZoom(PaneScrollY, PaneZoomY / Zy, cy);
  PaneWheelCount = 0;
}

void VeBmpZoomKey(int Dir) { VeBmpZoom(Dir, 0, 0); }

void VeBmpZoomWheel(int Dir, int cx, int cy) {
  ++PaneWheelCount;
  if (PaneWheelCount > 2) VeBmpZoom(Dir, cx, cy);
}

void VeBmpScrollW(float Value) {
  const double Lx = PaneZoomX * PaneScaleX;
  PaneScrollX = float((Value - 50.0) / 50 * Lx * 2);
}

void VeBmpScrollH(float Value) {
  const double Ly = PaneZoomY * PaneScaleY;
  PaneScrollY = float((Value - 50.0) / 50 * Ly * 2);
}

void VeBmpScroll1Update(float& W, float& H) {
  const double Lx = PaneZoomX * PaneScaleX;
  const double Ly = PaneZoomY * PaneScaleY;
  W = float((PaneScrollX / (Lx * 2) + 1) * 50);
  H = float((PaneScrollY / (Ly * 2) + 1) * 50);
}

void VeBmpScroll2(float dx, float dy) {
  PaneScrollX += dx;
  PaneScrollY += dy;
}

void D3ToD2(const TDbl3D& P, TDbl2D& Q) {
  const TViewDirection& d = CurrentViewDirection;
  Q[0] = P[d.Axis[0]] * d.Sign[0];
  Q[1] = P[d.Axis[1]] * d.Sign[1];
}

void D2ToF2(const TDbl2D& Q, TPointF& F) {
  F.X = float(Q[0] * PaneZoomX * PaneScaleX + PaneCenterX - PaneScrollX + 0.5);
  F.Y = float(Q[1] * PaneZoomY * PaneScaleY + PaneCenterY - PaneScrollY + 0.5);
}

void XYToD2(float X, float Y, TDbl2D& Q) {
  Q[0] = (X - PaneCenterX * PaneScaleX + PaneScrollX) / (PaneZoomX * PaneScaleX);
  Q[1] = (Y - PaneCenterY * PaneScaleY + PaneScrollY) / (PaneZoomY * PaneScaleY);
}
