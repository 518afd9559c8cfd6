#include <algorithm>

#include "imaging/bitmap_draw.h"
#include "imaging/texture_layer.h"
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

// What a one-texel canvas line through the middle of texel column (or row) t, over the whole side,
// draws in an opaque colour: exactly that column, as it covers its texels fully and no others.
// Written directly, as the canvas takes far longer for the same texels.
void TexelColumn(const BitmapData& m, int t, int last, TAlphaColor c) {
  if (t < 0 || t >= m.Width()) return;
  const int rows = std::min(m.Height(), last + 1);
  for (int y = 0; y < rows; ++y) m.SetPixel(t, y, c);
}
void TexelRow(const BitmapData& m, int t, int last, TAlphaColor c) {
  if (t < 0 || t >= m.Height()) return;
  const int columns = std::min(m.Width(), last + 1);
  for (int x = 0; x < columns; ++x) m.SetPixel(x, t, c);
}

}  // namespace

void TTxClass::GridDraw(Bitmap& Bmp) const {
  if (!MeshTexure) return;
  const int step = (TxWidth / 16) / 2;
  const int last = TxWidth - 1;
  const BitmapData m = Bmp.Map(MapAccess::ReadWrite);
  // Inner borders get two texels (k * step - 1 and k * step); the outer ones one each, which
  // join into two texels where the texture repeats. A later line covers an earlier one.
  for (int k = 1; k <= 32; ++k) {
    TexelColumn(m, k * step - 1, last, SetCPPenColor32(k));
    TexelRow(m, k * step - 1, last, SetCPPenColor32(k));
  }
  for (int k = 0; k <= 31; ++k) {
    TexelColumn(m, k * step, last, SetCPPenColor32(k));
    TexelRow(m, k * step, last, SetCPPenColor32(k));
  }
}
