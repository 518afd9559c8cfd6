#pragma once
// Vector drawing on a bitmap (antialiased), with the semantics of the framework's canvas: the
// target, drawn bitmaps, stroke and fill colours all hold straight colour ($AARRGGBB), blended with
// source-over. The painting itself is done in premultiplied colour (premultiply.h): the target
// holds that between BeginScene and EndScene, and a pixel of alpha 0 comes out of a scene
// transparent black. Usable from a worker thread (one canvas per bitmap at a time).
#include <memory>

#include "platform/bitmap.h"

struct PointF {
  double X = 0;
  double Y = 0;
};

struct RectF {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
};

class Canvas {
 public:
  explicit Canvas(Bitmap& target);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Drawing happens between BeginScene and EndScene; EndScene makes it visible in the bitmap.
  // The bitmap must not be resized in between.
  bool BeginScene();
  void EndScene();

  void SetStrokeThickness(double thickness);
  void SetStrokeColor(TAlphaColor color);
  // The colour of FillRect(rect, opacity); opaque white until set.
  void SetFillColor(TAlphaColor color);

  // A straight line with the current stroke, its colour's alpha multiplied by opacity (0..1).
  void DrawLine(PointF from, PointF to, double opacity);
  // Draws the src_rect part of src into dst_rect, scaled with bilinear interpolation (or nearest
  // when high_speed), with the given opacity; a bitmap drawn more than once in a scene must not
  // change in between. The first column goes to dst_rect's Left and the last to its Right, so a
  // Right left of Left mirrors the picture inside the rectangle (rows likewise with Top and
  // Bottom).
  void DrawBitmap(const Bitmap& src, RectF src_rect, RectF dst_rect, double opacity,
                  bool high_speed = false);
  // Fills a rectangle with colour, its alpha multiplied by opacity.
  void FillRect(RectF rect, TAlphaColor color, double opacity);
  // The same with the current fill colour.
  void FillRect(RectF rect, double opacity);
  // The outline of a rectangle with the current stroke (centred on its edges, square corners), its
  // colour's alpha multiplied by opacity.
  void DrawRect(RectF rect, double opacity);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
