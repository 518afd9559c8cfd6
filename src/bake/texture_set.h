#pragma once
// The texture set: one seven-layer texture per texture group of the working model.
//
// Process-wide; the user-interface thread creates, resets and frees it, a bake worker writes the
// layers' pixels and use flags while the modal progress dialog blocks the user interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "imaging/texture_layer.h"
#include "platform/color.h"
#include "platform/machine_memory.h"

using TTextures = std::vector<std::unique_ptr<TTxClass>>;

// Entry g is the texture of texture group g. Only entries below TxCount are valid; after TxFree
// they are null.
extern TTextures Textures;
extern int TxCount;
// Texture g is created over TxBkColors[g & 1] (both opaque white).
extern const TAlphaColor TxBkColors[2];

// Replaces the set by Count new textures with empty TxWidth x TxWidth layers (Count <= 0: empty
// set). A failed bitmap allocation throws std::bad_alloc and leaves the set empty.
void TxCreate(int Count);
// What the rest of the program needs beside the textures and the bakes: the windows with their
// pictures, the threads, the files and pictures being read or written.
constexpr std::uint64_t kTexturesProgramRoom = std::uint64_t(256) << 20;

// The rule for texture sizes and depth-map resolutions: whether Count textures at width, each
// seven layers and the 3D view's picture with the graphics driver's copy of it, fit into what the
// machine can give together with every bake at that size (ShadeBakeBytes of bake/bake_memory.h,
// the largest, with dpWidth as its DepthMapWidth) and kTexturesProgramRoom, under an
// address-space limit also with the stacks of the threads still to start. What the program has
// mapped since its start (machine.MappedAtStart) comes out of that room and those stacks, down to
// kBakeBuffersRoom for the bake's uncounted buffers. freed: bytes that the textures and pictures
// being replaced give back (memory and address space alike); that they can be had beside them
// while the new layers are made is left to the allocation itself.
bool TexturesFitMachine(const TMachineMemory& machine, int Count, int width, int dpWidth, std::uint64_t freed);
// Whether the textures in use leave room for every bake with dpWidth as its DepthMapWidth:
// TexturesFitMachine with MachineMemoryNow, the textures' layers and pictures counting as theirs.
bool TexturesLeaveRoomToBake(int dpWidth);

// TxCreate at the first width of Widths for which the set fits the machine now
// (TexturesFitMachine with MachineMemoryNow and DepthMapWidth; the set it replaces and the 3D
// view's pictures of it count as freed) and can be had together with room for its preview in the
// 3D view (one more TxWidth x TxWidth picture per texture); TxWidth becomes that width and the set
// it replaces goes back on the background release thread. A set with no layer in use holds nothing of the user's
// and is released first, so that its memory counts. Returns the width; 0 when no width fits:
// TxWidth, and the textures with every layer, are then as before (a released empty set is made
// anew; when not even that can be had, the OutOfMemoryError leaves, with the set empty).
int TxCreateFitting(int Count, std::span<const int> Widths);
// Frees every texture; TxCount := 0.
void TxFree();
// Empties every layer of every texture (not in use); the textures and their size stay.
void TxResetAll();
// Sets the use flag of the current layer (6 with ShadowSide, otherwise VeDir) in every texture;
// the pixels stay.
void TxVisibleSet(bool Visible);
// True when the current layer is in use in at least one texture; false without textures.
bool TxVisibleGet();

// One layer of the textures set aside while a bake writes it, so that a bake that does not run to
// its end can leave the textures as they were. Holds one extra layer per texture at most.
class TTxLayerBackup {
 public:
  // Copies layer Layer (pixels and use flag) of the textures 0, 1, ... below Count and TxCount, one
  // after the other while stop() says no; false when it said yes before a texture (the copies
  // made so far stay). Throws std::invalid_argument for a layer outside 0..6 and std::bad_alloc
  // when a copy cannot be had.
  bool Save(int Layer, int Count, const std::function<bool()>& stop);
  // Puts every saved layer back by exchanging it with the texture's (pixel storage changes hands,
  // nothing is copied); what the bake wrote then goes as Release says.
  void Restore();
  // Gives the saved layers back on the background release thread; nothing stays saved.
  void Release() noexcept;

 private:
  int layer_ = 0;
  std::vector<TTxLayer> saved_;  // entry g: layer layer_ of texture g
};
