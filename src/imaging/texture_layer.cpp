#include "imaging/texture_layer.h"

#include "settings/settings.h"

namespace {
// Transparent white: an empty layer blends to nothing and pads to white.
constexpr TAlphaColor kEmptyLayerColor = 0x00FFFFFFu;
}  // namespace

TTxClass::TTxClass(TAlphaColor c, TLayerStart start) : BkColor(c) {
  for (int i = 0; i < 7; ++i) {
    Tx[i].b = false;
    Tx[i].bmp.SetSizeUnwritten(TxWidth, TxWidth);
    if (start == TLayerStart::Empty) LayerInit(i);
  }
}

void TTxClass::LayerInit(int i) {
  Tx[i].bmp.Clear(kEmptyLayerColor);
  Tx[i].b = false;
}

void TTxClass::LayerInitAll() {
  for (int i = 0; i < 7; ++i) LayerInit(i);
}
