// The source pane's bitmaps and its drawing: axes, grey silhouette, the source image in its
// placement rectangle with frame and handles; the silhouette template file.
#include <climits>
#include <cmath>
#include <stdexcept>

#include "app/app_windows.h"
#include "app/draw_dlg.h"
#include "app/source_pane.h"
#include "bake/depth_map.h"
#include "imaging/image_files.h"
#include "platform/checked_alloc.h"
#include "platform/vector_state.h"
#include "settings/settings.h"
#include "ui/busy_work.h"
#include "ui/image_control.h"

std::array<Bitmap, 6> SourceThumbnails;
Bitmap SilhouetteBitmap;

namespace {

constexpr int kSilhouetteDW = 128;
constexpr int kSilhouetteWidth = 2 * kSilhouetteDW - 1;  // 255
constexpr int kThumbnailSide = 256;

// The picture gets the control's size. Sizing anew clears it; every drawing paints all of it, so
// a picture that already has the size is kept.
void SizePanePicture(TImageControl& Image) {
  Bitmap& picture = Image.Picture();
  const int w = Image.width(), h = Image.height();
  if (picture.Width() != w || picture.Height() != h) picture.SetSize(w, h);
}

// At most twice the zoom (the model's whole extent) either way.
void LimitScroll(float& scroll, double zoom, double scale) {
  const double L = std::nearbyint(zoom * scale * 2);
  if (L < scroll)
    scroll = float(L);
  else if (-L > scroll)
    scroll = float(-L);
}

PointF PixelOf(const TDbl2D& Q) {
  TPointF F;
  D2ToF2(Q, F);
  return {F.X, F.Y};
}

RectF RectOf(PointF a, PointF b) { return {a.X, a.Y, b.X, b.Y}; }

RectF WholeOf(const Bitmap& b) { return {0, 0, double(b.Width()), double(b.Height())}; }

// Empties the depth-map globals when the silhouette is done, also when building it failed.
struct DepthMapRelease {
  ~DepthMapRelease() {
    DepthMapFree();
    TDepthNormals().swap(DepthNormals);
  }
};

// A running bake owns the depth-map globals.
bool BakeRunning() { return DrawDlg && DrawDlg->Busy(); }

// The model version and direction SilhouetteBitmap was drawn for; none while it is new.
struct SilhouetteOf {
  unsigned long long model = 0;
  int dir = -1;
} silhouetteDrawn;

}  // namespace

void PreDisp(TImageControl& Image) {
  SizePanePicture(Image);
  PaneCenterX = Image.width() / 2.0;
  PaneCenterY = Image.height() / 2.0;
  VeBmpZoomSet();
  LimitScroll(PaneScrollX, PaneZoomX, PaneScaleX);
  LimitScroll(PaneScrollY, PaneZoomY, PaneScaleY);
}

int round255(double d) {
  if (!(d >= 0)) d = 0;  // a depth that is not a number counts as the farthest
  if (d > 254) d = 254;
  return int(std::nearbyint(d / 254 * 255 * 0.9));
}

void ObjBmp(const TOBJStates& CS, Bitmap& Bmp, int DW, int W) {
  if (DW < 1 || DW > INT_MAX / 2 || W != 2 * DW - 1)
    throw std::invalid_argument("silhouette width must be 2 DW - 1");
  // As DecToRad2 does, a direction outside 0..5 counts as the top.
  const TViewDirection& row = ViewDirectionTable[VeDir >= 0 && VeDir <= 5 ? VeDir : 5];
  TDbl3D L = {0, 0, 0};
  L[row.Axis[2]] = -row.Sign[2];

  const DepthMapRelease release;
  ClearUpperVectorState();  // the projection calls the trigonometric functions for every corner
  CSToDepthNormals(CS, L);
  double A, B;
  DecToRad2(A, B);
  TxCSToDepthMap(CS, DW, A, B, DW);
  TDepthNormals().swap(DepthNormals);

  if (Bmp.Width() != W || Bmp.Height() != W) Bmp.SetSize(W, W);
  const BitmapData out = Bmp.Map(MapAccess::Write);
  const TDepthCell* cell = DepthMap.data();
  for (int y = 0; y < W; ++y) {
    // Depth-map rows run upwards on the view plane, bitmap rows downwards.
    std::uint8_t* px = out.Line(W - 1 - y);
    for (int x = 0; x < W; ++x, ++cell, px += 4) {
      const double dp = cell->Dp;
      if (dp == DepthEmpty) {
        ColorToPixel(kColorNull, px);
      } else {
        const auto g = std::uint8_t(round255(dp));
        ColorToPixel(MakeColor(255, g, g, g), px);
      }
    }
  }
}

