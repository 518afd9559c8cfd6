#include "imaging/bitmap_draw.h"
#include "imaging/texture_layer.h"
#include "platform/canvas.h"
#include "settings/settings.h"

Bitmap TTxClass::LayerBaseBitmap() const {
  Bitmap B(TxWidth, TxWidth);
  B.Clear(BkColor);
  return B;
}

Bitmap TTxClass::MeargedBitmap32(bool isGridDraw) const {
  Bitmap B = LayerBaseBitmap();
  const RectF R{0, 0, double(TxWidth), double(TxWidth)};
  for (const TTxLayer& layer : Tx)
    if (layer.b) FMXBitmapDraw(B, layer.bmp, R, 1.0f, 5);
  if (isGridDraw) GridDraw(B);
  return B;
}

TAlphaColor SetCPPenColor32(int k) {
  if (k % 8 == 0) return 0xFFFF0000u;
  if (k % 4 == 0) return 0xFF0000FFu;
  if (k % 2 == 0) return 0xFF000000u;
  return 0xFF808080u;
}

namespace {

// Canvas coordinates name pixel edges: a one-texel line through the middle of texel column
// (or row) t, over the whole side, covers exactly the texels of that column.
void TexelColumn(Canvas& c, int t, int last) {
  c.DrawLine(PointF{t + 0.5, 0}, PointF{t + 0.5, last + 1.0}, 1.0);
}
void TexelRow(Canvas& c, int t, int last) {
  c.DrawLine(PointF{0, t + 0.5}, PointF{last + 1.0, t + 0.5}, 1.0);
}

}  // namespace

void TTxClass::GridDraw(Bitmap& Bmp) const {
  if (!MeshTexure) return;
  const int step = (TxWidth / 16) / 2;
  const int last = TxWidth - 1;
  Canvas c(Bmp);
  if (!c.BeginScene()) return;
  c.SetStrokeThickness(1.0);
  // Inner borders get two texels (k * step - 1 and k * step); the outer ones one each, which
  // join into two texels where the texture repeats.
  for (int k = 1; k <= 32; ++k) {
    c.SetStrokeColor(SetCPPenColor32(k));
    TexelColumn(c, k * step - 1, last);
    TexelRow(c, k * step - 1, last);
  }
  for (int k = 0; k <= 31; ++k) {
    c.SetStrokeColor(SetCPPenColor32(k));
    TexelColumn(c, k * step, last);
    TexelRow(c, k * step, last);
  }
  c.EndScene();
}
