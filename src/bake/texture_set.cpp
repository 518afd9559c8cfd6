#include "bake/texture_set.h"

#include "settings/settings.h"

TTextures Textures;
int TxCount = 0;
const TAlphaColor TxBkColors[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};

void TxCreate(int Count) {
  if (TxCount > 0) TxFree();
  Textures.clear();
  if (Count <= 0) return;
  TTextures created(Count);
  for (int g = 0; g < Count; ++g) created[g] = std::make_unique<TTxClass>(TxBkColors[g & 1]);
  // Publish only a complete set, so a failed allocation leaves it empty.
  Textures = std::move(created);
  TxCount = Count;
}

void TxFree() {
  for (int g = 0; g < TxCount; ++g) Textures[g].reset();
  TxCount = 0;
}

void TxResetAll() {
  for (int g = 0; g < TxCount; ++g) Textures[g]->LayerInitAll();
}

namespace {
// The layer the user works on: the shadow layer or the current view direction's.
int CurrentLayer() { return ShadowSide ? 6 : VeDir; }
}  // namespace

void TxVisibleSet(bool Visible) {
  const int L = CurrentLayer();
  for (int g = 0; g < TxCount; ++g) Textures[g]->Tx[L].b = Visible;
}

bool TxVisibleGet() {
  const int L = CurrentLayer();
  for (int g = 0; g < TxCount; ++g)
    if (Textures[g]->Tx[L].b) return true;
  return false;
}
