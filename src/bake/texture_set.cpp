#include "bake/texture_set.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include "bake/bake_memory.h"
#include "platform/background_release.h"
#include "platform/checked_alloc.h"
#include "settings/settings.h"

TTextures Textures;
int TxCount = 0;
const TAlphaColor TxBkColors[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};

namespace {

std::uint64_t LayerBytes(int width) { return std::uint64_t(width) * std::uint64_t(width) * 4; }
// pictures layer-sized pictures for each of Count textures.
std::uint64_t PerTextureBytes(int Count, int pictures, int width) {
  return std::uint64_t(std::max(Count, 0)) * std::uint64_t(pictures) * LayerBytes(width);
}
// The seven layers of Count textures.
std::uint64_t SetLayersBytes(int Count, int width) { return PerTextureBytes(Count, 7, width); }
// The 3D view's picture of each of Count textures and the graphics driver's copy of it.
std::uint64_t ViewPicturesBytes(int Count, int width) { return PerTextureBytes(Count, 2, width); }
// The memory that Count textures at width take while they are in use: their layers and pictures.
std::uint64_t TexturesInUseBytes(int Count, int width) {
  return SetLayersBytes(Count, width) + ViewPicturesBytes(Count, width);
}

// Count new textures at TxWidth, their layers as start says; a failed allocation throws, and frees
// what was made.
TTextures NewTextures(int Count, TTxClass::TLayerStart start = TTxClass::TLayerStart::Empty) {
  TTextures made(std::size_t(std::max(Count, 0)));
  for (int g = 0; g < Count; ++g) made[std::size_t(g)] = std::make_unique<TTxClass>(TxBkColors[g & 1], start);
  return made;
}

// NewTextures with unwritten layers, refused (OutOfMemoryError) unless room for one more
// TxWidth x TxWidth picture per texture can be had beside them: the 3D view's preview takes that
// much, and a set that leaves no room for it would fail at the next refresh or save, when the set
// it replaced is gone. The room is only asked for, never written, so the asking costs next to
// nothing.
TTextures NewUnwrittenTexturesWithPreviewRoom(int Count) {
  TTextures made = NewTextures(Count, TTxClass::TLayerStart::Unwritten);
  std::vector<CheckedUninitVector<std::uint8_t>> room(made.size());
  for (auto& picture : room) picture.reserve(std::size_t(LayerBytes(TxWidth)));
  return made;
}

// True when a layer of some texture is in use.
bool TxAnyLayerUsed() {
  for (int g = 0; g < TxCount; ++g)
    for (const TTxLayer& layer : Textures[std::size_t(g)]->Tx)
      if (layer.b) return true;
  return false;
}

}  // namespace

bool TexturesFitMachine(const TMachineMemory& machine, int Count, int width, int dpWidth, std::uint64_t freed) {
  const std::uint64_t textures =
      SaturatingAdd(TexturesInUseBytes(Count, width), ShadeBakeBytes(Count, width, dpWidth));
  // What the program has mapped since its start beside its textures and their pictures (its
  // windows shown, its threads started) it has taken from its room: counted once, not again. The
  // bake's own buffers keep their room however much that was.
  const std::uint64_t grown = SaturatingSub(SaturatingSub(machine.Mapped, freed), machine.MappedAtStart);
  const std::uint64_t room =
      std::max(SaturatingSub(SaturatingAdd(kTexturesProgramRoom, machine.ThreadStacks), grown), kBakeBuffersRoom);
  return SaturatingAdd(textures, kTexturesProgramRoom) <= SaturatingAdd(machine.Resident, freed) &&
         SaturatingAdd(textures, room) <= SaturatingAdd(machine.AddressSpace, freed);
}

bool TexturesLeaveRoomToBake(int dpWidth) {
  ReturnReleasedMemoryNow();  // what an earlier change handed over is free to take as well
  return TexturesFitMachine(MachineMemoryNow(), TxCount, TxWidth, dpWidth, TexturesInUseBytes(TxCount, TxWidth));
}

void TxCreate(int Count) {
  if (TxCount > 0) TxFree();
  Textures.clear();
  if (Count <= 0) return;
  // Published only complete, so a failed allocation leaves the set empty.
  Textures = NewTextures(Count);
  TxCount = Count;
}

int TxCreateFitting(int Count, std::span<const int> Widths) {
  const int wasWidth = TxWidth, wasCount = TxCount;
  const bool released = TxCount > 0 && !TxAnyLayerUsed();
  if (released) {
    TxFree();
    Textures.clear();
  }
  ReturnReleasedMemoryNow();  // what an earlier change handed over is free to take as well
  const TMachineMemory machine = MachineMemoryNow();
  // The set still held, and the 3D view's pictures of the one there was, which the new set's
  // pictures replace. A released set's layers are already counted free by the figures.
  const std::uint64_t freed =
      ViewPicturesBytes(wasCount, wasWidth) + (released ? 0 : SetLayersBytes(wasCount, wasWidth));
  for (const int width : Widths) {
    if (!TexturesFitMachine(machine, Count, width, DepthMapWidth, freed)) continue;
    TxWidth = width;
    TTextures made;
    try {
      made = NewUnwrittenTexturesWithPreviewRoom(Count);
    } catch (const std::bad_alloc&) {
      continue;
    }
    ReleaseInBackground(Textures);
    Textures = std::move(made);
    TxCount = std::max(Count, 0);
    // The new layers are written only now, after the old ones; where they fit only in the old
    // ones' place, that place is given back first.
    if (!TexturesFitMachine(machine, Count, width, DepthMapWidth, 0)) ReturnReleasedMemoryNow();
    for (int g = 0; g < TxCount; ++g) Textures[std::size_t(g)]->LayerInitAll();
    return width;
  }
  TxWidth = wasWidth;
  if (released) TxCreate(wasCount);
  return 0;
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

bool TTxLayerBackup::Save(int Layer, int Count, const std::function<bool()>& stop) {
  if (Layer < 0 || Layer > 6) throw std::invalid_argument("layer must be 0 to 6");
  Release();
  // The copies of an earlier bake may still be on their way back: not three layers per group.
  WaitForBackgroundReleases();
  layer_ = Layer;
  const int n = Count < TxCount ? Count : TxCount;
  if (n <= 0) return true;
  saved_.reserve(std::size_t(n));
  for (int g = 0; g < n; ++g) {
    // Copying a large texture set takes a while: a stop meanwhile need not wait for all of it.
    if (stop()) return false;
    const TTxLayer& layer = Textures[g]->Tx[Layer];
    TTxLayer saved{layer.b, {}};
    saved.bmp.Assign(layer.bmp);
    saved_.push_back(std::move(saved));  // within the reserved room: cannot fail
  }
  return true;
}

void TTxLayerBackup::Restore() {
  const std::size_t n = std::min(saved_.size(), std::size_t(TxCount > 0 ? TxCount : 0));
  for (std::size_t g = 0; g < n; ++g) std::swap(Textures[g]->Tx[layer_], saved_[g]);
  Release();
}

void TTxLayerBackup::Release() noexcept {
  // Gigabytes at the largest sizes: the user interface does not wait for them.
  ReleaseInBackground(saved_);
  saved_.clear();  // when not even the hand-over could be had, here and now
}