void GDIAxisDraw(Canvas& C) {
  // Per model axis: the colour towards +5, then towards -5.
  static constexpr TAlphaColor kAxisColors[3][2] = {
      {0xFFFF0000u, 0xFF990000u}, {0xFF00FF00u, 0xFF009900u}, {0xFF0000FFu, 0xFF000099u}};
  TDbl2D q;
  D3ToD2({0, 0, 0}, q);
  const PointF O = PixelOf(q);
  C.SetStrokeThickness(1);
  for (int i = 0; i < 3; ++i) {
    for (int end = 0; end < 2; ++end) {
      TDbl3D P = {0, 0, 0};
      P[i] = end == 0 ? 5 : -5;
      D3ToD2(P, q);
      C.SetStrokeColor(kAxisColors[i][end]);
      C.DrawLine(O, PixelOf(q), 1);
    }
  }
}

void CtrlRectDraw(Canvas& C, float X, float Y) {
  const RectF r{X - 3.0, Y - 3.0, X + 3.0, Y + 3.0};
  C.FillRect(r, 1);
  C.DrawRect(r, 1);
}

void GDIVeBmpRectDisp(Canvas& C) {
  const TSourcePlacement& P = SourcePlacements.at(VeDir);
  const PointF p0 = PixelOf({P.XOffset, P.YOffset});
  const PointF p1 = PixelOf({P.XOffset + P.XSize, P.YOffset + P.YSize});
  const PointF pm = PixelOf({P.XOffset + P.XSize / 2, P.YOffset + P.YSize / 2});
  const Bitmap& thumbnail = SourceThumbnails.at(VeDir);
  C.DrawBitmap(thumbnail, WholeOf(thumbnail), RectOf(p0, p1), 0.5);

  C.SetStrokeThickness(1);
  C.SetStrokeColor(kColorBlack);
  C.DrawRect(RectOf(p0, p1), 1);

  // Handles 0 to 7, in their numbering.
  C.SetFillColor(kColorWhite);
  const PointF handles[8] = {{p0.X, p0.Y}, {p1.X, p0.Y}, {p0.X, p1.Y}, {p1.X, p1.Y},
                             {p0.X, pm.Y}, {p1.X, pm.Y}, {pm.X, p0.Y}, {pm.X, p1.Y}};
  for (const PointF& h : handles) CtrlRectDraw(C, float(h.X), float(h.Y));
}

void VeBmpDisp(const TOBJStates& CS, TImageControl& Image, unsigned long long ModelVersion) {
  PreDisp(Image);
  // While a bake runs the pane shows the silhouette it drew last.
  const bool current =
      ModelVersion != 0 && silhouetteDrawn.model == ModelVersion && silhouetteDrawn.dir == VeDir;
  if (!current && !BakeRunning()) {
    silhouetteDrawn = {};  // a build that throws leaves no claim behind
    ObjBmp(CS, SilhouetteBitmap, kSilhouetteDW, kSilhouetteWidth);
    silhouetteDrawn = {ModelVersion, VeDir};
  }
  SizePanePicture(Image);
  Bitmap& picture = Image.Picture();
  picture.Clear(kColorWhite);  // opaque, so the same as a fill, without the painter's set-up
  Canvas C(picture);
  if (C.BeginScene()) {
    GDIAxisDraw(C);
    C.DrawBitmap(SilhouetteBitmap, WholeOf(SilhouetteBitmap),
                 RectOf(PixelOf({-1, -1}), PixelOf({1, 1})), 0.8f);
    GDIVeBmpRectDisp(C);
    C.EndScene();
  }
  Image.Repaint();
}

void VeObjToFile(const TOBJStates& CS, std::string& FileName, int Width) {
  if (Width < 1 || Width > INT_MAX / 2) throw std::invalid_argument("template width out of range");
  NamedAllocation("the picture to save", [&] {
    const int N = 2 * Width - 1;
    Bitmap bmp(N, N);
    ObjBmp(CS, bmp, Width, N);
    // The silhouette is drawn here, as it uses the depth-map globals the pane's drawing uses too.
    RunBusy([&] { BitmapToFile(FileName, bmp); });
  });
}

void VeBmpCreate() {
  for (int i = 0; i < 6; ++i) {
    SourceThumbnails[i].SetSize(kThumbnailSide, kThumbnailSide);
    SourceBitmaps[i].SetSize(0, 0);
  }
  VeBmpInitAll();
  SilhouetteBitmap.SetSize(kSilhouetteWidth, kSilhouetteWidth);
  silhouetteDrawn = {};
}

void VeBmpFree() {
  for (int i = 0; i < 6; ++i) {
    SourceThumbnails[i] = Bitmap();
    SourceBitmaps[i] = Bitmap();
  }
  SilhouetteBitmap = Bitmap();
}

void VeBmpInit() {
  SourceThumbnails.at(VeDir).Clear(kColorWhite);
  SourceBitmaps.at(VeDir).SetSize(0, 0);
  TxOfZmInit();
}

void VeBmpInitAll() {
  for (int i = 0; i < 6; ++i) {
    SourceThumbnails[i].Clear(kColorWhite);
    SourceBitmaps[i].SetSize(0, 0);
  }
  TxOfZmInitAll();
}
